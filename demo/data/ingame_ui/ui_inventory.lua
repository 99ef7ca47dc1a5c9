-- The inventory strip: the give-item pop-up closes with a click anywhere.

function init(s)
end

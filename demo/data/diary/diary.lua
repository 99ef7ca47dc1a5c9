-- The diary: the close button asks the game to close it.

function init(s)
end

-- Hidden while closed: the book fades in when it opens and out when it closes.
function ON_OPEN(s)
  scene:play_animation_on_layer("show", "page")
end

function ON_CLOSE(s)
  scene:play_animation_on_layer("hide", "page")
end

function ON_CLICK_page___close(s)
  scene:set_var("_diary_close-diary", "1")
end

-- The diary: the close button asks the game to close it.

function init(s)
end

function ON_CLICK_page___close(s)
  scene:set_var("_diary_close-diary", "1")
end

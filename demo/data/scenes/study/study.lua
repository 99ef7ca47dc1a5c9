-- The study: a finished item list may close at once; a found item's layer fades away; the jigsaw
-- button opens the jigsaw instead of the search.

function init(s)
end

function update(s)
  if scene:is_button_pushed("jigsaw") then
    scene:set_var("_ho_alternative_minigame_active", "1")
  end
  local request = scene:get_var("_request_close_ho_list_study")
  if request ~= "" and scene:get_var("_ho_list_close_request_sent_study") == "1" then
    scene:set_var("_can_close_ho_list_on_study", request)
  end
end

-- The study: a finished item list may close at once; a found item's layer fades away; the jigsaw
-- button opens the jigsaw instead of the search, and goes once every item is found (the jigsaw then
-- has nothing left to give).

function init(s)
end

local jigsaw = "jigsaw_place/jigsaw"
jigsaw_shown = nil

function update(s)
  local shown = scene:get_var("_hidden_completed-study") ~= "1"
  if shown ~= jigsaw_shown then
    if not shown then
      -- At once when the study opens finished, with a fade when the last item is found.
      scene:play_animation_on_layer(jigsaw_shown == nil and "off" or "hide", jigsaw)
    end
    jigsaw_shown = shown
  end
  if shown and scene:is_button_pushed(jigsaw) then
    scene:set_var("_ho_alternative_minigame_active", "1")
  end
  local request = scene:get_var("_request_close_ho_list_study")
  if request ~= "" and scene:get_var("_ho_list_close_request_sent_study") == "1" then
    scene:set_var("_can_close_ho_list_on_study", request)
  end
end

-- The item list: once the place's last item is found its line gives way to "All items found!", with a
-- chime. A list that opens on a place already finished says so at once, without the chime.

background = "parent/slide_parent/background/"
finished = nil

function init(s)
end

function update(s)
  local place = scene:get_var("_current_place")
  local now = place ~= "" and scene:get_var("_hidden_completed-" .. place) == "1"
  if now and not finished then
    local fade = finished == false
    scene:play_animation_on_layer(fade and "hide" or "off", background .. "items_list_label")
    scene:play_animation_on_layer(fade and "show" or "on", background .. "items_found_label")
    if fade then
      scene:play_sound("sounds/ho_puzzle_solved")
    end
  end
  finished = now
end

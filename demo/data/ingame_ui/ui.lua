-- The UI bar: its diary and map buttons ask the game to open the diary or the map; the hint button
-- gives way to the skip button while a mini-game is in play.

function init(s)
end

-- The hint button shows from the start; the skip button is hidden in the scene's data.
shown_mode = "hint"

-- The name of the place a travel arrow leads to: the program names it in "scene_name" while the
-- pointer is on the arrow and empties it once the pointer left. Unknown at first (a saved bar may
-- hold the label as it was when the level was left), so the first update sets it either way.
place_label = "scene_name_parrent/off_set_parrent/scene_name_text"
place_shown = nil

function update_place_name()
  local named = scene:get_var("scene_name") ~= ""
  if named ~= place_shown then
    if named then
      scene:play_animation_on_layer("show", place_label)
    else
      scene:play_animation_on_layer(place_shown == nil and "off" or "hide", place_label)
    end
    place_shown = named
  end
end

function update(s)
  local mode = scene:get_var("_change_hint_button_mode")
  if mode == shown_mode then
    mode = ""
    scene:set_var("_change_hint_button_mode", "")
  end
  if mode ~= "" then
    shown_mode = mode
  end
  if mode == "skip" then
    scene:play_animation_on_layer("hide", "right_part_parent/hint_skip_button_parent/hint_button_parent/hint_button")
    scene:play_animation_on_layer("show", "right_part_parent/hint_skip_button_parent/skip_button_parent/skip_button")
  elseif mode == "hint" then
    scene:play_animation_on_layer("show", "right_part_parent/hint_skip_button_parent/hint_button_parent/hint_button")
    scene:play_animation_on_layer("hide", "right_part_parent/hint_skip_button_parent/skip_button_parent/skip_button")
  end
  if mode ~= "" then
    scene:set_var("_change_hint_button_mode", "")
  end
  update_place_name()
  if scene:is_clicked_on_layer("left_part_parent/diary_ui_parent/book_selection") then
    scene:set_var("_ui_open_diary", "1")
  end
  if scene:is_clicked_on_layer("right_part_parent/map_button_parent/map_button") then
    scene:set_var("_click_on_map", "1")
  end
end

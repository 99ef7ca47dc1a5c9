-- The UI bar: its diary and map buttons ask the game to open the diary or the map; the hint button
-- gives way to the skip button while a mini-game is in play.

function init(s)
end

-- The hint button shows from the start; the skip button is hidden in the scene's data.
shown_mode = "hint"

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
  if scene:is_clicked_on_layer("left_part_parent/diary_ui_parent/book_selection") then
    scene:set_var("_ui_open_diary", "1")
  end
  if scene:is_clicked_on_layer("right_part_parent/map_button_parent/map_button") then
    scene:set_var("_click_on_map", "1")
  end
end

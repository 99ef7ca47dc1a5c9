-- The UI bar: its diary and map buttons ask the game to open the diary or the map; the hint button
-- gives way to the skip button while a mini-game is in play.

function init(s)
end

-- The hint button shows from the start; the skip button is hidden in the scene's data.
shown_mode = "hint"

-- The name of the place a travel arrow leads to, on its panel: the program names it in "scene_name"
-- while the pointer is on the arrow and empties it once the pointer left; it shows only while the bar
-- is in view (the bar slides away for a dialog and while the scene asks the HUD away). Unknown at
-- first (a saved bar may hold the label as it was when the level was left), so the first update sets
-- it either way.
place_layers = {"scene_name_parrent/off_set_parrent/scene_name_text", "scene_name_parrent/off_set_parrent/scene_name_panel"}
place_shown = nil

local function bar_away()
  return scene:get_var("_hide_ui") ~= "" or scene:get_var("_show_black_stripes") ~= ""
    or scene:get_var("_current_dialog_phrase") ~= ""
end

function update_place_name()
  local named = scene:get_var("scene_name") ~= "" and not bar_away()
  if named ~= place_shown then
    for _, path in ipairs(place_layers) do
      if named then
        scene:play_animation_on_layer("show", path)
      else
        scene:play_animation_on_layer(place_shown == nil and "off" or "hide", path)
      end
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
  -- In a hidden-object place whose items are all found the program has no hint to give: the button
  -- answers with a word instead of nothing.
  if scene:is_clicked_on_layer("right_part_parent/hint_skip_button_parent/hint_button_parent/hint_button")
     and scene:get_var("_hidden_completed-" .. scene:get_var("_current_scene")) == "1" then
    scene:set_var("_show_comment", "nothing_left")
  end
end

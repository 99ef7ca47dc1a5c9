-- The UI bar: its diary and map buttons ask the game to open the diary or the map.

function init(s)
end

function update(s)
  if scene:is_clicked_on_layer("left_part_parent/diary_ui_parent/book_selection") then
    scene:set_var("_ui_open_diary", "1")
  end
  if scene:is_clicked_on_layer("right_part_parent/map_button_parent/map_button") then
    scene:set_var("_click_on_map", "1")
  end
end

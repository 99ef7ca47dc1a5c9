-- The map: a click on a reachable place travels there, the close button closes the map.

slots = {"hall", "study", "garden", "attic"}

function init(s)
end

-- Hidden while closed: shown when it opens, hidden when it closes.
local close_button = "close_place/close_button"
map_layers = {"back", "root_container", close_button}

function ON_OPEN(s)
  for i, layer in ipairs(map_layers) do
    scene:play_animation_on_layer("show", layer)
  end
end

function ON_CLOSE(s)
  for i, layer in ipairs(map_layers) do
    scene:play_animation_on_layer("hide", layer)
  end
end

function update(s)
  if scene:get_var("_map_state") ~= "opened" then
    return
  end
  for i, name in ipairs(slots) do
    local path = "root_container/slot_" .. name .. "/slot/opened_picture"
    if scene:is_layer(path) and scene:is_clicked_on_layer(path) then
      scene:set_var("_map_go_to_place", tostring(i))
    end
  end
  if scene:is_clicked_on_layer(close_button) then
    scene:set_var("_map_close_button_pressed", "1")
  end
end

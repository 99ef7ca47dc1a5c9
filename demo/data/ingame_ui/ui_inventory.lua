-- The inventory strip: the give-item pop-up fades in when it opens and closes with a click anywhere,
-- once the button that brought the item has been let go.

local open = false
local armed = false

function init(s)
end

function ON_OPEN_GIVE_ITEM_POPUP(s)
  scene:play_animation_on_layer("show", "give_item_pop_up")
  open = true
  armed = false
end

function ON_CLOSE_GIVE_ITEM_POPUP(s)
  scene:play_animation_on_layer("hide", "give_item_pop_up")
  open = false
end

function update(s)
  if not open then
    return
  end
  if not armed then
    armed = not scene:is_key_pressed("MOUSE1")
  elseif scene:is_key_pressed_once("MOUSE1") then
    open = false
    scene:set_var("_is_give_item_popup_window_close", "close")
  end
end

-- The options window's part shared by the main menu and the GUI scene: the check boxes' marks follow
-- their state, and OK, Default and Cancel write their word once the handler has answered the opening.

local M = {}

local boxes = {"window_options/controls/fullscreen_check_box", "window_options/controls/custom_cursor_check_box"}
local buttons = {ok = "button_ok", default = "button_default", cancel = "button_cancel"}
local marked = {}

function M.update_marks()
  for _, box in ipairs(boxes) do
    local on = scene:get_check_box_state(box)
    if on ~= marked[box] then
      scene:play_animation_on_layer(on and "on" or "off", box .. "/mark")
      marked[box] = on
    end
  end
end

-- The window's frame: false once the handler has emptied the word (the window is to close). Escape,
-- when the caller passes it, is Cancel.
function M.update(word_name, escape)
  M.update_marks()
  local word = scene:get_var(word_name)
  if word == "" then
    return false
  end
  if word ~= "1" then
    if escape then
      scene:set_var(word_name, "cancel")
    end
    for answer, button in pairs(buttons) do
      if scene:is_button_pushed("window_options/controls/" .. button) then
        scene:set_var(word_name, answer)
      end
    end
  end
  return true
end

return M

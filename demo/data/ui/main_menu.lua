-- The main menu: answers the request to show itself, opens the credits and asks the program to end.

shown = false
in_credits = false

function update(s)
  if scene:get_var("_activate_main_menu") == "1" then
    scene:set_var("_activate_main_menu", "ok")
    scene:play_animation_on_layer("show", "window_main")
    shown = true
  end
  if not shown then
    return
  end
  local credits = scene:get_var("_is_in_credits_wnd") ~= ""
  if credits ~= in_credits then
    scene:play_animation_on_layer(credits and "hide" or "show", "window_main")
    in_credits = credits
  end
  if credits then
    return
  end
  if scene:is_button_pushed("window_main/button_credits") then
    scene:set_var("_is_in_credits_wnd", "1")
  elseif scene:is_button_pushed("window_main/button_quit") then
    scene:set_var("_engine_game_exit", "1")
  end
end

-- The GUI scene: reports the build flags it finds, and opens and closes the credits' backdrop.

credits_shown = false

function init(s)
  Write("GUI scene build flags: demo=" .. scene:get_var("_demo_build") ..
        ", survey=" .. scene:get_var("_survey_build") ..
        ", collectors=" .. scene:get_var("_is_collectors_edition") ..
        ", cheat=" .. scene:get_var("_is_cheat_build"))
end

function update(s)
  -- The credits handler asks for the window to close once the last line has gone.
  if scene:get_var("_need_to_close_credits") == "1" then
    scene:set_var("_need_to_close_credits", "")
    scene:set_var("_is_in_credits_wnd", "")
  end
  local open = scene:get_var("_is_in_credits_wnd") ~= ""
  if open and not credits_shown then
    scene:play_animation_on_layer("show", "window_credits/back")
    credits_shown = true
  elseif credits_shown and not open then
    scene:play_animation_on_layer("hide", "window_credits/back")
    credits_shown = false
  end
end

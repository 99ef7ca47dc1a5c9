-- The GUI scene: reports the build flags it finds, opens and closes the credits' backdrop, runs the
-- pause window over the level with its options window, carries travel from place to place, at
-- the game's end leaves the level for the menu, and shows the notices the player closes with OK.

credits_shown = false
pause_shown = false
options_shown = false
-- The options handler answers "1" with "track", applies everything at once and empties the word on
-- "ok" and "cancel".
options_window = require("options_window")
options_word = "_engine_track_game_logic_menu"

function init(s)
  Write("GUI scene build flags: demo=" .. scene:get_var("_demo_build") ..
        ", survey=" .. scene:get_var("_survey_build") ..
        ", collectors=" .. scene:get_var("_is_collectors_edition") ..
        ", cheat=" .. scene:get_var("_is_cheat_build"))
end

function show_pause(animation)
  scene:play_animation_on_layer(animation, "window_pause")
  pause_shown = true
end

function hide_pause()
  scene:play_animation_on_layer("hide", "window_pause")
  pause_shown = false
end

-- ESCAPE during play (the program sets "_gl_is_escape_pressed") pauses the level and opens the
-- window; a level the program paused (focus lost) asks for it at once. Resume, or ESCAPE again, goes
-- back to the game, Options opens the options window above it (ESCAPE there is its Cancel), Main menu
-- leaves the level (saved) for the menu.
function update_pause()
  -- The ESCAPE that opens the window in this frame does not close it again.
  local opened = false
  if scene:get_var("_gl_is_escape_pressed") == "1" then
    scene:set_var("_gl_is_escape_pressed", "")
    if not pause_shown then
      scene:set_var("_engine_game_logic_state", "pause")
      show_pause("show")
      opened = true
    end
  end
  if scene:get_var("_engine_pause_window_state") == "instant_show" then
    scene:set_var("_engine_pause_window_state", "")
    show_pause("instant_show")
    opened = true
  end
  if not pause_shown then
    return
  end
  local escape = not opened and scene:is_key_pressed_once("ESCAPE")
  -- Options above the pause window: back to it when the word empties.
  if options_shown then
    if not options_window.update(options_word, escape) then
      scene:play_animation_on_layer("hide", "window_options")
      options_shown = false
    end
    return
  end
  if scene:is_button_pushed("window_pause/controls/button_options") then
    scene:set_var(options_word, "1")
    scene:play_animation_on_layer("show", "window_options")
    options_shown = true
  elseif escape or scene:is_button_pushed("window_pause/controls/button_resume") then
    scene:set_var("_engine_game_logic_state", "game")
    hide_pause()
  elseif scene:is_button_pushed("window_pause/controls/button_main_menu") then
    scene:set_var("_engine_is_main_menu", "1")
    scene:set_var("_engine_destroy_game_logic", "1")
    scene:set_var("_activate_main_menu", "1")
    hide_pause()
  end
end

-- Travel: a level that asks to be left for another place ("_engine_recreate_game_logic") is deleted
-- (saved; the HUD stays), then the next place's resources load and its level is made.
travel_step = 0
function update_travel()
  if scene:get_var("_engine_recreate_game_logic") == "1" then
    scene:set_var("_engine_recreate_game_logic", "")
    scene:set_var("_engine_destroy_game_logic", "1")
    travel_step = 1
  elseif travel_step == 1 and scene:get_var("_engine_destroy_game_logic") == "" then
    scene:set_var("_engine_loading_game_logic_data_state", "can_load")
    travel_step = 2
  elseif travel_step == 2 and scene:get_var("_engine_loading_game_logic_data_state") == "loaded" then
    scene:set_var("_engine_create_game_logic", "1")
    travel_step = 0
  end
end

-- The game's end ("main_menu_credits_window_state" "show"): the level goes with the HUD, the menu
-- comes back and, for the main part, the final credits run over it; the bonus part goes straight
-- back to the menu.
function update_game_end()
  if scene:get_var("main_menu_credits_window_state") == "show" then
    scene:set_var("main_menu_credits_window_state", "")
    scene:set_var("main_menu_window_state", "")
    scene:set_var("_engine_destroy_game_logic", "1")
    if scene:get_var("_show_congrats_window") ~= "ce" then
      scene:set_var("_is_in_credits_wnd", "final")
    end
  end
end

-- Notices, one at a time in the order they came, each closed with OK (or Enter), from the moment the
-- menu first shows: first a user folder that cannot be written ("_engine_user_folder", its reason in
-- "_engine_user_folder_reason"; "_engine_user_folder_keeps_profiles" is "1" where its profiles folder
-- takes files all the same) and the profiles that were damaged (restored from their backup copies,
-- or set aside), then every save that failed ("_engine_is_save_failed", its reason in
-- "_engine_save_failed_reason"), those from before the menu included. While one shows,
-- "_engine_notice_shown" is "1" (the menu takes no clicks) and a running level is paused.
notices = {}
notice_shown = false
menu_shown = false
notice_paused_level = false

function queue_notices()
  if not menu_shown then
    if scene:get_var("_activate_main_menu") ~= "ok" then
      return
    end
    menu_shown = true
    if scene:get_var("_engine_user_folder_keeps_profiles") == "1" then
      table.insert(notices, "notice_folder_keeps_profiles")
    elseif scene:get_var("_engine_user_folder") ~= "" then
      table.insert(notices, "notice_folder_unwritable")
    end
    if scene:get_var("_engine_restored_profiles") ~= "" then
      table.insert(notices, "notice_profile_restored")
    end
    if scene:get_var("_engine_is_profile_corrupted") == "1" then
      table.insert(notices, "notice_profile_quarantined")
    end
  end
  if scene:get_var("_engine_is_save_failed") == "1" then
    scene:set_var("_engine_is_save_failed", "")
    table.insert(notices, "notice_save_failed")
  end
end

-- True while a notice shows: the rest of the scene waits.
function update_notice()
  queue_notices()
  if not notice_shown then
    if #notices == 0 then
      return false
    end
    scene:play_animation_on_layer(table.remove(notices, 1), "window_notice/text")
    scene:play_animation_on_layer("show", "window_notice")
    notice_shown = true
    scene:set_var("_engine_notice_shown", "1")
  elseif scene:is_button_pushed("window_notice/controls/button_ok") or scene:is_key_pressed_once("ENTER") then
    scene:play_animation_on_layer("hide", "window_notice")
    notice_shown = false
    if #notices == 0 then
      scene:set_var("_engine_notice_shown", "")
      if notice_paused_level then
        scene:set_var("_engine_game_logic_state", "game")
      end
      notice_paused_level = false
    end
    return true
  end
  -- A level running (or made while the notice shows) waits under it.
  if scene:get_var("_engine_game_logic_state") == "game" then
    scene:set_var("_engine_game_logic_state", "pause")
    notice_paused_level = true
  end
  return true
end

function update(s)
  if update_notice() then
    return
  end
  update_pause()
  update_travel()
  update_game_end()
  -- The credits handler asks for the window to close once the last line has gone.
  if scene:get_var("_need_to_close_credits") == "1" then
    scene:set_var("_need_to_close_credits", "")
    scene:set_var("_is_in_credits_wnd", "")
  end
  -- A click or ESCAPE ends the credits; the final credits hold their last title until then.
  if credits_shown and (scene:is_key_pressed_once("MOUSE1") or scene:is_key_pressed_once("ESCAPE")) then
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

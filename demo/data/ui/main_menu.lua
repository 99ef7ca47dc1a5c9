-- The main menu: answers the request to show itself, runs the profile windows (the program's profiles
-- handler answers their track and request variables), opens the options, the extras and the credits and asks the
-- program to end.

shown = false
in_credits = false
in_extras = false
in_options = false
-- Play pressed: waiting for the level's resources.
starting = false
bonus_shown = false
-- The profile window open above the menu ("welcome", "create", "delete"), nil for none; the list can
-- stay open below the create and delete windows.
dialog = nil
list_open = false
-- A create or delete request sent, waiting for the handler to take it.
waiting = false

track = {
  welcome = "_engine_track_welcome",
  create = "_engine_track_new_profile",
  delete = "_engine_track_delete_profile",
  list = "_engine_track_profiles",
}
window = {
  welcome = "window_welcome",
  create = "window_create_profile",
  delete = "window_delete_profile",
  list = "window_profiles",
}

-- The notes under a name box (a name in use, a typed character the box does not take): one at a
-- time, each gone once the name changes.
name_box = {
  welcome = "window_welcome/controls/edit_box/text",
  create = "window_create_profile/controls/edit_box/text",
}
note_shown = nil
last_name = nil

function hide_notes(name)
  if note_shown ~= nil then
    scene:play_animation_on_layer("hide", window[name] .. "/" .. note_shown)
    note_shown = nil
  end
end

function show_note(name, note)
  if note_shown ~= note then
    hide_notes(name)
    scene:play_animation_on_layer("show", window[name] .. "/" .. note)
    note_shown = note
  end
end

function update_notes(name)
  local typed = scene:get_edit_box_value(name_box[name])
  if typed ~= last_name then
    last_name = typed
    hide_notes(name)
  end
  if scene:get_var("_engine_profile_name_refused") == "1" then
    scene:set_var("_engine_profile_name_refused", "")
    show_note(name, "refused")
  end
end

function open_window(name)
  -- The handler opens a window only while none is tracked: the list below stops being tracked and is
  -- asked for again (filled anew) when the window above closes.
  if name ~= "list" and list_open then
    scene:set_var(track.list, "")
  end
  scene:set_var(track[name], "1")
  scene:play_animation_on_layer("show", window[name])
  if name == "list" then
    list_open = true
  else
    dialog = name
    waiting = false
  end
  if name_box[name] ~= nil then
    for _, note in ipairs({"conflict", "refused"}) do
      if scene:is_layer(window[name] .. "/" .. note) then
        scene:play_animation_on_layer("off", window[name] .. "/" .. note)
      end
    end
    note_shown = nil
    last_name = nil
  end
end

function close_window(name)
  scene:set_var(track[name], "")
  scene:play_animation_on_layer("hide", window[name])
  if name == "list" then
    list_open = false
  else
    dialog = nil
    if list_open then
      scene:set_var(track.list, "1")
    end
  end
end

function pushed(button)
  return scene:is_button_pushed(button)
end

function update_welcome()
  -- The handler ends the tracking once the profile is made.
  if scene:get_var(track.welcome) == "" then
    close_window("welcome")
    return
  end
  update_notes("welcome")
  -- Enter stands for OK.
  if pushed("window_welcome/controls/button_ok") or scene:is_key_pressed_once("ENTER") then
    scene:set_var("_engine_add_profile", "1")
  end
end

function update_create()
  if waiting then
    if scene:get_var("_engine_add_profile") ~= "" then
      return
    end
    waiting = false
    if scene:get_var("_engine_is_profile_name_conflict") == "1" then
      scene:set_var("_engine_is_profile_name_conflict", "")
      show_note("create", "conflict")
    else
      close_window("create")
    end
    return
  end
  update_notes("create")
  -- Create is disabled while the name is empty (unless no profile exists yet); Enter follows it.
  if pushed("window_create_profile/controls/button_0") or
     (scene:is_key_pressed_once("ENTER") and scene:get_var("_engine_is_profile_name_empty") == "0") then
    scene:set_var("_engine_add_profile", "1")
    waiting = true
  elseif pushed("window_create_profile/controls/button_1") then
    close_window("create")
  end
end

function update_delete()
  if waiting then
    if scene:get_var("_engine_delete_profile") ~= "" then
      return
    end
    if scene:get_var("_engine_is_any_profile") == "0" then
      -- No profile left: a new one has to be made (its Cancel stays disabled).
      list_open = false
      scene:play_animation_on_layer("hide", window.list)
    end
    close_window("delete")
    if not list_open then
      open_window("create")
    end
  elseif pushed("window_delete_profile/controls/button_0") then
    scene:set_var("_engine_delete_profile", "1")
    waiting = true
  elseif pushed("window_delete_profile/controls/button_1") then
    close_window("delete")
  end
end

function update_list()
  if pushed("window_profiles/controls/button_new") then
    if scene:get_var("_too_many_profiles") ~= "1" then
      open_window("create")
    end
  elseif pushed("window_profiles/controls/button_delete") then
    open_window("delete")
  elseif pushed("window_profiles/controls/button_0") or scene:is_key_pressed_once("ESCAPE") then
    close_window("list")
  end
end

function update_extras()
  if pushed("window_extras/controls/button_close") then
    scene:set_var("_is_in_extras_window", "")
    scene:play_animation_on_layer("hide", "window_extras")
    scene:play_animation_on_layer("show", "window_main_menu")
    in_extras = false
  elseif pushed("window_extras/controls/button_concept") then
    scene:set_var("_extras_concept_save", "01")
  elseif pushed("window_extras/controls/button_wallpaper") then
    -- Set as the desktop's wallpaper where the system allows it, and a copy saved in any case (the
    -- program runs the set before the save in the same frame).
    scene:set_var("_extras_wallpaper_set", "1")
    scene:set_var("_extras_wallpaper_save", "1")
  elseif pushed("window_extras/controls/button_music_save") then
    scene:set_var("_extras_music_save", "1")
  end
end

-- Play and the bonus part: the game part is named with the load request (the profiles handler takes
-- it in the frame's turn before the loading handler), the level's resources load ("can_load" until the
-- program answers "loaded"), then the level is made; the program unloads the menu once the level
-- has loaded. The bonus part starts at its first place each time.
function start_part(part)
  scene:set_var("_engine_is_main_menu", "")
  scene:set_var("_gameplay_type", part)
  if part == "ce" then
    scene:set_var("_engine_set_start_location_ce", "1")
  end
  scene:set_var("_engine_loading_game_logic_data_state", "can_load")
  starting = true
end

function update_play()
  if scene:get_var("_engine_loading_game_logic_data_state") == "loaded" then
    scene:set_var("_engine_create_game_logic", "1")
    starting = false
  end
end

-- The options handler answers "1" with "track" and empties the word on "ok" and "cancel".
options_window = require("options_window")
options_word = "_engine_track_main_menu_options"

function update_options()
  if not options_window.update(options_word, scene:is_key_pressed_once("ESCAPE")) then
    scene:play_animation_on_layer("hide", "window_options")
    in_options = false
  end
end

function update(s)
  if scene:get_var("_activate_main_menu") == "1" then
    scene:set_var("_activate_main_menu", "ok")
    scene:play_animation_on_layer("show", "window_main_menu")
    shown = true
    if scene:get_var("_engine_is_any_profile") == "0" then
      open_window("welcome")
    end
  end
  -- A notice over the menu (the GUI scene's) takes every click until it is closed.
  if not shown or scene:get_var("_engine_notice_shown") == "1" then
    return
  end
  local credits = scene:get_var("_is_in_credits_wnd") ~= ""
  if credits ~= in_credits then
    scene:play_animation_on_layer(credits and "hide" or "show", "window_main_menu")
    in_credits = credits
  end
  if credits then
    return
  end
  if starting then
    update_play()
    return
  end
  if in_extras then
    update_extras()
    return
  end
  if in_options then
    update_options()
    return
  end
  if dialog == "welcome" then
    update_welcome()
    return
  elseif dialog == "create" then
    update_create()
    return
  elseif dialog == "delete" then
    update_delete()
    return
  elseif list_open then
    update_list()
    return
  end
  -- The bonus part's button once the main part is over.
  if scene:get_var("_se_gameplay_was_completed") == "1" and not bonus_shown then
    scene:play_animation_on_layer("show", "window_main_menu/controls/button_bonus")
    bonus_shown = true
  end
  if pushed("window_main_menu/controls/button_play") then
    start_part("se")
  elseif bonus_shown and pushed("window_main_menu/controls/button_bonus") then
    start_part("ce")
  elseif pushed("window_main_menu/controls/button_profile") then
    open_window("list")
  elseif pushed("window_main_menu/controls/button_options") then
    scene:set_var(options_word, "1")
    scene:play_animation_on_layer("show", "window_options")
    in_options = true
  elseif pushed("window_main_menu/controls/button_extras") then
    scene:set_var("_is_in_extras_window", "1")
    scene:play_animation_on_layer("hide", "window_main_menu")
    scene:play_animation_on_layer("show", "window_extras")
    in_extras = true
  elseif pushed("window_main_menu/controls/button_credits") then
    scene:set_var("_is_in_credits_wnd", "1")
  elseif pushed("window_main_menu/controls/button_quit") then
    scene:set_var("_engine_game_exit", "1")
  end
end

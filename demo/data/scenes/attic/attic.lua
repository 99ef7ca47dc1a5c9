-- The attic: the chest opens, the keeper says farewell, and the bonus part is over.

function init(s)
end

function ON_CLICK_chest(s)
  if scene:get_var("_attic_talk") == "" then
    scene:set_var("_start_dialog", "chest_talk")
    scene:set_var("_attic_talk", "started")
  end
end

function update(s)
  local talk = scene:get_var("_attic_talk")
  if talk == "started" and scene:get_var("_current_dialog_phrase") ~= "" then
    scene:set_var("_attic_talk", "speaking")
  elseif talk == "speaking" and scene:get_var("_current_dialog_phrase") == "" then
    scene:set_var("_attic_talk", "over")
    scene:set_var("_game_is_over", "1")
  end
end

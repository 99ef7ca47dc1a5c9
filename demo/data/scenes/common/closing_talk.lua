-- A place's closing talk, shared by the garden and the attic: the script names the talk in its
-- variable ("started") as it starts the dialog; once a phrase has shown and the last one has gone,
-- the part is over.

local M = {}

function M.update(var)
  local talk = scene:get_var(var)
  if talk == "started" and scene:get_var("_current_dialog_phrase") ~= "" then
    scene:set_var(var, "speaking")
  elseif talk == "speaking" and scene:get_var("_current_dialog_phrase") == "" then
    scene:set_var(var, "over")
    scene:set_var("_game_is_over", "1")
  end
end

return M

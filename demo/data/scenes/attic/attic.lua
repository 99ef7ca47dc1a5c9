-- The attic: the chest opens, the keeper says farewell, and the bonus part is over.

closing_talk = require("closing_talk")

function init(s)
end

function ON_CLICK_chest(s)
  if scene:get_var("_attic_talk") == "" then
    scene:set_var("_start_dialog", "chest_talk")
    scene:set_var("_attic_talk", "started")
  end
end

function update(s)
  closing_talk.update("_attic_talk")
end

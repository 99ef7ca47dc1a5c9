-- The attic: the chest opens and the bonus part is over.

function init(s)
end

function ON_CLICK_chest(s)
  scene:set_var("_game_is_over", "1")
end

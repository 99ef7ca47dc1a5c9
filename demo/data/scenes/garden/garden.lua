-- The garden. The key opens the gate, the lamp in the niche wakes the rune lock, three touched runes
-- solve it (or the skip button skips it); then the keeper's final talk, and the game is over. The state
-- lives in gameplay variables, so a later visit finds the garden as it was left.

closing_talk = require("closing_talk")

function init(s)
end

local function layer(path)
  return _lumora_engine:get_layer(scene, path)
end

local function show(path, shown)
  local l = layer(path)
  l:set_alpha(shown and 1 or 0)
  l:set_enabled(shown)
end

-- A touched rune shows dimmed.
local function dim(n)
  layer("rune_lock/rune_" .. n):set_alpha(0.5)
end

local function restore()
  if scene:get_var("_garden_gate_open") == "1" then
    show("gate", false)
  end
  if scene:get_var("_garden_niche_lit") == "1" then
    show("niche_lamp", true)
    layer("rune_lock"):set_alpha(1)
    local done = scene:get_var("_garden_runes_done") == "1"
    for n = 1, 3 do
      if done or scene:get_var("_garden_rune_" .. n) == "1" then
        dim(n)
      end
    end
    if not done then
      layer("rune_lock"):set_enabled(true)
    end
  end
end

restored = false

function ON_USE_key_ON_gate(s)
  scene:set_var("_garden_gate_open", "1")
  show("gate", false)
end

function ON_USE_lamp_ON_niche(s)
  scene:set_var("_garden_niche_lit", "1")
  show("niche_lamp", true)
  show("rune_lock", true)
end

local function touch(n)
  local name = "_garden_rune_" .. n
  if scene:get_var(name) == "1" then
    return
  end
  scene:set_var(name, "1")
  dim(n)
  if scene:get_var("_garden_rune_1") == "1" and scene:get_var("_garden_rune_2") == "1"
     and scene:get_var("_garden_rune_3") == "1" then
    scene:set_var("_rune_lock_solved", "1")
  end
end

function ON_CLICK_rune_lock___rune_1(s) touch(1) end
function ON_CLICK_rune_lock___rune_2(s) touch(2) end
function ON_CLICK_rune_lock___rune_3(s) touch(3) end

function update(s)
  if not restored then
    restore()
    restored = true
  end
  -- The lock is done once its completion variable is set: by the three runes, or by the mini-game
  -- itself when it is skipped (a skipped mini-game publishes no "_complete_mini_game-rune_lock"). It
  -- closes with every rune shown touched, and the keeper speaks.
  if scene:get_var("_rune_lock_solved") == "1" and scene:get_var("_garden_runes_done") ~= "1" then
    scene:set_var("_garden_runes_done", "1")
    for n = 1, 3 do
      dim(n)
    end
    layer("rune_lock"):set_enabled(false)
    scene:set_var("_start_dialog", "final_talk")
    scene:set_var("_garden_talk", "started")
  end
  closing_talk.update("_garden_talk")
end

/*
 * Writes the difficulty settings into the scene variable store as text: the two switches as "on"
 * or "off", and the hint, skip and scene-sparkle timings as fixed six-decimal numbers.
 */
#include <cstdio>
#include <string>

#include "game/play/level/GameLogic.h"
#include "game/session/GameVariables.h"
#include "quest/DifficultySettings.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

namespace {

// Fixed notation with six decimals, e.g. 2.5f becomes "2.500000", so the scripts always read the
// same format.
std::string SixDecimals(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.6f", static_cast<double>(value));
    return text;
}

} // namespace

void GameLogic::PublishDifficulty(const DifficultySettings& settings, SceneTools::SceneVariableManager& store)
{
    // Any nonzero penalty or sparkle value counts as "on".
    store.SetVariable(GameVars::kDifficultyLevelHosPenatly, settings.hiddenObjectPenalty != 0 ? "on" : "off");
    store.SetVariable(GameVars::kDifficultyLevelSparklesHiddenObject, settings.hiddenObjectSparkles != 0 ? "on" : "off");
    store.SetVariable(GameVars::kDifficultyLevelHint, SixDecimals(settings.hiddenObjectHintTime));
    store.SetVariable(GameVars::kDifficultyLevelSkip, SixDecimals(settings.skipTime));
    store.SetVariable(GameVars::kDifficultyLevelSparklesScenes, SixDecimals(settings.sceneSparkleInterval));
}

} // namespace TheGame

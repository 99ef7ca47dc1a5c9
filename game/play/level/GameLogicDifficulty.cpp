#include <cstdio>
#include <string>

#include "game/play/level/GameLogic.h"
#include "quest/DifficultySettings.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

namespace {

std::string SixDecimals(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.6f", static_cast<double>(value));
    return text;
}

} // namespace

void GameLogic::PublishDifficulty(const DifficultySettings& settings, SceneTools::SceneVariableManager& store)
{
    store.SetVariable("_difficulty_level_hos_penatly", settings.hiddenObjectPenalty != 0 ? "on" : "off");
    store.SetVariable("_difficulty_level_sparkles_hidden_object", settings.hiddenObjectSparkles != 0 ? "on" : "off");
    store.SetVariable("_difficulty_level_hint", SixDecimals(settings.hiddenObjectHintTime));
    store.SetVariable("_difficulty_level_skip", SixDecimals(settings.skipTime));
    store.SetVariable("_difficulty_level_sparkles_scenes", SixDecimals(settings.sceneSparkleInterval));
}

} // namespace TheGame

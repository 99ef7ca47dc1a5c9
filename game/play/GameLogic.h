#pragma once

namespace SceneTools {
class SceneVariableManager;
}

namespace TheGame {

struct DifficultySettings;

// The running level.
class GameLogic {
public:
    // The settings the menus and scenes read: "_difficulty_level_hos_penatly" and
    // "_difficulty_level_sparkles_hidden_object" as "on" / "off"; "_difficulty_level_hint",
    // "_difficulty_level_skip" and "_difficulty_level_sparkles_scenes" as numbers with six decimals.
    static void PublishDifficulty(const DifficultySettings& settings, SceneTools::SceneVariableManager& store);
};

} // namespace TheGame

#pragma once

#include "engine/core/Types.h"

namespace TheGame {

// The player's difficulty record: fifteen 4-byte fields in this order (flags are 0 or 1). Every
// profile holds one; the HUD copies it every frame. The profile file's 45-byte form is the game's.
struct DifficultySettings {
    LumoraEngine::i32 mode = -1; // -1 until chosen
    LumoraEngine::i32 hintEnabled = 1;
    LumoraEngine::f32 hiddenObjectHintTime = 30.0f;
    LumoraEngine::f32 questHintTime = 30.0f;
    LumoraEngine::f32 hintExtraValue = 5.0f;
    LumoraEngine::i32 skipEnabled = 1;
    LumoraEngine::f32 skipTime = 30.0f;
    LumoraEngine::i32 hiddenObjectPenalty = 0;
    LumoraEngine::f32 penaltyWindow = 1.2f;
    LumoraEngine::i32 penaltyClicks = 5;
    LumoraEngine::i32 sceneSparklesEnabled = 1;
    LumoraEngine::f32 sceneSparkleInterval = 6.0f;
    LumoraEngine::f32 sceneSparkleChoice = 9.0f;
    LumoraEngine::f32 sparkleExtraValue = 5.0f;
    LumoraEngine::i32 hiddenObjectSparkles = 1;

    // Every field to its default.
    void Reset() { *this = DifficultySettings(); }
};

static_assert(sizeof(DifficultySettings) == 60, "fifteen 4-byte fields");

} // namespace TheGame

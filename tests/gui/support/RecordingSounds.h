#pragma once

// A sound system whose sounds only record that they were played, installed with a sound manager.

#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/platform/Sound.h"

namespace GUITest {

// Installs the recording sound system and a fresh sound manager in the scope.
void InstallRecordingSounds(LumoraEngine::SingletonScope& scope);
// Carries out the sound manager's deferred requests and answers the names of the sounds played
// since the last call, in order.
std::vector<std::string> TakePlayedSounds();

// A sound that keeps the play state its requests leave (and counts its starts).
class StateSound : public LumoraEngine::Sound {
public:
    explicit StateSound(const std::string& name) : Sound(name, nullptr, false, false, false) {}
    bool Play() override
    {
        state = Playing;
        ++plays;
        return true;
    }
    void Pause() override { state = Paused; }
    void Stop() override { state = Stopped; }
    void Update() override {}
    LumoraEngine::u32 GetState() override { return state; }

    LumoraEngine::u32 state = Stopped;
    int plays = 0;
};

// Installs a sound system of state sounds and a fresh sound manager in the scope.
void InstallStateSounds(LumoraEngine::SingletonScope& scope);

} // namespace GUITest

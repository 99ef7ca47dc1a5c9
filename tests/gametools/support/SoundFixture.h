#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/Types.h"
#include "gametools/support/MediaFixture.h"

namespace GameTools {
class GameSoundManager;
class MusicBox;
}

namespace GameToolsTests {

// The engine's sound layer on the sound stand-in in offline mode (none without sound), a fake clock,
// the configuration and a data tree with short tones, taken down with the world; frames are stepped by
// hand.
class SoundWorld {
public:
    explicit SoundWorld(const std::string& tag, bool withSound = true);
    ~SoundWorld();
    SoundWorld(const SoundWorld&) = delete;
    SoundWorld& operator=(const SoundWorld&) = delete;

    MediaDataTree& Tree() { return m_tree; }
    // A mono 16-bit tone of a constant level at the mixer's rate under "data\audio\<name>".
    void WriteTone(const std::string& name, LumoraEngine::f32 seconds, LumoraEngine::i16 level);
    // Advances the clock, runs the timers, the game sound manager, the music box (when given) and
    // the engine's deferred sound requests, then mixes the milliseconds offline.
    void Frame(LumoraEngine::u32 ms, GameTools::GameSoundManager* sounds, GameTools::MusicBox* music = nullptr);
    // The last mix (interleaved stereo floats).
    const std::vector<float>& LastMix() const { return m_mix; }

private:
    MediaDataTree m_tree;
    std::vector<float> m_mix;
    LumoraEngine::SingletonScope m_services;
};

} // namespace GameToolsTests

/*
 * A sound test world that installs a fake clock starting at 1000 ms, a timer manager and a config,
 * plus an offline BASS sound system and sound manager when sound is wanted. `Frame` drives one
 * simulated frame: it advances the clock, runs timers and the optional game sound and music
 * updates, and renders the mix into a buffer. `WriteTone` puts constant-level mono WAV files under
 * `"data\audio\"`.
 */
#include "gametools/support/SoundFixture.h"

#include "compat/bass/bass.h"
#include "engine/core/Config.h"
#include "engine/core/TimerManager.h"
#include "engine/platform/Sound.h"
#include "engine/platform/SoundSystem_BASS.h"
#include "gametools/GameSoundManager.h"
#include "gametools/MusicBox.h"
#include "support/WavWriter.h"

namespace GameToolsTests {

using namespace LumoraEngine;

SoundWorld::SoundWorld(const std::string& tag, bool withSound) : m_tree(tag)
{
    InstallFakeClock();
    SetFakeMs(1000);
    m_services.Install<TimerManager>(new TimerManager());
    m_services.Install<Config>(new Config(L"", L"", false, true));
    // Null entries are installed first, so a world without sound still has both services
    // registered, just empty.
    m_services.Install<SoundSystem>(nullptr);
    m_services.Install<SoundManager>(nullptr);
    if (withSound) {
        BASS_CompatSetOffline(1);
        m_services.Install<SoundSystem>(new SoundSystem_BASS());
        m_services.Install<SoundManager>(new SoundManager());
    }
}

SoundWorld::~SoundWorld()
{
    m_services.TakeDown();
    // Offline mode is undone after the services are taken down, the reverse of the constructor's
    // order.
    BASS_CompatSetOffline(0);
    RemoveFakeClock();
}

void SoundWorld::WriteTone(const std::string& name, f32 seconds, i16 level)
{
    // Mono 16-bit at 44100 Hz: 0.5 seconds gives 22050 samples, all at `level`.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 44100.0f), level);
    m_tree.Write("data\\audio\\" + name, test_support::BuildWav(1, 1, 44100, 16, test_support::Pcm16(samples)));
}

void SoundWorld::Frame(u32 ms, GameTools::GameSoundManager* sounds, GameTools::MusicBox* music)
{
    // Requests made between frames are carried out first, as the engine's system update does.
    if (SoundManager* engine = SoundManager::Instance()) {
        engine->SetEnabled(true);
    }
    SetFakeMs(GetFakeMs() + ms);
    TimerManager::Instance()->Update();
    if (sounds != nullptr) {
        sounds->Update();
    }
    if (music != nullptr) {
        music->Update();
    }
    if (SoundManager* engine = SoundManager::Instance()) {
        engine->SetEnabled(true);
        // The buffer holds interleaved stereo floats, two per frame. With 16 ms, 16 × 44100 / 1000
        // = 705 frames (truncated), so 1410 floats. A 0 ms frame renders nothing.
        m_mix.assign(static_cast<std::size_t>(ms) * 44100 / 1000 * 2, 0.0f);
        if (!m_mix.empty()) {
            BASS_CompatRender(m_mix.data(), static_cast<std::uint32_t>(m_mix.size() / 2));
        }
    }
}

} // namespace GameToolsTests

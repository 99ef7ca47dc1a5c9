/*
 * Runs each sound case in a child process through gtest death tests, where the child's exit code
 * carries the result: zero on success, otherwise the nonzero code set by a failed check. One case
 * plays a silent WAV file and expects the play request to stay deferred through Update and take
 * effect in UpdateSystems. The other case forces an unknown SDL audio driver and expects empty
 * sound holders, a warning in the log, and a full frame that runs without them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/engine/Engine.h"
#include "engine/platform/Sound.h"

#include "support/TestFiles.h"
#include "support/WavWriter.h"

using namespace LumoraEngine;
using LumoraTest::WriteFileBytes;

namespace {

// Each case runs in a fresh process: the sound holders of one program are filled once.
class EngineSoundDeathTest : public ::testing::Test {
protected:
    // The threadsafe style re-runs the test binary for the child instead of forking, so the child
    // starts with no engine singletons already filled.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The engine installs the sound system and manager; its system phase carries out deferred requests.
int RunWithSound()
{
    // The process id in the name keeps concurrent runs from writing the same file.
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("lm_engine_sound_" + std::to_string(::getpid()) + ".wav");
    std::vector<std::uint8_t> bytes = test_support::BuildWav(1, 1, 44100, 16, std::vector<std::uint8_t>(88200, 0));
    WriteFileBytes(file, bytes);
    int result = 0;
    {
        Engine engine{EngineSettings()};
        SoundManager* manager = SoundManager::Instance();
        if (SoundSystem::Instance() == nullptr || manager == nullptr) {
            result = 1;
        } else {
            Sound* sound = manager->CreateSound(file.string(), false, false);
            manager->Play(sound, false);
            engine.Update();
            if (sound->GetState() != Sound::Stopped) {
                result = 2;
            }
            engine.UpdateSystems();
            if (sound->GetState() != Sound::Playing) {
                result = 3;
            }
            manager->DestroySound(sound);
        }
    }
    std::filesystem::remove(file);
    return result;
}

int RunWithoutDevice()
{
    // Overriding any driver set in the environment ensures SDL cannot open audio output in this
    // child.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    int result = 0;
    {
        Engine engine{EngineSettings()};
        if (SoundSystem::Instance() != nullptr || SoundManager::Instance() != nullptr) {
            result = 1;
        }
        // The log says so, as a warning.
        MessageManager* log = MessageManager::Instance();
        bool said = false;
        for (u32 i = 0; i < log->GetMessageCount(); ++i) {
            const LogMessage& message = log->GetMessage(i);
            said = said || (message.text.find(L"No sound output device") != std::wstring::npos && message.level == MessageManager::LevelWarning);
        }
        if (!said) {
            result = 4;
        }
        engine.Update();
        engine.UpdateSystems(); // skips sound without error
        engine.Render();
        engine.EndFrame();
    }
    return result;
}

TEST_F(EngineSoundDeathTest, InstallsSoundAndRunsDeferredRequestsInTheSystemPhase)
{
    EXPECT_EXIT(std::exit(RunWithSound()), ::testing::ExitedWithCode(0), "");
}

TEST_F(EngineSoundDeathTest, NoSoundDeviceLeavesTheHoldersEmpty)
{
    EXPECT_EXIT(std::exit(RunWithoutDevice()), ::testing::ExitedWithCode(0), "");
}

} // namespace

/*
 * Tests the BASS sound back end end to end. Each test installs SoundSystem_BASS with the compat
 * layer in offline mode, creates sounds through a SoundManager, and pulls output by hand with
 * BASS_CompatRender. The rendered floats are compared with the 16-bit PCM written into small WAV
 * files. SetEnabled(true) on the manager runs deferred play requests and the check that stops
 * sounds whose channel has ended, so tests call it between mixes. Start-up, shutdown and error
 * reporting are checked by counting MessageManager log lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "compat/bass/bass.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/files/FileManager.h"
#include "engine/files/PackWriter.h"
#include "engine/platform/SoundSystem_BASS.h"

#include "support/TestFiles.h"
#include "support/WavWriter.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;
using LumoraTest::WriteFileBytes;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

// Counts messages that contain text anywhere, so one message logged twice counts twice. Callers
// clear the log first when they want only the lines from one step.
u32 CountLog(const std::wstring& text)
{
    MessageManager* log = MessageManager::Instance();
    u32 n = 0;
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        if (log->GetMessage(i).text.find(text) != std::wstring::npos) {
            ++n;
        }
    }
    return n;
}

// The sound back end on the stand-in in offline mode: the tests mix by hand.
class SoundBassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the back end is built, so StartUpLinesAndListener sees exactly one set of
        // start-up lines.
        MessageManager::Instance()->ClearMessages();
        // Must be switched on before SoundSystem_BASS is constructed. With it off,
        // NoOutputDeviceThrowsTheDefaultError shows that construction needs a real output.
        BASS_CompatSetOffline(1);
        // The manager made next takes the installed system's buffer pool, which
        // StartUpLinesAndListener checks by comparing GetBufferManager on both.
        SoundSystem::Instance(new SoundSystem_BASS());
        manager = std::make_unique<SoundManager>();
    }
    void TearDown() override
    {
        // The manager goes first, so its sounds are destroyed while the BASS system is still the
        // installed instance.
        manager.reset();
        SoundSystem::Instance(new NullSystem()); // frees the back end
        BASS_CompatSetOffline(0);
    }

    // A mono 16-bit file at the output rate whose frame i holds value(i).
    std::string WriteWav(const std::string& name, u32 frames, std::int16_t (*value)(u32))
    {
        std::vector<std::int16_t> v(frames);
        for (u32 i = 0; i < frames; ++i) {
            v[i] = value(i);
        }
        // Arguments are format code 1 (PCM), one channel, 44100 Hz and 16 bits, so one file frame
        // becomes one output frame.
        std::vector<u8> bytes = BuildWav(1, 1, 44100, 16, Pcm16(v));
        fs::path p = dir / name;
        WriteFileBytes(p, bytes);
        return p.string();
    }
    std::vector<float> Mix(u32 frames)
    {
        // Output is interleaved stereo: two floats per frame, with frame i's left sample at index
        // 2 * i.
        std::vector<float> out(std::size_t(frames) * 2);
        // EXPECT rather than ASSERT, so a failed render still returns the zeroed buffer and the
        // test carries on.
        EXPECT_TRUE(BASS_CompatRender(out.data(), frames));
        return out;
    }
    Sound_BASS* Make(const std::string& path, bool memory)
    {
        // The cast relies on the BASS system being installed in SetUp; the third argument is
        // always false here.
        return static_cast<Sound_BASS*>(manager->CreateSound(path, memory, false));
    }

    // Returns null for everything; installing it in TearDown replaces the BASS system so the old
    // instance is released.
    struct NullSystem : SoundSystem {
        Sound* CreateSound(const std::string&, bool, bool) override { return nullptr; }
        Sound* CloneSound(const Sound*) override { return nullptr; }
        SoundBuffer* CreateBuffer(const std::string&, u8*, bool) override { return nullptr; }
        SoundBuffer* CloneBuffer(const SoundBuffer*, u8*) override { return nullptr; }
    };

    const ScratchFolder tempFolder{"sound_bass"};
    // Initialised from tempFolder, which works only because tempFolder is declared first and
    // members are built in declaration order.
    const fs::path dir = tempFolder.Path();
    std::unique_ptr<SoundManager> manager;
};

std::int16_t Ramp(u32 i)
{
    // Frame i holds i for every file used here (all shorter than 30000 frames), so it renders as i
    // / 32768, e.g. frame 599 gives 599 / 32768.
    return static_cast<std::int16_t>(i % 30000);
}

std::int16_t Constant(u32)
{
    // Renders as 16384 / 32768 = 0.5 at full volume.
    return 16384;
}

TEST_F(SoundBassTest, StartUpLinesAndListener)
{
    EXPECT_EQ(CountLog(L"Initialization of BASS Subsystem:"), 1u);
    EXPECT_EQ(CountLog(L"...Creating a BASS device..."), 1u);
    // The default listener faces negative z.
    EXPECT_EQ(SoundSystem::Instance()->GetListenerFront().z, -1.0f);
    EXPECT_EQ(SoundSystem::Instance()->GetBufferManager(), manager->GetBufferManager());
}

TEST_F(SoundBassTest, ASecondStartFailsAndLeavesTheRunningOutputAlone)
{
    // The second construction throws Error and logs its own shutdown line once, while the first
    // system keeps producing output, as the 0.5 sample below shows.
    EXPECT_THROW(SoundSystem_BASS second, Error);
    EXPECT_EQ(CountLog(L"BASS Subsystem destroying:"), 1u);
    Sound_BASS* s = Make(WriteWav("a.wav", 1000, Constant), false);
    manager->Play(s, false);
    manager->SetEnabled(true);
    EXPECT_EQ(s->GetState(), Sound::Playing);
    EXPECT_NEAR(Mix(10)[0], 0.5f, 1e-6);
    manager->DestroySound(s);
}

TEST_F(SoundBassTest, StreamAndSamplePlayToTheirEndAndAreStoppedAtTheNextCheck)
{
    std::string path = WriteWav("a.wav", 1000, Ramp);
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "sample" : "stream");
        Sound_BASS* s = Make(path, memory);
        EXPECT_EQ(s->GetState(), Sound::Stopped);
        EXPECT_EQ(s->GetHandle(), 0u);
        // Length is 1000 frames / 44100 Hz, about 0.0227 s, known before any channel exists.
        EXPECT_NEAR(s->GetLength(), 1000 / 44100.0f, 1e-6); // read from a stream opened for the question
        manager->Play(s, false);
        // Play with now = false is only recorded; nothing starts until SetEnabled(true).
        EXPECT_EQ(s->GetState(), Sound::Stopped);
        manager->SetEnabled(true);
        EXPECT_EQ(s->GetState(), Sound::Playing);
        EXPECT_NE(s->GetHandle(), 0u);
        EXPECT_EQ(s->IsSample(), memory);
        if (!memory) {
            // For a stream, the playing channel is the stream handle itself.
            EXPECT_EQ(s->GetChannel(), s->GetHandle());
        }
        std::vector<float> out = Mix(600);
        // Frame 599 holds Ramp(599) = 599, so the left sample is 599 / 32768.
        EXPECT_NEAR(out[2 * 599], 599 / 32768.0f, 1e-6);
        EXPECT_NEAR(s->GetCurrentTime(), 600 / 44100.0f, 1e-6);
        EXPECT_NEAR(s->GetPlayTime(), 600 / 44100.0f, 1e-6);
        // Frames 600 to 1199 pass the end of the 1000-frame file.
        Mix(600); // runs out
        EXPECT_EQ(s->GetState(), Sound::Playing); // until the next frame's check
        manager->SetEnabled(true);
        EXPECT_EQ(s->GetState(), Sound::Stopped);
        EXPECT_EQ(s->GetHandle(), 0u);
        // Cleared so the count below sees only the message logged by GetCurrentTime on the
        // released channel.
        MessageManager::Instance()->ClearMessages();
        EXPECT_EQ(s->GetCurrentTime(), 0.0f);
        EXPECT_EQ(CountLog(L"Sound_BASS::GetCurrentTime() channel wrong"), 1u);
        manager->DestroySound(s);
    }
}

TEST_F(SoundBassTest, PlayingAgainRestartsAndPausedResumes)
{
    std::string path = WriteWav("b.wav", 5000, Ramp);
    Sound_BASS* s = Make(path, false);
    // now = true starts the sound at once, without waiting for a switch.
    manager->Play(s, true);
    Mix(1000);
    // Kept to show that resuming reuses the paused channel rather than opening a new one.
    u32 firstHandle = s->GetHandle();
    manager->Pause(s, true);
    EXPECT_EQ(s->GetState(), Sound::Paused);
    // While paused, the 500 rendered frames do not move the position, which stays at frame 1000.
    Mix(500);
    EXPECT_NEAR(s->GetCurrentTime(), 1000 / 44100.0f, 1e-6);
    manager->Play(s, true); // resumes
    EXPECT_EQ(s->GetHandle(), firstHandle);
    std::vector<float> out = Mix(1);
    // Playback resumes at frame 1000, whose value is 1000.
    EXPECT_NEAR(out[0], 1000 / 32768.0f, 1e-6);
    manager->Play(s, true); // while playing: starts over from a freshly opened file
    EXPECT_EQ(s->GetState(), Sound::Playing);
    EXPECT_NEAR(s->GetCurrentTime(), 0.0f, 1e-6);
    out = Mix(1);
    // A fresh start renders Ramp(0) = 0.
    EXPECT_NEAR(out[0], 0.0f, 1e-6);

    // Off and on again: paused, then resumed where it was.
    Mix(99);
    manager->SetEnabled(false);
    EXPECT_EQ(s->GetState(), Sound::Paused);
    // The 100 frames rendered while switched off do not advance the paused sound, so after
    // switching on the next frame is Ramp(100).
    Mix(100);
    manager->SetEnabled(true);
    EXPECT_EQ(s->GetState(), Sound::Playing);
    out = Mix(1);
    EXPECT_NEAR(out[0], 100 / 32768.0f, 1e-6);
}

TEST_F(SoundBassTest, MemorySoundsLoadTheirOwnSamples)
{
    std::string path = WriteWav("c.wav", 2000, Constant);
    Sound_BASS* a = Make(path, true);
    // The same path loaded twice as memory sounds gives two independent handles.
    Sound_BASS* b = Make(path, true);
    a->SetVolume(0.5f);
    manager->Play(a, true);
    manager->Play(b, true);
    EXPECT_NE(a->GetHandle(), b->GetHandle());
    std::vector<float> out = Mix(10);
    // Channels mix additively: 0.5 × 0.5 from a plus 0.5 × 1 from b is 0.75.
    EXPECT_NEAR(out[0], 0.75f, 1e-6);
    b->SetVolume(0.25f); // takes effect while playing
    out = Mix(10);
    // 0.5 × 0.5 + 0.5 × 0.25 = 0.375.
    EXPECT_NEAR(out[0], 0.375f, 1e-6);
    manager->DestroySound(a);
    out = Mix(10);
    // Only b remains: 0.5 × 0.25 = 0.125.
    EXPECT_NEAR(out[0], 0.125f, 1e-6);
}

TEST_F(SoundBassTest, StartTimeOnlyMovesForward)
{
    // 44100 frames is exactly one second, so times map directly to seconds.
    std::string path = WriteWav("d.wav", 44100, Ramp);
    Sound_BASS* s = Make(path, false);
    s->SetStartTime(0.5f);
    manager->Play(s, true);
    EXPECT_NEAR(s->GetCurrentTime(), 0.5f, 1e-4);
    Mix(4410);
    // 4410 frames are 0.1 s, moving 0.5 to 0.6.
    EXPECT_NEAR(s->GetCurrentTime(), 0.6f, 1e-4);
    s->Update(); // behind the position: nothing
    EXPECT_NEAR(s->GetCurrentTime(), 0.6f, 1e-4);
    // 0.8 lies ahead of the position, so the next Update seeks to it.
    s->SetStartTime(0.8f);
    s->Update();
    EXPECT_NEAR(s->GetCurrentTime(), 0.8f, 1e-4);
}

TEST_F(SoundBassTest, LoopingSoundsNeverEndUntilTheFlagIsCleared)
{
    // The file is 300 frames long.
    std::string path = WriteWav("e.wav", 300, Ramp);
    Sound_BASS* s = Make(path, false);
    s->SetLoop(true); // stored and applied at play
    manager->Play(s, true);
    Mix(1000);
    manager->SetEnabled(true);
    EXPECT_EQ(s->GetState(), Sound::Playing);
    // 1000 frames are three full passes of 300 plus 100, so the position wraps to frame 100.
    EXPECT_NEAR(s->GetCurrentTime(), 100 / 44100.0f, 1e-6);
    s->SetLoop(false); // at once
    // From frame 100, 250 frames cross the end at 300; without the loop flag the channel ends and
    // the next check stops it.
    Mix(250);
    manager->SetEnabled(true);
    EXPECT_EQ(s->GetState(), Sound::Stopped);
}

TEST_F(SoundBassTest, FilesThatCannotBeOpened)
{
    std::string missing = (dir / "missing.wav").string();
    std::string junk = (dir / "junk.wav").string();
    // Text with a .wav name, to check that format detection does not trust the extension.
    std::ofstream(junk) << "this is not a sound file at all";
    std::string good = WriteWav("good.wav", 1000, Constant);

    Sound_BASS* other = Make(good, false);
    // Kept playing, to show that a failed file does not make the manager stop another sound.
    manager->Play(other, true);
    struct Case {
        std::string path;
        bool memory;
        u32 errors;
    };
    // Only a missing file opened as a sample logs an error; the errors field counts errors per
    // play request.
    for (const Case& c : {Case{missing, false, 0}, Case{missing, true, 1}, Case{junk, false, 0}, Case{junk, true, 0}}) {
        SCOPED_TRACE(c.path + (c.memory ? " sample" : " stream"));
        MessageManager::Instance()->ClearMessages();
        Sound_BASS* s = Make(c.path, c.memory);
        // A direct Play fails and marks the load as failed.
        EXPECT_FALSE(s->Play());
        EXPECT_EQ(s->GetState(), Sound::Stopped);
        EXPECT_TRUE(s->HasLoadFailed());
        // Because the load failed, the manager does not stop other for room.
        manager->Play(s, true);
        EXPECT_EQ(other->GetState(), Sound::Playing); // not stopped to make room
        EXPECT_EQ(s->GetLength(), 0.0f);
        u32 errors = 0;
        for (u32 i = 0; i < MessageManager::Instance()->GetMessageCount(); ++i) {
            // The bool comparison adds 0 or 1.
            errors += MessageManager::Instance()->GetMessage(i).level == MessageManager::LevelError;
        }
        // Two play requests were made (s->Play and manager->Play), hence the doubling.
        EXPECT_EQ(errors, 2 * c.errors); // once per play request
        manager->DestroySound(s);
    }
    MessageManager::Instance()->ClearMessages();
    Sound_BASS* idle = Make(good, false);
    // Pausing a never-played sound logs the channel complaint but still sets Paused, and a later
    // Play still succeeds.
    idle->Pause();
    EXPECT_EQ(CountLog(L"Sound_BASS::Pause() channel wrong"), 1u);
    EXPECT_EQ(idle->GetState(), Sound::Paused);
    EXPECT_TRUE(idle->Play());
}

TEST_F(SoundBassTest, CopiesStartWithoutAHandle)
{
    std::string path = WriteWav("f.wav", 1000, Constant);
    Sound_BASS* s = Make(path, true);
    s->SetLoop(true);
    s->SetVolume(0.5f);
    manager->Play(s, true);
    // The copy carries the loop flag, volume and sample kind, but no handle or play state.
    auto* copy = static_cast<Sound_BASS*>(manager->CreateSoundCopy(s));
    EXPECT_EQ(copy->GetHandle(), 0u);
    EXPECT_EQ(copy->GetState(), Sound::Stopped);
    EXPECT_TRUE(copy->IsSample());
    EXPECT_TRUE(copy->IsLooping());
    EXPECT_EQ(copy->GetVolume(), 0.5f);
    manager->Play(copy, true);
    // Playing the copy opens its own channel.
    EXPECT_NE(copy->GetHandle(), s->GetHandle());
    manager->DestroySound(s);
    // Destroying the original leaves the copy playing.
    EXPECT_EQ(copy->GetState(), Sound::Playing);
}

// Relative names of the data tree reach the file manager: disk first, then the archives.
TEST_F(SoundBassTest, DataTreeNamesOpenFromDiskAndFromPacks)
{
    // 8192 renders as 0.25 and -8192 as -0.25, so the sign tells which source was opened.
    std::vector<std::int16_t> packed(500, 8192), onDisk(500, -8192);
    fs::create_directories(dir / "data");
    WritePackFile((dir / "data" / "sounds.pak").wstring(),
                  BuildPackArchive({{"packed.wav", BuildWav(1, 1, 44100, 16, Pcm16(packed))}}));
    std::vector<u8> disk = BuildWav(1, 1, 44100, 16, Pcm16(onDisk));
    WriteFileBytes(dir / "data" / "disk.wav", disk);
    FileManager::Instance(new FileManager(dir.wstring(), L"", true));

    struct Case {
        const char* name;
        bool memory;
        float value;
    };
    // Names use backslash separators and are given relative, not as full paths.
    for (const Case& c : {Case{"data\\packed.wav", false, 0.25f}, Case{"data\\packed.wav", true, 0.25f},
                          Case{"data\\disk.wav", false, -0.25f}, Case{"data\\disk.wav", true, -0.25f}}) {
        SCOPED_TRACE(std::string(c.name) + (c.memory ? " sample" : " stream"));
        Sound_BASS* s = Make(c.name, c.memory);
        EXPECT_NEAR(s->GetLength(), 500 / 44100.0f, 1e-6);
        manager->Play(s, true);
        ASSERT_EQ(s->GetState(), Sound::Playing);
        std::vector<float> out = Mix(600);
        EXPECT_NEAR(out[0], c.value, 1e-6);
        // Frame 499 is the last of the 500-frame file; frame 500 must be exactly silent.
        EXPECT_NEAR(out[2 * 499], c.value, 1e-6);
        EXPECT_EQ(out[2 * 500], 0.0f);
        manager->DestroySound(s);
    }
    // This name is neither on disk nor in the pack.
    Sound_BASS* missing = Make("data\\none.wav", false);
    EXPECT_FALSE(missing->Play());
}

// A plain TEST without the fixture, because it needs offline mode off and builds its own system.
TEST(SoundBassDeviceTest, NoOutputDeviceThrowsTheDefaultError)
{
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, since setenv may invalidate the pointer that getenv returned.
    std::string saved = old != nullptr ? old : "";
    // SDL picks its audio driver from this variable; an unknown name leaves no output device.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    BASS_CompatSetOffline(0);
    MessageManager::Instance()->ClearMessages();
    try {
        SoundSystem_BASS system;
        ADD_FAILURE() << "started without an output";
    } catch (const Error& error) {
        // The thrown Error carries the generic message "Unknown error".
        EXPECT_EQ(error.GetMessage(), L"Unknown error");
    }
    // The failed construction still logs its shutdown line exactly once.
    EXPECT_EQ(CountLog(L"BASS Subsystem destroying:"), 1u);
    // Restores the environment so later tests in the process see the original driver setting.
    if (old != nullptr) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

} // namespace

/*
 * Drives a SceneSoundManager over a GameSoundManager whose sounds are tones written into a
 * SoundWorld, and checks the scene's records against the game's sound states. The SceneSounds
 * fixture writes the tones and an audio list, loads the list, builds the scene manager over the
 * game and steps time. In each 20 ms step the world and game run first and the scene's Update runs
 * after, and the completion and mute checks depend on that order. The tests cover completion
 * flags, group muting and volume multipliers, scene-wide pausing and the destructor's fade-out.
 * They also save, write, read and restore the scene's sound snapshot, and refuse damaged bytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "engine/platform/Sound.h"
#include "gametools/GameSoundManager.h"
#include "gametools/support/SoundFixture.h"
#include "scene/SceneSoundManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using GameTools::GameSoundInstance;
using GameTools::GameSoundManager;
using GameToolsTests::SoundWorld;
using SceneTools::SceneSoundManager;
using SceneTools::SceneSoundManagerState;

namespace {

// amb and bird loop, voice has save_state, and click has neither. bird reuses amb.wav under
// another name and with no track. The snapshot test relies on exactly these attributes to decide
// which sounds are saved.
const char* const kAudio = R"(<sounds>
  <amb file_name="amb.wav" loop="1" track="environment"/>
  <voice file_name="voice.wav" save_state="1" track="voices"/>
  <click file_name="click.wav"/>
  <bird file_name="amb.wav" loop="1"/>
</sounds>)";

// A game sound manager over the offline sound stand-in; each Frame runs the game's sounds, the
// engine's requests and the mixer, then the scene's bookkeeping.
struct SceneSounds {
    explicit SceneSounds(const std::string& tag) : world(tag), game(1.0f, 1.0f, 1.0f, 1.0f)
    {
        // The tones are written before the list that names them is loaded, and the list is loaded
        // before the scene manager is built over the game.
        world.WriteTone("amb.wav", 1.0f, 4000);
        world.WriteTone("voice.wav", 14.0f, 3000);
        world.WriteTone("click.wav", 0.1f, 2000);
        world.Tree().WriteText("data\\audio\\audio.xml", kAudio);
        game.LoadSounds("data\\audio\\audio.xml");
        scene = std::make_unique<SceneSoundManager>(&game);
        // Past the game's guard against a second start within 20 ms of the clock's start.
        world.Frame(100, &game);
    }
    // Frames of 20 ms (the clock takes long frames in short steps) for the given milliseconds.
    void Frame(u32 ms = 20)
    {
        // Runs one 20 ms step for each started 20 ms of the request, so Frame(250) runs 13 steps
        // (260 ms) and Frame(1300) runs 65.
        for (u32 done = 0; done < ms; done += 20) {
            world.Frame(20, &game);
            // After scene.reset() the steps still advance the world and the game, so fades started
            // by the destroyed manager keep running.
            if (scene != nullptr) {
                scene->Update();
            }
        }
    }
    u32 State(const std::string& name) const { return game.GetSoundState(name); }
    // Linear search by name over the game's instances. It throws when nothing matches, which fails
    // the test instead of returning a reference to nothing.
    const GameSoundInstance& Instance(const std::string& name) const
    {
        for (u32 i = 0; i < game.GetInstanceCount(); ++i) {
            if (game.GetInstance(i).name == name) {
                return game.GetInstance(i);
            }
        }
        throw std::runtime_error("no instance " + name);
    }

    SoundWorld world;
    GameSoundManager game;
    // Declared after game, so it is destroyed first and its destructor can still reach the game it
    // was built over.
    std::unique_ptr<SceneSoundManager> scene;
};

// Writes the state into sounds.bin and returns the file's bytes. The writer's scope ends before
// the bytes are read back, and repeated calls with the same folder overwrite the same file.
std::vector<u8> WriteState(const SceneSoundManagerState& state, const LumoraTest::ScratchFolder& folder)
{
    const std::wstring path = (folder.Path() / "sounds.bin").wstring();
    {
        FileBinary out(path, 1, 0);
        state.Write(out);
    }
    return LumoraTest::ReadFileBytes(folder.Path() / "sounds.bin");
}

} // namespace

TEST(SceneSoundManager, CompleteForOneUpdateAfterTheSoundEnds)
{
    SceneSounds s("scene_sound_complete");
    // PlaySound sets the playing flag at once, before any update has seen the engine play the
    // sound.
    s.scene->PlaySound("click");
    EXPECT_TRUE(s.scene->IsPlayingSound("click"));
    EXPECT_FALSE(s.scene->IsSoundComplete("click"));
    s.Frame();
    EXPECT_EQ(Sound::Playing, s.State("click"));
    int updates = 0;
    // Bounded at 50 steps, so a sound that never stops fails the assertion below instead of
    // hanging the test.
    while (s.State("click") == Sound::Playing && updates < 50) {
        EXPECT_FALSE(s.scene->IsSoundComplete("click"));
        s.Frame();
        ++updates;
    }
    ASSERT_EQ(Sound::Stopped, s.State("click"));
    // Complete is reported by the update that sees the engine's Stopped state, and the next update
    // clears it again.
    EXPECT_TRUE(s.scene->IsSoundComplete("click"));
    EXPECT_FALSE(s.scene->IsPlayingSound("click"));
    s.Frame();
    EXPECT_FALSE(s.scene->IsSoundComplete("click"));
    // Names the scene never touched, and an unknown sound: recorded as playing until an update
    // sees it stopped, then complete once.
    EXPECT_FALSE(s.scene->IsPlayingSound("amb"));
    // 'nothing' matches no entry in the audio list.
    s.scene->PlaySound("nothing");
    EXPECT_TRUE(s.scene->IsPlayingSound("nothing"));
    s.Frame();
    // After one update the unknown name is neither playing nor complete.
    EXPECT_FALSE(s.scene->IsPlayingSound("nothing"));
    EXPECT_FALSE(s.scene->IsSoundComplete("nothing"));

    // Stopped through the scene: complete from the call until an update after the engine stops it.
    s.scene->PlaySound("amb");
    s.Frame();
    s.Frame();
    // amb loops, so only StopSound ends it. The call marks it complete before the engine has
    // acted.
    s.scene->StopSound("amb");
    EXPECT_TRUE(s.scene->IsSoundComplete("amb"));
    s.Frame();
    EXPECT_EQ(Sound::Stopped, s.State("amb"));
    // It is still complete after the update in which the engine reports Stopped, and is cleared
    // one update later.
    EXPECT_TRUE(s.scene->IsSoundComplete("amb"));
    s.Frame();
    EXPECT_FALSE(s.scene->IsSoundComplete("amb"));
}

TEST(SceneSoundManager, MutedGroupsFadeOutAndResumeAtFullVolume)
{
    SceneSounds s("scene_sound_mute");
    // Because group 5 is muted first, PlaySound in that group creates no record at all.
    s.scene->SetGroupMuted(true, 5);
    s.scene->PlaySound("click", 5);
    EXPECT_EQ(nullptr, s.scene->FindSound("click"));
    s.scene->SetGroupMuted(false, 5);

    s.scene->PlaySound("amb", 2);
    s.Frame();
    s.Frame();
    s.scene->SetGroupMuted(true, 2);
    // 13 steps (260 ms) after the mute, the fade is near halfway and the sound still plays.
    s.Frame(250);
    EXPECT_EQ(Sound::Playing, s.State("amb"));
    EXPECT_NEAR(0.5f, s.Instance("amb").fadeValue, 0.05f);
    // 15 more steps: the fade has now ended in a pause, not a stop.
    s.Frame(300);
    EXPECT_EQ(Sound::Paused, s.State("amb"));
    EXPECT_TRUE(s.scene->IsPlayingSound("amb")); // a paused sound keeps its flag
    s.scene->SetGroupMuted(false, 2);
    s.Frame();
    EXPECT_EQ(Sound::Playing, s.State("amb"));
    // Unmuting resumes at the full fade value after one step, and the group's record stays, with
    // muted false.
    EXPECT_EQ(1.0f, s.Instance("amb").fadeValue);
    EXPECT_FALSE(s.scene->FindGroup(2)->muted);
}

TEST(SceneSoundManager, PauseAllOnceIgnoresRequestsButNotStopAll)
{
    SceneSounds s("scene_sound_pause");
    s.scene->PlaySound("amb", 1);
    s.scene->PlaySound("bird");
    s.Frame();
    s.scene->PauseAll(true);
    s.Frame();
    EXPECT_EQ(Sound::Paused, s.State("amb"));
    // While the scene is paused, play, stop and volume requests are dropped: amb stays paused at
    // volume 1 and click gets no record.
    s.scene->PlaySound("amb", 1); // ignored: the scene is paused
    s.scene->PauseAll(true);      // same value: nothing
    s.scene->PlaySound("click");
    s.scene->StopSound("amb");
    s.scene->SetSoundVolume("amb", 0.1f);
    s.Frame();
    EXPECT_EQ(Sound::Paused, s.State("amb"));
    EXPECT_EQ(nullptr, s.scene->FindSound("click"));
    EXPECT_EQ(1.0f, s.Instance("amb").volume);
    s.scene->PauseAll(false);
    s.Frame();
    EXPECT_EQ(Sound::Playing, s.State("amb"));
    EXPECT_EQ(Sound::Playing, s.State("bird"));

    s.scene->PauseAll(true);
    // StopAll is not dropped during the pause, and the later unpause does not restart what it
    // stopped.
    s.scene->StopAll(0.0f);
    s.Frame();
    EXPECT_EQ(Sound::Stopped, s.State("amb"));
    EXPECT_EQ(Sound::Stopped, s.State("bird"));
    s.scene->PauseAll(false);
    s.Frame();
    EXPECT_EQ(Sound::Stopped, s.State("amb"));
}

// Each mechanism resumes only what it paused and the other does not hold.
TEST(SceneSoundManager, PauseAndMuteResumeOnlyTheirOwnSounds)
{
    SceneSounds s("scene_sound_holds");
    s.scene->PlaySound("amb", 2);
    s.scene->PlaySound("bird", 0);
    s.scene->PlaySound("voice", 0);
    s.Frame();
    // voice is held by the script's pause, amb by the mute of group 2, and bird by neither.
    s.scene->PauseSound("voice"); // the script's own pause
    s.scene->SetGroupMuted(true, 2);
    // 30 steps, longer than the 560 ms after which the mute test already saw its sound paused.
    s.Frame(600);
    ASSERT_EQ(Sound::Paused, s.State("amb"));
    ASSERT_EQ(Sound::Paused, s.State("voice"));

    // bird is the only sound still playing, so it is the only one this pause holds.
    s.scene->PauseAll(true);
    s.Frame();
    EXPECT_EQ(Sound::Paused, s.State("bird"));
    // Unmuting during the scene's pause plays nothing.
    s.scene->SetGroupMuted(false, 2);
    s.Frame();
    EXPECT_EQ(Sound::Paused, s.State("amb"));
    s.scene->SetGroupMuted(true, 2);
    // The unpause resumes bird only: amb is held again by the mute and voice by the script's
    // pause.
    s.scene->PauseAll(false);
    s.Frame();
    EXPECT_EQ(Sound::Playing, s.State("bird"));
    EXPECT_EQ(Sound::Paused, s.State("amb"));   // still muted
    EXPECT_EQ(Sound::Paused, s.State("voice")); // the script paused it
    // Unmuting releases amb; voice stays under the script's pause.
    s.scene->SetGroupMuted(false, 2);
    s.Frame();
    EXPECT_EQ(Sound::Playing, s.State("amb"));
    EXPECT_EQ(Sound::Paused, s.State("voice"));
    // Muting during the scene's pause: the pause's end leaves the group's sounds paused.
    s.scene->PauseAll(true);
    s.Frame();
    s.scene->SetGroupMuted(true, 2);
    s.scene->PauseAll(false);
    s.Frame();
    EXPECT_EQ(Sound::Paused, s.State("amb"));
    EXPECT_EQ(Sound::Playing, s.State("bird"));
}

TEST(SceneSoundManager, GroupMultiplierReachesRecordedAndLaterSounds)
{
    SceneSounds s("scene_sound_multiplier");
    s.scene->PlaySound("amb", 3);
    s.scene->PlaySound("bird", 4);
    // The change reaches the sound already recorded in group 3 at once (amb goes to 0.5), while
    // bird in group 4 stays at 1.0.
    s.scene->SetGroupVolumeMultiplier(3, 0.5f);
    EXPECT_EQ(0.5f, s.Instance("amb").volume);
    EXPECT_EQ(1.0f, s.Instance("bird").volume);
    // Sounds started later in group 3 begin at the group's multiplied volume.
    s.scene->PlaySound("click", 3);
    EXPECT_EQ(0.5f, s.Instance("click").volume);
    s.Frame();
    // After one step the multiplied volume has reached the engine's sound object.
    EXPECT_NEAR(0.5f, s.Instance("amb").sound->GetVolume(), 0.001f);
}

TEST(SceneSoundManager, DestructorFadesOutEverySound)
{
    SceneSounds s("scene_sound_destroy");
    s.scene->PlaySound("amb");
    s.Frame();
    // Destroying the manager starts a 1.2 s fade on each recorded sound, set to stop at its end.
    // Later steps skip Update because scene is null.
    s.scene.reset();
    EXPECT_TRUE(s.Instance("amb").fadeActive);
    EXPECT_TRUE(s.Instance("amb").stopAtEnd);
    EXPECT_EQ(1.2f, s.Instance("amb").fadeDuration);
    // 65 steps (1.3 s), which is past the 1.2 s fade.
    s.Frame(1300);
    EXPECT_EQ(Sound::Stopped, s.State("amb"));
}

TEST(SceneSoundManager, SnapshotRestartsLoopsAndSavedVoicesAndMutes)
{
    SceneSounds s("scene_sound_snapshot");
    s.scene->PlaySound("amb", 1);
    s.scene->PlaySound("voice", 4);
    // voice jumps to 11.8 s; with the 700 ms of steps that follow, its saved time is about 11.8 +
    // 0.7 = 12.5.
    s.game.SetSoundTime("voice", 11.8f);
    s.scene->PlaySound("click", 1); // one-shot: not saved
    s.scene->PlaySound("bird", 6);
    s.Frame(100);
    s.scene->SetGroupMuted(true, 6);
    s.scene->SetGroupVolumeMultiplier(1, 0.25f); // not saved
    s.Frame(600);
    auto state = std::unique_ptr<SceneSoundManagerState>(s.scene->CreateState());
    s.scene->SaveState(*state);
    // Three records: amb and bird loop and voice has save_state. They come out as amb, bird,
    // voice, which is not their play order (amb, voice, bird).
    ASSERT_EQ(3u, state->sounds.size());
    EXPECT_EQ("amb", state->sounds[0].name);
    EXPECT_EQ(1u, state->sounds[0].group);
    // A looping sound is saved at time 0, and the restore below starts it within 0.1 s of its
    // beginning.
    EXPECT_EQ(0.0f, state->sounds[0].time);
    EXPECT_EQ("bird", state->sounds[1].name);
    EXPECT_EQ("voice", state->sounds[2].name);
    EXPECT_EQ(4u, state->sounds[2].group);
    EXPECT_NEAR(12.5f, state->sounds[2].time, 0.2f);
    // Only the numbers of muted groups are saved.
    EXPECT_EQ(std::vector<u32>{6}, state->mutedGroups);

    // Written and read back, then restored by a new scene's manager.
    LumoraTest::ScratchFolder folder("scene_sound_state");
    const std::vector<u8> bytes = WriteState(*state, folder);
    // The 4-byte count, then 2 + name length + 8 per sound (amb 13, bird 14, voice 15), then 4 + 4
    // for the one muted group and a final byte: 46 + 9 = 55.
    const size_t expected = 4 + (2 + 3 + 8) + (2 + 4 + 8) + (2 + 5 + 8) + 4 + 4 + 1;
    ASSERT_EQ(expected, bytes.size());
    // The count of 3 is in the first byte; the last byte is written as 0.
    EXPECT_EQ(3u, bytes[0]);
    EXPECT_EQ(0u, bytes.back());
    SceneSoundManagerState read;
    {
        FileBinary in((folder.Path() / "sounds.bin").wstring(), 0, 1 << 20);
        read.Read(in);
    }
    // Writing the state that was read back gives the identical bytes.
    EXPECT_EQ(bytes, WriteState(read, folder));

    // Everything is stopped and the old manager destroyed; 65 steps let voice reach Stopped before
    // the restore.
    s.scene->StopAll(0.0f);
    s.scene.reset();
    s.Frame(1300);
    ASSERT_EQ(Sound::Stopped, s.State("voice"));
    SceneSoundManager restored(&s.game);
    restored.LoadState(read);
    // One world step and one Update by hand, because the fixture's scene pointer is empty now.
    s.world.Frame(20, &s.game);
    restored.Update();
    EXPECT_EQ(Sound::Playing, s.State("amb"));
    EXPECT_LT(s.game.GetSoundTime("amb"), 0.1f);
    EXPECT_EQ(Sound::Playing, s.State("voice"));
    // voice resumes from its saved 12.5 s; after one 20 ms step it is still below 12.7.
    EXPECT_GE(s.game.GetSoundTime("voice"), 12.5f);
    EXPECT_LT(s.game.GetSoundTime("voice"), 12.7f);
    EXPECT_EQ(nullptr, restored.FindGroup(1)); // multipliers are not saved
    EXPECT_TRUE(restored.FindGroup(6)->muted);
    // bird was restored into muted group 6, and over 30 steps it fades to a pause just as a live
    // mute does.
    s.Frame(600);
    EXPECT_EQ(Sound::Paused, s.State("bird"));
    restored.SetGroupMuted(false, 6);
    s.Frame();
    EXPECT_EQ(Sound::Playing, s.State("bird"));
}

// Loading keeps the records of sounds that still sound: StopAll still reaches them.
TEST(SceneSoundManager, LoadStateKeepsRecordsOfSoundingSounds)
{
    SceneSounds s("scene_sound_keep");
    s.scene->PlaySound("bird", 3);
    s.scene->PlaySound("click");
    // 10 steps, enough for the one-shot click to end, and one more step lets an update see it
    // stopped.
    s.Frame(200);
    ASSERT_EQ(Sound::Stopped, s.State("click"));
    s.Frame();
    SceneSoundManagerState empty;
    // Loading an empty state drops click's record but keeps bird's, because bird still sounds.
    s.scene->LoadState(empty);
    EXPECT_NE(nullptr, s.scene->FindSound("bird"));
    EXPECT_EQ(nullptr, s.scene->FindSound("click"));
    // The kept record is what lets StopAll reach bird.
    s.scene->StopAll(0.0f);
    s.Frame();
    EXPECT_EQ(Sound::Stopped, s.State("bird"));
}

TEST(SceneSoundManager, DamagedSoundRecordsAreRefused)
{
    LumoraTest::ScratchFolder folder("scene_sound_bad");
    SceneSoundManagerState state;
    // One sound and two muted groups form the good file that the cut cases are taken from.
    state.sounds.push_back({"amb", 1, 0.0f});
    state.mutedGroups = {2, 3};
    const std::vector<u8> good = WriteState(state, folder);
    const struct {
        const char* what;
        std::vector<u8> bytes;
    } cases[] = {
        {"huge sound count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
        {"huge group count", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3F, 1, 2, 3, 4}},
        {"cut in the name", std::vector<u8>(good.begin(), good.begin() + 6)},
        {"cut before the reserved byte", std::vector<u8>(good.begin(), good.end() - 1)},
    };
    for (const auto& c : cases) {
        LumoraTest::WriteFileBytes(folder.Path() / "bad.bin", c.bytes);
        FileBinary in((folder.Path() / "bad.bin").wstring(), 0, 1 << 20);
        SceneSoundManagerState read;
        // A record placed before each read: after the throw it is still the only one, so Read
        // leaves the state unchanged when it fails.
        read.sounds.push_back({"kept", 9, 1.0f});
        EXPECT_THROW(read.Read(in), FileError) << c.what;
        ASSERT_EQ(1u, read.sounds.size()) << c.what;
        EXPECT_EQ("kept", read.sounds[0].name) << c.what;
    }
    // A name over 254 characters cannot be written.
    state.sounds[0].name.assign(255, 'n');
    FileBinary out((folder.Path() / "long.bin").wstring(), 1, 0);
    EXPECT_THROW(state.Write(out), FileError);
}

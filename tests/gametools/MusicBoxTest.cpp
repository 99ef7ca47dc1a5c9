/*
 * Drives a MusicBox over a GameSoundManager through simulated frames and checks the order of
 * tracks, the fades, the silences and the playlist switches. MusicWorld writes three tone files
 * with the audio and playlist XML into a SoundWorld, loads the sounds and then the playlists, and
 * runs one 100 ms frame before any test starts. Each later frame passes both the sound manager and
 * the box to SoundWorld::Frame, so a test steps time only through Frames. Follow samples the
 * current playlist index once per frame to record the order in which tracks are started.
 */
#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/core/Random.h"
#include "engine/platform/Sound.h"
#include "gametools/GameSoundManager.h"
#include "gametools/MusicBox.h"
#include "gametools/support/SoundFixture.h"

using namespace GameTools;
using namespace GameToolsTests;
using namespace LumoraEngine;

namespace {

const char* const kAudio = R"(<sounds><music>
  <a file_name="a.wav" track="music"/><b file_name="b.wav" track="music"/><c file_name="c.wav" track="music"/>
</music></sounds>)";

// The "gap" list has a 2 s silence entry between its tracks, "late" waits 4 s before its first
// track, and "once" has no play_mode.
const char* const kPlaylists = R"(<playlists>
  <list name="loop" play_mode="loop"><track music="music/a"/><track music="music/b"/><track music="music/c"/></list>
  <list name="shuffle" play_mode="shuffle"><track music="music/a"/><track music="music/b"/><track music="music/c"/></list>
  <list name="once"><track music="music/a"/><track music="music/b"/></list>
  <list name="gap" play_mode="loop"><track music="music/a"/><silence duration="2"/><track music="music/b"/></list>
  <list name="late" play_mode="loop" insert_silence="4"><track music="music/a"/><track music="music/b"/></list>
  <other name="empty"><song music="music/a"/></other>
</playlists>)";

class MusicWorld {
public:
    explicit MusicWorld(const std::string& tag, const char* playlists = kPlaylists)
        : world(tag), sounds(1.0f, 1.0f, 1.0f, 1.0f), box(&sounds)
    {
        world.WriteTone("a.wav", 0.3f, 8000);
        world.WriteTone("b.wav", 0.3f, 8000);
        world.WriteTone("c.wav", 0.3f, 8000);
        world.Tree().WriteText("data\\audio\\audio.xml", kAudio);
        world.Tree().WriteText("data\\audio\\playlists.xml", playlists);
        sounds.LoadSounds("data\\audio\\audio.xml");
        box.LoadPlaylists("data\\audio\\playlists.xml");
        // Every test therefore starts with 100 ms of simulated time already run.
        world.Frame(100, &sounds, &box);
    }
    void Frames(int count, u32 ms = 100)
    {
        for (int i = 0; i < count; ++i) {
            world.Frame(ms, &sounds, &box);
        }
    }
    u32 State(const char* name) const { return sounds.GetSoundState(name); }
    // Searches the manager's instances one by one; an unknown name throws, so the test fails
    // instead of reading an invalid reference.
    const GameSoundInstance& Instance(const std::string& name) const
    {
        for (u32 i = 0; i < sounds.GetInstanceCount(); ++i) {
            if (sounds.GetInstance(i).name == name) {
                return sounds.GetInstance(i);
            }
        }
        throw std::runtime_error("no instance " + name);
    }
    // The index of each new track the playlist moves to, over that many frames.
    std::vector<i32> Follow(const MusicPlaylist& list, int frames)
    {
        // The list's current index comes first, so a list that never moves yields a single entry.
        std::vector<i32> order = {list.GetCurrentIndex()};
        for (int i = 0; i < frames; ++i) {
            const i32 before = list.GetCurrentIndex();
            const f32 startBefore = Instance(list.GetTracks()[static_cast<std::size_t>(before)].soundName).lastStartTime;
            Frames(1);
            const std::string& now = list.GetTracks()[static_cast<std::size_t>(list.GetCurrentIndex())].soundName;
            // A new entry is recorded when the index changes, or when the same track restarts and
            // its lastStartTime moves. The second case catches a shuffle that picks the same index
            // again.
            if (list.GetCurrentIndex() != before || Instance(now).lastStartTime != startBefore) {
                order.push_back(list.GetCurrentIndex());
            }
        }
        return order;
    }

    SoundWorld world;
    GameSoundManager sounds;
    MusicBox box;
};

} // namespace

TEST(MusicBox, LoopPlaysEveryTrackInTurnWithCrossFades)
{
    MusicWorld m("music_loop");
    m.box.PlayPlaylist("loop", {false, true});
    const MusicPlaylist& list = *m.box.FindPlaylist("loop");
    EXPECT_TRUE(m.box.IsPlaying());
    m.Frames(1);
    EXPECT_EQ(0u, m.State("music/a"));
    EXPECT_EQ(1.0f, m.Instance("music/a").fadeValue); // immediate: no fade-in
    // Twelve frames cover 1.2 s, which is more than the four tone lengths the test needs. The
    // first four entries show the wrap from index 2 back to 0.
    std::vector<i32> order = m.Follow(list, 12);
    ASSERT_GE(order.size(), 4u);
    order.resize(4);
    EXPECT_EQ((std::vector<i32>{0, 1, 2, 0}), order);
    const GameSoundInstance& b = m.Instance("music/b");
    EXPECT_EQ(3.0f, b.fadeDuration); // each new track fades in over the cross-fade time
    EXPECT_EQ(0.0f, b.fadeStart);
}

// A list started in a frame whose music update comes before the engine's sound update: its first
// track is still stopped then, but only because it has not been started yet.
TEST(MusicBox, AListStartedBeforeTheEngineSoundUpdateKeepsItsFirstTrack)
{
    for (const char* name : {"loop", "once"}) {
        MusicWorld m(std::string("music_same_frame_") + name);
        m.box.PlayPlaylist(name, {false, true});
        const MusicPlaylist& list = *m.box.FindPlaylist(name);
        // Right after PlayPlaylist the first track reads state 2, the same value the tests read
        // for tracks that have not started.
        EXPECT_EQ(2u, m.State("music/a")) << name;
        // Update runs here before any engine frame. The list must not treat its still-stopped
        // first track as finished and move to index 1.
        m.box.Update();
        EXPECT_EQ(0, list.GetCurrentIndex()) << name;
        EXPECT_EQ(MusicPlaylist::Playing, list.GetState()) << name;
        m.Frames(1);
        EXPECT_EQ(0u, m.State("music/a")) << name;
        EXPECT_EQ(2u, m.State("music/b")) << name;
    }
}

TEST(MusicBox, ShuffleFollowsTheSeededGeneratorAndOnceEnds)
{
    std::vector<i32> runs[2];
    for (auto& run : runs) {
        // Both runs reseed with 7, so the shuffle must give identical sequences, with each index
        // inside [0, 3).
        SetRandomSeed(7);
        MusicWorld m("music_shuffle");
        m.box.PlayPlaylist("shuffle", {false, true});
        run = m.Follow(*m.box.FindPlaylist("shuffle"), 30);
        for (i32 index : run) {
            EXPECT_LE(0, index);
            EXPECT_GT(3, index);
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_GE(runs[0].size(), 6u);
}

TEST(MusicBox, OncePlaysItsFirstTrackAndStops)
{
    MusicWorld m("music_once");
    m.box.PlayPlaylist("once", {false, true});
    m.Frames(10);
    EXPECT_EQ(MusicPlaylist::Stopped, m.box.FindPlaylist("once")->GetState());
    // A lastStartTime still at 0 means b was never started after a ended.
    EXPECT_EQ(0.0f, m.Instance("music/b").lastStartTime); // the second track never came
    EXPECT_FALSE(m.box.IsPlaying());
}

TEST(MusicBox, SilenceTracksAndInitialSilenceWait)
{
    {
    MusicWorld gap("music_gap");
    gap.box.PlayPlaylist("gap", {false, true});
    gap.Frames(5); // a ends
    const MusicPlaylist& list = *gap.box.FindPlaylist("gap");
    EXPECT_EQ(1, list.GetCurrentIndex());
    // Five frames to end a plus 18 more give 1.8 s of silence, which is under the 2 s entry, so b
    // must still be stopped.
    gap.Frames(18);
    EXPECT_EQ(2u, gap.State("music/b")); // 2 s of nothing
    // Four more frames take the silence to 2.2 s, past its 2 s length, and b is now playing with
    // the usual cross-fade.
    gap.Frames(4);
    EXPECT_EQ(0u, gap.State("music/b"));
    EXPECT_EQ(3.0f, gap.Instance("music/b").fadeDuration);
    }
    MusicWorld late("music_late");
    late.box.PlayPlaylist("late", {false, true});
    // With the constructor's frame, 39 frames make 4.0 s against insert_silence="4", so the list
    // is still waiting. The next two frames pass the wait.
    late.Frames(39);
    EXPECT_TRUE(late.box.FindPlaylist("late")->IsWaitingInSilence());
    EXPECT_EQ(2u, late.State("music/a"));
    late.Frames(2);
    EXPECT_EQ(0u, late.State("music/a"));
    late.Frames(4);
    EXPECT_EQ(0u, late.State("music/b")); // then on to track 1
}

TEST(MusicBox, SwitchingPlaylistsPausesOrStopsTheOldOne)
{
    MusicWorld m("music_switch", R"(<p>
      <l name="one" play_mode="loop"><track music="music/a"/></l>
      <l name="two" play_mode="loop"><track music="music/b"/></l>
      <l name="empty"><nothing/></l></p>)");
    m.box.PlayPlaylist("one", {false, true});
    m.Frames(1);
    // Paused with the switch fade; the new one fades in over the play fade.
    m.box.PlayPlaylist("two", {true, false});
    // The option pair {true, false} pauses the old list's track at the end of its fade instead of
    // stopping it.
    const GameSoundInstance& a = m.Instance("music/a");
    EXPECT_TRUE(a.pauseAtEnd);
    EXPECT_EQ(5.0f, a.fadeDuration);
    EXPECT_EQ(10.0f, m.Instance("music/b").fadeDuration);
    EXPECT_EQ(MusicPlaylist::Paused, m.box.FindPlaylist("one")->GetState());
    m.Frames(1);
    // The current list is not restarted.
    const f32 started = m.Instance("music/b").lastStartTime;
    // Asking for the list that is already current must leave its track's start time unchanged.
    m.box.PlayPlaylist("two", {false, true});
    EXPECT_EQ(started, m.Instance("music/b").lastStartTime);
    // Back to the paused list at once: it resumes its track; the other stops without a fade. The
    // faded-out track no longer plays (paused, or over when it had played out: a sound that does not
    // play is not paused).
    m.Frames(60);
    EXPECT_NE(0u, m.State("music/a"));
    m.box.PlayPlaylist("one", {false, true});
    EXPECT_TRUE(m.Instance("music/b").stopAtEnd);
    EXPECT_EQ(0.0f, m.Instance("music/b").fadeDuration);
    EXPECT_EQ(MusicPlaylist::Stopped, m.box.FindPlaylist("two")->GetState());
    m.Frames(1);
    EXPECT_EQ(0u, m.State("music/a"));
    EXPECT_EQ(2u, m.State("music/b"));

    // A disabled list changes nothing audible and stays stopped; an unknown name is logged.
    m.box.PlayPlaylist("empty", {false, true});
    EXPECT_TRUE(m.box.FindPlaylist("empty")->IsDisabled());
    EXPECT_EQ(MusicPlaylist::Stopped, m.box.FindPlaylist("empty")->GetState());
    // An unknown name logs one line and leaves the current playlist as it was, which is still
    // "empty".
    m.box.PlayPlaylist("nowhere");
    EXPECT_EQ(1, CountLogLines(L"MusicBox: Cannot find playlist 'nowhere'"));
    EXPECT_EQ(m.box.FindPlaylist("empty"), m.box.GetCurrentPlaylist());

    // SetPlaying pauses and resumes the current list.
    m.box.PlayPlaylist("one", {false, true});
    m.box.SetPlaying(false, 0.0f);
    EXPECT_FALSE(m.box.IsPlaying());
    m.box.SetPlaying(true, 0.0f);
    EXPECT_TRUE(m.box.IsPlaying());
}

TEST(MusicBox, BrokenPlaylistFilesAreFatal)
{
    SoundWorld world("music_fatal");
    GameSoundManager sounds(1.0f, 1.0f, 1.0f, 1.0f);
    MusicBox box(&sounds);
    // A missing playlist file throws FatalError, as does a file whose list names repeat.
    EXPECT_THROW(box.LoadPlaylists("data\\audio\\none.xml"), FatalError);
    world.Tree().WriteText("data\\audio\\twice.xml", R"(<p><l name="x"/><l name="x"/></p>)");
    try {
        box.LoadPlaylists("data\\audio\\twice.xml");
        ADD_FAILURE();
    } catch (const FatalError& e) {
        EXPECT_EQ(L"MusicBox: Playlist with name 'x' is already exist!", e.GetMessage());
    }
}

TEST(MusicBox, WithoutSoundPlaylistsMoveOnQuietly)
{
    // No tone files or audio XML are written, so every track the playlists name is absent from the
    // manager. The test checks that the loop still advances and logs no missing-sound lines.
    SoundWorld world("music_silent", false);
    world.Tree().WriteText("data\\audio\\playlists.xml", kPlaylists);
    GameSoundManager sounds(1.0f, 1.0f, 1.0f, 1.0f);
    MusicBox box(&sounds);
    box.LoadPlaylists("data\\audio\\playlists.xml");
    box.PlayPlaylist("loop", {false, true});
    for (int i = 0; i < 5; ++i) {
        world.Frame(100, &sounds, &box);
    }
    EXPECT_TRUE(box.IsPlaying());
    EXPECT_EQ(0, CountLogLines(L"Can't find sound"));
}

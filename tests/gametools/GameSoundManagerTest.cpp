/*
 * Exercises the game sound manager over a test sound world. The manager loads a sound list from
 * XML, makes named instances for each entry, and puts them into volume groups tied to settings
 * variables. It then plays, fades and guards instances as frames advance the clock. Loaded writes
 * two tones and the list and loads it, so each test starts from the same instances; world.Frame
 * advances time and updates the manager. Other cases cover GUI sounds taken over from the GUI
 * sound manager, logging of missing names, a world without sound, fatal list errors and a manager
 * that outlives its sound layer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/gui/GUISoundManager.h"
#include "engine/platform/Sound.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "gametools/GameSoundManager.h"
#include "gametools/support/SoundFixture.h"

using namespace GameTools;
using namespace GameToolsTests;
using namespace LumoraEngine;

namespace {

// A name is the element path joined with '/', so <a><b><c> gives "a/b/c". count makes several
// instances and track picks the group.
const char* const kAudio = R"(<sounds>
  <ui><click file_name="a.wav" count="3"/><loop file_name="b.wav" loop="1" memory="1" save_state="1"/></ui>
  <a><b><c file_name="a.wav" track="voices"/></b></a>
  <amb file_name="b.wav" track="weather"/>
  <music><theme file_name="a.wav" track="music"/></music>
</sounds>)";

struct Loaded {
    // The four values are the default music, sound, voice and environment volumes, as
    // ReadsNamesGroupsAndAttributes checks.
    explicit Loaded(SoundWorld& world, const char* xml = kAudio) : sounds(0.7f, 0.8f, 0.9f, 0.6f)
    {
        world.WriteTone("a.wav", 0.5f, 8000);
        world.WriteTone("b.wav", 0.5f, 4000);
        world.Tree().WriteText("data\\audio\\audio.xml", xml);
        sounds.LoadSounds("data\\audio\\audio.xml");
    }
    GameSoundManager sounds;
};

// The instances of a name, in list order.
std::vector<const GameSoundInstance*> InstancesOf(const GameSoundManager& sounds, const std::string& name)
{
    std::vector<const GameSoundInstance*> out;
    for (u32 i = 0; i < sounds.GetInstanceCount(); ++i) {
        if (sounds.GetInstance(i).name == name) {
            out.push_back(&sounds.GetInstance(i));
        }
    }
    return out;
}

} // namespace

TEST(GameSoundManager, ReadsNamesGroupsAndAttributes)
{
    SoundWorld world("sound_read");
    Loaded loaded(world);
    GameSoundManager& sounds = loaded.sounds;
    EXPECT_EQ(3u, InstancesOf(sounds, "ui/click").size());
    ASSERT_EQ(1u, InstancesOf(sounds, "a/b/c").size());
    // The file name in the list is resolved against the folder the list sits in.
    EXPECT_EQ("data\\audio\\a.wav", InstancesOf(sounds, "a/b/c")[0]->sound->GetName());
    EXPECT_TRUE(sounds.IsSoundLooping("ui/loop"));
    EXPECT_TRUE(sounds.IsSoundSaved("ui/loop"));
    EXPECT_FALSE(sounds.IsSoundSaved("ui/click"));
    EXPECT_FALSE(sounds.IsSoundLooping("missing"));
    // The five groups, then "weather" from a "track": volume 1, no variable behind it.
    ASSERT_EQ(6u, sounds.GetGroupCount());
    EXPECT_EQ(1.0f, sounds.GetGroupVolume("weather"));
    // A group that does not exist reports volume 0.
    EXPECT_EQ(0.0f, sounds.GetGroupVolume("nothing"));
    const struct {
        const char* group;
        const char* variable;
        f32 volume;
    } groups[] = {{"music", "g_music_volume", 0.7f},
                  {"sounds", "g_sound_volume", 0.8f},
                  {"voices", "g_voice_volume", 0.9f},
                  {"environment", "g_environment_volume", 0.6f}};
    for (const auto& g : groups) {
        EXPECT_FLOAT_EQ(g.volume, sounds.GetGroupVolume(g.group)) << g.group;
        // Each default is registered as text with six decimals, so the first eight characters of
        // to_string are compared, for example "0.700000".
        EXPECT_EQ(std::to_string(g.volume).substr(0, 8), Config::Instance()->GetDefaultText(g.variable)) << g.group;
    }
    // The GUI group reports the sounds volume of 0.8.
    EXPECT_FLOAT_EQ(0.8f, sounds.GetGroupVolume(GameSoundManager::GuiGroup));
    EXPECT_FLOAT_EQ(0.7f, sounds.GetMusicVolumeSetting());
    EXPECT_FLOAT_EQ(0.6f, sounds.GetEnvironmentVolumeSetting());
}

TEST(GameSoundManager, ChannelVolumeGuardAndInstancesInTurn)
{
    SoundWorld world("sound_play");
    Loaded loaded(world);
    GameSoundManager& sounds = loaded.sounds;
    world.Frame(100, &sounds);
    sounds.SetSoundVolume("ui/click", 0.5f);
    sounds.SetSoundBaseVolume("ui/click", 0.9f);
    world.Frame(100, &sounds);
    const GameSoundInstance& first = *InstancesOf(sounds, "ui/click")[0];
    // The channel volume is sound volume × base volume × group volume: 0.5 × 0.9 × 0.8 = 0.36.
    EXPECT_NEAR(0.5f * 0.9f * 0.8f, first.sound->GetVolume(), 0.0005f);
    EXPECT_NEAR(sounds.GetChannelVolume(first), first.sound->GetVolume(), 0.0005f);

    // Three instances used in turn; a second call within 20 ms plays nothing.
    const auto clicks = InstancesOf(sounds, "ui/click");
    std::vector<f32> starts;
    for (int i = 0; i < 3; ++i) {
        sounds.PlaySound("ui/click");
        sounds.PlaySound("ui/click"); // same moment: refused
        world.Frame(100, &sounds);
        // Each accepted play takes the next instance in list order, so play i starts instance i.
        EXPECT_EQ(Sound::Playing, clicks[static_cast<std::size_t>(i)]->sound->GetState()) << i;
        starts.push_back(clicks[static_cast<std::size_t>(i)]->lastStartTime);
    }
    EXPECT_LT(starts[0], starts[1]);
    EXPECT_LT(starts[1], starts[2]);
    // The last start is now 110 ms old, past the 20 ms guard, so the next play reuses the instance
    // with the oldest start, instance 0.
    world.Frame(10, &sounds);
    sounds.PlaySound("ui/click"); // the oldest start is restarted
    EXPECT_GT(clicks[0]->lastStartTime, starts[2]);
    EXPECT_EQ(starts[1], clicks[1]->lastStartTime);
    world.Frame(15, &sounds);
    sounds.PlaySound("ui/click"); // 15 ms after the last start
    // Refused by the guard, so instance 1 keeps its earlier start time.
    EXPECT_EQ(starts[1], clicks[1]->lastStartTime);
}

// The guard holds back only a sound started less than 20 ms ago: one never played plays at once,
// even in the clock's first 20 ms.
TEST(GameSoundManager, ASoundNeverPlayedPlaysInTheClocksFirstMoments)
{
    SoundWorld world("sound_first_moments");
    Loaded loaded(world);
    GameSoundManager& sounds = loaded.sounds;
    // Precondition: the clock is still inside the guard's 20 ms, which is the case under test.
    ASSERT_LT(LumoraEngine::TimerManager::Instance()->GetTime(), 0.02f);
    sounds.PlaySound("music/theme");
    // PlaySound only requests the play; the state becomes Playing at the next update, and the
    // request is then cleared.
    EXPECT_TRUE(sounds.IsPlayRequested("music/theme"));
    world.Frame(10, &sounds);
    EXPECT_EQ(Sound::Playing, sounds.GetSoundState("music/theme"));
    EXPECT_FALSE(sounds.IsPlayRequested("music/theme"));
}

TEST(GameSoundManager, FadesEndInStopOrPauseAndFadeInFromZero)
{
    SoundWorld world("sound_fade");
    Loaded loaded(world);
    GameSoundManager& sounds = loaded.sounds;
    const GameSoundInstance& theme = *InstancesOf(sounds, "music/theme")[0];
    world.Frame(100, &sounds);
    sounds.PlaySound("music/theme");
    world.Frame(50, &sounds);
    EXPECT_EQ(0u, sounds.GetSoundState("music/theme"));

    struct Case {
        bool stop;
        u32 endState;
    };
    for (const Case c : {Case{true, Sound::Stopped}, Case{false, Sound::Paused}}) {
        if (c.stop) {
            // A 0.2 s fade-out. After 100 ms the linear fade is halfway, so fadeValue is 0.5 and
            // the channel volume is 0.5 × the music group's 0.7.
            sounds.StopSound("music/theme", true, 0.2f);
        } else {
            sounds.PlaySound("music/theme");
            world.Frame(50, &sounds);
            sounds.PauseSound("music/theme", true, 0.2f);
        }
        world.Frame(100, &sounds);
        EXPECT_NEAR(0.5f, theme.fadeValue, 1e-4) << c.stop; // linear
        EXPECT_NEAR(0.5f * 0.7f, theme.sound->GetVolume(), 0.0006f) << c.stop;
        world.Frame(100, &sounds);
        EXPECT_FALSE(theme.fadeActive);
        EXPECT_EQ(1.0f, theme.fadeValue) << c.stop; // the next plain play is heard at full volume
        EXPECT_EQ(c.endState, sounds.GetSoundState("music/theme")) << c.stop;
    }

    // A fade-in of no duration starts silent and is at full volume after the next update.
    world.Frame(50, &sounds);
    sounds.PlaySound("music/theme", true, 0.0f);
    EXPECT_NEAR(0.0f, theme.sound->GetVolume(), 0.0006f);
    world.Frame(20, &sounds);
    // After one update the zero-length fade-in has reached the full music group volume of 0.7.
    EXPECT_NEAR(0.7f, theme.sound->GetVolume(), 0.0006f);
}

TEST(GameSoundManager, GroupVolumesAreClampedWrittenBackAndFaded)
{
    SoundWorld world("sound_groups");
    Loaded loaded(world);
    GameSoundManager& sounds = loaded.sounds;
    Config& config = *Config::Instance();
    // Volumes are clamped to 0..1 and unknown groups are ignored. The clamped values reach the
    // variables at the next update.
    sounds.SetGroupVolume("music", 1.5f);
    sounds.SetGroupVolume("voices", -1.0f);
    sounds.SetGroupVolume("nothing", 0.5f);
    config.SetValueText("g_sound_volume", "0.25"); // a console change: overwritten at the next update
    world.Frame(20, &sounds);
    EXPECT_EQ("1.000000", config.GetValueText("g_music_volume"));
    EXPECT_EQ("0.000000", config.GetValueText("g_voice_volume"));
    // 0.8 is written back over the console's 0.25, because the group itself still holds 0.8.
    EXPECT_EQ("0.800000", config.GetValueText("g_sound_volume"));
    // The GUI sounds' group is set as given; the variables follow the groups between updates on request.
    sounds.SetGUISoundsVolume(1.25f);
    // The GUI group is not clamped, so 1.25 is kept.
    EXPECT_EQ(1.25f, sounds.GetGroupVolume(GameSoundManager::GuiGroup));
    sounds.SetGroupVolume("sounds", 0.5f);
    sounds.StoreVolumeSettings();
    EXPECT_EQ("0.500000", config.GetValueText("g_sound_volume"));

    // A group fade runs over its duration; one of no duration ends at once (no NaN).
    const GameSoundGroup& music = *static_cast<const GameSoundManager&>(sounds).FindGroup("music");
    // A fade from the clamped 1.0 down to 0 over 0.4 s. After 0.1 s a quarter of it is done: 1 −
    // 0.25 = 0.75.
    sounds.FadeGroupVolume("music", 0.0f, 0.4f);
    world.Frame(100, &sounds);
    EXPECT_NEAR(0.75f, music.fadeValue, 1e-4);
    // With zero duration, the fade finishes at the very next update instead of dividing by its
    // length.
    sounds.FadeGroupVolume("music", 0.5f, 0.0f);
    world.Frame(0 + 1, &sounds);
    EXPECT_EQ(0.5f, music.fadeValue);
    const GameSoundInstance& theme = *InstancesOf(sounds, "music/theme")[0];
    EXPECT_FALSE(std::isnan(theme.sound->GetVolume()));
    // Fade 0.5 × music group 1.0 (clamped earlier) gives a channel volume of 0.5.
    EXPECT_NEAR(0.5f, theme.sound->GetVolume(), 0.0006f);
}

TEST(GameSoundManager, GuiSoundsAreTakenOverAndNotDestroyed)
{
    SoundWorld world("sound_gui");
    world.WriteTone("click.wav", 0.1f, 1000);
    auto gui = std::make_unique<GUISoundManager>();
    // The GUI sound is registered before the game sound manager exists, so loading takes it over.
    gui->AddSound("gui_default_button_click", "data\\audio\\click.wav", false);
    {
        Loaded loaded(world);
        const auto taken = InstancesOf(loaded.sounds, "data\\audio\\click.wav");
        ASSERT_EQ(1u, taken.size());
        // Taken-over GUI sounds go into group 0, and its 0.8 is the sounds volume.
        EXPECT_EQ(0, taken[0]->group);
        EXPECT_NEAR(0.8f, taken[0]->sound->GetVolume(), 1e-6);
    }
    // The game sound manager is gone; the GUI sound survives it.
    EXPECT_EQ(1u, SoundManager::Instance()->GetSoundCount());
    gui.reset();
    // The GUI manager owns the sound, so the sound goes away only when the GUI manager does.
    EXPECT_EQ(0u, SoundManager::Instance()->GetSoundCount());
}

TEST(GameSoundManager, MissingNamesAreLoggedOnceAndCountsAreBounded)
{
    SoundWorld world("sound_missing");
    // 100000 copies are refused with one log line, and count 0 makes none, so no instances exist
    // at all.
    Loaded loaded(world, R"(<s><many file_name="a.wav" count="100000"/><none file_name="a.wav" count="0"/></s>)");
    GameSoundManager& sounds = loaded.sounds;
    EXPECT_EQ(0u, sounds.GetInstanceCount());
    EXPECT_EQ(1, CountLogLines(L"GameSoundManager: Sound 'many' asks for 100000 copies"));
    world.Frame(100, &sounds);
    for (int i = 0; i < 3; ++i) {
        sounds.PlaySound("ghost");
        world.Frame(100, &sounds);
    }
    // Three plays of the unknown name log a single line.
    EXPECT_EQ(1, CountLogLines(L"Can't find sound 'ghost'!"));
    EXPECT_EQ(2u, sounds.GetSoundState("ghost"));
}

TEST(GameSoundManager, WithoutSoundNothingLoadsOrPlays)
{
    // false builds the world without sound. Loading then makes no instances, and group changes are
    // ignored.
    SoundWorld world("sound_none", false);
    Loaded loaded(world);
    GameSoundManager& sounds = loaded.sounds;
    EXPECT_EQ(0u, sounds.GetInstanceCount());
    sounds.SetGroupVolume("music", 0.2f);
    sounds.PlaySound("ui/click");
    sounds.PlaySound("ghost");
    world.Frame(100, &sounds);
    // The music group stays at 1.0, neither the requested 0.2 nor the 0.7 setting.
    EXPECT_EQ(1.0f, sounds.GetGroupVolume("music"));
    EXPECT_EQ(2u, sounds.GetSoundState("ui/click"));
    EXPECT_EQ(0, CountLogLines(L"Can't find sound"));
    EXPECT_EQ("0.700000", Config::Instance()->GetValueText("g_music_volume")); // nothing written back
}

TEST(GameSoundManager, BrokenListsAreFatal)
{
    SoundWorld world("sound_fatal");
    GameSoundManager sounds(1.0f, 1.0f, 1.0f, 1.0f);
    // A missing list and a list with an unclosed element both throw.
    EXPECT_THROW(sounds.LoadSounds("data\\audio\\none.xml"), FatalError);
    world.Tree().WriteText("data\\audio\\bad.xml", "<s><a file_name=\"x.wav\"></s>");
    EXPECT_THROW(sounds.LoadSounds("data\\audio\\bad.xml"), FatalError);

    // Scene snapshots keep playing sounds by their path: a path longer than they hold is refused.
    const std::string group(200, 'g');
    const std::string name(54, 'n');
    world.Tree().WriteText("data\\audio\\long.xml", "<s><" + group + "><" + name + " file_name=\"a.wav\"/></" + group + "></s>");
    try {
        sounds.LoadSounds("data\\audio\\long.xml");
        ADD_FAILURE() << "no fatal error";
    } catch (const FatalError& error) {
        EXPECT_EQ(WideToString(error.GetMessage()), "Sounds file 'data\\audio\\long.xml': Sound '" + group.substr(0, 40) +
                                                        "...' has 255 characters (a saved state keeps at most 254)");
    }
}

// A manager deleted after its engine's sound layer and settings went and a new engine's are in force
// leaves the new ones alone: their variables stay registered, their sounds stay and play.
TEST(GameSoundManager, OneThatOutlivesItsSoundLayerLeavesTheNextOneAlone)
{
    // The first world is destroyed while its manager lives on; then a second world and manager are
    // built.
    auto gone = std::make_unique<SoundWorld>("sound_gone");
    auto outliving = std::make_unique<Loaded>(*gone);
    gone.reset();
    SoundWorld world("sound_next");
    Loaded loaded(world);
    const u32 sounds = SoundManager::Instance()->GetSoundCount();
    // Destroying the outliving manager now must not unregister the new variables or remove the new
    // sounds.
    outliving.reset();
    std::vector<std::string> names;
    Config::Instance()->ListVariables(names);
    for (const char* name : {"g_music_volume", "g_sound_volume", "g_voice_volume", "g_environment_volume"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    EXPECT_EQ(sounds, SoundManager::Instance()->GetSoundCount());
    loaded.sounds.PlaySound("music/theme");
    world.Frame(50, &loaded.sounds);
    EXPECT_EQ(0u, loaded.sounds.GetSoundState("music/theme"));
}

/*
 * Tests that a ScenePlayer's state, saved through SceneState to a file and loaded into a fresh
 * player, brings back its run state, time, variables, timers, sounds and layer looks. The fixture
 * writes WAV tones and an audio XML, loads them into one GameSoundManager, and drives time with
 * Frame. Frame works in 20 ms slices: it steps the clock, updates the game sounds, renders the
 * BASS mix and updates the player if one is given. Every player shares the fixture's sound
 * manager, so State reports what any player last did to a named sound. The look test compares
 * LookOf snapshots of a saved and a loaded player, first right after loading and again after both
 * run 15 more frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compat/bass/bass.h"
#include "engine/core/MessageManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Sound.h"
#include "engine/platform/SoundSystem_BASS.h"
#include "gametools/GameSoundManager.h"
#include "gametools/Sprite2D.h"
#include "gui/support/GUIFixture.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneAnimation.h"
#include "scene/SceneFollowMouseSubAnimation.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneSoundManager.h"
#include "scene/SceneState.h"
#include "scene/SceneTimerManager.h"
#include "scene/support/SceneFiles.h"
#include "support/WavWriter.h"

using namespace LumoraEngine;
using SceneTests::SceneFiles;
using SceneTools::HoveredLayerRegistry;
using SceneTools::ScenePlayer;
using SceneTools::SceneState;

namespace {

// Four named sounds: amb loops on the environment track, voice carries save_state on the voices
// track, bird reuses amb.wav as a loop with no track, and click plays once.
const char* const kAudio = R"(<sounds>
  <amb file_name="amb.wav" loop="1" track="environment"/>
  <voice file_name="voice.wav" save_state="1" track="voices"/>
  <bird file_name="amb.wav" loop="1"/>
  <click file_name="click.wav"/>
</sounds>)";

// A scene player over the game's named sounds on the offline sound stand-in.
class SceneSnapshotPlayerTest : public GUITest::GUIFixture {
protected:
    // The order matters: offline mode is set before the BASS sound system is installed, and the
    // WAVs and audio.xml are written before LoadSounds reads that XML.
    void SetUp() override
    {
        GUIFixture::SetUp();
        files = std::make_unique<SceneFiles>("scene_snapshot_player");
        // Clearing the hovered-layer registry keeps layers from an earlier test from counting as
        // hovered.
        HoveredLayerRegistry::Instance().Clear();
        BASS_CompatSetOffline(1);
        services.Install<SoundSystem>(new SoundSystem_BASS());
        services.Install<SoundManager>(new SoundManager());
        // Tone lengths suit the tests: voice runs 14 s, so a seek to 12 s plus about 0.7 s of play
        // stays inside it, and click lasts 0.1 s, so it ends long before the scene is saved.
        WriteTone("amb.wav", 1.0f);
        WriteTone("voice.wav", 14.0f);
        WriteTone("click.wav", 0.1f);
        files->Write("data/audio/audio.xml", kAudio);
        files->Write("data/scenes/s.xml", "<s><layers><a/></layers><maps/></s>");
        sounds = std::make_unique<GameTools::GameSoundManager>(1.0f, 1.0f, 1.0f, 1.0f);
        sounds->LoadSounds("data\\audio\\audio.xml");
        Frame(nullptr, 100); // past the game's guard against a start at the clock's first moment
    }
    // The sound manager is released before offline mode is turned off, and the files are removed
    // before the base fixture tears down.
    void TearDown() override
    {
        sounds.reset();
        BASS_CompatSetOffline(0);
        HoveredLayerRegistry::Instance().Clear();
        files.reset();
        GUIFixture::TearDown();
    }

    void WriteTone(const std::string& name, f32 seconds)
    {
        // Mono 16-bit samples at a constant level of 3000, with count = seconds × 44100; for
        // example, 0.1 s gives 4410 samples.
        std::vector<std::int16_t> samples(static_cast<size_t>(seconds * 44100.0f), 3000);
        files->Folder().WriteBytes("data/audio/" + name,
                                   test_support::BuildWav(1, 1, 44100, 16, test_support::Pcm16(samples)));
    }

    std::unique_ptr<ScenePlayer> Make() const
    {
        // The player gets the game sound manager and nothing else: every other pointer is null and
        // both flags are false.
        return std::make_unique<ScenePlayer>("data\\scenes\\s.xml", nullptr, nullptr, nullptr, sounds.get(), nullptr,
                                             nullptr, nullptr, false, false);
    }

    // Frames of 20 ms: the clock, the game's sounds, the engine's requests and the mixer, the scene.
    void Frame(ScenePlayer* player, u32 ms = 20)
    {
        // The time is rounded up to whole 20 ms slices: ms = 100 runs 5 slices, and ms = 30 runs
        // 2.
        for (u32 done = 0; done < ms; done += 20) {
            StepFrame(20);
            sounds->Update();
            SoundManager::Instance()->SetEnabled(true);
            // One 20 ms slice at 44100 Hz is 882 frames; the buffer holds 1764 floats for two
            // channels, and the render call is given the frame count, 882.
            std::vector<float> mix(20 * 44100 / 1000 * 2);
            BASS_CompatRender(mix.data(), static_cast<std::uint32_t>(mix.size() / 2));
            if (player != nullptr) {
                player->Update();
            }
        }
    }

    // Returns the raw state of a named sound, to compare against Sound::Playing, Paused or
    // Stopped.
    u32 State(const std::string& name) const { return sounds->GetSoundState(name); }

    std::unique_ptr<SceneFiles> files;
    std::unique_ptr<GameTools::GameSoundManager> sounds;
};

} // namespace

// A scene driven into a varied state, saved to its file and loaded into a new player, comes back
// with its timers, variables, time, run state and sounds: the loop from its start in its group, the
// "save_state" voice where it was, the muted group still muted, the one-shot not at all.
TEST_F(SceneSnapshotPlayerTest, SavedSceneSoundsAndRunsTheSameInANewPlayer)
{
    const std::wstring path = (files->Folder().Path() / "s.scf").wstring();
    {
        auto player = Make();
        player->Start();
        player->PlaySoundInGroup("amb", 1);
        player->PlaySound("voice");
        // The voice jumps to 12 s, so after the 700 ms of frames below it stands near 12.7 s when
        // the scene is saved.
        sounds->SetSoundTime("voice", 12.0f);
        player->PlaySoundInGroup("bird", 6);
        player->PlaySound("click");
        Frame(player.get(), 100);
        // Group 6 is muted after 100 ms; by the end of the next 600 ms, bird, which is in that
        // group, must be Paused.
        player->MuteSoundsGroup(6);
        player->CreateTimer("door", 5.0f);
        player->SetVariable("lamp", "on");
        // Scene time at the save is 100 + 600 = 700 ms, because the 100 ms from SetUp ran with no
        // player.
        Frame(player.get(), 600);
        ASSERT_EQ(Sound::Paused, State("bird"));
        std::unique_ptr<SceneState> state(player->CreateState());
        player->SaveState(*state);
        ASSERT_TRUE(state->Save(path));
        // The sounds are stopped and the player is destroyed when the scope closes, so nothing
        // from the first player carries over except the saved file.
        player->StopAllSounds();
    }
    // With no player for 1300 ms, amb and voice must be Stopped; any Playing state seen later can
    // then come only from the load.
    Frame(nullptr, 1300);
    ASSERT_EQ(Sound::Stopped, State("amb"));
    ASSERT_EQ(Sound::Stopped, State("voice"));

    auto player = Make();
    std::unique_ptr<SceneState> state(player->CreateState());
    ASSERT_TRUE(state->Load(path));
    player->LoadState(*state);
    // One 20 ms frame after loading: scene time becomes about 0.72, within 0.05 of 0.7, and voice
    // is near 12.72, within 0.1 of 12.7.
    Frame(player.get());
    EXPECT_EQ(ScenePlayer::Running, player->GetRunState());
    EXPECT_NEAR(0.7f, player->GetSceneTime(), 0.05f);
    EXPECT_EQ("on", player->GetVariable("lamp"));
    EXPECT_EQ(1u, player->GetTimerManager()->GetTimerCount());

    EXPECT_EQ(Sound::Playing, State("amb"));
    // The loop restarts from its beginning instead of resuming from its saved position.
    EXPECT_LT(sounds->GetSoundTime("amb"), 0.1f);
    EXPECT_EQ(1, player->GetSoundManager()->FindSound("amb")->group);
    EXPECT_EQ(Sound::Playing, State("voice"));
    EXPECT_NEAR(12.7f, sounds->GetSoundTime("voice"), 0.1f);
    // The one-shot click is not restored.
    EXPECT_EQ(Sound::Stopped, State("click"));
    EXPECT_TRUE(player->GetSoundManager()->FindGroup(6)->muted);
    // Bird stays Paused for 600 ms because the restored mute on group 6 still holds; unmuting it
    // and running one frame makes it Playing.
    Frame(player.get(), 600);
    EXPECT_EQ(Sound::Paused, State("bird"));
    player->UnmuteSoundsGroup(6);
    Frame(player.get());
    EXPECT_EQ(Sound::Playing, State("bird"));
}

// A layer carried in its follow-mouse drag window goes with its scene: the layers, and with them
// the drag windows, before the scene's windows.
TEST_F(SceneSnapshotPlayerTest, CarriedLayerGoesWithItsScene)
{
    // Layer a (40×20) sits inside p at (100,50); the grab animation has only a follow_mouse
    // sub-animation with state pick.
    files->Write("data/scenes/drag.xml", "<s><layers><p position='100,50'><a size='40,20'/></p></layers><maps/>"
                                         "<animations><grab><follow_mouse state='pick'/></grab></animations></s>");
    auto player = std::make_unique<ScenePlayer>("data\\scenes\\drag.xml", nullptr, nullptr, nullptr, sounds.get(),
                                                nullptr, nullptr, nullptr, false, false);
    player->Start();
    SceneTools::SceneLayer* layer = player->FindLayer("p/a");
    layer->PlayAnimation(player->GetAnimationContainer()->FindAnimation("grab"), 0.0f, 0.0f, false);
    Frame(player.get());
    const auto* follow = dynamic_cast<const SceneTools::SceneFollowMouseSubAnimation*>(
        layer->GetAnimation()->GetSubAnimation(SceneTools::SubAnimationFollowMouse));
    ASSERT_NE(follow, nullptr);
    // The sprite is carried: its parent window is the drag window, and that window hangs under the
    // player's overlay window.
    ASSERT_EQ(layer->GetSprite()->GetParentWindow(), follow->GetDragWindow());
    ASSERT_EQ(follow->GetDragWindow()->GetParent(), player->GetOverlayWindow());
    // The player is destroyed while the sprite still sits in the drag window, which tests that
    // order of teardown.
    player.reset();
}

namespace {

// What a layer shows: place, scale, turn, alpha, visibility, text and how much of it is typed,
// and whether it hangs in its follow-mouse drag window.
struct LayerLook {
    Vector2 position;
    Vector2 scale;
    f32 angle = 0.0f;
    f32 alpha = 0.0f;
    bool visible = false;
    std::wstring text;
    int typed = 0;
    bool carried = false;
};

// Geometry comes from the layer's sprite and visibility from the layer. Text and typed count are
// read only when the layer's window is a GUITextLabel. Carried is true when the sprite's parent is
// the drag window of the layer's follow-mouse sub-animation.
LayerLook LookOf(const ScenePlayer& player, const std::string& path)
{
    SceneTools::SceneLayer* layer = player.FindLayer(path);
    GameTools::Sprite2D* sprite = layer->GetSprite();
    LayerLook look;
    look.position = sprite->GetPosition();
    look.scale = sprite->GetScale();
    look.angle = sprite->GetRotation();
    look.alpha = sprite->GetAlpha();
    look.visible = layer->IsVisible();
    if (auto* label = dynamic_cast<GUITextLabel*>(layer->GetWindow())) {
        look.text = label->GetText();
        // The text is prepared before the render records are read; typed counts the records whose
        // alpha is above 0.5.
        label->PrepareText();
        for (const auto& record : label->GetRenderRecords()) {
            look.typed += record.color.a > 0.5f ? 1 : 0;
        }
    }
    const auto* follow = dynamic_cast<const SceneTools::SceneFollowMouseSubAnimation*>(
        layer->GetAnimation()->GetSubAnimation(SceneTools::SubAnimationFollowMouse));
    look.carried = sprite->GetParentWindow() == follow->GetDragWindow();
    return look;
}

// The typing shows its restored progress from the label's first update on.
void ExpectSameLook(const ScenePlayer& saved, const ScenePlayer& loaded, const std::string& path, bool typed)
{
    // Failures are tagged with the layer path, since each call checks one layer of several.
    SCOPED_TRACE(path);
    const LayerLook a = LookOf(saved, path);
    const LayerLook b = LookOf(loaded, path);
    EXPECT_NEAR(a.position.x, b.position.x, 1e-3f);
    EXPECT_NEAR(a.position.y, b.position.y, 1e-3f);
    EXPECT_NEAR(a.scale.x, b.scale.x, 1e-4f);
    EXPECT_NEAR(a.scale.y, b.scale.y, 1e-4f);
    EXPECT_NEAR(a.angle, b.angle, 1e-3f);
    EXPECT_NEAR(a.alpha, b.alpha, 1e-4f);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.text, b.text);
    // Typed progress is compared only when asked, because right after loading the label has not
    // yet had an update.
    if (typed) {
        EXPECT_EQ(a.typed, b.typed);
    }
    EXPECT_EQ(a.carried, b.carried);
}

} // namespace

// A scene whose layers are moved (straight and along a spline), turned, faded, scaled, typed and
// carried, saved to its file and loaded into a new player, looks the same, and both go on alike.
TEST_F(SceneSnapshotPlayerTest, SavedSceneLooksTheSameInANewPlayer)
{
    // Seven layers, one animation each: a straight looping path, a looping spline, a looping turn
    // about the left-top corner, a 4 s fade from 1 to 0, a one-way scale from (1,1) to (3,2), a 2
    // s typing of ten letters into a label whose text is stored in state, and follow-mouse with
    // offset (2,3) for c inside p.
    files->Write("data/scenes/look.xml",
                 "<s><layers><m size='40,20'/><k size='40,20'/><r size='40,20'/><f size='40,20'/>"
                 "<g size='40,20'/><t type='text_label' size='200,20' store_text_in_state='1' text=\"'start'\"/>"
                 "<p position='100,50'><c size='40,20'/></p></layers><maps/><animations>"
                 "<move><movement speed='40' loop='1'><points><p>0 0</p><p>100 0</p><p>100 50</p></points>"
                 "</movement></move>"
                 "<curve><movement speed='30' spline='1' loop='1'><points><p>0 0</p><p>200 100</p></points>"
                 "</movement></curve>"
                 "<turn><rotate angle='0 360' speed='45' loop='1' pivot='left top'/></turn>"
                 "<dim><fade time='4' alpha='1 0'/></dim>"
                 "<grow><scale speed='0.5' loop='0'><points><p>1 1</p><p>3 2</p></points></scale></grow>"
                 "<type><text_label text=\"'abcdefghij'\" typing_time='2'/></type>"
                 "<grab><follow_mouse state='pick' offset='2 3'/></grab></animations></s>");
    const std::wstring path = (files->Folder().Path() / "look.scf").wstring();
    const auto make = [this] {
        return std::make_unique<ScenePlayer>("data\\scenes\\look.xml", nullptr, nullptr, nullptr, sounds.get(),
                                             nullptr, nullptr, nullptr, false, false);
    };
    const std::pair<const char*, const char*> plays[] = {{"m", "move"}, {"k", "curve"}, {"r", "turn"},
                                                         {"f", "dim"},  {"g", "grow"},  {"t", "type"},
                                                         {"p/c", "grab"}};
    // The cursor is fixed at (300,200), so the carried layer follows a known mouse position in
    // both players.
    gui->SetCursorPosition(Vector2(300.0f, 200.0f), 0);
    auto saved = make();
    saved->Start();
    for (const auto& [layer, animation] : plays) {
        saved->FindLayer(layer)->PlayAnimation(saved->GetAnimationContainer()->FindAnimation(animation), 0.0f,
                                               0.0f, false);
    }
    // 1300 ms is 65 frames, enough to move, fade and part-type the layers before the save.
    Frame(saved.get(), 1300);
    std::unique_ptr<SceneState> state(saved->CreateState());
    saved->SaveState(*state);
    ASSERT_TRUE(state->Save(path));

    auto loaded = make();
    std::unique_ptr<SceneState> read(loaded->CreateState());
    ASSERT_TRUE(read->Load(path));
    loaded->LoadState(*read);
    // These checks confirm that the saved player really changed, so the look comparison below is
    // not between two untouched scenes.
    ASSERT_GT(LookOf(*saved, "m").position.x, 0.0f);
    ASSERT_LT(LookOf(*saved, "f").alpha, 0.9f);
    ASSERT_GT(LookOf(*saved, "t").typed, 2);
    ASSERT_TRUE(LookOf(*saved, "p/c").carried);
    for (const auto& [layer, animation] : plays) {
        ExpectSameLook(*saved, *loaded, layer, false);
    }
    // 15 frames of 20 ms (300 ms) advance only the clock and the two players, with no sound
    // updates or mixing, to check that both go on alike.
    for (int frame = 0; frame < 15; ++frame) {
        StepFrame(20);
        saved->Update();
        loaded->Update();
    }
    // Now typing progress is compared as well, since each label has been updated.
    for (const auto& [layer, animation] : plays) {
        ExpectSameLook(*saved, *loaded, layer, true);
    }
}

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compat/bass/bass.h"
#include "engine/core/MessageManager.h"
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

const char* const kAudio = R"(<sounds>
  <amb file_name="amb.wav" loop="1" track="environment"/>
  <voice file_name="voice.wav" save_state="1" track="voices"/>
  <bird file_name="amb.wav" loop="1"/>
  <click file_name="click.wav"/>
</sounds>)";

// A scene player over the game's named sounds on the offline sound stand-in.
class SceneSnapshotPlayerTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        files = std::make_unique<SceneFiles>("scene_snapshot_player");
        HoveredLayerRegistry::Instance().Clear();
        SoundManager::Reset();
        BASS_CompatSetOffline(1);
        SoundSystem::Instance(new SoundSystem_BASS());
        SoundManager::Instance(new SoundManager());
        WriteTone("amb.wav", 1.0f);
        WriteTone("voice.wav", 14.0f);
        WriteTone("click.wav", 0.1f);
        files->Write("data/audio/audio.xml", kAudio);
        files->Write("data/scenes/s.xml", "<s><layers><a/></layers><maps/></s>");
        sounds = std::make_unique<GameTools::GameSoundManager>(1.0f, 1.0f, 1.0f, 1.0f);
        sounds->LoadSounds("data\\audio\\audio.xml");
        Frame(nullptr, 100); // past the game's guard against a start at the clock's first moment
    }
    void TearDown() override
    {
        sounds.reset();
        SoundManager::Reset();
        SoundSystem::Reset();
        BASS_CompatSetOffline(0);
        HoveredLayerRegistry::Instance().Clear();
        files.reset();
        GUIFixture::TearDown();
    }

    void WriteTone(const std::string& name, f32 seconds)
    {
        std::vector<std::int16_t> samples(static_cast<size_t>(seconds * 44100.0f), 3000);
        files->Folder().WriteBytes("data/audio/" + name,
                                   test_support::BuildWav(1, 1, 44100, 16, test_support::Pcm16(samples)));
    }

    std::unique_ptr<ScenePlayer> Make() const
    {
        return std::make_unique<ScenePlayer>("data\\scenes\\s.xml", nullptr, nullptr, nullptr, sounds.get(), nullptr,
                                             nullptr, nullptr, false, false);
    }

    // Frames of 20 ms: the clock, the game's sounds, the engine's requests and the mixer, the scene.
    void Frame(ScenePlayer* player, u32 ms = 20)
    {
        for (u32 done = 0; done < ms; done += 20) {
            StepFrame(20);
            sounds->Update();
            SoundManager::Instance()->SetEnabled(true);
            std::vector<float> mix(20 * 44100 / 1000 * 2);
            BASS_CompatRender(mix.data(), static_cast<std::uint32_t>(mix.size() / 2));
            if (player != nullptr) {
                player->Update();
            }
        }
    }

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
        sounds->SetSoundTime("voice", 12.0f);
        player->PlaySoundInGroup("bird", 6);
        player->PlaySound("click");
        Frame(player.get(), 100);
        player->MuteSoundsGroup(6);
        player->CreateTimer("door", 5.0f);
        player->SetVariable("lamp", "on");
        Frame(player.get(), 600);
        ASSERT_EQ(Sound::Paused, State("bird"));
        std::unique_ptr<SceneState> state(player->CreateState());
        player->SaveState(*state);
        ASSERT_TRUE(state->Save(path));
        player->StopAllSounds();
    }
    Frame(nullptr, 1300);
    ASSERT_EQ(Sound::Stopped, State("amb"));
    ASSERT_EQ(Sound::Stopped, State("voice"));

    auto player = Make();
    std::unique_ptr<SceneState> state(player->CreateState());
    ASSERT_TRUE(state->Load(path));
    player->LoadState(*state);
    Frame(player.get());
    EXPECT_EQ(ScenePlayer::Running, player->GetRunState());
    EXPECT_NEAR(0.7f, player->GetSceneTime(), 0.05f);
    EXPECT_EQ("on", player->GetVariable("lamp"));
    EXPECT_EQ(1u, player->GetTimerManager()->GetTimerCount());

    EXPECT_EQ(Sound::Playing, State("amb"));
    EXPECT_LT(sounds->GetSoundTime("amb"), 0.1f);
    EXPECT_EQ(1, player->GetSoundManager()->FindSound("amb")->group);
    EXPECT_EQ(Sound::Playing, State("voice"));
    EXPECT_NEAR(12.7f, sounds->GetSoundTime("voice"), 0.1f);
    EXPECT_EQ(Sound::Stopped, State("click"));
    EXPECT_TRUE(player->GetSoundManager()->FindGroup(6)->muted);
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
    ASSERT_EQ(layer->GetSprite()->GetParentWindow(), follow->GetDragWindow());
    ASSERT_EQ(follow->GetDragWindow()->GetParent(), player->GetOverlayWindow());
    player.reset();
}

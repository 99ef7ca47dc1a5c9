#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/CameraManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/support/ErrorMessage.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"
#include "gametools/VideoPlayer.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneAnimation.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"
#include "scene/SceneLookSubAnimations.h"
#include "scene/ScenePlayerSubAnimation.h"
#include "scene/SceneStateRecords.h"
#include "scene/SceneVariableManager.h"
#include "scene/support/SceneFiles.h"
#include "tools/media/VideoWriter.h"

using namespace LumoraEngine;
using namespace SceneTools;
using GameTools::XMLNode;
using LumoraTest::MessageOf;

namespace {

// Layers over a data keeper holding the materials "frames" (12 texture frames at 10 a second) and
// "plain" (no texture, worn by "a" and "b"; "c" has none), and
// the models "skinned" (one bone moving 10 units along x per frame) and "box" (static, from (3, 4, 0)
// to (5, 6, 1)); "v" shows a video of eight frames at 10 a second.
class SceneLookTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        HoveredLayerRegistry::Instance().Clear();
        MessageManager::Instance()->ClearMessages();
        files = std::make_unique<SceneTests::SceneFiles>("scene_look");
        files->Folder().WriteBytes("skinned.mlf", SceneTests::MovingBoneModel(1));
        files->Folder().WriteBytes(
            "box.mlf", BuildModelFile(BoxModelContents(ModelFlags::Static | ModelFlags::TriangleList | ModelFlags::Visible,
                                                       Vector3(3.0f, 4.0f, 0.0f), Vector3(5.0f, 6.0f, 1.0f))));
        std::vector<LumoraTools::VideoSeekEntry> keys;
        files->Folder().WriteBytes("data/v.ogv",
                                   LumoraTools::WriteVideo(LumoraTools::VideoSpec{64, 32, 10, 1, 8, 4, false, {}}, &keys));
        files->Folder().WriteBytes("data/v.vkf", LumoraTools::WriteSeekFile(keys));
        keeper = std::make_unique<GameTools::DataKeeper>();
        for (const char* name : {"skinned", "box"}) {
            keeper->AddModel(name, ModelManager::Instance()->LoadModelUnowned(std::string(name) + ".mlf", nullptr, 0,
                                                                               false, false));
        }
        ShaderDescriptor frames;
        frames.AddNumberedFrames("f00.png", 12, 10.0f, false, true);
        keeper->DeclareShader("frames", frames, false, false, -1, false, true);
        keeper->DeclareShader("plain", ShaderDescriptor(), false, false, -1, false, true);

        XMLNode<char>* raw = nullptr;
        GameTools::XMLParser().ParseString("<scene><layers><a shader='plain' position='100,40' size='40,20'/>"
                                           "<b shader='plain' size='40,20'/><c size='40,20'/>"
                                           "<v video_file='data\\v.ogv' size='64,32'/></layers></scene>",
                                           raw);
        tree.reset(raw);
        layers = std::make_unique<SceneLayerContainer>(raw, keeper.get(), &variables, nullptr, gui->GetRootWindow());
        ASSERT_TRUE(layers->CreateLayers(false));
    }
    void TearDown() override
    {
        layers.reset();
        tree.reset();
        keeper.reset();
        files.reset();
        HoveredLayerRegistry::Instance().Clear();
        GUIFixture::TearDown();
    }

    SceneLayer* Layer(const char* path) const { return layers->FindLayer(path, ""); }
    template <class T>
    T* Sub(SubAnimationType type, const char* layer = "a") const
    {
        return dynamic_cast<T*>(Layer(layer)->GetAnimation()->GetSubAnimation(type));
    }
    XMLNode<char>* Element(const std::string& xml)
    {
        XMLNode<char>* raw = nullptr;
        GameTools::XMLParser().ParseString(xml, raw);
        elements.emplace_back(raw);
        return raw;
    }
    // Frames of 10 ms: the clock, the material's frame clock (the render pass's work), the layer's
    // video, then the sub-animation with the layer time. Counts the updates that saw it just finished.
    int Step(SceneSubAnimation* sub, u32 milliseconds)
    {
        int finished = 0;
        for (u32 done = 0; done < milliseconds; done += 10) {
            StepFrame(10);
            layerTime += 0.01f;
            if (auto* frames = dynamic_cast<SceneShaderSubAnimation*>(sub); frames != nullptr && frames->GetControl()) {
                frames->GetControl()->Update();
            }
            sub->GetLayer()->GetSprite()->Update();
            sub->ClearJustFinished();
            sub->Update(layerTime);
            finished += sub->IsJustFinished() ? 1 : 0;
        }
        return finished;
    }
    static i32 ShownFrame(const AnimationControl* control) { return control->GetFrameA(); }

    std::unique_ptr<SceneTests::SceneFiles> files;
    std::unique_ptr<GameTools::DataKeeper> keeper;
    SceneVariableManager variables;
    std::unique_ptr<XMLNode<char>> tree;
    std::unique_ptr<SceneLayerContainer> layers;
    std::vector<std::unique_ptr<XMLNode<char>>> elements;
    f32 layerTime = 0.0f;
};

} // namespace

TEST_F(SceneLookTest, ShaderPlaysFramesOfItsMaterial)
{
    auto* shader = Sub<SceneShaderSubAnimation>(SubAnimationShader);
    ASSERT_NE(shader, nullptr);
    shader->Change(Element("<shader shader='frames'/>"), 0.0f, 0.0f, 0.0f, false);
    AnimationControl* control = shader->GetControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetFrameCount(), 12);
    EXPECT_EQ(shader->GetMaterialName(), "frames");

    // "to_frame" plays from the current frame to that frame once and completes; instant jumps there.
    control->SetFrame(4u);
    shader->Change(Element("<shader to_frame='10'/>"), 0.0f, 0.0f, 0.0f, false);
    u32 first = 0;
    u32 last = 0;
    ASSERT_TRUE(control->GetRange(0, &first, &last));
    EXPECT_EQ(first, 4u);
    EXPECT_EQ(last, 10u);
    EXPECT_EQ(Step(shader, 800), 1);
    EXPECT_FALSE(shader->IsPlaying());
    EXPECT_EQ(ShownFrame(control), 10);
    shader->Change(Element("<shader to_frame='10'/>"), 0.0f, 0.0f, 0.0f, true);
    Step(shader, 10);
    EXPECT_EQ(ShownFrame(control), 10);

    // "frames" -1 5 is 0 to 5; instant shows 5. T + S places the frame inside the range.
    shader->Change(Element("<shader frames='-1 5' speed='10'/>"), 0.0f, 0.2f, 0.1f, false);
    ASSERT_TRUE(control->GetRange(0, &first, &last));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 5u);
    EXPECT_NEAR(control->GetFrame(), 0.3f, 1e-6f);
    shader->Change(Element("<shader frames='-1 5'/>"), 0.0f, 0.0f, 0.0f, true);
    Step(shader, 10);
    EXPECT_EQ(ShownFrame(control), 5);

    // A negative start offset takes a random frame of the range.
    SetRandomSeed(11);
    for (int i = 0; i < 5; ++i) {
        shader->Change(Element("<shader frames='2 8'/>"), 0.0f, 0.0f, -1.0f, false);
        EXPECT_GE(control->GetFrame(), 0.0f);
        EXPECT_LE(control->GetFrame(), 6.0f);
    }

    // Paused, the control holds.
    shader->Change(Element("<shader frames='0 11' loop='1'/>"), 0.0f, 0.0f, 0.0f, false);
    shader->SetPaused(true);
    Step(shader, 300);
    EXPECT_EQ(control->GetFrame(), 0.0f);
    shader->SetPaused(false);
    Step(shader, 300);
    EXPECT_GT(control->GetFrame(), 2.0f);
}

TEST_F(SceneLookTest, CountModePlaysTheRunsItIsGiven)
{
    auto* shader = Sub<SceneShaderSubAnimation>(SubAnimationShader);
    shader->Change(Element("<shader shader='frames' frames='0 2' speed='10' loop='1' count='3'/>"), 0.0f, 0.0f,
                   0.0f, false);
    AnimationControl* control = shader->GetControl();
    EXPECT_TRUE(shader->IsCountMode());
    EXPECT_FALSE(control->GetState().loop);
    // A run of three frames at 10 a second takes 0.2 s: three of them, then complete once.
    EXPECT_EQ(Step(shader, 500), 0);
    EXPECT_TRUE(shader->IsPlaying());
    EXPECT_EQ(Step(shader, 300), 1);
    EXPECT_FALSE(shader->IsPlaying());
    EXPECT_EQ(shader->GetPlays(), 3u);

    // Count 0 leaves the looping as it was; loop without count loops and ends count mode.
    shader->Change(Element("<shader loop='1'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_FALSE(shader->IsCountMode());
    EXPECT_TRUE(control->GetState().loop);
    shader->Change(Element("<shader loop='1' count='0'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_TRUE(control->GetState().loop);
    EXPECT_FALSE(shader->IsCountMode());
    EXPECT_EQ(Step(shader, 1000), 0);
    EXPECT_TRUE(shader->IsPlaying());

    // The record gives another layer the material again, with the range, the frame and the counting.
    shader->Change(Element("<shader frames='3 9' loop='1' count='4'/>"), 0.0f, 0.0f, 0.0f, false);
    Step(shader, 250);
    auto record = shader->CreateState(SubAnimationShader);
    auto* other = Sub<SceneShaderSubAnimation>(SubAnimationShader, "b");
    ASSERT_EQ(other->GetControl(), nullptr);
    other->LoadState(*record);
    EXPECT_EQ(other->GetMaterialName(), "frames");
    ASSERT_NE(other->GetControl(), nullptr);
    u32 first = 0;
    u32 last = 0;
    ASSERT_TRUE(other->GetControl()->GetRange(other->GetControl()->GetRangeId(), &first, &last));
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(last, 9u);
    EXPECT_FLOAT_EQ(other->GetControl()->GetFrame(), control->GetFrame());
    EXPECT_TRUE(other->IsCountMode());
    EXPECT_EQ(other->GetCount(), 4u);
    EXPECT_TRUE(other->IsPlaying());

    // The model kind counts its own model's runs the same way.
    auto* model = Sub<SceneModelSubAnimation>(SubAnimationModel, "b");
    model->Change(Element("<model model='skinned' frames='0 1' speed='10' loop='1' count='2'/>"), 0.0f, 0.0f, 0.0f,
                  false);
    EXPECT_EQ(Step(model, 150), 0);
    EXPECT_TRUE(model->IsPlaying());
    EXPECT_EQ(Step(model, 300), 1);
    EXPECT_EQ(model->GetPlays(), 2u);
}

TEST_F(SceneLookTest, ShaderDataErrorsAreFatal)
{
    auto* shader = Sub<SceneShaderSubAnimation>(SubAnimationShader);
    shader->Change(Element("<shader shader='frames'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(WideToString(MessageOf([&] {
                  shader->Change(Element("<shader frames='1 2' to_frame='3'/>"), 0.0f, 0.0f, 0.0f, false);
              })),
              "SceneShaderSubAnimation: both 'frames' and 'to_frame' attributes specified! Only one allowed!");
    EXPECT_EQ(WideToString(MessageOf([&] {
                  shader->Change(Element("<shader to_frame='3' loop='1'/>"), 0.0f, 0.0f, 0.0f, false);
              })),
              "SceneShaderSubAnimation: both 'to_frame' and 'loop' attributes specified! Only one allowed!");
    // Without a material the shader kind does not play.
    auto* bare = Sub<SceneShaderSubAnimation>(SubAnimationShader, "c");
    bare->Change(Element("<shader frames='1 2'/>"), 0.0f, 0.0f, 0.0f, false);
    Step(bare, 10);
    EXPECT_FALSE(bare->IsPlaying());
}

TEST_F(SceneLookTest, OwnModelDrivesTheWindowByItsBone)
{
    auto* model = Sub<SceneModelSubAnimation>(SubAnimationModel);
    ASSERT_NE(model, nullptr);
    GUIWindow* window = Layer("a")->GetWindow();
    // Without an own model or a model on the layer there is nothing to drive: it keeps playing.
    model->Change(Element("<model frames='1 2'/>"), 0.0f, 0.0f, 0.0f, false);
    Step(model, 10);
    EXPECT_TRUE(model->IsPlaying());
    EXPECT_FALSE(window->IsTransformEnabled());

    model->Change(Element("<model model='skinned' frames='-1 -1' speed='1'/>"), 0.0f, 2.0f, 0.0f, false);
    ASSERT_NE(model->GetOwnModel(), nullptr);
    EXPECT_NE(model->GetOwnModel(), keeper->GetModel("skinned"));
    EXPECT_TRUE(window->IsTransformEnabled());
    u32 first = 0;
    u32 last = 0;
    ASSERT_TRUE(model->GetControl()->GetRange(0, &first, &last));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 4u);
    EXPECT_NEAR(model->GetControl()->GetFrame(), 2.0f, 1e-6f); // frame T
    Step(model, 10);
    // T(c) x B x T(-m) x S: the window's size scales, the bone's 20 units at frame 2 move, and the
    // centre c = (100, 40) + (20, 10) meets the scaled box centre m.
    const Matrix4& transform = window->GetTransform();
    EXPECT_NEAR(transform(0, 0), 40.0f, 1e-3f);
    EXPECT_NEAR(transform(1, 1), 20.0f, 1e-3f);
    const Vector3 middle = window->GetModel() != nullptr
                               ? (window->GetModel()->GetBoundingBox().GetMin() +
                                  window->GetModel()->GetBoundingBox().GetMax()) * 0.5f
                               : Vector3(0.5f, 0.5f, 0.5f);
    EXPECT_NEAR(transform(0, 3), 120.0f + 20.0f - 40.0f * middle.x, 0.2f);
    EXPECT_NEAR(transform(1, 3), 50.0f - 20.0f * middle.y, 1e-3f);

    // The record rebuilds the own model on another layer with the range and the control's place.
    auto record = model->CreateState(SubAnimationModel);
    auto* saved = dynamic_cast<SceneModelSubAnimationState*>(record.get());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->name, "skinned");
    EXPECT_EQ(saved->rangeId, 0);
    EXPECT_EQ(saved->rangeLast, 4);
    auto* other = Sub<SceneModelSubAnimation>(SubAnimationModel, "b");
    other->LoadState(*record);
    ASSERT_NE(other->GetOwnModel(), nullptr);
    EXPECT_TRUE(Layer("b")->GetWindow()->IsTransformEnabled());
    EXPECT_EQ(other->GetControl()->GetRangeId(), 0);
    EXPECT_FLOAT_EQ(other->GetControl()->GetFrame(), model->GetControl()->GetFrame());
    EXPECT_TRUE(other->IsPlaying());

    // A model without bones places the sprite at its box's lower corner instead.
    model->Change(Element("<model model='box'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_FALSE(window->IsTransformEnabled());
    Step(model, 10);
    EXPECT_EQ(Layer("a")->GetSprite()->GetPosition().x, 3.0f);
    EXPECT_EQ(Layer("a")->GetSprite()->GetPosition().y, 4.0f);
    // An empty name drops the own model.
    model->Change(Element("<model model=''/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(model->GetOwnModel(), nullptr);
}

TEST_F(SceneLookTest, VideoFollowsItsWordsAndFreezesWhilePaused)
{
    auto* video = Sub<SceneVideoSubAnimation>(SubAnimationVideo, "v");
    ASSERT_NE(video, nullptr);
    GameTools::VideoPlayer* player = video->GetPlayer();
    ASSERT_NE(player, nullptr);
    video->Change(Element("<video video_state='play' loop='1' speed_multiplier='2'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_TRUE(player->IsLooping());
    EXPECT_EQ(player->GetSpeed(), 2.0f);
    Step(video, 100);
    // Paused, the video's clock stands still; resumed, it runs on at twice the speed.
    const double before = player->GetDiffuseTime();
    EXPECT_NEAR(before, 0.2, 0.11);
    video->SetPaused(true);
    Step(video, 200);
    EXPECT_EQ(player->GetDiffuseTime(), before);
    EXPECT_TRUE(player->IsPlaying());
    video->SetPaused(false);
    Step(video, 100);
    EXPECT_NEAR(player->GetDiffuseTime(), before + 0.2, 0.11);

    // An unknown word changes nothing (the speed goes back to 1); "stop" ends it at once.
    video->Change(Element("<video video_state='rewind'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_EQ(player->GetSpeed(), 1.0f);
    auto record = video->CreateState(SubAnimationVideo);
    ASSERT_NE(dynamic_cast<SceneVideoSubAnimationState*>(record.get())->player, nullptr);
    video->Change(Element("<video video_state='stop'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(player->GetPlayState(), GameTools::VideoPlayer::StoppedState);
    // The record brings the player's state back.
    video->LoadState(*record);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->IsLooping());

    // Count mode: two runs of the 0.8 s video, then complete once.
    video->Change(Element("<video video_state='stop'/>"), 0.0f, 0.0f, 0.0f, false);
    video->Change(Element("<video video_state='play' loop='1' count='2'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_TRUE(video->IsCountMode());
    EXPECT_FALSE(player->IsLooping());
    EXPECT_EQ(Step(video, 1000), 0);
    EXPECT_EQ(Step(video, 1000), 1);
    EXPECT_EQ(video->GetPlays(), 2u);

    // A layer without a video: fatal on change; a started record for it is logged and left out.
    auto* plain = Sub<SceneVideoSubAnimation>(SubAnimationVideo, "a");
    EXPECT_EQ(WideToString(MessageOf([&] { plain->Change(Element("<video/>"), 0.0f, 0.0f, 0.0f, false); })),
              "SceneVideoSubAnimation::Change: Layer is not a video layer.");
    auto* fresh = Sub<SceneVideoSubAnimation>(SubAnimationVideo, "b");
    MessageManager::Instance()->ClearMessages();
    fresh->LoadState(*record);
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(fresh->IsNeverStarted());
}

TEST_F(SceneLookTest, ScenePlayerKindSetsTheEmbeddedSceneWord)
{
    auto* embedded = Sub<ScenePlayerSubAnimation>(SubAnimationScenePlayer);
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(Layer("a")->GetEmbeddedSceneState(), "close");
    embedded->Change(Element("<scene_player scene_player_state='open'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(Layer("a")->GetEmbeddedSceneState(), "open");
    Step(embedded, 10);
    EXPECT_TRUE(embedded->IsPlaying());
}

// The bone moves the drawn window: the layer's red quad (100, 40) to (140, 60) is drawn about its
// centre plus the bone's offset, 20 units to the right at frame 2.
TEST_F(SceneLookTest, BoneMovesTheDrawnWindow)
{
    auto* model = Sub<SceneModelSubAnimation>(SubAnimationModel);
    Layer("b")->SetVisible(false);
    Layer("v")->SetVisible(false);
    Layer("a")->GetSprite()->SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    rs->SetClearColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
    // Two frames: the first one makes the window's picture.
    const auto draw = [&] {
        for (int i = 0; i < 2; ++i) {
            gui->Render();
            CameraManager::Instance()->Update();
            ModelManager::Instance()->Update();
            ModelManager::Instance()->Render();
            ModelManager::Instance()->Present();
        }
        return D3D8Test::ReadPresentedFrame(rs->GetDevice());
    };
    // The red columns of the frame's row through GUI y = 50 (the 800 x 600 window shows GUI (x, y) at
    // pixel (x, 599 - y)).
    const auto redSpan = [](const D3D8Test::Image& frame) {
        int first = -1;
        int last = -1;
        for (UINT x = 0; x < frame.width; ++x) {
            if (frame.At(x, 599 - 50) == 0xFFFF0000u) {
                first = first < 0 ? static_cast<int>(x) : first;
                last = static_cast<int>(x);
            }
        }
        return std::pair<int, int>(first, last);
    };
    const auto before = redSpan(draw());
    EXPECT_NEAR(before.first, 100, 1);
    EXPECT_NEAR(before.second, 139, 1);
    model->Change(Element("<model model='skinned' frames='-1 -1' speed='0'/>"), 0.0f, 2.0f, 0.0f, false);
    Step(model, 10);
    const D3D8Test::Image frame = draw();
    const auto after = redSpan(frame);
    EXPECT_NEAR(after.first, 120, 1);
    EXPECT_NEAR(after.second, 159, 1);
}

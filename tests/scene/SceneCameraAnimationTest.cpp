/*
 * Tests the camera animation that drives a camera from a model's bone. The fixture installs timer,
 * model and file managers over a scratch folder, writes two generated models, registers both in a
 * DataKeeper and creates one camera. A fake tick source lets Frame advance time by exactly 50 ms
 * before each update, so frame positions can be checked exactly. The tests cover the command
 * table, the camera tracking the bone through start, pause, resume and stop, and the saved state
 * record: its byte layout, repeated load and save, and a truncated file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"
#include "engine/render/ModelManager.h"
#include "engine/render/Skeleton.h"
#include "gametools/DataKeeper.h"
#include "render/support/ModelFixture.h"
#include "scene/SceneCameraAnimation.h"
#include "scene/support/SceneFiles.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using SceneTools::SceneCameraAnimation;
using SceneTools::SceneCameraAnimationState;
using SceneTests::MovingBoneModel;
namespace fs = std::filesystem;

namespace {

// Shared clock read by FakeTicks; only Frame advances it, and nothing in this file resets it.
u32 g_ticks = 0;
// The flag argument is ignored; every caller sees the same counter.
u32 FakeTicks(bool) { return g_ticks; }

class CameraAnimation : public RenderTest::ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // Installed before the managers below, and cleared again in TearDown after the keeper is
        // gone.
        SetTickSource(FakeTicks);
        services.Install<TimerManager>(new TimerManager());
        services.Install<ModelManager>(new ModelManager());
        // Rooted at the scratch folder, so the model files written next load by bare file name.
        services.Install<FileManager>(new FileManager(folder.Wide(), L"", false));
        // The second file is the one registered as "boneless" and used for the case where no
        // camera moves.
        folder.WriteBytes("moving.mlf", MovingBoneModel(1));
        folder.WriteBytes("boneless.mlf", MovingBoneModel(0));
        keeper = std::make_unique<GameTools::DataKeeper>();
        for (const char* name : {"moving", "boneless"}) {
            // Each model is registered under its bare name, which is the name SetModel takes in
            // the tests.
            keeper->AddModel(name, ModelManager::Instance()->LoadModelUnowned(std::string(name) + ".mlf", nullptr, 0,
                                                                               false, false));
        }
        view = std::make_unique<Camera>(1);
    }
    void TearDown() override
    {
        // Released before the base fixture's TearDown runs, so the registered models go while the
        // services installed in SetUp are still present.
        keeper.reset();
        SetTickSource(nullptr);
        ModelFixture::TearDown();
    }

    // One frame of 50 ms.
    void Frame(SceneCameraAnimation& animation, bool paused = false)
    {
        // At the speed of 10 the tests read back, each 50 ms frame moves the control 0.5 animation
        // frames, so three frames after "start" reach 1.5.
        g_ticks += 50;
        // The timer manager is updated before the animation so that the animation sees this
        // frame's elapsed time.
        TimerManager::Instance()->Update();
        animation.Update(paused);
    }

    // The bone's translation (the engine's matrices keep it in the last column).
    f32 CameraX() const { return view->GetExtraTransform()(0, 3); }

    LumoraTest::ScratchFolder folder{"camera_animation"};
    std::unique_ptr<GameTools::DataKeeper> keeper;
    std::unique_ptr<Camera> view;
};

} // namespace

// Without a model a command is dropped; SetModel stores "new_model" without starting playback. The
// table then shows how each command maps to the stored command, the playing flag and the loop
// flag.
TEST_F(CameraAnimation, CommandTable)
{
    SceneCameraAnimation animation(keeper.get(), view.get());
    animation.Command("start"); // no model yet: dropped
    EXPECT_EQ(animation.GetCommand(), "");
    EXPECT_FALSE(animation.IsPlaying());
    animation.SetModel("moving");
    ASSERT_NE(animation.GetControl(), nullptr);
    EXPECT_EQ(animation.GetCommand(), "new_model");
    EXPECT_FALSE(animation.IsPlaying());

    // Rows run in order on one animation, so the loop column carries state: once "loop" sets the
    // flag, no later row clears it, which is why "pause_on_load" and the unknown "wave" still
    // report true.
    const struct {
        const char* command;
        const char* stored;
        bool playing;
        bool looped;
    } table[] = {
        {"start", "start", true, false},   {"pause", "pause", false, false},
        {"resume", "resume", true, false}, {"stop", "stop", false, false},
        {"loop", "loop", true, true},      {"pause_on_load", "pause", false, true},
        {"resume_on_load", "resume", true, true}, {"stop_on_load", "stop", false, true},
        {"wave", "wave", false, true},     {"loop_on_load", "loop", true, true},
    };
    for (const auto& row : table) {
        animation.Command(row.command);
        EXPECT_EQ(animation.GetCommand(), row.stored) << row.command;
        EXPECT_EQ(animation.IsPlaying(), row.playing) << row.command;
        EXPECT_EQ(animation.GetControl()->GetState().loop, row.looped) << row.command;
        // No command in the table changes the speed; only SetSpeed does.
        EXPECT_EQ(animation.GetControl()->GetSpeed(), 10.0f) << row.command;
    }
    animation.SetSpeed(4.0f);
    EXPECT_EQ(animation.GetControl()->GetSpeed(), 4.0f);
}

TEST_F(CameraAnimation, CameraFollowsTheBone)
{
    SceneCameraAnimation animation(keeper.get(), view.get());
    animation.SetModel("moving");
    Frame(animation);
    // With a model set but no command yet, a frame leaves the control at frame 0.
    EXPECT_EQ(animation.GetControl()->GetFrame(), 0.0f); // nothing plays before a command

    animation.Command("start");
    for (int i = 0; i < 3; ++i) {
        Frame(animation);
    }
    const f32 paused = animation.GetControl()->GetFrame();
    // Three frames of 0.5 each: 3 × 0.5 = 1.5.
    EXPECT_NEAR(paused, 1.5f, 1e-3f);
    // The camera's x follows the bone at 10 units per animation frame, so at frame 1.5 it reads
    // 15.
    EXPECT_NEAR(CameraX(), 10.0f * paused, 1e-3f);
    animation.Command("pause");
    Frame(animation);
    Frame(animation);
    // Two paused frames leave the frame exactly where it was.
    EXPECT_EQ(animation.GetControl()->GetFrame(), paused);
    animation.Command("resume");
    Frame(animation);
    EXPECT_NEAR(animation.GetControl()->GetFrame(), paused + 0.5f, 1e-3f); // continues
    EXPECT_NEAR(CameraX(), 10.0f * (paused + 0.5f), 1e-3f);

    // paused = true keeps the hold flag: a playing animation still moves the camera.
    Frame(animation, true);
    // One normal frame and one with paused = true since the pause, so x = 10 × (1.5 + 1.0) = 25.
    EXPECT_NEAR(CameraX(), 10.0f * (paused + 1.0f), 1e-3f);
    animation.Command("stop");
    Frame(animation);
    // Stop rewinds the control to frame 0 and poses the camera back at x = 0.
    EXPECT_EQ(animation.GetControl()->GetFrame(), 0.0f); // rewound
    EXPECT_NEAR(CameraX(), 0.0f, 1e-3f);

    // A skeleton without bones moves no camera.
    view->SetExtraTransform(Matrix4::Identity());
    SceneCameraAnimation boneless(keeper.get(), view.get());
    boneless.SetModel("boneless");
    boneless.Command("loop");
    Frame(boneless);
    EXPECT_FALSE(view->HasExtraTransform());
}

TEST_F(CameraAnimation, SavedAndLoadedTwice)
{
    const std::wstring path = (folder.Path() / "level_animation.caf").wstring();
    f32 savedFrame = 0.0f;
    {
        SceneCameraAnimation animation(keeper.get(), view.get());
        animation.SetModel("moving");
        animation.Command("loop");
        for (int i = 0; i < 5; ++i) {
            Frame(animation);
        }
        savedFrame = animation.GetControl()->GetFrame();
        // Five frames of 0.5: 2.5.
        EXPECT_NEAR(savedFrame, 2.5f, 1e-3f);
        std::unique_ptr<SceneCameraAnimationState> state(animation.CreateState());
        animation.SaveState(*state);
        // Saving appends "_on_load" to the stored "loop".
        EXPECT_EQ(state->command, "loop_on_load");
        FileBinary out(path, 1, 0);
        state->Write(out);
        out.Close();
    }
    const std::vector<u8> bytes = LumoraTest::ReadFileBytes(folder.Path() / "level_animation.caf");
    // 1 + 28 + 14 + 4 + 8 = 55 bytes; each bracketed group holds one string, of 12 and 6
    // characters, with one byte before and one after it.
    ASSERT_EQ(bytes.size(), 1u + 28 + (1 + 12 + 1) + 4 + (1 + 6 + 1));
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(std::string(bytes.begin() + 30, bytes.begin() + 42), "loop_on_load");

    // Each round loads the file the previous step wrote, checks it and writes it again, so a load
    // followed by a save must give back the same command.
    for (int round = 0; round < 2; ++round) {
        SceneCameraAnimationState state;
        {
            FileBinary in(path, 0, 1 << 20);
            state.Read(in);
        }
        SceneCameraAnimation animation(keeper.get(), view.get());
        animation.LoadState(state);
        EXPECT_EQ(animation.GetCommand(), "loop");
        EXPECT_TRUE(animation.IsPlaying());
        EXPECT_TRUE(animation.GetControl()->GetState().loop);
        // The load poses once and advances the control once more: two frame steps of 0.5 past the
        // saved frame, wrapping at the last frame of the loop.
        savedFrame = std::fmod(savedFrame + 1.0f, 4.0f);
        EXPECT_NEAR(animation.GetControl()->GetFrame(), savedFrame, 1e-3f);
        SceneCameraAnimationState again;
        animation.SaveState(again);
        EXPECT_EQ(again.command, "loop_on_load"); // once, not "loop_on_load_on_load"
        FileBinary out(path, 1, 0);
        again.Write(out);
        out.Close();
    }

    // A command the table does not know keeps its suffix once.
    SceneCameraAnimation fresh(keeper.get(), view.get());
    fresh.SetModel("moving");
    SceneCameraAnimationState state;
    fresh.SaveState(state);
    EXPECT_EQ(state.command, "new_model_on_load");
    SceneCameraAnimation loaded(keeper.get(), view.get());
    loaded.LoadState(state);
    loaded.SaveState(state);
    EXPECT_EQ(state.command, "new_model_on_load");

    // A cut record leaves the state as it was.
    LumoraTest::WriteFileBytes(folder.Path() / "cut.caf", std::vector<u8>(bytes.begin(), bytes.end() - 3));
    FileBinary cut((folder.Path() / "cut.caf").wstring(), 0, 1 << 20);
    // The failed read throws FileError and leaves the state's previous command in place.
    EXPECT_THROW(state.Read(cut), FileError);
    EXPECT_EQ(state.command, "new_model_on_load");
}

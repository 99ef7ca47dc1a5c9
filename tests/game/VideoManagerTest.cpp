// The full-screen video manager: the menu's video requests, fades, the end of a video, and the saved
// ".fvs" state.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "engine/gui/GUIWindow.h"
#include "game/session/GameMainMenu.h"
#include "game/session/VideoManager.h"
#include "game/support/MenuFixture.h"
#include "gametools/VideoPlayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

using namespace TheGame;
using LumoraEngine::f32;
using LumoraEngine::u8;
using Bytes = std::vector<u8>;

namespace {

class VideoManagerTest : public GameTest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        WriteVideo("data/video/intro.ogv", 10); // one second
        WriteMenuScene("<a/>");
    }
    std::unique_ptr<GameMainMenu> MakeMenu()
    {
        return std::make_unique<GameMainMenu>(nullptr, nullptr, nullptr, store.get(), gui->GetMiddleLayerWindow());
    }
    void Request(const std::string& state)
    {
        store->SetVariable("_fullscreen_video_state", state);
        store->SetVariable("_full_screen_video_file_name", "data\\video\\intro.ogv");
    }
    std::string State() const { return store->GetVariable("_fullscreen_video_state"); }
    Bytes Saved(const VideoManagerState& state) const
    {
        const std::wstring path = folder->Wide() + L"/state.fvs";
        {
            LumoraEngine::FileBinary file(path, 1, 0);
            state.Save(file);
        }
        return LumoraTest::ReadFileBytes(folder->Path() / "state.fvs");
    }
    void Load(VideoManagerState& state, const Bytes& bytes) const
    {
        folder->WriteBytes("load.fvs", bytes);
        LumoraEngine::FileBinary file(folder->Wide() + L"/load.fvs", 0, 0);
        state.Load(file);
    }
};

void PutF32(Bytes& out, f32 value)
{
    LumoraEngine::u32 bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<u8>(bits >> (8 * i)));
    }
}

void PutText(Bytes& out, const std::string& text)
{
    out.push_back(static_cast<u8>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

Bytes Head(bool shown, const std::string& status, const std::string& file, f32 height, f32 top)
{
    Bytes out = {static_cast<u8>(shown ? 1 : 0), 0, 0, 0, 0, 0};
    PutText(out, status);
    PutText(out, file);
    PutText(out, "");
    PutF32(out, height);
    PutF32(out, top);
    return out;
}

} // namespace

TEST_F(VideoManagerTest, MenuRequestsPlayFadeAndStop)
{
    auto menu = MakeMenu();
    VideoManager& video = *menu->GetVideoManager();

    // "stop" before any start: nothing to hide, the reply still comes.
    Request("stop");
    menu->Update();
    EXPECT_EQ(State(), "stopped");
    EXPECT_FALSE(video.IsPlaying());

    // Words in any order; empty size and position give 528 and 160.
    Request("loop fade start");
    StepFrame(100);
    menu->Update();
    EXPECT_EQ(State(), "playing");
    ASSERT_TRUE(video.IsPlaying());
    EXPECT_TRUE(video.GetPlayer()->IsLooping());
    LumoraEngine::GUIWindow* window = video.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetParent(), menu->GetVideoWindow());
    EXPECT_EQ(window->GetLayer(), VideoManager::WindowLayer);
    EXPECT_EQ(window->GetPosition().x, 0.0f);
    EXPECT_EQ(window->GetPosition().y, 160.0f);
    EXPECT_EQ(window->GetSize().x, 800.0f);
    EXPECT_EQ(window->GetSize().y, 528.0f);
    EXPECT_NEAR(window->GetAlpha(), 0.2f, 1e-4f); // from 0, one frame of fading
    Frames(3, 100, [&] { menu->Update(); });
    EXPECT_NEAR(window->GetAlpha(), 0.8f, 1e-4f);
    EXPECT_TRUE(menu->GetScene()->IsVisible());
    Frames(2, 100, [&] { menu->Update(); });
    EXPECT_EQ(window->GetAlpha(), 1.0f);
    EXPECT_FALSE(menu->GetScene()->IsVisible()); // covered by the video
    Frames(20, 100, [&] { menu->Update(); });    // looping: still on after two seconds
    EXPECT_EQ(State(), "playing");

    // "stop" with more words is no stop; exactly "stop" hides at once.
    Request("stop now");
    menu->Update();
    EXPECT_EQ(window->GetAlpha(), 1.0f);
    Request("stop");
    menu->Update();
    EXPECT_EQ(State(), "stopped");
    EXPECT_EQ(window->GetAlpha(), 0.0f);
    EXPECT_FALSE(video.IsShown());
    menu->Update();
    EXPECT_TRUE(menu->GetScene()->IsVisible());

    // "restart" starts too; a video that is not looping ends, and "playing" falls back to "stopped".
    store->SetVariable("_full_screen_video_size", "300.5");
    store->SetVariable("_full_screen_video_position", "12abc");
    Request("restart");
    menu->Update();
    ASSERT_NE(video.GetWindow(), nullptr);
    EXPECT_EQ(video.GetWindow()->GetAlpha(), 1.0f);
    EXPECT_EQ(video.GetHeight(), 300.5f);
    EXPECT_EQ(video.GetTop(), 12.0f);
    EXPECT_FALSE(video.GetPlayer()->IsLooping());
    int frames = 0;
    while (State() == "playing" && frames < 40) {
        StepFrame(100);
        menu->Update();
        ++frames;
    }
    EXPECT_EQ(State(), "stopped");
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 12);

    // A file that is no video never plays: "stopped" at the next update.
    Write("data/video/bad.ogv", "OggS but no video");
    store->SetVariable("_full_screen_video_file_name", "data\\video\\bad.ogv");
    store->SetVariable("_fullscreen_video_state", "start");
    menu->Update();
    menu->Update();
    EXPECT_EQ(State(), "stopped");
}

TEST_F(VideoManagerTest, EndedVideoVanishesOneFrameAfterItStopped)
{
    VideoManager video(nullptr, gui->GetMiddleLayerWindow(), nullptr);
    EXPECT_EQ(video.GetWindow(), nullptr);
    video.Hide(true); // no video: only the fade target
    video.Update(false);
    VideoPlayOptions options;
    video.Play("data\\video\\intro.ogv", "", options);
    while (video.IsPlaying()) {
        StepFrame(50);
        video.Update(false);
    }
    EXPECT_EQ(video.GetFramesSinceStop(), 1);
    EXPECT_EQ(video.GetWindow()->GetAlpha(), 1.0f);
    EXPECT_TRUE(video.IsShown());
    StepFrame(50);
    video.Update(false);
    EXPECT_EQ(video.GetWindow()->GetAlpha(), 0.0f);
    EXPECT_FALSE(video.IsShown());
}

TEST_F(VideoManagerTest, SavedStateBytesAndRestore)
{
    VideoManager video(nullptr, gui->GetMiddleLayerWindow(), nullptr);
    std::unique_ptr<VideoManagerState> state(video.CreateState());
    Bytes defaults = Head(false, "", "", 528.0f, 160.0f);
    defaults.resize(defaults.size() + GameTools::VideoPlayerState::ByteSize, 0);
    EXPECT_EQ(Saved(*state), defaults);

    // The data says "playing" before any video: nothing is recorded.
    store->SetVariable("_fullscreen_video_state", "playing");
    video.SaveState(*state, *store);
    EXPECT_EQ(Saved(*state), defaults);

    VideoPlayOptions options;
    options.looping = true;
    options.fade = true;
    video.Play("data\\video\\intro.ogv", "", options);
    Frames(6, 100, [&] { video.Update(false); });
    // Paused: neither the fade nor the video moves.
    video.SetPaused(true);
    const double time = video.GetPlayer()->GetDiffuseTime();
    const f32 alpha = video.GetWindow()->GetAlpha();
    Frames(3, 100, [&] { video.Update(true); });
    EXPECT_EQ(video.GetPlayer()->GetDiffuseTime(), time);
    EXPECT_EQ(video.GetWindow()->GetAlpha(), alpha);
    video.SetPaused(false);

    store->SetVariable("_fullscreen_video_state", "stopped");
    video.SaveState(*state, *store);
    EXPECT_EQ(Saved(*state), defaults); // only a playing video is saved
    store->SetVariable("_fullscreen_video_state", "playing");
    video.SaveState(*state, *store);
    const Bytes bytes = Saved(*state);
    Bytes head = Head(true, "playing", "data\\video\\intro.ogv", 528.0f, 160.0f);
    ASSERT_EQ(bytes.size(), head.size() + GameTools::VideoPlayerState::ByteSize);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(bytes[head.size()], 1); // looping
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_EQ(bytes[bytes.size() - 4], 3); // playing

    // Read back and restored in a new manager: at full alpha, from the saved time.
    VideoManagerState loaded;
    Load(loaded, bytes);
    EXPECT_EQ(Saved(loaded), bytes);
    SceneTools::SceneVariableManager other;
    VideoManager restored(nullptr, gui->GetMiddleLayerWindow(), nullptr);
    restored.RestoreState(loaded, other);
    EXPECT_EQ(other.GetVariable("_fullscreen_video_state"), "playing");
    ASSERT_TRUE(restored.IsPlaying());
    EXPECT_EQ(restored.GetWindow()->GetAlpha(), 1.0f);
    EXPECT_NEAR(restored.GetPlayer()->GetDiffuseTime(), video.GetPlayer()->GetDiffuseTime(), 0.11); // within a frame
    EXPECT_TRUE(restored.GetPlayer()->IsLooping());

    // A default state restores nothing; a cut file leaves the state as it was.
    VideoManager idle(nullptr, gui->GetMiddleLayerWindow(), nullptr);
    idle.RestoreState(VideoManagerState(), other);
    EXPECT_EQ(idle.GetPlayer(), nullptr);
    EXPECT_THROW(Load(loaded, Bytes(bytes.begin(), bytes.end() - 1)), LumoraEngine::FileError);
    EXPECT_EQ(loaded.fileName, "data\\video\\intro.ogv");
    EXPECT_EQ(Saved(loaded), bytes);
}

/*
 * Checks Logo, which shows either a full-screen picture or a video and reports when it is
 * finished. Most tests run it on a GUIFixture whose frames advance by a given number of
 * milliseconds, with media files written into a per-test MediaDataTree. KeyLogic and
 * ScriptedControls check that GameLogicBase passes function keys on only while a console is
 * installed and enabled. The last test builds a whole Engine with a fake clock, renders real
 * frames, and counts the logo's pixels in them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "compat/d3d8/D3D8Test.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/engine/Console.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "engine/platform/Window.h"
#include "engine/render/Image.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "framework/GameLogicBase.h"
#include "framework/Logo.h"
#include "gametools/VideoFile.h"
#include "gametools/VideoPlayer.h"
#include "gametools/support/MediaFixture.h"
#include "gui/support/GUIFixture.h"
#include "host/support/EngineFrames.h"
#include "tools/media/VideoWriter.h"

using namespace GameFramework;
using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

// The media tree is made after the GUI fixture is set up and released before it is torn down, in
// reverse order.
class LogoTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        tree = std::make_unique<GameToolsTests::MediaDataTree>("logo");
    }
    void TearDown() override
    {
        tree.reset();
        GUIFixture::TearDown();
    }
    // Frames of the given milliseconds with the logo's update in each.
    void Run(Logo& logo, u32 ms, u32 step = 10)
    {
        // Runs ceil(ms / step) frames, for example 4990 ms at the default step gives 499 frames,
        // and 20 ms with a step of 20 gives one.
        for (u32 t = 0; t < ms; t += step) {
            StepFrame(step);
            logo.Update();
        }
    }
    std::unique_ptr<GameToolsTests::MediaDataTree> tree;
};

// Keys pressed in this frame, as a back end would report them.
class ScriptedControls : public Controls {
public:
    // Nothing here clears a key, so a pressed key stays down and pressed through every later
    // Update.
    void Press(const std::string& name)
    {
        m_down[name] = true;
        m_pressed[name] = true;
        m_countDirty = true;
    }
};

class KeyLogic : public GameLogicBase {
public:
    KeyLogic() : GameLogicBase(nullptr, nullptr) {}
    // Records "S" plus the key number when shift is held, for example "S12".
    void OnFunctionKey(bool shift, i32 key) override
    {
        GameLogicBase::OnFunctionKey(shift, key);
        calls.push_back((shift ? "S" : "") + std::to_string(key));
    }
    std::vector<std::string> calls;
};

} // namespace

TEST_F(LogoTest, PictureFinishesJustAfterFiveSecondsFromItsFirstUpdate)
{
    // The picture file does not exist, yet a hidden 1366 by 768 picture window is still expected.
    Logo logo("logos\\missing", "", false, nullptr, nullptr);
    GUIWindow* window = logo.GetPictureWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(1366.0f, window->GetSize().x);
    EXPECT_EQ(768.0f, window->GetSize().y);
    EXPECT_FALSE(window->IsVisible());
    // Time that passes before the first Update is not counted toward the five seconds.
    StepFrame(3000); // before the first update: not counted
    EXPECT_FALSE(logo.IsFinished());
    Run(logo, 4990);
    EXPECT_FALSE(logo.IsFinished());
    EXPECT_FALSE(logo.IsActive());
    EXPECT_NEAR(4.99f, logo.GetElapsed(), 1e-4f);
    // One 20 ms step takes elapsed from 4.99 to 5.01, past five seconds, so the logo finishes even
    // though it was never made active.
    Run(logo, 20, 20);
    EXPECT_TRUE(logo.IsFinished()) << logo.GetElapsed(); // also while never shown
    logo.SetActive(true);
    EXPECT_TRUE(window->IsVisible());
    logo.SetActive(false);
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(LogoTest, VideoIsFinishedUntilActivatedAndAfterItsEnd)
{
    // 20 frames at 10 a second.
    tree->Write("logos\\intro.ogv", LumoraTools::WriteVideo(LumoraTools::VideoSpec{64, 32, 10, 1, 20, 10, false, {}}));
    Logo logo("logos\\intro", "", true, nullptr, nullptr);
    ASSERT_NE(nullptr, logo.GetVideoPlayer());
    EXPECT_EQ(nullptr, logo.GetPictureWindow());
    // A video logo counts as finished until it is activated, even after an Update.
    EXPECT_TRUE(logo.IsFinished());
    logo.Update();
    EXPECT_TRUE(logo.IsFinished());
    logo.SetActive(true);
    EXPECT_FALSE(logo.IsFinished());
    ASSERT_NE(nullptr, logo.GetVideoPlayer()->GetDiffuseVideo()); // "logos\intro" + ".ogv" was found
    // After 1 s the video is still playing. After a further 1.5 s (2.5 s in all) it has passed its
    // 2 s end.
    Run(logo, 1000);
    EXPECT_FALSE(logo.IsFinished());
    Run(logo, 1500);
    EXPECT_TRUE(logo.IsFinished());
    EXPECT_NEAR(2.5f, logo.GetElapsed(), 0.05f);
}

TEST_F(LogoTest, DamagedVideoThrows)
{
    // The file starts like an Ogg stream but holds no video. The error is expected only once the
    // logo is activated and updated, not when it is built.
    tree->WriteText("logos\\bad.ogv", "OggS but not really a video");
    Logo logo("logos\\bad", "", true, nullptr, nullptr);
    EXPECT_THROW(
        {
            logo.SetActive(true);
            Run(logo, 100);
        },
        Error);
}

TEST_F(LogoTest, FunctionKeysOnlyWithTheConsoleEnabled)
{
    auto* controls = new ScriptedControls();
    services.Install<Controls>(controls);
    KeyLogic logic;
    // With no Console installed, Update does not hand F1 on.
    logic.Update(); // no console
    controls->Press("F1");
    logic.Update();
    EXPECT_TRUE(logic.calls.empty());

    Console* console = services.Install<Console>(
        new Console(L"Logic", ShaderDescriptor(), "none", L']', L'^', "~", 0.95f, 308.0f, 1000.0f));
    // With a Console installed but disabled, keys are still not handed on and no request is
    // flagged.
    console->SetEnabled(false);
    logic.Update();
    EXPECT_TRUE(logic.calls.empty());
    EXPECT_FALSE(logic.IsFunctionKeyRequested());

    console->SetEnabled(true);
    // F1 is still held from before, so F1, F3 and F12 are all down. They arrive in key order (1,
    // 3, 12), not in press order.
    controls->Press("F12");
    controls->Press("F3");
    logic.Update();
    EXPECT_EQ((std::vector<std::string>{"1", "3", "12"}), logic.calls);
    EXPECT_TRUE(logic.IsFunctionKeyRequested());
    logic.calls.clear();
    // The three function keys remain pressed, so each one is passed on again, this time with
    // shift.
    controls->Press("RSHIFT");
    logic.Update();
    EXPECT_EQ((std::vector<std::string>{"S1", "S3", "S12"}), logic.calls);
}

namespace {

// The engine's clock, once set as the tick source; each frame advances it by 16 ms.
u32 g_hostTicks = 1000;

} // namespace

// The picture logo in a whole engine: its pixels on screen while active, none of them while hidden.
TEST(LogoHost, PictureShowsOnlyWhileActive)
{
    // The process id keeps the folder apart from other runs, and anything left in it from before
    // is removed first.
    const fs::path root = fs::temp_directory_path() / ("lm_logo_host_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "user");
    fs::create_directories(root / "base" / "logos");
    {
        Image picture;
        picture.Create(1366, 768, 24, true);
        // Magenta on the left half, green on the right: the split shows the picture's whole width
        // on screen (magenta reads the same in either channel order).
        for (u32 i = 0; i < 1366u * 768u; ++i) {
            u8* p = picture.GetData() + i * 3;
            const bool left = i % 1366u < 683u;
            // The first and third bytes are equal, so the colour reads the same whichever of them
            // is red.
            p[0] = left ? 200 : 30;
            p[1] = left ? 40 : 180;
            p[2] = left ? 200 : 30;
        }
        ASSERT_TRUE(picture.SaveJPEG((root / "base" / "logos" / "0_logo_big.jpg").wstring(), 95));
    }
    EngineSettings settings = LumoraTest::SmallWindowSettings(L"Logo Host", root / "user");
    settings.baseFolder = (root / "base").wstring();
    // The tick source is set before the Engine is built and cleared only after the Engine is
    // destroyed.
    SetTickSource([](bool) { return g_hostTicks; });
    {
        Engine engine(settings);
        GUIManager* gui = GUIManager::Instance();
        // The GUI resolution equals the picture size, so the picture covers the whole screen.
        gui->SetResolution(1366.0f, 768.0f);
        auto* device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();
        Logo logo("logos\\0_logo_big", "", false, gui->GetMiddleLayerWindow(), nullptr);
        // Takes the pixel as 0xRRGGBB and allows 12 either way on each channel, because JPEG
        // changes the saved colours slightly.
        auto near = [](std::uint32_t pixel) {
            const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            return std::abs(r - 200) < 12 && std::abs(g - 40) < 12 && std::abs(b - 200) < 12;
        };
        auto count = [&](const D3D8Test::Image& frame) {
            unsigned n = 0;
            for (std::uint32_t pixel : frame.pixels) {
                n += near(pixel) ? 1 : 0;
            }
            return n;
        };
        // The logo is updated but not active, so the frame must hold no magenta.
        g_hostTicks += 16;
        logo.Update();
        D3D8Test::Image frame = LumoraTest::RunFrame(engine, device);
        EXPECT_EQ(0u, count(frame));
        logo.SetActive(true);
        g_hostTicks += 16;
        logo.Update();
        frame = LumoraTest::RunFrame(engine, device);
        if (const char* dump = std::getenv("LM_LOGO_FRAME_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        // The whole picture fills the screen: magenta up to the middle column, green after it.
        unsigned left = 0, right = 0;
        for (UINT y = 0; y < frame.height; ++y) {
            for (UINT x = 0; x < frame.width; ++x) {
                const std::uint32_t pixel = frame.At(x, y);
                // Columns within 8 of the middle are skipped so the edge between the halves is not
                // judged.
                if (x < frame.width / 2 - 8) {
                    left += near(pixel) ? 1 : 0;
                } else if (x > frame.width / 2 + 8) {
                    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF;
                    // Counted as green when red is below 60 and green is above 150; blue is not
                    // checked.
                    right += r < 60 && g > 150 ? 1 : 0;
                }
            }
        }
        // For a width of 800, the left side has 392 columns (400 - 8) and the right side has 391
        // columns (400 - 9).
        EXPECT_EQ((frame.width / 2 - 8) * frame.height, left);
        EXPECT_EQ((frame.width / 2 - 9) * frame.height, right);
        // It is hidden without another Update, and the next frame must show no magenta.
        logo.SetActive(false);
        g_hostTicks += 16;
        frame = LumoraTest::RunFrame(engine, device);
        EXPECT_EQ(0u, count(frame));
    }
    SetTickSource(nullptr);
    fs::remove_all(root);
}

// The program's start-up through the game's loader, in-process: folders and settings, the splash
// logos, then the demo screen, and the frame limit that ends a headless run.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32.h"
#include "compat/win32/win32_ext.h"
#include "demo/DemoData.h"
#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/files/NativePath.h"
#include "engine/gui/GUIManager.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "framework/Logo.h"
#include "framework/ProfileManagerBase.h"
#include "game/app/Game.h"
#include "game/app/GameHandlerDemo.h"
#include "game/app/GameHandlerLogos.h"
#include "game/app/GameLoader.h"
#include "scene/SceneVariableManager.h"
#include "host/support/EngineFrames.h"
#include "support/TestFiles.h"
#include "tools/fontbaker/DemoFonts.h"
#include "tools/media/VideoWriter.h"

using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

u32 g_ms = 1000;

// The game's loader with the frames in the test's hands.
class LoaderUnderTest : public TheGame::GameLoader {
public:
    explicit LoaderUnderTest(std::function<void(TheGame::Game&)> frames)
        : GameLoader(nullptr, nullptr, "-windowed test", 1), m_frames(std::move(frames))
    {
    }
    void MainLoop() override
    {
        if (m_frames) {
            m_frames(*static_cast<TheGame::Game*>(GetGame()));
        } else {
            GameLoader::MainLoop();
        }
    }

private:
    std::function<void(TheGame::Game&)> m_frames;
};

// The written demo tree as the install folder (named in the registry), and folders of its own for
// application data, the lock and the registry.
class GameStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("lm_game_start_" + std::to_string(::getpid()));
        fs::remove_all(root);
        Demo::WriteDemoData(root / "install");
        FontBaker::WriteDemoFonts(root / "install");
        Demo::WriteStartUpData(root / "install");
        // A short video logo after the picture: 15 frames at 10 a second.
        LumoraTools::VideoSpec video;
        video.frameCount = 15;
        LumoraTools::WriteVideoFiles((root / "install" / "logos" / "1_logo_big.ogv").string(), video, true);
        // The demo media's looping video, which the build makes beside the program.
        LumoraTools::WriteVideoFiles((root / "install" / "data" / "demo" / "loop.ogv").string(), LumoraTools::VideoSpec{},
                                     true);
        for (const char* name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
            fs::create_directories(root / name);
            setenv(name, (root / name).c_str(), 1);
        }
        LumoraTest::WriteFileBytes(root / "XDG_CONFIG_HOME" / "lumora" / "registry.reg", [&] {
            fs::create_directories(root / "XDG_CONFIG_HOME" / "lumora");
            const std::string text = "[HKEY_CURRENT_USER\\SOFTWARE\\Tavrin Games\\Larkmoor 8 Survey]\n\"InstallPath\"=\"" +
                                     (root / "install").string() + "\"\n";
            return std::vector<u8>(text.begin(), text.end());
        }());
        user = root / "XDG_DATA_HOME" / "Tavrin Games" / "Larkmoor 8 Survey" / "default";
        g_ms = 1000;
        SetTickSource([](bool) { return g_ms; });
    }
    void TearDown() override
    {
        SetTickSource(nullptr);
        RenderSystem::Reset();
        Window::Reset();
        MessageManager::Instance(new MessageManager(L"tests", false, false, L"", L""));
        FileManager::Instance(new FileManager(fs::temp_directory_path().wstring(), L"", false));
        for (const char* name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
            unsetenv(name);
        }
        fs::remove_all(root);
    }
    static D3D8Test::Image Frame(TheGame::Game& game)
    {
        g_ms += 20;
        game.Tick();
        return D3D8Test::ReadPresentedFrame(static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice());
    }

    fs::path root;
    fs::path user;
};

bool Near(std::uint32_t pixel, const Color& c)
{
    auto close = [](int a, f32 b) { return std::abs(a - static_cast<int>(b * 255.0f + 0.5f)) <= 12; };
    return close((pixel >> 16) & 0xFF, c.r) && close((pixel >> 8) & 0xFF, c.g) && close(pixel & 0xFF, c.b);
}

// The crate's checker colours under the demo's light: strongly orange or strongly blue.
int CratePixels(const D3D8Test::Image& frame)
{
    int n = 0;
    for (std::uint32_t p : frame.pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        n += (r > 40 && b <= 2 && g > r / 3 && g < r) || (b > 40 && r <= 2 && g <= 2) ? 1 : 0;
    }
    return n;
}

} // namespace

TEST_F(GameStart, LogosThenTheDemoScreen)
{
    bool ran = false;
    LoaderUnderTest loader([&](TheGame::Game& game) {
        ran = true;
        // Folders, settings and title as the framework filled them.
        EXPECT_EQ(L"Larkmoor 8 Survey v0.01", game.GetEngine()->GetTitle());
        EXPECT_EQ(StringToWide((root / "install").string()), game.GetInstallFolder());
        EXPECT_EQ(user.string(), ToNativePath(game.GetUserFolder()));
        EXPECT_EQ((user / "Larkmoor 8 Survey.ini").string(), ToNativePath(Config::Instance()->GetIniPath()));
        EXPECT_EQ(L"Larkmoor 8 Survey", Window::Instance()->GetTitle());
        EXPECT_EQ("1", Config::Instance()->GetDefaultText("v_fullscreen"));
        EXPECT_EQ(1366.0f, GUIManager::Instance()->GetVirtualWidth());
        EXPECT_EQ(768.0f, GUIManager::Instance()->GetVirtualHeight());
        EXPECT_NEAR(0.7, std::atof(Config::Instance()->GetDefaultText("g_voice_volume").c_str()), 1e-6);
        EXPECT_TRUE(fs::exists(user / "Larkmoor 8 Survey.html"));

        // The picture logo first: its ring on screen.
        ASSERT_EQ(2u, game.GetLogos()->GetLogoCount());
        // The first frame is black; the black overlay fades away within half a second.
        D3D8Test::Image frame = Frame(game);
        EXPECT_TRUE(Near(frame.At(frame.width / 2, frame.height / 2), Color(0.0f, 0.0f, 0.0f, 1.0f)));
        for (int i = 0; i < 40 && game.GetLogos()->GetState() != TheGame::GameHandlerLogos::Showing; ++i) {
            frame = Frame(game);
        }
        EXPECT_EQ(TheGame::GameHandlerLogos::Showing, game.GetLogos()->GetState());
        EXPECT_EQ("0", game.GetGlobalStore()->GetVariable("_engine_skip_menus"));
        EXPECT_EQ("1", game.GetGlobalStore()->GetVariable("_survey_build"));
        ASSERT_GT(frame.width, 0u); // full screen: the dummy desktop's size
        int ring = 0;
        for (std::uint32_t p : frame.pixels) {
            ring += Near(p, Demo::kLogoRingColor) ? 1 : 0;
        }
        EXPECT_GT(ring, static_cast<int>(frame.pixels.size() / 10));
        EXPECT_TRUE(Near(frame.At(frame.width / 2, frame.height / 2), Demo::kLogoGroundColor));
        if (const char* dump = std::getenv("LM_GAME_LOGO_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        EXPECT_FALSE(game.GetDemo()->IsStarted());

        // Game time ten times faster: the picture's five seconds and the video's one and a half pass.
        TimerManager::Instance()->SetSpeed(10.0f);
        for (int i = 0; i < 200 && !game.GetDemo()->IsStarted(); ++i) {
            frame = Frame(game);
        }
        ASSERT_TRUE(game.GetDemo()->IsStarted());
        TimerManager::Instance()->SetSpeed(1.0f);
        for (int i = 0; i < 3; ++i) {
            frame = Frame(game);
        }
        if (const char* dump = std::getenv("LM_GAME_DEMO_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        EXPECT_GT(CratePixels(frame), 1000);
        int ringLeft = 0;
        for (std::uint32_t p : frame.pixels) {
            ringLeft += Near(p, Demo::kLogoRingColor) ? 1 : 0;
        }
        EXPECT_LT(ringLeft, 50);
    });
    EXPECT_TRUE(loader.Run());
    EXPECT_TRUE(ran);
}

TEST_F(GameStart, FrameLimitEndsTheRunAndLeavesTheUserFiles)
{
    fs::create_directories(user);
    LumoraTest::WriteFileBytes(user / "Larkmoor 8 Survey.ini", {'d', '_', 'd', 'e', 'm', 'o', '_', 'f', 'r', 'a', 'm',
                                                                'e', 's', ' ', '5', '\r', '\n'});
    int frames = 0;
    LoaderUnderTest loader([&](TheGame::Game& game) {
        while (!game.IsQuitRequested() && frames < 50) {
            Frame(game);
            ++frames;
        }
    });
    EXPECT_TRUE(loader.Run());
    EXPECT_EQ(5, frames);
    EXPECT_TRUE(fs::exists(user / "Larkmoor 8 Survey.html"));
    EXPECT_TRUE(fs::exists(user / "Larkmoor 8 Survey.ini"));
    EXPECT_TRUE(fs::exists(user / "profiles.pmf"));
}

TEST_F(GameStart, MissingLevelsFileEndsTheRunThroughTheGuard)
{
    fs::remove(root / "install" / "data" / "levels" / "levels.xml");
    LoaderUnderTest loader(nullptr);
    EXPECT_FALSE(loader.Run());
    EXPECT_EQ(nullptr, loader.GetGame());
}

TEST_F(GameStart, SecondStartBringsTheRunningCopyBack)
{
    const fs::path program = fs::path(LM_BINARY_DIR) / "game" / "thegame";
    if (!fs::exists(program)) {
        GTEST_SKIP() << "program not built";
    }
    LoaderUnderTest loader([&](TheGame::Game& game) {
        Frame(game);
        win32compat::InjectWindowEvent(Window::Instance()->GetHandle(), SDL_WINDOWEVENT_MINIMIZED);
        for (int i = 0; i < 3 && !Window::Instance()->IsMinimized(); ++i) {
            Frame(game);
        }
        ASSERT_TRUE(Window::Instance()->IsMinimized());
        // A second copy: hands over at once (status 0) without a window of its own.
        const std::string command = "'" + program.string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status));
        for (int i = 0; i < 5 && Window::Instance()->IsMinimized(); ++i) {
            Frame(game);
        }
        EXPECT_FALSE(Window::Instance()->IsMinimized());
        EXPECT_EQ(Window::Instance()->GetHandle(), GetForegroundWindow());
    });
    EXPECT_TRUE(loader.Run());
}

// The program's start-up through the game's loader on the demo tree: folders and settings, the game
// object's resource lists, build flags and handler list, the splash logos, then the main menu with its
// Credits and Quit buttons; the frame limit of headless runs; bad data ending the run through the
// guard; and the program itself started as a child for what happens at exit.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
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
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "framework/GameHandlerBase.h"
#include "framework/GameLoaderBase.h"
#include "framework/GameLoaderPlatform.h"
#include "game/app/Game.h"
#include "game/app/GameHandlerGameCredits.h"
#include "game/app/GameHandlerLogos.h"
#include "game/app/GameLoader.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameMainMenu.h"
#include "game/session/GameData.h"
#include "game/support/GameRun.h"
#include "gametools/CreditsScroller.h"
#include "host/support/EngineFrames.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"
#include "tools/fontbaker/DemoFonts.h"
#include "tools/media/VideoWriter.h"
#include "tools/menu/MenuDemoData.h"

using namespace LumoraEngine;
using namespace GameTest;
namespace fs = std::filesystem;

namespace {

using GameStart = GameRun;

std::vector<std::string> HandlerNames(const TheGame::Game& game)
{
    std::vector<std::string> names;
    for (const GameFramework::GameHandlerBase* handler : game.GetHandlers()) {
        names.push_back(handler != nullptr ? handler->GetName() : "");
    }
    return names;
}

} // namespace

TEST_F(GameStart, TheGameObjectsStartUp)
{
    bool ran = false;
    LoaderUnderTest loader([&](TheGame::Game& game) {
        ran = true;
        // Folders, settings and the caption.
        EXPECT_EQ(StringToWide(install.string()), game.GetInstallFolder());
        EXPECT_EQ(user.string(), ToNativePath(game.GetUserFolder()));
        EXPECT_EQ((user / "Larkmoor 8 Survey.ini").string(), ToNativePath(Config::Instance()->GetIniPath()));
        EXPECT_EQ(L"Larkmoor 8 Survey - Survey Build", Window::Instance()->GetTitle());
        EXPECT_EQ("1", Config::Instance()->GetDefaultText("v_fullscreen"));
        EXPECT_EQ(1366.0f, GUIManager::Instance()->GetVirtualWidth());
        EXPECT_EQ(768.0f, GUIManager::Instance()->GetVirtualHeight());
        EXPECT_NEAR(0.7, std::atof(Config::Instance()->GetDefaultText("g_voice_volume").c_str()), 1e-6);

        // The load times: nine numbers with four decimals, then the total with six.
        const std::regex times("Loading resources times: (\\d+\\.\\d{4} ){8}\\d+\\.\\d{4}; total: \\d+\\.\\d{6}");
        EXPECT_TRUE(std::regex_search(Log(), times));

        // The fifteen handlers in update order.
        const std::vector<std::string> order = {"GameHandlerGameExit",   "GameHandlerLogos",  "GameHandlerOptions",
                                                "GameHandlerProfiles",   "GameHandlerGameLogicLoading",
                                                "GameHandlerGameLogicMenu", "GameHandlerGameLogic",
                                                "GameHandlerMainMenu",   "GameHandlerGameUI", "GameHandlerMoreGames",
                                                "GameHandlerGameCursor", "GameHandlerSounds", "GameHandlerGameCredits",
                                                "GameHandlerVideo",      "GameHandlerGameExtras"};
        EXPECT_EQ(order, HandlerNames(game));

        // The build flags were in the store before the GUI scene's first frame, whose script logs them.
        Frame(game);
        EXPECT_NE(std::string::npos, Log().find("GUI scene build flags: demo=, survey=1, collectors=, cheat=1"));
        const SceneTools::SceneVariableManager& store = *game.GetGlobalStore();
        EXPECT_EQ("1", store.GetVariable("_survey_build"));
        EXPECT_EQ("1", store.GetVariable("_is_cheat_build"));

        // No small logo pictures in the demo tree: no shaders for them.
        EXPECT_FALSE(game.GetGameData()->HasShader("logos\\0_logo_small.png"));
        EXPECT_TRUE(game.GetGameData()->HasShader("ui/cursors/default"));
        EXPECT_NE(nullptr, game.GetGameData()->GetInventoryDescription());
    });
    EXPECT_TRUE(loader.Run());
    EXPECT_TRUE(ran);
}

TEST_F(GameStart, LogosThenTheMainMenuItsCreditsAndQuit)
{
    bool ran = false;
    LoaderUnderTest loader([&](TheGame::Game& game) {
        ran = true;
        HWND window = Window::Instance()->GetHandle();
        auto click = [&](Pixel at) {
            win32compat::InjectMouseMotion(window, at.x, at.y);
            Frame(game);
            win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, at.x, at.y);
            Frame(game);
            win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, false, at.x, at.y);
            return Frame(game);
        };
        // The picture logo first: its ring on screen once the black overlay has faded.
        ASSERT_EQ(2u, game.GetLogos()->GetLogoCount());
        D3D8Test::Image frame = Frame(game);
        for (int i = 0; i < 40 && game.GetLogos()->GetState() != TheGame::GameHandlerLogos::Showing; ++i) {
            frame = Frame(game);
        }
        ASSERT_GT(frame.width, 0u); // full screen: the dummy desktop's size
        EXPECT_GT(Count(frame, Demo::kLogoRingColor), static_cast<int>(frame.pixels.size() / 10));
        if (const char* dump = std::getenv("LM_GAME_LOGO_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }

        // Clicked through: a click covers each logo.
        const Pixel middle = ToFrame(frame, 683.0f, 100.0f);
        for (int i = 0; i < 300 && !game.GetLogos()->IsFinished(); ++i) {
            if (game.GetLogos()->GetState() == TheGame::GameHandlerLogos::Showing) {
                click(middle);
            } else {
                Frame(game);
            }
        }
        ASSERT_TRUE(game.GetLogos()->IsFinished());
        for (int i = 0; i < 25; ++i) {
            frame = Frame(game);
        }
        // The menu answered; without a profile the welcome window comes first, and its OK makes the
        // placeholder's profile.
        EXPECT_EQ("ok", game.GetGlobalStore()->GetVariable("_activate_main_menu"));
        EXPECT_EQ("track", game.GetGlobalStore()->GetVariable("_engine_track_welcome"));
        click(ToFrame(frame, LumoraTools::kWelcomeWindow[0] + LumoraTools::kWelcomeOkButton[0] + 120.0f,
                      LumoraTools::kWelcomeWindow[1] + LumoraTools::kWelcomeOkButton[1] + 28.0f));
        win32compat::InjectMouseMotion(window, middle.x, middle.y);
        for (int i = 0; i < 15; ++i) {
            frame = Frame(game);
        }
        EXPECT_EQ("", game.GetGlobalStore()->GetVariable("_engine_track_welcome"));
        // The menu's title is the game's name, the one its window, credits and user folder carry.
        const auto* title = dynamic_cast<const GUITextLabel*>(game.GetMainMenu()->GetLayerControl("window_main_menu/title"));
        ASSERT_NE(nullptr, title);
        EXPECT_EQ(std::wstring(TheGame::GameLoader::Title), title->GetText());
        // The menu shows: its panel, the buttons, the cursor at the pointer.
        const Pixel credits = ToFrame(frame, LumoraTools::kCreditsButton[0] + 120.0f, LumoraTools::kCreditsButton[1] + 28.0f);
        const Pixel quit = ToFrame(frame, LumoraTools::kQuitButton[0] + 120.0f, LumoraTools::kQuitButton[1] + 28.0f);
        const Pixel creditsEdge = ToFrame(frame, LumoraTools::kCreditsButton[0] + 10.0f, LumoraTools::kCreditsButton[1] + 28.0f);
        const Pixel quitEdge = ToFrame(frame, LumoraTools::kQuitButton[0] + 10.0f, LumoraTools::kQuitButton[1] + 28.0f);
        EXPECT_TRUE(Near(frame.At(quitEdge.x, quitEdge.y), LumoraTools::kMenuButtonColors[0], 16))
            << std::hex << frame.At(quitEdge.x, quitEdge.y);
        EXPECT_TRUE(Near(frame.At(middle.x, middle.y - 40), LumoraTools::kMenuBackColor, 40))
            << std::hex << frame.At(middle.x, middle.y - 40);
        EXPECT_TRUE(Near(frame.At(middle.x + 6, middle.y + 12), LumoraTools::kCursorColor, 16))
            << std::hex << frame.At(middle.x + 6, middle.y + 12);
        // The cursor stays above the buttons.
        win32compat::InjectMouseMotion(window, creditsEdge.x, creditsEdge.y);
        Frame(game);
        frame = Frame(game);
        EXPECT_TRUE(Near(frame.At(creditsEdge.x + 6, creditsEdge.y + 12), LumoraTools::kCursorColor, 16))
            << std::hex << frame.At(creditsEdge.x + 6, creditsEdge.y + 12);
        if (const char* dump = std::getenv("LM_GAME_MENU_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }

        // Credits: lines in their fonts rise from the bottom of the band.
        click(credits);
        for (int i = 0; i < 5; ++i) {
            Frame(game);
        }
        EXPECT_EQ("1", game.GetGlobalStore()->GetVariable("_is_in_credits_wnd"));
        GameTools::CreditsScroller* scroller = game.GetCredits()->GetScroller();
        ASSERT_NE(nullptr, scroller);
        ASSERT_FALSE(scroller->GetLines().empty());
        const GUITextLabel* first = scroller->GetLines().front();
        GUIFontManager* fonts = GUIManager::Instance()->GetFontManager();
        // The credits open on the game's name, the one its window and user folder carry (Lumora is
        // the engine's).
        EXPECT_EQ(std::wstring(TheGame::GameLoader::Title), first->GetText());
        EXPECT_EQ(fonts->GetFont("credits_title"), first->GetDefaultStyle().font);
        const f32 before = first->GetAbsolutePosition().y;
        for (int i = 0; i < 20; ++i) {
            frame = Frame(game);
        }
        EXPECT_GT(first->GetAbsolutePosition().y, before);
        if (scroller->GetLines().size() > 1) {
            EXPECT_EQ(fonts->GetFont("credits_line"), scroller->GetLines()[1]->GetDefaultStyle().font);
        }
        if (const char* dump = std::getenv("LM_GAME_CREDITS_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        // At the end the credits handler asks for the window to close (frame times are capped, so the
        // test asks at once): the data closes it and the menu comes back.
        game.GetGUI()->RequestCloseCredits();
        Frame(game);
        EXPECT_EQ("", game.GetGlobalStore()->GetVariable("_is_in_credits_wnd"));
        for (int i = 0; i < 20; ++i) {
            Frame(game);
        }
        EXPECT_EQ(nullptr, game.GetCredits()->GetScroller());

        // Quit ends the loop.
        EXPECT_FALSE(game.IsQuitRequested());
        click(quit);
        Frame(game);
        EXPECT_TRUE(game.IsQuitRequested());
    });
    EXPECT_TRUE(loader.Run());
    EXPECT_TRUE(ran);
}

TEST_F(GameStart, FrameLimitEndsTheRunAndLeavesTheUserFiles)
{
    LimitFrames(5);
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

TEST_F(GameStart, OptionalFilesAreSkipped)
{
    // Without the GUI sounds the game starts; a small logo picture gets its shader, a missing one none.
    fs::remove(install / "data" / "audio" / "gui_sounds.xml");
    fs::copy_file(install / "data" / "ui" / "credits_back.png", install / "logos" / "0_logo_small.png");
    bool ran = false;
    LoaderUnderTest loader([&](TheGame::Game& game) {
        ran = true;
        EXPECT_TRUE(game.GetGameData()->HasShader("logos\\0_logo_small.png"));
        EXPECT_FALSE(game.GetGameData()->HasShader("logos\\1_logo_small.png"));
    });
    EXPECT_TRUE(loader.Run());
    EXPECT_TRUE(ran);
    // The log names the missing file.
    EXPECT_NE(Log().find("data\\audio\\gui_sounds.xml not found"), std::string::npos);
}

TEST_F(GameStart, BadDataEndsTheRunThroughTheGuard)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        const char* message; // in the log
    } const cases[] = {
        {"levels file", [](const fs::path& data) { fs::remove(data / "levels" / "levels.xml"); }, "levels.xml"},
        {"resource list", [](const fs::path& data) { fs::remove(data / "map" / "resources.xml"); },
         "data\\map\\resources.xml"},
        {"inventory file", [](const fs::path& data) { fs::remove(data / "inventory" / "inventory.xml"); },
         "inventory.xml"},
        {"subscreen without folder",
         [](const fs::path& data) {
             WriteText(data / "inventory_scenes" / "inventory_subscreens.xml", "<subscreens><box/></subscreens>");
         },
         "Cannot find 'scene_folder' for inventory subscreen"},
        {"GUI scene layer",
         [](const fs::path& data) {
             WriteText(data / "ui" / "gui_loaded.xml", "<gui><layers><window_cursor/></layers><maps/></gui>");
         },
         "window_game_logic_bottom"},
        {"cursors file", [](const fs::path& data) { WriteText(data / "cursors" / "cursors.xml", "<cursors><a"); },
         "cursors.xml"},
    };
    const fs::path data = install / "data";
    const fs::path saved = root / "saved";
    fs::copy(data, saved, fs::copy_options::recursive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        fs::copy(saved, data, fs::copy_options::recursive);
        c.spoil(data);
        LoaderUnderTest loader(nullptr);
        EXPECT_FALSE(loader.Run());
        EXPECT_EQ(nullptr, loader.GetGame());
        EXPECT_NE(std::string::npos, Log().find(c.message));
    }
}

TEST_F(GameStart, ABrokenFileEndsTheProgramWithStatusOneAndNoLeak)
{
    if (!fs::exists(fs::path(LM_BINARY_DIR) / "game" / "thegame")) {
        GTEST_SKIP() << "program not built";
    }
    // Broken after the GUI scene and the menu were built: everything built is freed again.
    WriteText(install / "data" / "cursors" / "cursors.xml", "<cursors><default");
    std::string errors;
    EXPECT_EQ(1, RunProgram(root / "program", errors));
    EXPECT_NE(std::string::npos, errors.find("cursors.xml")) << errors;
    EXPECT_EQ(std::string::npos, errors.find("Sanitizer")) << errors;
}

TEST_F(GameStart, ExitOpensTheWebsiteShortcutBesideTheProgram)
{
    if (!fs::exists(fs::path(LM_BINARY_DIR) / "game" / "thegame")) {
        GTEST_SKIP() << "program not built";
    }
    const fs::path folder = root / "program";
    std::string errors;
    for (const bool shortcut : {false, true}) {
        SCOPED_TRACE(shortcut ? "with website.url" : "without");
        if (shortcut) {
            WriteText(folder / "website.url", "[InternetShortcut]\r\nURL=https://example.org/larkmoor\r\n");
        }
        fs::remove(user / "profiles.pmf");
        LimitFrames(3);
        EXPECT_EQ(0, RunProgram(folder, errors)) << errors;
        const std::string log = Log();
        EXPECT_EQ(shortcut, log.find("Shell open of 'https://example.org/larkmoor' skipped: no display") !=
                                std::string::npos);
        // The profile list is written again and the settings are saved (the limit alone was there).
        EXPECT_TRUE(fs::exists(user / "profiles.pmf"));
        EXPECT_NE(std::string::npos, ReadText(user / "Larkmoor 8 Survey.ini").find("v_fullscreen 1"));
    }
}

// An application-data folder whose name is not UTF-8 cannot be used: the user folder goes into the
// program's folder, said on stderr and in the log, and no folder is made under a name with U+FFFD in
// place of the bytes.
TEST_F(GameStart, AnApplicationDataFolderNotNamedInUtf8IsNotUsed)
{
    if (!fs::exists(fs::path(LM_BINARY_DIR) / "game" / "thegame")) {
        GTEST_SKIP() << "program not built";
    }
    const std::string data = (root / "data\xff").string();
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const fs::path program = root / "program";
    const fs::path moved = program / "Tavrin Games" / "Larkmoor 8 Survey" / "default";
    // The folder a run that took the name as wide text would use: the frame limit is there too, so
    // that such a run ends as well.
    const fs::path replaced = WideToString(StringToWide(data));
    const fs::path misnamed = replaced / "Tavrin Games" / "Larkmoor 8 Survey" / "default";
    for (const fs::path& folder : {moved, misnamed}) {
        WriteText(folder / "Larkmoor 8 Survey.ini", "d_demo_frames 3\r\n");
    }
    std::string errors;
    EXPECT_EQ(0, RunProgram(program, errors)) << errors;
    setenv("XDG_DATA_HOME", (root / "XDG_DATA_HOME").c_str(), 1);
    EXPECT_FALSE(fs::exists(misnamed / "Larkmoor 8 Survey.html"));
    EXPECT_FALSE(fs::exists(misnamed / "profiles.pmf"));
    fs::remove_all(replaced);
    const std::string note = "The application-data folder cannot be used: $XDG_DATA_HOME '" +
                             WideToString(StringToWide(data)) + "' is not valid UTF-8. Profiles, settings and the log go to '" +
                             moved.string() + "' in the program's folder instead.";
    EXPECT_NE(errors.find("Larkmoor 8 Survey: " + note), std::string::npos) << errors;
    EXPECT_NE(ReadText(moved / "Larkmoor 8 Survey.html").find(note), std::string::npos);
    EXPECT_TRUE(fs::exists(moved / "profiles.pmf"));
    EXPECT_FALSE(fs::exists(data));
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        EXPECT_EQ(entry.path().string().find("\xef\xbf\xbd"), std::string::npos) << entry.path().string();
    }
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
        // A second copy: hands over (status 0) without a game or a window of its own, once this
        // copy's frames took its message.
        const pid_t second = fork();
        ASSERT_GE(second, 0);
        if (second == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = -1;
        bool done = false;
        for (int i = 0; i < 2000 && !(done = waitpid(second, &status, WNOHANG) == second); ++i) {
            Frame(game);
        }
        if (!done) {
            kill(second, SIGKILL);
            waitpid(second, &status, 0);
        }
        ASSERT_TRUE(done) << "the second copy did not end";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status));
        for (int i = 0; i < 5 && Window::Instance()->IsMinimized(); ++i) {
            Frame(game);
        }
        EXPECT_FALSE(Window::Instance()->IsMinimized());
        EXPECT_EQ(Window::Instance()->GetHandle(), GetForegroundWindow());
        // The first copy runs on.
        Frame(game);
        EXPECT_FALSE(game.IsQuitRequested());
    });
    EXPECT_TRUE(loader.Run());
}

// A stop signal or the display going away ends the run as a window close does: the next frame asks
// to quit, the game ends through its normal end (the settings written), and the single-copy lock is
// free for the next start.
TEST_F(GameStart, StopSignalsAndALostDisplayEndTheRunAsAWindowClose)
{
    struct Case {
        const char* name;
        std::function<void()> trigger;
        const char* line;
    };
    const Case cases[] = {
        {"SIGTERM", [] { raise(SIGTERM); }, "Signal 15: ending the run as on a window close"},
        {"SIGINT", [] { raise(SIGINT); }, "Signal 2: ending the run as on a window close"},
        {"SIGHUP", [] { raise(SIGHUP); }, "Signal 1: ending the run as on a window close"},
        {"display lost", [] { win32compat::SimulateDisplayLoss(true); },
         "the session ended (the display went away), ending the run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(user / "Larkmoor 8 Survey.ini");
        int frames = 0;
        const bool ended = Play([&](TheGame::Game& game) {
            Frames(game, 3);
            c.trigger();
            while (!game.IsQuitRequested() && frames < 5) {
                Frame(game);
                ++frames;
            }
        });
        win32compat::SimulateDisplayLoss(false);
        EXPECT_TRUE(ended);
        EXPECT_EQ(1, frames);
        EXPECT_NE(std::string::npos, Log().find(c.line));
        EXPECT_TRUE(fs::exists(user / "Larkmoor 8 Survey.ini"));
        bool elsewhere = true;
        std::wstring problem;
        const int lock = GameFramework::LoaderPlatform::AcquireLock(
            GameFramework::LoaderPlatform::SessionFolder(),
            GameFramework::GameLoaderBase::InstanceName(L"Larkmoor 8 Survey") + L"Mutex", elsewhere, problem);
        EXPECT_GE(lock, 0);
        GameFramework::LoaderPlatform::ReleaseLock(lock);
        const int folderLock = GameFramework::LoaderPlatform::AcquireLock(
            user.wstring(), GameFramework::GameLoaderBase::UserFolderLockName, elsewhere, problem, true);
        EXPECT_GE(folderLock, 0);
        GameFramework::LoaderPlatform::ReleaseLock(folderLock);
    }
}

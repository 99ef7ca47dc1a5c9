// The start-up screens in a whole engine on a small data tree: the splash logos under their black
// overlay, clicked through (no click of them reaches the menu, a double click's second one neither),
// the menu taking the pointer as soon as it shows, then the game cursor drawn at the pointer. Drawn by
// the software device and read back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32_ext.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/platform/Window.h"
#include "engine/render/Image.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "game/app/GameHandlerLogos.h"
#include "game/app/ScreenHandlers.h"
#include "game/session/GUIGameCursor.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameData.h"
#include "game/session/GameMainMenu.h"
#include "game/session/MusicManager.h"
#include "game/support/MenuFixture.h"
#include "host/support/EngineFrames.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

u32 g_ticks = 1000;
u32 FakeTicks(bool) { return g_ticks; }

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    LumoraTest::WriteFileBytes(path, std::vector<u8>(text.begin(), text.end()));
}

void WritePicture(const fs::path& path, u8 r, u8 g, u8 b, bool png)
{
    fs::create_directories(path.parent_path());
    Image image;
    image.Create(16, 16, 24, true);
    for (u32 i = 0; i < 16 * 16; ++i) {
        image.GetData()[i * 3] = r;
        image.GetData()[i * 3 + 1] = g;
        image.GetData()[i * 3 + 2] = b;
    }
    ASSERT_TRUE(png ? image.Save(path.wstring()) : image.SaveJPEG(path.wstring(), 100));
}

bool Dark(std::uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) < 32 && ((pixel >> 8) & 0xFF) < 32 && (pixel & 0xFF) < 32;
}

bool Near(std::uint32_t pixel, int r, int g, int b)
{
    auto close = [](int a, int b) { return std::abs(a - b) <= 16; };
    return close((pixel >> 16) & 0xFF, r) && close((pixel >> 8) & 0xFF, g) && close(pixel & 0xFF, b);
}

// The start-up screens of a small data tree in a whole engine: two picture logos, a menu whose one
// button covers the screen (every click that reaches the menu hits it) and the game cursor. `play`
// drives it through the harness.
struct StartScreens {
    Engine& engine;
    SceneTools::SceneVariableManager& store;
    TheGame::GameHandlerLogos& logos;
    std::function<D3D8Test::Image(u32)> frame; // one frame of the given milliseconds, read back
    std::function<void()> click;               // pressed for one frame, released in the next
    int& menuClicks;
};

void RunStartScreens(const std::function<void(StartScreens&)>& play)
{
    const fs::path root = fs::temp_directory_path() / ("lm_screen_host_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "user");
    const fs::path base = root / "base";
    WritePicture(base / "logos" / "0_logo_big.jpg", 220, 30, 30, false);
    WritePicture(base / "logos" / "1_logo_big.jpg", 30, 200, 40, false);
    WritePicture(base / "data" / "cursors" / "default.png", 255, 0, 255, true);
    WriteFile(base / "data" / "ui" / "gui_loaded.xml", GameTest::GUISceneText());
    WriteFile(base / "data" / "ui" / "main_menu_loaded.xml",
              GameTest::SceneText("<a type='button' position='0 0' size='640 480'/>"));
    WriteFile(base / "data" / "ui" / "main_menu_resources_loaded.xml", "<resources/>");
    WriteFile(base / "data" / "scenes" / "common" / "resources.xml", "<resources/>");
    WriteFile(base / "data" / "cursors" / "cursors.xml",
              "<cursors><default size='16 16'/><click size='16 16'/></cursors>");
    EngineSettings settings = LumoraTest::SmallWindowSettings(L"Screen Host", root / "user");
    settings.baseFolder = base.wstring();
    g_ticks = 1000;
    SetTickSource(FakeTicks);
    {
        Engine engine(settings);
        GUIManager::Instance()->SetResolution(640.0f, 480.0f);
        IDirect3DDevice8* device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();
        HWND window = Window::Instance()->GetHandle();

        SceneTools::SceneVariableManager store;
        TheGame::GameData resources;
        ShaderDescriptor cursorLook;
        cursorLook.AddTexture("data\\cursors\\default", false, true);
        resources.AddShader("ui/cursors/default",
                            ShaderManager::Instance()->CreateShader(cursorLook, ShaderManager::ShareManaged, true, false, -1));
        TheGame::GUIGameUI ui(nullptr, nullptr, &store, nullptr, &resources);
        TheGame::GameMainMenu menu(nullptr, nullptr, nullptr, &store, ui.GetMainMenuWindow());
        TheGame::GUIGameCursor cursor(&resources, ui.GetCursorWindow());
        TheGame::MusicManager music;
        TheGame::GameHandlerLogos logos(&menu, &music, nullptr);
        TheGame::GameHandlerMainMenu mainMenu(&menu);
        TheGame::GameHandlerGameUI gameUI(&ui);
        TheGame::GameHandlerGameCursor cursorHandler(&ui, &cursor);
        TheGame::GameHandlerGameExit exitHandler(&engine, &ui);
        GameFramework::GameHandlerBase* handlers[] = {&exitHandler, &logos, &mainMenu, &gameUI, &cursorHandler};
        const GUIButton* menuButton = menu.GetLayerButton("a");
        int menuClicks = 0;
        auto frame = [&](u32 ms) {
            g_ticks += ms;
            engine.Update();
            menuClicks += menuButton->WasClicked() ? 1 : 0;
            for (GameFramework::GameHandlerBase* handler : handlers) {
                handler->Update();
            }
            engine.UpdateSystems();
            engine.Render();
            engine.EndFrame();
            return D3D8Test::ReadPresentedFrame(device);
        };
        win32compat::InjectMouseMotion(window, 300, 200);
        auto click = [&] {
            win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, 300, 200);
            frame(50);
            win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, false, 300, 200);
        };
        StartScreens screens{engine, store, logos, frame, click, menuClicks};
        play(screens);
    }
    SetTickSource(nullptr);
    fs::remove_all(root);
}

} // namespace

TEST(ScreenHost, LogosClickedThroughThenTheCursorAtThePointer)
{
    RunStartScreens([](StartScreens& s) {
        // Black at first; the first logo after half a second.
        D3D8Test::Image shown = s.frame(50);
        EXPECT_TRUE(Dark(shown.At(320, 240))) << std::hex << shown.At(320, 240);
        for (int i = 0; i < 9; ++i) {
            shown = s.frame(50);
        }
        EXPECT_EQ(s.logos.GetState(), TheGame::GameHandlerLogos::Showing);
        EXPECT_TRUE(Near(shown.At(320, 240), 220, 30, 30)) << std::hex << shown.At(320, 240);

        // A click covers it and shows the second one.
        s.click();
        for (int i = 0; i < 30 && s.logos.GetState() != TheGame::GameHandlerLogos::Showing; ++i) {
            shown = s.frame(50);
        }
        EXPECT_EQ(s.logos.GetLogoIndex(), 1u);
        EXPECT_TRUE(Near(shown.At(320, 240), 30, 200, 40)) << std::hex << shown.At(320, 240);

        // A click covers the last one; then the menu is asked for and shows itself over the leaving
        // overlay, which lies under it. Half a second after that click the menu takes the pointer
        // though the overlay is still mostly there.
        s.click();
        for (int i = 0; i < 60 && s.logos.GetState() != TheGame::GameHandlerLogos::Leaving; ++i) {
            shown = s.frame(50);
        }
        EXPECT_EQ(s.store.GetVariable("_activate_main_menu"), "1");
        s.frame(50);
        s.frame(50);
        EXPECT_EQ(s.menuClicks, 0);
        s.click();
        s.frame(50);
        EXPECT_EQ(s.logos.GetState(), TheGame::GameHandlerLogos::Leaving);
        EXPECT_EQ(s.menuClicks, 1);

        for (int i = 0; i < 60 && !s.logos.IsFinished(); ++i) {
            shown = s.frame(50);
        }
        EXPECT_TRUE(s.logos.IsFinished());
        shown = s.frame(50);
        if (const char* dump = std::getenv("LM_SCREEN_HOST_PNG")) {
            LumoraTest::SaveFrame(shown, dump);
        }
        // The cursor follows the pointer.
        EXPECT_TRUE(Near(shown.At(306, 206), 255, 0, 255)) << std::hex << shown.At(306, 206);
        EXPECT_FALSE(Near(shown.At(290, 190), 255, 0, 255)) << std::hex << shown.At(290, 190);
        EXPECT_TRUE(Near(shown.At(320, 240), 0, 0, 0)) << std::hex << shown.At(320, 240);
        s.click();
        s.frame(50);
        EXPECT_EQ(s.menuClicks, 2);

        // The data's quit request ends the loop.
        EXPECT_FALSE(s.engine.IsQuitting());
        s.store.SetVariable("_engine_game_exit", "yes");
        s.frame(50);
        EXPECT_FALSE(s.engine.IsQuitting());
        s.store.SetVariable("_engine_game_exit", "1");
        s.frame(50);
        EXPECT_TRUE(s.engine.IsQuitting());
        EXPECT_EQ(s.store.GetVariable("_engine_game_exit"), "1");
    });
}

TEST(ScreenHost, DoubleClickOverTheLastLogosEndStaysTheLogos)
{
    RunStartScreens([](StartScreens& s) {
        for (int i = 0; i < 10; ++i) {
            s.frame(50);
        }
        s.click();
        for (int i = 0; i < 30 && s.logos.GetState() != TheGame::GameHandlerLogos::Showing; ++i) {
            s.frame(50);
        }
        ASSERT_EQ(s.logos.GetLogoIndex(), 1u);
        // The last logo ends by itself as the player double-clicks: the first click as the overlay
        // closes over it, the second as the menu shows.
        for (int i = 0; i < 200 && s.logos.GetState() == TheGame::GameHandlerLogos::Showing; ++i) {
            s.frame(50);
        }
        ASSERT_EQ(s.logos.GetState(), TheGame::GameHandlerLogos::Covering);
        for (int i = 0; i < 20 && s.logos.GetOverlay()->GetAlpha() < 0.85f; ++i) {
            s.frame(50);
        }
        s.click();
        for (int i = 0; i < 5 && s.logos.GetState() != TheGame::GameHandlerLogos::Leaving; ++i) {
            s.frame(50);
        }
        ASSERT_EQ(s.logos.GetState(), TheGame::GameHandlerLogos::Leaving);
        s.click();
        for (int i = 0; i < 4; ++i) {
            s.frame(50);
        }
        EXPECT_EQ(s.menuClicks, 0);
        // Half a second after the second click the menu takes the next one.
        for (int i = 0; i < 6; ++i) {
            s.frame(50);
        }
        s.click();
        s.frame(50);
        EXPECT_EQ(s.menuClicks, 1);
    });
}

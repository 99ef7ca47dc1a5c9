// The extras screen's music page in a whole engine over the demo tree: opened, its first track plays
// and shows its time in the current track's colour; a click on the second track's button moves the
// music and the colour there. Drawn by the software device and read back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32_ext.h"
#include "demo/DemoData.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Sound.h"
#include "engine/platform/Window.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "game/app/GameHandlerGameExtras.h"
#include "game/app/ScreenHandlers.h"
#include "game/session/GameMainMenu.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "gametools/GameSoundManager.h"
#include "guitools/GUIFontTool.h"
#include "guitools/GUITextTool.h"
#include "host/support/EngineFrames.h"
#include "scene/SceneVariableManager.h"
#include "tools/extras/ExtrasDemoData.h"
#include "tools/fontbaker/DemoFonts.h"

using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

// The engine reads time through FakeTicks once it is installed as the tick source, so time moves
// only when frame() adds its 20 ms.
u32 g_ticks = 1000;
// The bool argument is ignored: every call sees the same g_ticks.
u32 FakeTicks(bool) { return g_ticks; }

// Pixels of the frame inside a GUI rectangle (y up, 480 high) close to the colour.
unsigned CountNear(const D3D8Test::Image& frame, const GUIWindow& window, int r, int g, int b)
{
    // GUI rectangles have y going up from the bottom of the 480-high screen, while frame rows run
    // down from the top. So the rows run from 480 - top to 480 - bottom. Example: a window at y
    // 100 that is 20 high covers rows 360 to 379.
    const Vector2 position = window.GetAbsolutePosition();
    const Vector2 size = window.GetSize();
    unsigned count = 0;
    for (int y = static_cast<int>(480.0f - position.y - size.y); y < static_cast<int>(480.0f - position.y); ++y) {
        for (int x = static_cast<int>(position.x); x < static_cast<int>(position.x + size.x); ++x) {
            const std::uint32_t pixel = frame.At(x, y);
            // A channel matches when it is within 24 of the target. For example, 170,140,10 counts
            // as the yellow 153,153,0.
            auto close = [](int a, int c) { return std::abs(a - c) <= 24; };
            // Red is bits 16 to 23, green 8 to 15 and blue 0 to 7. The top byte is never looked
            // at.
            if (close(static_cast<int>((pixel >> 16) & 0xFF), r) && close(static_cast<int>((pixel >> 8) & 0xFF), g) &&
                close(static_cast<int>(pixel & 0xFF), b)) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

TEST(ExtrasHost, MusicPageShowsTheCurrentTrackAndTakesAClick)
{
    // The process id keeps concurrent runs apart, and remove_all clears anything left by an
    // earlier run with the same id.
    const fs::path root = fs::temp_directory_path() / ("lm_extras_host_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "user");
    const fs::path base = root / "base";
    Demo::WriteDemoData(base);
    FontBaker::WriteDemoFonts(base);
    Demo::WriteStartUpData(base);
    LumoraTools::WriteExtrasDemoData(base);
    {
        // The extras menu scene replaces main_menu_loaded.xml. The block closes the stream so the
        // file is complete before the engine reads it.
        std::ofstream scene(base / "data" / "ui" / "main_menu_loaded.xml", std::ios::binary);
        scene << LumoraTools::ExtrasMenuScene();
    }
    EngineSettings settings = LumoraTest::SmallWindowSettings(L"Extras Host", root / "user");
    settings.baseFolder = base.wstring();
    // Ticks are reset before FakeTicks is installed, so the first frame runs at 1020.
    g_ticks = 1000;
    SetTickSource(FakeTicks);
    // An Error from engine setup or from any frame becomes a test failure carrying its message.
    // The tick source and the folder are then still cleaned up below.
    try {
        Engine engine(settings);
        GUIManager* gui = GUIManager::Instance();
        // 640 x 480 matches the 480 that CountNear and the click below use to flip y.
        gui->SetResolution(640.0f, 480.0f);
        ASSERT_NE(SoundManager::Instance(), nullptr);
        // The device is what ReadPresentedFrame reads each presented frame back from.
        IDirect3DDevice8* device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();
        HWND window = Window::Instance()->GetHandle();

        GUITools::GUIFontTool fonts;
        GUITools::GUITextTool texts;
        texts.LoadTextFile("data\\texts\\texts.xml");
        GameTools::GameSoundManager sounds(1.0f, 1.0f, 1.0f, 1.0f);
        TheGame::ProfileManager profiles((root / "user").wstring());
        SceneTools::SceneVariableManager store;
        TheGame::GameMainMenu menu(&sounds, &texts, &profiles, &store, gui->GetMiddleLayerWindow());
        TheGame::GameHandlerMainMenu mainMenu(&menu);
        TheGame::GameHandlerGameExtras extras(nullptr, &sounds, &profiles, &menu, &texts, nullptr);
        // The install folder is base, where WriteExtrasDemoData put the music page's data.
        extras.SetInstallFolder(base.wstring());
        // One frame adds 20 ms, then runs the engine input, sounds, both screen handlers, the
        // engine systems and drawing, in that order, and returns the picture that was presented.
        auto frame = [&] {
            g_ticks += 20;
            engine.Update();
            sounds.Update();
            mainMenu.Update();
            extras.Update();
            engine.UpdateSystems();
            engine.Render();
            engine.EndFrame();
            return D3D8Test::ReadPresentedFrame(device);
        };

        frame();
        // Setting this variable in the store the menu shares is what opens the page here. The
        // frames after it let the page open and be drawn before anything is checked.
        store.SetVariable("_is_in_extras_window", "1");
        D3D8Test::Image shown = frame();
        shown = frame();
        ASSERT_EQ(extras.GetTrackSounds().size(), 2u);
        EXPECT_EQ(extras.GetCurrentTrack(), 0);
        EXPECT_TRUE(extras.GetTrackButtons()[0]->IsChecked());
        EXPECT_FALSE(extras.GetTrackButtons()[1]->IsChecked());
        EXPECT_EQ(extras.GetTrackSounds()[0]->GetState(), Sound::Playing);
        EXPECT_EQ(extras.GetTrackTitles()[0]->GetText(), L"Low tone");
        EXPECT_EQ(extras.GetTrackTimes()[0]->GetText(), L"00:02");
        // The two tracks' times differ, so each label shows its own track's length and not a
        // shared value.
        EXPECT_EQ(extras.GetTrackTimes()[1]->GetText(), L"00:03");
        // The playing track's labels in its colour, the other's in white.
        const GUITextLabel& time0 = *extras.GetTrackTimes()[0];
        const GUITextLabel& time1 = *extras.GetTrackTimes()[1];
        // 153,153,0 is the playing track's colour. More than 20 matching pixels means the text is
        // drawn in it, and no white may appear in the first time label.
        EXPECT_GT(CountNear(shown, time0, 153, 153, 0), 20u);
        EXPECT_EQ(CountNear(shown, time0, 255, 255, 255), 0u);
        EXPECT_GT(CountNear(shown, time1, 255, 255, 255), 20u);

        // A click on the second track's button.
        const GUICheckBox& button1 = *extras.GetTrackButtons()[1];
        // Centre of the second button in GUI space, flipped to window rows for the injected
        // events.
        const Vector2 centre = button1.GetAbsolutePosition() + button1.GetSize() * 0.5f;
        const int x = static_cast<int>(centre.x);
        const int y = static_cast<int>(480.0f - centre.y);
        // Motion, press and release each get their own frame, so the GUI sees the hover before the
        // button goes down and the button going down before it comes up.
        win32compat::InjectMouseMotion(window, x, y);
        frame();
        win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, x, y);
        frame();
        win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, false, x, y);
        frame();
        // Away from the buttons, so that no hover colour shows.
        win32compat::InjectMouseMotion(window, 600, 20);
        frame();
        shown = frame();
        // Setting LM_EXTRAS_FRAME_PNG saves the checked frame to that path for inspection.
        if (const char* dump = std::getenv("LM_EXTRAS_FRAME_PNG")) {
            LumoraTest::SaveFrame(shown, dump);
        }
        EXPECT_EQ(extras.GetCurrentTrack(), 1);
        EXPECT_FALSE(extras.GetTrackButtons()[0]->IsChecked());
        EXPECT_TRUE(extras.GetTrackButtons()[1]->IsChecked());
        // Choosing the second track stops the first track's sound as well as starting its own.
        EXPECT_EQ(extras.GetTrackSounds()[0]->GetState(), Sound::Stopped);
        EXPECT_EQ(extras.GetTrackSounds()[1]->GetState(), Sound::Playing);
        EXPECT_GT(CountNear(shown, time1, 153, 153, 0), 20u);
        // The labels of the track that was playing go back to white once it is no longer current.
        EXPECT_GT(CountNear(shown, time0, 255, 255, 255), 20u);
        // The page is closed while the engine it runs in still exists.
        extras.Close();
    } catch (const Error& error) {
        ADD_FAILURE() << WideToString(error.GetMessage());
    }
    // Restores the normal tick source for later tests.
    SetTickSource(nullptr);
    fs::remove_all(root);
}

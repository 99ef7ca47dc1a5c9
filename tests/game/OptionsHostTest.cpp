// The whole run from start to quit driven by clicks through the loader on the demo tree: the logos
// clicked away, the first profile typed into the welcome window, the options window opened, a slider
// dragged and cancelled, the defaults confirmed, and Quit; then the user files the run left. Frames
// are drawn by the software device and read back.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "compat/win32/win32_ext.h"
#include "engine/core/Config.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Window.h"
#include "framework/GameHandlerBase.h"
#include "game/app/Game.h"
#include "game/app/GameHandlerGameLogicMenu.h"
#include "game/app/GameHandlerOptions.h"
#include "game/app/GameHandlerProfiles.h"
#include "game/session/GameMainMenu.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "game/support/GameRun.h"
#include "gametools/GameSoundManager.h"
#include "gametools/Sprite2D.h"
#include "host/support/EngineFrames.h"
#include "quest/DifficultySettings.h"
#include "scene/SceneVariableManager.h"
#include "tools/menu/MenuDemoData.h"

using namespace LumoraEngine;
using namespace GameTest;

namespace {

constexpr const char* kWord = TheGame::GameHandlerOptions::RequestVariable;

GUIWindow* Layer(const TheGame::Game& game, const std::string& path)
{
    return game.GetMainMenu()->GetLayerSprite(path)->GetWindow();
}

class OptionsHost : public GameRun {
protected:
    // Clicks a layer of the menu scene at its centre and lets the menu's fades run.
    static D3D8Test::Image ClickLayer(TheGame::Game& game, const std::string& path)
    {
        const D3D8Test::Image frame = Frame(game);
        Click(game, frame, *Layer(game, path));
        return Frames(game, 12);
    }
};

} // namespace

TEST_F(OptionsHost, StartToQuitByClicks)
{
    bool ran = false;
    LoaderUnderTest loader([&](TheGame::Game& game) {
        ran = true;
        const auto word = [&] { return game.GetGlobalStore()->GetVariable(kWord); };
        GameTools::GameSoundManager& sounds = *game.GetSoundManager();

        // The in-game options window waits hidden in the GUI scene, its handler set up over it.
        Frame(game);
        ASSERT_TRUE(game.GetGameLogicMenu()->IsSetUp());
        EXPECT_EQ(0.0f, game.GetGameLogicMenu()->GetControls().GetFullScreenBox()->GetParent()->GetParent()->GetAlpha());

        // The logos clicked away, then the welcome window: "Ann" typed, OK.
        PassLogos(game);
        D3D8Test::Image frame = Frames(game, 12);
        ASSERT_EQ("track", game.GetGlobalStore()->GetVariable("_engine_track_welcome"));
        HWND window = Window::Instance()->GetHandle();
        for (const char* letter : {"A", "n", "n"}) {
            win32compat::InjectText(window, letter);
            Frame(game);
        }
        ASSERT_EQ(L"Ann", game.GetProfiles()->GetWelcomeEditBox()->GetText());
        frame = ClickLayer(game, "window_welcome/controls/button_ok");
        EXPECT_EQ(L"Profile: Ann",
                  game.GetMainMenu()->GetLayerLabel("window_main_menu/controls/button_profile/profile_name_text")
                      ->GetText());

        // Options: the window drawn with its sliders at the group volumes.
        GUIWindow* options = Layer(game, "window_options");
        EXPECT_LT(CountIn(frame, *options, LumoraTools::kDialogBackColor), 100);
        frame = ClickLayer(game, "window_main_menu/controls/button_options");
        EXPECT_EQ("track", word());
        const TheGame::OptionsControls& controls = game.GetOptions()->GetControls();
        GUISlider* music = controls.GetSlider(0);
        ASSERT_EQ(music, game.GetMainMenu()->GetLayerSlider("window_options/controls/slider_music"));
        EXPECT_EQ(700u, music->GetTick());
        EXPECT_GT(CountIn(frame, *options, LumoraTools::kDialogBackColor), 100000);
        GUIButton* thumb = music->GetThumbButton();
        EXPECT_GT(CountIn(frame, *thumb, LumoraTools::kSliderThumbColor), 500);
        EXPECT_TRUE(controls.GetFullScreenBox()->IsChecked());
        EXPECT_GT(CountIn(frame, *controls.GetCustomCursorBox(), LumoraTools::kCheckMarkColor), 100);

        // The music slider's thumb dragged to the left: the thumb follows on screen, "music" with it.
        const Pixel grip = Centre(frame, *thumb);
        const Vector2 before = thumb->GetAbsolutePosition();
        win32compat::InjectMouseMotion(window, grip.x, grip.y);
        Frame(game);
        win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, grip.x, grip.y);
        Frame(game);
        const Pixel to = ToFrame(frame, before.x + 16.0f - 200.0f, before.y + 16.0f);
        win32compat::InjectMouseMotion(window, to.x, to.y);
        Frames(game, 3);
        EXPECT_TRUE(music->IsDragging());
        win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, false, to.x, to.y);
        frame = Frames(game, 2);
        const f32 dragged = sounds.GetGroupVolume("music");
        EXPECT_LT(dragged, 0.4f);
        EXPECT_NEAR(static_cast<f32>(music->GetTick()) / 1000.0f, dragged, 0.0011f);
        EXPECT_LT(thumb->GetAbsolutePosition().x, before.x - 150.0f);
        EXPECT_GT(CountIn(frame, *thumb, LumoraTools::kSliderThumbColor), 500);
        if (const char* dump = std::getenv("LM_OPTIONS_FRAME_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }

        // Cancel: the volume of the opening, the window gone.
        frame = ClickLayer(game, "window_options/controls/button_cancel");
        EXPECT_EQ("", word());
        EXPECT_FLOAT_EQ(0.7f, sounds.GetGroupVolume("music"));
        EXPECT_LT(CountIn(frame, *options, LumoraTools::kDialogBackColor), 100);

        // Options again, a move, Default, OK: the file holds the default volumes.
        ClickLayer(game, "window_main_menu/controls/button_options");
        music->SetTick(100);
        Frames(game, 2);
        EXPECT_FLOAT_EQ(0.1f, sounds.GetGroupVolume("music"));
        ClickLayer(game, "window_options/controls/button_default");
        EXPECT_EQ("track", word());
        EXPECT_EQ(700u, music->GetTick());
        ClickLayer(game, "window_options/controls/button_ok");
        EXPECT_EQ("", word());
        const std::string settings = ReadText(user / "Larkmoor 8 Survey.ini");
        for (const char* variable : {"g_music_volume", "g_environment_volume", "g_sound_volume", "g_voice_volume"}) {
            EXPECT_NE(std::string::npos, settings.find(std::string(variable) + " 0.700000\r\n")) << settings;
        }
        EXPECT_EQ(1, GameFramework::CustomCursorSwitch);
        EXPECT_FALSE(game.IsQuitRequested());

        // Quit ends the loop.
        ClickLayer(game, "window_main_menu/controls/button_quit");
        EXPECT_TRUE(game.IsQuitRequested());
    });
    EXPECT_TRUE(loader.Run());
    EXPECT_TRUE(ran);

    // The user files: Ann current in the list, her profile with the default settings, custom cursors on.
    TheGame::ProfileManager reread(user.wstring());
    ASSERT_NE(nullptr, reread.GetCurrentProfile());
    EXPECT_EQ(L"Ann", reread.GetCurrentProfile()->GetName());
    const TheGame::DifficultySettings& difficulty =
        static_cast<TheGame::Profile*>(reread.GetCurrentProfile())->GetDifficultySettings();
    const TheGame::DifficultySettings defaults;
    EXPECT_EQ(0, std::memcmp(&defaults, &difficulty, sizeof(defaults)));
    const std::string settings = ReadText(user / "Larkmoor 8 Survey.ini");
    EXPECT_NE(std::string::npos, settings.find("ui_custom_cursors 1\r\n")) << settings;
    EXPECT_NE(std::string::npos, settings.find("g_music_volume 0.700000\r\n")) << settings;
}

// A level played from the demo menu in the whole game through the loader: Play loads the demo's first
// place (the hall) stage by stage, its scene shows in the read-back frame and its script has run;
// ESCAPE opens the pause window and closes it again, and Main menu saves the level and brings the
// menu back with its music, the HUD gone; played again, the game's end runs the credits, which ESCAPE
// leaves, and the menu shows the arrow where the level showed a hand, as it does after the bonus
// part's end. Drawn by the software device and read back. LM_LEVEL_PLAY_PNG=<file.png> keeps the
// level's frame, LM_LEVEL_PAUSE_PNG the pause window's.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "compat/win32/win32_ext.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Window.h"
#include "framework/ProfileManagerBase.h"
#include "game/app/Game.h"
#include "game/app/GameHandlerSounds.h"
#include "game/play/level/GameLogic.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameMainMenu.h"
#include "game/session/Profile.h"
#include "game/support/DemoRun.h"
#include "gametools/MusicBox.h"
#include "gametools/Sprite2D.h"
#include "host/support/EngineFrames.h"
#include "scene/SceneVariableManager.h"
#include "tools/demo_art/DemoArt.h"
#include "tools/menu/MenuDemoData.h"

using namespace LumoraEngine;
using namespace GameTest;
namespace fs = std::filesystem;

namespace {

// A probe script in the demo's hall that notes its "on_enter" in the gameplay variables.
void AddProbeScript(const fs::path& install)
{
    const fs::path hall = install / "data" / "scenes" / "hall" / "hall.xml";
    std::string scene = ReadText(hall);
    const std::string probe = "<probe file_name='probe.lua'/>";
    if (const size_t scripts = scene.find("<scripts>"); scripts != std::string::npos) {
        scene.insert(scripts + 9, probe);
    } else {
        scene.insert(scene.rfind("</"), "<scripts>" + probe + "</scripts>");
    }
    WriteText(hall, scene);
    WriteText(hall.parent_path() / "probe.lua",
              "_lumora_engine:add_listener(scene, 'on_enter')\n"
              "function _event_listener_callback(s, event, name) scene:set_var('_probe_heard', event .. ' ' .. name) end\n");
}

std::string Var(const TheGame::Game& game, const std::string& name)
{
    return game.GetGlobalStore()->GetVariable(name);
}

const TheGame::GameHandlerSounds* Sounds(const TheGame::Game& game)
{
    for (const GameFramework::GameHandlerBase* handler : game.GetHandlers()) {
        if (handler != nullptr && handler->GetName() == "GameHandlerSounds") {
            return static_cast<const TheGame::GameHandlerSounds*>(handler);
        }
    }
    return nullptr;
}

std::string PlaylistOf(const TheGame::Game& game)
{
    const GameTools::MusicPlaylist* playlist = Sounds(game)->GetMusicBox()->GetCurrentPlaylist();
    return playlist != nullptr ? playlist->GetName() : "";
}

using LevelHost = DemoRun;

} // namespace

TEST_F(LevelHost, PlayFromTheMenuThenPauseAndBackToTheMenu)
{
    OwnInstall();
    AddProbeScript(install);
    EXPECT_TRUE(Play([&](TheGame::Game& game) {
        PassLogos(game);
        D3D8Test::Image frame = Frames(game, 12);
        // The first profile from the welcome window.
        GUIWindow* ok = game.GetMainMenu()->GetLayerSprite("window_welcome/controls/button_ok")->GetWindow();
        Click(game, frame, *ok);
        Frames(game, 12);
        auto* profile = dynamic_cast<TheGame::Profile*>(game.GetProfileManager()->GetCurrentProfile());
        ASSERT_NE(nullptr, profile);
        EXPECT_EQ("main_menu_playlist", PlaylistOf(game));

        // Play: the resources load, the level is made and loads stage by stage, then the menu goes.
        GUIWindow* play = game.GetMainMenu()->GetLayerSprite("window_main_menu/controls/button_play")->GetWindow();
        Click(game, frame, *play);
        EXPECT_NE("", Var(game, "_engine_loading_game_logic_data_state"));
        frame = FramesUntil(game, 30, [&] { return Var(game, "_engine_is_game_logic_loaded") == "1"; });
        ASSERT_EQ("1", Var(game, "_engine_is_game_logic_loaded"));
        EXPECT_EQ("loaded", Var(game, "_engine_loading_game_logic_data_state"));
        EXPECT_EQ("game", Var(game, "_engine_game_logic_state"));
        auto* level = dynamic_cast<TheGame::GameLogic*>(game.GetCurrentLogic());
        ASSERT_NE(nullptr, level);
        EXPECT_TRUE(level->IsLoaded());
        EXPECT_NE(nullptr, *game.GetHUDSlot());
        EXPECT_EQ("hall", level->GetPlace());
        EXPECT_EQ("on_enter hall", profile->GetSceneVariableManager()->GetVariable("_probe_heard"));
        frame = Frames(game, 10);
        EXPECT_FALSE(game.GetMainMenu()->IsLoaded());
        EXPECT_EQ("game_playlist_default", PlaylistOf(game));
        // The hall's key and doors show in their places.
        for (const char* layer : {"key", "go_study", "go_garden"}) {
            EXPECT_GE(KeyPixels(frame, *LumoraTools::FindDemoObject("hall", layer)), 12) << layer;
        }
        if (const char* dump = std::getenv("LM_LEVEL_PLAY_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }

        // ESCAPE: the level pauses and the pause window shows over it.
        HWND window = Window::Instance()->GetHandle();
        auto escape = [&] {
            win32compat::InjectKey(window, SDL_SCANCODE_ESCAPE, true);
            Frame(game);
            win32compat::InjectKey(window, SDL_SCANCODE_ESCAPE, false);
            return Frames(game, 20);
        };
        frame = escape();
        EXPECT_EQ("pause", Var(game, "_engine_game_logic_state"));
        EXPECT_EQ(GameFramework::GameLogicBase::StatePaused, level->GetState());
        GUIWindow* pause = game.GetGUI()->GetLayerSprite("window_pause")->GetWindow();
        EXPECT_NEAR(1.0f, pause->GetAlpha(), 1e-3f);
        GUIWindow* back = game.GetGUI()->GetLayerSprite("window_pause/back")->GetWindow();
        const Vector2 corner = back->GetAbsolutePosition() + Vector2(20.0f, 20.0f);
        const Pixel panel = ToFrame(frame, corner.x, corner.y);
        EXPECT_TRUE(Near(frame.At(panel.x, panel.y), LumoraTools::kDialogBackColor, 40))
            << std::hex << frame.At(panel.x, panel.y);
        if (const char* dump = std::getenv("LM_LEVEL_PAUSE_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        // ESCAPE again is Resume: the window goes and the level runs; a third one pauses it again.
        frame = escape();
        EXPECT_EQ("game", Var(game, "_engine_game_logic_state"));
        EXPECT_EQ(GameFramework::GameLogicBase::StateRunning, level->GetState());
        EXPECT_NEAR(0.0f, pause->GetAlpha(), 1e-3f);
        EXPECT_FALSE(Near(frame.At(panel.x, panel.y), LumoraTools::kDialogBackColor, 40))
            << std::hex << frame.At(panel.x, panel.y);
        frame = escape();
        EXPECT_EQ(GameFramework::GameLogicBase::StatePaused, level->GetState());
        EXPECT_TRUE(Near(frame.At(panel.x, panel.y), LumoraTools::kDialogBackColor, 40))
            << std::hex << frame.At(panel.x, panel.y);
        // Over it the options window, which ESCAPE cancels: back to the pause window.
        Click(game, frame, *game.GetGUI()->GetLayerSprite("window_pause/controls/button_options")->GetWindow());
        FramesUntil(game, 10, [&] { return Var(game, "_engine_track_game_logic_menu") == "track"; });
        GUIWindow* options = game.GetGUI()->GetLayerSprite("window_options")->GetWindow();
        EXPECT_GT(options->GetAlpha(), 0.0f);
        frame = escape();
        EXPECT_EQ("", Var(game, "_engine_track_game_logic_menu"));
        EXPECT_NEAR(0.0f, options->GetAlpha(), 1e-3f);
        EXPECT_NEAR(1.0f, pause->GetAlpha(), 1e-3f);
        EXPECT_EQ(GameFramework::GameLogicBase::StatePaused, level->GetState());

        // Main menu: the level is saved and deleted, the HUD goes, the menu comes back with its music.
        const fs::path profileFile = user / "profiles" / profile->GetFileName();
        const auto saved = fs::last_write_time(profileFile);
        GUIWindow* toMenu = game.GetGUI()->GetLayerSprite("window_pause/controls/button_main_menu")->GetWindow();
        Click(game, frame, *toMenu);
        frame = FramesUntil(game, 30, [&] { return game.GetMainMenu()->IsLoaded(); });
        EXPECT_EQ(nullptr, game.GetCurrentLogic());
        EXPECT_EQ(nullptr, *game.GetHUDSlot());
        EXPECT_EQ("loading", Var(game, "_engine_game_logic_state"));
        EXPECT_NE(saved, fs::last_write_time(profileFile));
        frame = Frames(game, 25);
        ASSERT_TRUE(game.GetMainMenu()->IsLoaded());
        EXPECT_EQ("ok", Var(game, "_activate_main_menu"));
        EXPECT_EQ("main_menu_playlist", PlaylistOf(game));
        EXPECT_EQ(0, KeyPixels(frame, *LumoraTools::FindDemoObject("hall", "go_garden")));
        EXPECT_NEAR(0.0f, pause->GetAlpha(), 1e-3f);
        const Pixel middle = ToFrame(frame, 683.0f, 100.0f);
        EXPECT_TRUE(Near(frame.At(middle.x, middle.y), LumoraTools::kMenuBackColor, 40))
            << std::hex << frame.At(middle.x, middle.y);

        // Starts a part from the menu's button and rests the pointer on a layer of its place, where the
        // level shows a hand; the GUI point it rests on.
        auto handOver = [&](const char* button, const char* place, const char* layer) {
            const std::string path = std::string("window_main_menu/controls/") + button;
            Click(game, frame, *game.GetMainMenu()->GetLayerSprite(path)->GetWindow());
            FramesUntil(game, 40, [&] { return game.GetCurrentLogic() != nullptr && !game.GetMainMenu()->IsLoaded(); });
            level = dynamic_cast<TheGame::GameLogic*>(game.GetCurrentLogic());
            const LumoraTools::DemoObject& object = *LumoraTools::FindDemoObject(place, layer);
            const Vector2 at(object.x + object.w * 0.5f, object.y + object.h * 0.5f);
            const Pixel on = ToFrame(frame, at.x, at.y);
            win32compat::InjectMouseMotion(window, on.x, on.y);
            EXPECT_GE(HandPixels(Frames(game, 3), at.x, at.y), 60) << place;
            return at;
        };
        // The menu shown, the arrow at the point where the hand was.
        auto arrowOnMenu = [&](const D3D8Test::Image& shown, const Vector2& at) {
            EXPECT_TRUE(Near(shown.At(middle.x, middle.y), LumoraTools::kMenuBackColor, 40))
                << std::hex << shown.At(middle.x, middle.y);
            EXPECT_EQ(0, HandPixels(shown, at.x, at.y));
            const Pixel on = ToFrame(shown, at.x, at.y);
            EXPECT_TRUE(Near(shown.At(on.x + 6, on.y + 12), LumoraTools::kCursorColor, 16))
                << std::hex << shown.At(on.x + 6, on.y + 12);
        };

        // Played again (the menu's scene is a new one), the pointer rests on the way to the study.
        const Vector2 door = handOver("button_play", "hall", "go_study");
        ASSERT_NE(nullptr, level);
        // The game ends there: the final credits hold their last title, ESCAPE leaves them, and the
        // menu comes back under the arrow.
        level->GetVariables()->SetVariable("_game_is_over", "1");
        FramesUntil(game, 30, [&] { return Var(game, "_is_in_credits_wnd") == "final"; });
        ASSERT_EQ("final", Var(game, "_is_in_credits_wnd"));
        frame = Frames(game, 20);
        EXPECT_EQ(0, HandPixels(frame, door.x, door.y));
        frame = escape();
        EXPECT_EQ("", Var(game, "_is_in_credits_wnd"));
        ASSERT_TRUE(game.GetMainMenu()->IsLoaded());
        arrowOnMenu(frame, door);

        // The bonus part, now open, shows a hand over the attic's chest; its end goes straight back to
        // the menu, under the arrow.
        frame = Frames(game, 10);
        const Vector2 chest = handOver("button_bonus", "attic", "chest");
        ASSERT_NE(nullptr, level);
        EXPECT_EQ("attic", level->GetPlace());
        level->GetVariables()->SetVariable("_game_is_over", "1");
        FramesUntil(game, 30, [&] { return game.GetMainMenu()->IsLoaded(); });
        frame = Frames(game, 20);
        ASSERT_TRUE(game.GetMainMenu()->IsLoaded());
        EXPECT_EQ("", Var(game, "_is_in_credits_wnd"));
        arrowOnMenu(frame, chest);
    }));
}

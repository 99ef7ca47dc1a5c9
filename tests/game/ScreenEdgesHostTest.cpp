// The demo game full screen on a 4:3, a 5:4 and a 1366 x 768 desktop: the level's picture is 1366
// wide and a narrower screen shows its middle, so every control the player must reach at the edges
// (the UI bar's diary, map, hint and skip buttons and the player's name, the study's jigsaw button,
// the map's close button) lies inside the view and answers a click at its place on the screen; on
// 1366 x 768 each stands at the place the data names.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "compat/win32/win32_ext.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Camera.h"
#include "game/app/Game.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/UI.h"
#include "game/play/level/GameLogic.h"
#include "game/play/puzzle/HoPuzzle.h"
#include "game/session/GameMainMenu.h"
#include "game/support/DemoPlayer.h"
#include "game/support/DemoRun.h"
#include "gametools/Sprite2D.h"
#include "quest/Diary.h"
#include "quest/Map.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;
using namespace GameTest;

namespace {

constexpr int kBudget = 300; // frames any one wait may take

// A control and its place on a 1366 x 768 view (GUI units, lower-left corner, y up).
struct Control {
    const char* path;
    Vector2 place;
};
const Control kBar[] = {
    {"left_part_parent/left_panel", {0.0f, 0.0f}},
    {"left_part_parent/diary_ui_parent/book_selection", {50.0f, 10.0f}},
    {"left_part_parent/engene_profile_name_parent/engene_profile_name", {8.0f, 96.0f}},
    {"right_part_parent/right_panel", {1110.0f, 0.0f}},
    {"right_part_parent/map_button_parent/map_button", {1146.0f, 10.0f}},
    {TheGame::UI::kHintButton, {1250.0f, 10.0f}},
    {TheGame::UI::kSkipButton, {1250.0f, 10.0f}},
};
const Control kJigsawButton = {"jigsaw_place/jigsaw", {1240.0f, 650.0f}};
const Control kMapClose = {"close_place/close_button", {1176.0f, 628.0f}};

class ScreenEdgesHost : public DemoRun {
protected:
    static bool Until(TheGame::Game& game, const std::function<bool()>& done)
    {
        for (int i = 0; i < kBudget && !done(); ++i) {
            Frame(game);
        }
        return done();
    }
    static bool InState(TheGame::Game& game, const std::string& state)
    {
        bool unknown = false;
        return DemoPlayer::InState(game, state, unknown);
    }
    static bool InLevel(TheGame::Game& game, const std::string& place)
    {
        return InState(game, "level " + place) &&
               game.GetGlobalStore()->GetVariable("_engine_game_logic_state") == "game";
    }
    static void ClickMenu(TheGame::Game& game, const std::string& layer)
    {
        const D3D8Test::Image frame = Frame(game);
        Click(game, frame, *game.GetMainMenu()->GetLayerSprite(layer)->GetWindow());
    }
    static GUIWindow& Window(const SceneTools::ScenePlayer& scene, const char* path)
    {
        const SceneTools::SceneLayer* layer = scene.FindLayer(path);
        if (layer == nullptr || layer->GetWindow() == nullptr) {
            throw std::runtime_error(std::string("no layer ") + path);
        }
        return *layer->GetWindow();
    }
    static TheGame::HUDManager& HUD(TheGame::Game& game) { return **game.GetHUDSlot(); }
    static SceneTools::ScenePlayer& Bar(TheGame::Game& game) { return *HUD(game).GetUI()->GetScenePlayer(); }

    // The control lies inside the view the screen shows; on a 1366 wide view at its place.
    static void ExpectOnScreen(const SceneTools::ScenePlayer& scene, const Control& control, bool wide)
    {
        SCOPED_TRACE(control.path);
        const GUIWindow& window = Window(scene, control.path);
        const Rect view = GUIManager::Instance()->GetCamera()->GetViewRect();
        const Vector2 low = window.GetAbsolutePosition();
        const Vector2 high = low + window.GetSize();
        EXPECT_GE(low.x, view.min.x);
        EXPECT_LE(high.x, view.max.x);
        EXPECT_GE(low.y, view.min.y);
        EXPECT_LE(high.y, view.max.y);
        if (wide) {
            EXPECT_FLOAT_EQ(low.x, control.place.x);
            EXPECT_FLOAT_EQ(low.y, control.place.y);
        }
    }

    // The bar's map button opens the map, whose close button closes it.
    static void OpenAndCloseMap(TheGame::Game& game, bool wide)
    {
        D3D8Test::Image frame = Frames(game, 4);
        Click(game, frame, Window(Bar(game), "right_part_parent/map_button_parent/map_button"));
        ASSERT_TRUE(Until(game, [&] { return InState(game, "map_open"); }));
        frame = Frames(game, 4);
        const SceneTools::ScenePlayer& map = *HUD(game).GetMap()->GetScenePlayer();
        ExpectOnScreen(map, kMapClose, wide);
        Click(game, frame, Window(map, kMapClose.path));
        ASSERT_TRUE(Until(game, [&] { return !HUD(game).GetMap()->IsOpen(); }));
    }

    // Plays into the hall and the study on a desktop of that size, checking and clicking the controls.
    void PlayOn(int width, int height)
    {
        win32compat::SetDisplayOverride({width, height, 32, 60}, {{width, height, 32, 60}},
                                        RECT{0, 0, width, height});
        const bool wide = width == 1366;
        EXPECT_TRUE(Play([&](TheGame::Game& game) {
            TimerManager::Instance()->SetSpeed(5.0f);
            PassLogos(game);
            ASSERT_TRUE(Until(game, [&] { return InState(game, "welcome"); }));
            Frames(game, 4);
            ClickMenu(game, "window_welcome/controls/button_ok");
            ASSERT_TRUE(Until(game, [&] { return InState(game, "main_menu"); }));
            Frames(game, 4);
            ClickMenu(game, "window_main_menu/controls/button_play");
            ASSERT_TRUE(Until(game, [&] { return InLevel(game, "hall"); }));
            const Rect view = GUIManager::Instance()->GetCamera()->GetViewRect();
            EXPECT_FLOAT_EQ(view.max.x - view.min.x, wide ? 1366.0f : 1024.0f);
            // The bar has slid into view.
            ASSERT_TRUE(Until(game, [&] {
                return Window(Bar(game), "left_part_parent").GetPosition().y == 0.0f &&
                       Window(Bar(game), "right_part_parent").GetPosition().y == 0.0f;
            }));
            Frames(game, 2);
            for (const Control& control : kBar) {
                ExpectOnScreen(Bar(game), control, wide);
            }

            // The hint button gives a hint, the diary button opens the diary, the map button the map.
            D3D8Test::Image frame = Frame(game);
            Click(game, frame, Window(Bar(game), TheGame::UI::kHintButton));
            EXPECT_TRUE(Until(game, [&] {
                return DemoPlayer::Variable(game, "gameplay", "_hint_used_on_quest_scene") == "1";
            }));
            frame = Frames(game, 4);
            Click(game, frame, Window(Bar(game), "left_part_parent/diary_ui_parent/book_selection"));
            ASSERT_TRUE(Until(game, [&] { return InState(game, "diary_open"); }));
            frame = Frames(game, 4);
            Click(game, frame, Window(*HUD(game).GetDiary()->GetScenePlayer(), "page/close"));
            ASSERT_TRUE(Until(game, [&] { return InState(game, "diary_closed"); }));
            OpenAndCloseMap(game, wide);

            // In the study: the map button, clear of the item list (which lies in front of the bar),
            // and the jigsaw button, which opens the jigsaw.
            frame = Frames(game, 4);
            Click(game, frame, Window(*DemoPlayer::Level(game)->GetMainScene(), "go_study"));
            ASSERT_TRUE(Until(game, [&] { return InLevel(game, "study"); }));
            frame = Frames(game, 4);
            const SceneTools::ScenePlayer& study = *DemoPlayer::Level(game)->GetMainScene();
            ExpectOnScreen(study, kJigsawButton, wide);
            for (const Control& control : kBar) {
                ExpectOnScreen(Bar(game), control, wide);
            }
            OpenAndCloseMap(game, wide);
            frame = Frames(game, 4);
            Click(game, frame, Window(study, kJigsawButton.path));
            const TheGame::HoPuzzle::Puzzle* jigsaw = nullptr;
            ASSERT_TRUE(Until(game, [&] {
                jigsaw = dynamic_cast<TheGame::HoPuzzle::Puzzle*>(DemoPlayer::Level(game)->GetClickBlocker());
                return jigsaw != nullptr && jigsaw->GetWindowState() == TheGame::HoPuzzle::Puzzle::Playing;
            }));
            // The jigsaw's panel of pieces, its picture, its instruction and its close button are in
            // view, the instruction clear of the bar's ends; the close button closes it.
            const std::pair<const char*, const GUIWindow*> parts[] = {
                {"panel", jigsaw->GetPanelWindow()},
                {"picture", jigsaw->GetPictureWindow()},
                {"instruction", jigsaw->GetInstructionButton()},
                {"close", jigsaw->GetCloseButton()}};
            for (const auto& [name, part] : parts) {
                const Vector2 low = part->GetAbsolutePosition();
                const Vector2 high = low + part->GetSize();
                EXPECT_GE(low.x, view.min.x) << name;
                EXPECT_LE(high.x, view.max.x) << name;
            }
            const Vector2 strip = jigsaw->GetInstructionButton()->GetAbsolutePosition();
            EXPECT_GE(strip.x, Window(Bar(game), "left_part_parent/left_panel").GetAbsolutePosition().x + 256.0f);
            EXPECT_LE(strip.x + jigsaw->GetInstructionButton()->GetSize().x,
                      Window(Bar(game), "right_part_parent/right_panel").GetAbsolutePosition().x);
            frame = Frames(game, 4);
            Click(game, frame, *jigsaw->GetCloseButton());
            EXPECT_TRUE(Until(game, [&] { return DemoPlayer::Level(game)->GetClickBlocker() == nullptr; }));
        }));
    }
};

TEST_F(ScreenEdgesHost, FourToThree) { PlayOn(1024, 768); }

TEST_F(ScreenEdgesHost, FiveToFour) { PlayOn(1280, 1024); }

TEST_F(ScreenEdgesHost, Wide) { PlayOn(1366, 768); }

} // namespace

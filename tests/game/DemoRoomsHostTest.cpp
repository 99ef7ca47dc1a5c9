// The demo game's rooms as the game shows them: the program started through its loader on the demo
// tree, full screen on a 1366 x 768 desktop (so GUI units are screen pixels), the logos clicked
// away, the menu put aside, and each room loaded as a level into the game's scene window; every
// clickable object shows its key colour inside its place on the read-back frame. The study entered
// through the menu shows its item list's titles on the list's panel.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32_ext.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Window.h"
#include "framework/LevelManagerBase.h"
#include "framework/ProfileManagerBase.h"
#include "game/app/Game.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/UI.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicData.h"
#include "game/play/level/LevelManager.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameData.h"
#include "game/session/GameMainMenu.h"
#include "game/session/Profile.h"
#include "game/support/DemoPlayer.h"
#include "game/support/DemoRun.h"
#include "gametools/Sprite2D.h"
#include "host/support/EngineFrames.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneVariableManager.h"
#include "tools/demo_art/DemoArt.h"

using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

using DemoRoomsHost = GameTest::DemoRun;

// Pixels of the frame inside the window's rectangle within 12 steps a channel of the ink.
int InkPixels(const D3D8Test::Image& frame, const GUIWindow& window, const Color& ink)
{
    const Vector2 low = window.GetAbsolutePosition();
    const Vector2 high = low + window.GetSize();
    const GameTest::Pixel from = GameTest::ToFrame(frame, low.x, high.y);
    const GameTest::Pixel to = GameTest::ToFrame(frame, high.x, low.y);
    int n = 0;
    for (int y = std::max(0, from.y); y < std::min<int>(frame.height, to.y); ++y) {
        for (int x = std::max(0, from.x); x < std::min<int>(frame.width, to.x); ++x) {
            n += GameTest::Near(frame.At(x, y), ink, 12) ? 1 : 0;
        }
    }
    return n;
}

// Pixels of the frame inside the window's rectangle brighter than any painted texel (text in white).
int WhitePixels(const D3D8Test::Image& frame, const GUIWindow& window)
{
    return InkPixels(frame, window, Color(1.0f, 1.0f, 1.0f, 1.0f));
}

// The profile made at the welcome window, then Play: runs until the level stands in its place.
void EnterThroughTheMenu(TheGame::Game& game, const std::string& place)
{
    const auto until = [&](const std::function<bool()>& done) -> bool {
        for (int i = 0; i < 300 && !done(); ++i) {
            GameTest::GameRun::Frame(game);
        }
        return done();
    };
    const auto clickMenu = [&](const char* layer) {
        const D3D8Test::Image frame = GameTest::GameRun::Frame(game);
        GameTest::GameRun::Click(game, frame, *game.GetMainMenu()->GetLayerSprite(layer)->GetWindow());
    };
    ASSERT_TRUE(until([&] { return game.GetGlobalStore()->GetVariable("_engine_track_welcome") == "track"; }));
    GameTest::GameRun::Frames(game, 12);
    clickMenu("window_welcome/controls/button_ok");
    ASSERT_TRUE(until([&] { return game.GetProfileManager()->GetCurrentProfile() != nullptr; }));
    GameTest::GameRun::Frames(game, 12);
    clickMenu("window_main_menu/controls/button_play");
    const auto level = [&] { return dynamic_cast<TheGame::GameLogic*>(game.GetCurrentLogic()); };
    ASSERT_TRUE(until([&] {
        return level() != nullptr && level()->GetPlace() == place &&
               game.GetGlobalStore()->GetVariable("_engine_game_logic_state") == "game";
    }));
}

} // namespace

TEST_F(DemoRoomsHost, EveryRoomShowsItsObjectsInTheirKeyColours)
{
    EXPECT_TRUE(Play([&](TheGame::Game& game) {
        D3D8Test::Image frame = Frame(game);
        ASSERT_EQ(frame.width, 1366u);
        ASSERT_EQ(frame.height, 768u);
        PassLogos(game);
        game.GetGUI()->GetMainMenuWindow()->SetVisible(false);

        TheGame::Profile profile(TheGame::Profile::ModeNew, L"Ann", (root / "profiles").wstring(), false);
        TheGame::LevelManager levels;
        for (int part = 0; part < 2; ++part) {
            profile.Activate(true);
            profile.SetGamePart(part);
            for (GameFramework::LevelRecord* level : levels.GetLevels(part)) {
                TheGame::GameLogicData keeper;
                GameTest::LoadLevelResources(levels, level, keeper);
                auto logic = std::make_unique<TheGame::GameLogic>(
                    nullptr, levels.GetStage(part), level, &levels, nullptr, nullptr, &profile, nullptr,
                    game.GetGameData(), &keeper, nullptr, game.GetGUI()->GetGameLogicBottomWindow(),
                    game.GetGUI()->GetGameLogicUpperWindow(), nullptr);
                while (!logic->Load()) {
                }
                const std::string place = logic->GetPlace();
                frame = Frame(game);
                for (const LumoraTools::DemoObject& object : LumoraTools::kDemoObjects) {
                    // The runes wait for the lamp in the niche: their lock is not shown yet.
                    if (place == object.scene && std::string(object.layer).rfind("rune_lock/", 0) != 0) {
                        EXPECT_GE(GameTest::KeyPixels(frame, object), 12) << place << "/" << object.layer;
                    }
                }
                if (const char* prefix = std::getenv("LM_DEMO_ROOM_PNG")) {
                    LumoraTest::SaveFrame(frame, (std::string(prefix) + place + ".png").c_str());
                }
                logic.reset();
                SceneTools::HoveredLayerRegistry::Instance().Clear();
            }
        }
    }));
}

// The study's item list at the bottom of the screen: each title shows its group's name in dark ink on
// the list's panel, readable against it.
TEST_F(DemoRoomsHost, TheStudysItemListShowsTheNamesToFind)
{
    OwnInstall();
    GameTest::WriteText(install / "start_location.txt", "study\r\n");
    EXPECT_TRUE(Play([&](TheGame::Game& game) {
        PassLogos(game);
        EnterThroughTheMenu(game, "study");
        if (HasFatalFailure()) {
            return;
        }
        // The list has slid in (a third of a second).
        const D3D8Test::Image frame = Frames(game, 15);
        if (const char* prefix = std::getenv("LM_DEMO_ROOM_PNG")) {
            LumoraTest::SaveFrame(frame, (std::string(prefix) + "study_list.png").c_str());
        }
        TheGame::UI* ui = (*game.GetHUDSlot())->GetUI();
        ASSERT_NE(nullptr, ui);
        ASSERT_EQ(1u, ui->GetItemLists().size());
        const TheGame::GroupsDisplayList& list = *ui->GetItemLists()[0];
        ASSERT_EQ(3u, list.GetVisibleTitles().size());
        for (const TheGame::GroupTitleBase* base : list.GetVisibleTitles()) {
            const auto& title = dynamic_cast<const TheGame::GroupTitle&>(*base);
            SCOPED_TRACE(WideToString(title.GetShownText()));
            EXPECT_FALSE(title.GetShownText().empty());
            EXPECT_GE(InkPixels(frame, *title.GetLabel(), title.GetColour()), 20);
        }
    }));
}

// The hall answers the pointer of the frame: the name of the place a way leads to shows under the
// study's door while the pointer is on it and goes with the pointer (it never stays over the next
// room), and the key takes a tap (press and release together) that arrives with the pointer's move.
TEST_F(DemoRoomsHost, TheHallAnswersThePointerOfTheFrame)
{
    EXPECT_TRUE(Play([&](TheGame::Game& game) {
        PassLogos(game);
        EnterThroughTheMenu(game, "hall");
        if (HasFatalFailure()) {
            return;
        }
        const GUIWindow* label = (*game.GetHUDSlot())->GetLocationName();
        ASSERT_NE(nullptr, label);
        HWND window = Window::Instance()->GetHandle();
        const auto at = [&](f32 x, f32 y) { return GameTest::ToFrame(Frame(game), x, y); };
        const auto pointAt = [&](f32 x, f32 y) {
            const GameTest::Pixel p = at(x, y);
            win32compat::InjectMouseMotion(window, p.x, p.y);
            return Frames(game, 10);
        };
        EXPECT_EQ(0, WhitePixels(pointAt(683.0f, 720.0f), *label)) << "the wall";
        EXPECT_GT(WhitePixels(pointAt(210.0f, 360.0f), *label), 30) << "the study's door";
        EXPECT_EQ(L"The study", dynamic_cast<const GUITextLabel*>(label)->GetText());
        EXPECT_EQ(0, WhitePixels(pointAt(683.0f, 720.0f), *label)) << "the wall again";

        Tap(at(953.0f, 342.0f));
        Frames(game, 5);
        EXPECT_EQ("1", GameTest::DemoPlayer::Variable(game, "gameplay", "_collected-hall-key"));
    }));
}

// A found item flies to its title on the list and rests there a moment: on the way and at rest it
// lets the pointer through to what lies under it. The feather's title sits under the study's arrow
// back to the hall, and a tap on the arrow right after the feather was found leads to the hall.
TEST_F(DemoRoomsHost, AFoundItemLetsThePointerThroughOnItsWayToTheList)
{
    OwnInstall();
    GameTest::WriteText(install / "start_location.txt", "study\r\n");
    EXPECT_TRUE(Play([&](TheGame::Game& game) {
        PassLogos(game);
        EnterThroughTheMenu(game, "study");
        if (HasFatalFailure()) {
            return;
        }
        HWND window = Window::Instance()->GetHandle();
        const auto tap = [&](f32 x, f32 y) { Tap(GameTest::ToFrame(Frame(game), x, y)); };
        Frames(game, 15);
        tap(502.0f, 394.0f);
        Frame(game);
        ASSERT_EQ("1", GameTest::DemoPlayer::Variable(game, "gameplay", "_collected-study-feather"));
        // The pointer rests on the arrow while the feather flies (0.28 s wait, the flight) and rests on
        // its title (a second): the arrow stays the front layer there.
        const GameTest::Pixel arrow = GameTest::ToFrame(Frame(game), 683.0f, 100.0f);
        win32compat::InjectMouseMotion(window, arrow.x, arrow.y);
        for (int i = 0; i < 50; ++i) {
            Frame(game);
            ASSERT_EQ("go_hall", GameTest::GameRun::FrontLayerPath()) << "frame " << i;
        }
        tap(683.0f, 100.0f);
        FramesUntil(game, 200, [&] {
            const auto* level = dynamic_cast<TheGame::GameLogic*>(game.GetCurrentLogic());
            return level != nullptr && level->GetPlace() == "hall";
        });
        const auto* level = dynamic_cast<TheGame::GameLogic*>(game.GetCurrentLogic());
        ASSERT_NE(nullptr, level);
        EXPECT_EQ("hall", level->GetPlace());
    }));
}

// The inventory strip's lock shows whether it holds the strip: a shut padlock while the strip stays,
// an open one once a tap lets it go. Let go, the strip slides away from a pointer below it and comes
// back to one at the screen's top edge, where it hangs.
TEST_F(DemoRoomsHost, TheStripsLockShowsWhetherItHoldsTheStrip)
{
    EXPECT_TRUE(Play([&](TheGame::Game& game) {
        PassLogos(game);
        EnterThroughTheMenu(game, "hall");
        if (HasFatalFailure()) {
            return;
        }
        HWND window = Window::Instance()->GetHandle();
        const GameTest::Pixel lock = GameTest::ToFrame(Frame(game), 1172.0f, 710.0f);
        // Pixels around the lock that differ between two frames by more than a few levels.
        const auto differing = [&](const D3D8Test::Image& a, const D3D8Test::Image& b) {
            const auto channel = [](std::uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); };
            int n = 0;
            for (int y = std::max(0, lock.y - 16); y < std::min<int>(a.height, lock.y + 16); ++y) {
                for (int x = std::max(0, lock.x - 16); x < std::min<int>(a.width, lock.x + 16); ++x) {
                    int most = 0;
                    for (int shift : {0, 8, 16}) {
                        most = std::max(most, std::abs(channel(a.At(x, y), shift) - channel(b.At(x, y), shift)));
                    }
                    n += most > 24 ? 1 : 0;
                }
            }
            return n;
        };
        const auto pointAt = [&](f32 x, f32 y) {
            const GameTest::Pixel p = GameTest::ToFrame(Frame(game), x, y);
            win32compat::InjectMouseMotion(window, p.x, p.y);
        };
        pointAt(1172.0f, 710.0f);
        const D3D8Test::Image shut = Frames(game, 10);
        Tap(lock);
        const D3D8Test::Image open = Frames(game, 10);
        ASSERT_EQ(shut.width, open.width);
        EXPECT_GT(differing(shut, open), 40) << "the lock looks the same held and let go";

        pointAt(683.0f, 200.0f);
        const D3D8Test::Image away = Frames(game, 70);
        EXPECT_GT(differing(open, away), 40) << "the strip let go stayed";
        pointAt(300.0f, 765.0f);
        const D3D8Test::Image back = Frames(game, 20);
        EXPECT_GT(differing(away, back), 40) << "the pointer at the top edge did not bring the strip back";
    }));
}

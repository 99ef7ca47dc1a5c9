// Variants of the demo game played through the game's loader on the demo tree, full screen on a
// 1366 x 768 desktop (GUI units are screen pixels) with the fake clock: the study played through its
// jigsaw instead of the search, and a run without "gui_sounds.xml" and without a sound device.
// LM_DEMO_JIGSAW_PNG=<file.png> keeps the frame of the open jigsaw with a piece in hand.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "compat/win32/win32_ext.h"
#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/engine/Console.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Sound.h"
#include "engine/platform/Controls.h"
#include "engine/platform/Window.h"
#include "engine/render/ModelManager.h"
#include "engine/render/RenderSystem.h"
#include "framework/ProfileManagerBase.h"
#include "game/app/Game.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/level/GameLogic.h"
#include "game/play/puzzle/HoPuzzle.h"
#include "game/play/puzzle/HoPuzzlePiecesManager.h"
#include "game/play/puzzle/PuzzlePiece.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameMainMenu.h"
#include "game/session/Profile.h"
#include "game/support/DemoPlayer.h"
#include "game/support/DemoRun.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "host/support/EngineFrames.h"
#include "quest/GroupManager.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"
#include "tools/demo_art/DemoArt.h"
#include "tools/puzzle/HoPuzzleData.h"

using namespace LumoraEngine;
using namespace GameTest;
namespace fs = std::filesystem;

namespace {

using TheGame::HoPuzzle::Puzzle;

constexpr int kBudget = 300; // frames any one wait may take (ten seconds of the fake clock)

class DemoVariantsHost : public DemoRun {
protected:

    // Frames until the condition holds, at most the budget; whether it held.
    static bool Until(TheGame::Game& game, const std::function<bool()>& done, int budget = kBudget)
    {
        for (int i = 0; i < budget && !done(); ++i) {
            Frame(game);
        }
        return done();
    }
    // A click at a GUI point (y up).
    static D3D8Test::Image ClickAt(TheGame::Game& game, Vector2 at)
    {
        return Click(game, Pixel{static_cast<int>(at.x), static_cast<int>(LumoraTools::kScreenHeight - at.y)});
    }
    static Vector2 CentreOf(const char* scene, const char* layer)
    {
        const LumoraTools::DemoObject& o = *LumoraTools::FindDemoObject(scene, layer);
        return Vector2(o.x + o.w * 0.5f, o.y + o.h * 0.5f);
    }
    static TheGame::GameLogic* Level(TheGame::Game& game) { return DemoPlayer::Level(game); }
    static bool InState(TheGame::Game& game, const std::string& state)
    {
        bool unknown = false;
        return DemoPlayer::InState(game, state, unknown);
    }
    static bool InLevel(TheGame::Game& game, const std::string& place)
    {
        return InState(game, "level " + place) && game.GetGlobalStore()->GetVariable("_engine_game_logic_state") == "game";
    }
    static TheGame::Profile* Player(TheGame::Game& game)
    {
        return dynamic_cast<TheGame::Profile*>(game.GetProfileManager()->GetCurrentProfile());
    }
    // The logos clicked away, the welcome window's first profile, Play: the level of the place.
    static void PlayInto(TheGame::Game& game, const std::string& place)
    {
        SpeedUp();
        PassLogos(game);
        // The windows' fades last a few of these fast frames.
        ASSERT_TRUE(Until(game, [&] { return InState(game, "welcome"); }));
        Frames(game, 4);
        ClickMenu(game, "window_welcome/controls/button_ok");
        ASSERT_TRUE(Until(game, [&] { return Player(game) != nullptr && InState(game, "main_menu"); }));
        Frames(game, 4);
        ClickMenu(game, "window_main_menu/controls/button_play");
        ASSERT_TRUE(Until(game, [&] { return InLevel(game, place); })) << place;
        Frames(game, 4);
    }
    // Game time runs five times as fast: a frame is 165 ms of it (the timers take steps up to 200 ms).
    static void SpeedUp() { TimerManager::Instance()->SetSpeed(5.0f); }
    static void ClickMenu(TheGame::Game& game, const std::string& layer)
    {
        const D3D8Test::Image frame = Frame(game);
        Click(game, frame, *game.GetMainMenu()->GetLayerSprite(layer)->GetWindow());
    }
    static void PressEscape(TheGame::Game& game)
    {
        HWND window = Window::Instance()->GetHandle();
        win32compat::InjectKey(window, SDL_SCANCODE_ESCAPE, true);
        Frame(game);
        win32compat::InjectKey(window, SDL_SCANCODE_ESCAPE, false);
        Frame(game);
    }
    static std::string ErrorLines(const std::string& log)
    {
        std::string lines;
        for (size_t at = log.find("<FONT color=\"#FF0000\">"); at != std::string::npos;
             at = log.find("<FONT color=\"#FF0000\">", at + 1)) {
            lines += log.substr(at, log.find('\n', at) - at) + "\n";
        }
        return lines;
    }
};

// The study entered from "start_location.txt"; its jigsaw button opens the jigsaw, whose pieces
// placed three at a time give the item groups one after the other; the last completes the study, and
// back in the hall the lamp arrives through the pop-up as after the search.
TEST_F(DemoVariantsHost, TheStudyPlayedThroughTheJigsaw)
{
    // The user folder is searched before the install folder.
    WriteText(user / "start_location.txt", "study\r\n");
    EXPECT_TRUE(Play([&](TheGame::Game& game) {
        PlayInto(game, "study");
        TheGame::GameLogic* level = Level(game);
        SceneTools::SceneVariableManager& gameplay = *Player(game)->GetSceneVariableManager();
        const QuestEngine::GroupManager& list = *level->GetItemLists().at(0);
        ASSERT_EQ(list.GetRemainingItemCount(), 5u);
        const auto jigsaw = [&] { return dynamic_cast<Puzzle*>(Level(game)->GetClickBlocker()); };

        const LumoraTools::DemoObject& lamp = *LumoraTools::FindDemoObject("study", "lamp");
        D3D8Test::Image frame = Frame(game);
        EXPECT_GE(KeyPixels(frame, lamp), 12);

        // The button at the top right: the jigsaw opens over the study and deals its panel.
        frame = ClickAt(game, CentreOf("study", "jigsaw_place/jigsaw"));
        ASSERT_TRUE(Until(game, [&] {
            return jigsaw() != nullptr && jigsaw()->GetWindowState() == Puzzle::Playing &&
                   jigsaw()->GetPiecesManager()->GetAnimatingCount() == 0;
        }));
        EXPECT_EQ(gameplay.GetVariable("_ho_alternative_minigame_active"), "1");
        // The strip's line says how the jigsaw is played: a click takes a piece, a click on its place
        // puts it there (a piece is not dragged). It fits the strip at its font's own size.
        const SceneTools::SceneLayer* line = jigsaw()->GetScene()->FindLayer("button_instruction/line");
        ASSERT_NE(line, nullptr);
        auto* instruction = dynamic_cast<GUITextLabel*>(line->GetWindow());
        ASSERT_NE(instruction, nullptr);
        std::wstring said = instruction->GetText();
        EXPECT_NE(said.find(L"Click a piece"), std::wstring::npos) << WideToString(said);
        EXPECT_NE(said.find(L"click its place"), std::wstring::npos) << WideToString(said);
        std::transform(said.begin(), said.end(), said.begin(), [](wchar_t c) { return std::towlower(c); });
        EXPECT_EQ(said.find(L"drag"), std::wstring::npos) << WideToString(said);
        const BoundingBox& drawn = instruction->PrepareText();
        EXPECT_EQ(instruction->GetFittedScale(), 1.0f);
        EXPECT_LE(drawn.GetMax().x - drawn.GetMin().x, instruction->GetSize().x);
        // The jigsaw offers no skip: the bar keeps the hint button, since only the placed pieces give
        // the items that complete the study (a skip would close it with the list unfinished).
        Frames(game, 4);
        EXPECT_EQ((*game.GetHUDSlot())->GetUI()->GetButtonMode(), TheGame::UI::HintMode);
        TheGame::HoPuzzle::PiecesManager& pieces = *jigsaw()->GetPiecesManager();
        // Three groups of three pieces each are left of the twenty; the rest lie in the picture.
        EXPECT_EQ(pieces.GetPlacedCount(), 11u);
        EXPECT_EQ(list.GetRemainingItemCount(), 5u);

        // Each piece taken from the panel's first slot and dropped at its place.
        int placed = 0;
        while (jigsaw() != nullptr && !pieces.GetPanelPieces().empty() && placed < 20) {
            SCOPED_TRACE("piece " + std::to_string(placed));
            const TheGame::PuzzlePiece* piece = pieces.GetPanelPieces().front();
            const Vector2 corner = jigsaw()->GetPictureWindow()->GetAbsolutePosition();
            ClickAt(game, corner + piece->GetPosition() + piece->GetSize() * 0.5f);
            ASSERT_EQ(pieces.GetHeldPiece(), piece);
            frame = Frame(game);
            if (placed == 0) {
                if (const char* dump = std::getenv("LM_DEMO_JIGSAW_PNG")) {
                    LumoraTest::SaveFrame(frame, dump);
                }
                // The veil darkens the study: the lamp's key colour is gone from its place.
                EXPECT_EQ(KeyPixels(frame, lamp), 0);
            }
            // The piece hangs from the pointer by its middle.
            ClickAt(game, corner + piece->GetHome() + piece->GetSize() * 0.5f + Vector2(4.0f, 4.0f));
            ASSERT_TRUE(piece->IsPlaced());
            ++placed;
            // The pieces settle; every third lights the last lamp and gives a group.
            const u32 remaining = list.GetRemainingItemCount();
            ASSERT_TRUE(Until(game, [&] {
                return jigsaw() == nullptr ||
                       (pieces.GetAnimatingCount() == 0 && !jigsaw()->IsItemEarned() &&
                        (placed % 3 != 0 || list.GetRemainingItemCount() < remaining));
            }));
        }
        EXPECT_EQ(placed, 9);

        // Every item earned: the jigsaw completes and closes, the study is completed.
        ASSERT_TRUE(Until(game, [&] { return jigsaw() == nullptr; }));
        EXPECT_EQ(list.GetRemainingItemCount(), 0u);
        EXPECT_EQ(gameplay.GetVariable("_ho_alternative_minigame_active"), "");
        ASSERT_TRUE(Until(game, [&] { return gameplay.GetVariable("_hidden_completed-study") == "1"; }));
        EXPECT_EQ(gameplay.GetVariable("_all_items_collected_on-study"), "1");
        EXPECT_EQ(gameplay.GetVariable("_item_name_after_hidden_completed"), "lamp");

        // Back in the hall the lamp comes through the pop-up into the strip.
        ClickAt(game, CentreOf("study", "go_hall"));
        ASSERT_TRUE(Until(game, [&] { return InLevel(game, "hall"); }));
        const auto strip = [&] { return (*game.GetHUDSlot())->GetInventory(); };
        ASSERT_TRUE(Until(game, [&] { return InState(game, "popup_open"); }));
        ClickAt(game, Vector2(683.0f, 384.0f));
        ASSERT_TRUE(Until(game, [&] { return InState(game, "popup_closed") && !strip()->IsGiveItemPopupOpen(); }));
        EXPECT_TRUE(Until(game, [&] {
            const Vector2 slot = strip()->GetItemSlotCenter("lamp");
            return slot.x != 0.0f || slot.y != 0.0f;
        }));
    }));
    EXPECT_EQ(ErrorLines(Log()), "");
}

// Without "gui_sounds.xml" and with no sound device to open the game plays as usual: logos, welcome,
// Play, the hall, ESCAPE, Main menu, Quit. The log names both lacks and holds no error line.
TEST_F(DemoVariantsHost, NoGuiSoundsAndNoSoundDevice)
{
    OwnInstall();
    fs::remove(install / "data" / "audio" / "gui_sounds.xml");
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = driver != nullptr ? driver : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const bool played = Play([&](TheGame::Game& game) {
        EXPECT_EQ(SoundSystem::Instance(), nullptr);
        EXPECT_EQ(SoundManager::Instance(), nullptr);
        PlayInto(game, "hall");
        EXPECT_GE(KeyPixels(Frame(game), *LumoraTools::FindDemoObject("hall", "key")), 12);

        PressEscape(game);
        ASSERT_TRUE(Until(game, [&] { return InState(game, "in_game_menu"); }));
        const D3D8Test::Image paused = Frame(game);
        Click(game, paused, *game.GetGUI()->GetLayerSprite("window_pause/controls/button_main_menu")->GetWindow());
        ASSERT_TRUE(Until(game, [&] {
            return game.GetCurrentLogic() == nullptr && game.GetMainMenu()->IsLoaded() &&
                   game.GetGlobalStore()->GetVariable("_activate_main_menu") == "ok";
        }));
        ASSERT_TRUE(Until(game, [&] { return InState(game, "main_menu"); }));
        Frames(game, 4);
        ClickMenu(game, "window_main_menu/controls/button_quit");
        EXPECT_TRUE(Until(game, [&] { return game.IsQuitRequested(); }, 30));
    });
    EXPECT_TRUE(played);
    if (driver != nullptr) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    const std::string log = Log();
    EXPECT_NE(log.find("No sound output device could be opened"), std::string::npos);
    EXPECT_NE(log.find("data\\audio\\gui_sounds.xml not found"), std::string::npos);
    EXPECT_EQ(ErrorLines(log), "") << log;
}

// Three games in turn in one process, each played into the hall: every engine takes down what it set
// up when it goes, so the next one opens the sound device again and starts afresh, and the holders are
// left as the first found them.
TEST_F(DemoVariantsHost, ThreeEnginesInTurnEachWithALevel)
{
    const auto generations = [] {
        return std::vector<std::uint64_t>{MessageManager::Generation(), FileManager::Generation(),
                                          Config::Generation(),         Window::Generation(),
                                          RenderSystem::Generation(),   ModelManager::Generation(),
                                          Controls::Generation(),       SoundSystem::Generation(),
                                          SoundManager::Generation(),   GUIManager::Generation(),
                                          Console::Generation(),        GameTools::SpriteManager::Generation()};
    };
    const std::vector<std::uint64_t> found = generations();
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        fs::remove_all(user); // a first start each time: the welcome window, then Play
        const bool played = Play([&](TheGame::Game& game) {
            EXPECT_NE(SoundSystem::Instance(), nullptr);
            EXPECT_NE(SoundManager::Instance(), nullptr);
            PlayInto(game, "hall");
            EXPECT_GE(KeyPixels(Frame(game), *LumoraTools::FindDemoObject("hall", "key")), 12);
        });
        EXPECT_TRUE(played);
        EXPECT_EQ(generations(), found);
        const std::string log = Log();
        EXPECT_EQ(log.find("No sound output device could be opened"), std::string::npos);
        EXPECT_EQ(ErrorLines(log), "") << log;
    }
}

// The pause window's Resume, then at once, while the window fades out, a tap on the map button that
// arrives with its move: the closing window no longer stands in front of the room and the HUD, and
// the map opens.
TEST_F(DemoVariantsHost, AClosedPauseWindowLeavesThePointerToTheRoom)
{
    EXPECT_TRUE(Play([&](TheGame::Game& game) {
        PlayInto(game, "hall");
        PressEscape(game);
        ASSERT_TRUE(Until(game, [&] { return InState(game, "in_game_menu"); }));
        Frames(game, 4);
        TimerManager::Instance()->SetSpeed(1.0f); // the fade-out lasts a dozen frames
        const D3D8Test::Image paused = Frame(game);
        Click(game, paused, *game.GetGUI()->GetLayerSprite("window_pause/controls/button_resume")->GetWindow());
        ASSERT_TRUE(Until(game, [&] {
            return Level(game)->GetState() == GameFramework::GameLogicBase::StateRunning && InLevel(game, "hall");
        }));
        Frame(game);
        // The window still fading out.
        ASSERT_GT(game.GetGUI()->GetLayerSprite("window_pause")->GetWindow()->GetAlpha(), 0.2f);
        Tap(ToFrame(Frame(game), 1186.0f, 50.0f));
        EXPECT_TRUE(Until(game, [&] { return InState(game, "map_open"); }, 10)) << "front layer " << FrontLayerPath();
    }));
}

} // namespace

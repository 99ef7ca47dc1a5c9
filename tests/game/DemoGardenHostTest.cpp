// The second half of the demo game, through the game's loader on the demo tree. A first run brings
// Ann to where the first half leaves her (the hall, key and lamp in the inventory, their quests
// solved) by the developer console's item command; the second run plays the walkthrough's run 2:
// the garden by the map, key on the gate, lamp on the niche, the rune lock, the final talk, the
// credits, the bonus part's attic, Quit. LM_GARDEN_PNG=<folder> keeps the frames of the garden, the
// dialog and the credits.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "compat/win32/win32_ext.h"
#include "engine/engine/Console.h"
#include "engine/platform/Window.h"
#include "game/app/Game.h"
#include "game/support/DemoPlayer.h"
#include "game/support/DemoRun.h"
#include "host/support/EngineFrames.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;
using namespace GameTest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kErrorLine = "<FONT color=\"#FF0000\">";

class DemoGardenHost : public DemoRun {
protected:
    // A step of the walkthrough's kind, played by the shared player.
    bool Step(TheGame::Game& game, WalkStep::Kind kind, const std::string& name, float x = 0, float y = 0,
              const std::string& target = std::string())
    {
        WalkStep step;
        step.kind = kind;
        step.name = name;
        step.x = x;
        step.y = y;
        step.target = target;
        return player.PlayStep(game, step);
    }

    static void Key(TheGame::Game& game, SDL_Scancode key)
    {
        HWND window = Window::Instance()->GetHandle();
        win32compat::InjectKey(window, key, true);
        Frame(game);
        win32compat::InjectKey(window, key, false);
        Frame(game);
    }

    // The first run, to the state after the first half: Ann made in the welcome window, Play; in the
    // hall the cheat phrase typed and the console's "g_add_inventory_item" gives key and lamp, which
    // solves their quests; the pause window's Main menu saves; Quit.
    void PrepareAnnInTheHall()
    {
        const bool ok = Play([&](TheGame::Game& game) {
            PassLogos(game);
            ASSERT_TRUE(Step(game, WalkStep::WaitState, "welcome"));
            ASSERT_TRUE(Step(game, WalkStep::Type, "Ann"));
            ASSERT_TRUE(Step(game, WalkStep::Click, "", 683, 286, "x:window_welcome/controls/button_ok"));
            ASSERT_TRUE(Step(game, WalkStep::WaitState, "main_menu"));
            ASSERT_TRUE(Step(game, WalkStep::Click, "", 683, 518, "x:window_main_menu/controls/button_play"));
            ASSERT_TRUE(Step(game, WalkStep::WaitState, "level hall"));
            for (const char letter : std::string(TheGame::Game::CheatPhrase)) {
                Key(game, letter == ' ' ? SDL_SCANCODE_SPACE : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a')));
            }
            ASSERT_TRUE(Console::Instance()->IsCheatModeOn());
            Console::Instance()->ExecuteLine(L"g_add_inventory_item key");
            Frame(game);
            Console::Instance()->ExecuteLine(L"g_add_inventory_item lamp");
            Frame(game);
            ASSERT_TRUE(Step(game, WalkStep::Key, "ESCAPE"));
            ASSERT_TRUE(Step(game, WalkStep::WaitState, "in_game_menu"));
            ASSERT_TRUE(Step(game, WalkStep::Click, "", 683, 258, "x:window_pause/controls/button_main_menu"));
            ASSERT_TRUE(Step(game, WalkStep::WaitState, "main_menu"));
            EXPECT_EQ(game.GetGlobalStore()->GetVariable("MAIN_GAMEPLAY_PROGRESS"), "33");
            ASSERT_TRUE(Step(game, WalkStep::Click, "", 683, 278, "x:window_main_menu/controls/button_quit"));
        });
        ReleaseEngineLeftovers();
        ASSERT_TRUE(ok);
        const std::string log = Log();
        EXPECT_EQ(log.find(kErrorLine), std::string::npos) << log;
    }

    DemoPlayer player;
};

} // namespace

TEST_F(DemoGardenHost, RunTwoPlaysTheGardenToTheEndAndTheBonusPart)
{
    PrepareAnnInTheHall();
    ASSERT_FALSE(HasFatalFailure());

    const char* dump = std::getenv("LM_GARDEN_PNG");
    const bool ok = Play([&](TheGame::Game& game) {
        size_t i = player.FirstOf(2);
        while (i < player.Steps().size() && player.Steps()[i].run == 2) {
            const WalkStep& step = player.Steps()[i];
            if (!player.PlayStep(game, step)) {
                break;
            }
            if (dump != nullptr && step.kind == WalkStep::WaitState) {
                LumoraTest::SaveFrame(Frame(game), (fs::path(dump) / ("line" + std::to_string(step.line) + ".png")).c_str());
            }
            ++i;
        }
        EXPECT_EQ(i, player.Steps().size());
    });
    ReleaseEngineLeftovers();
    EXPECT_TRUE(ok);
    const std::string log = Log();
    EXPECT_EQ(log.find(kErrorLine), std::string::npos) << log;
}

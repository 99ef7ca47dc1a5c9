// The demo game played by its walkthrough (demo/walkthrough.txt) through the game's loader on the
// demo tree, full screen on a 1366 x 768 desktop (GUI units are screen pixels) with the fake clock:
// clicks injected at GUI points, keys and text injected into the window, each wait served within a
// frame budget. LM_DEMO_PNG=<prefix> keeps the frames of the key moments.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/app/Game.h"
#include "game/app/Profile.h"
#include "game/app/ProfileManager.h"
#include "game/support/DemoPlayer.h"
#include "game/support/DemoRun.h"
#include "host/support/EngineFrames.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;
using namespace GameTest;

namespace {

class DemoPlayThroughHost : public DemoRun {
protected:
    DemoPlayer player;
};

} // namespace

// Run 1 from the logos through the welcome window to the main menu and into the hall. The log holds
// no error line.
TEST_F(DemoPlayThroughHost, RunOneReachesTheHallWithAnn)
{
    EXPECT_TRUE(Play([&](TheGame::Game& game) {
        ASSERT_EQ(Frame(game).width, 1366u);
        const size_t stopped = player.PlayRun(game, 1, [](const WalkStep& step) {
            return step.kind == WalkStep::WaitState && step.name == "level hall";
        });
        ASSERT_LT(stopped, player.Steps().size());
        ASSERT_EQ(player.Steps()[stopped].name, "level hall");
        EXPECT_EQ(game.GetGlobalStore()->GetVariable("_engine_is_any_profile"), "1");
        EXPECT_TRUE(player.PlayStep(game, player.Steps()[stopped]));
    }));
    // "profiles.pmf" names Ann as the current profile.
    TheGame::ProfileManager reread(user.wstring());
    ASSERT_NE(nullptr, reread.GetCurrentProfile());
    EXPECT_EQ(L"Ann", reread.GetCurrentProfile()->GetName());
    const std::string log = Log();
    EXPECT_EQ(log.find("<FONT color=\"#FF0000\">"), std::string::npos) << log;
}

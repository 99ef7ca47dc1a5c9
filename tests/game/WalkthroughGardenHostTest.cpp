// The second half of the demo game, through the game's loader on the demo tree. The profile classes
// write Ann where the first half leaves her (the hall, key and lamp in the inventory, their quests
// solved); the game then plays the walkthrough's run 2: the garden by the map, key on the gate, lamp
// on the niche, the rune lock, the final talk, the credits, the bonus part's attic, Quit.
// LM_GARDEN_PNG=<folder> keeps the frame of every state the walkthrough waits for (the garden, the
// dialog, the credits).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/files/FileManager.h"
#include "framework/GameHandlerBase.h"
#include "game/app/Game.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "game/support/DemoPlayer.h"
#include "game/support/DemoRun.h"
#include "host/support/EngineFrames.h"
#include "quest/GamePartState.h"
#include "quest/HintSystem.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;
using namespace GameTest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kErrorLine = "<FONT color=\"#FF0000\">";

class WalkthroughGardenHost : public DemoRun {
protected:
    // The state the first half leaves, written by the game's own profile classes: Ann, the current
    // profile, in her main part's first place (the hall) with key and lamp in the inventory (each with
    // its drop zone still to use) and their quests solved.
    void WriteAnnInTheHall()
    {
        FileManager::Instance(new FileManager(install.wstring(), L"", false));
        TheGame::ProfileManager profiles(user.wstring());
        GameFramework::GameHandlerProfilesBase handler(&profiles);
        ASSERT_TRUE(handler.CreateProfile(L"Ann"));
        auto* ann = static_cast<TheGame::Profile*>(profiles.GetCurrentProfile());
        ASSERT_NE(ann, nullptr);
        QuestEngine::GamePartState& part = ann->GetMainPart();
        part.GetHintSystem()->OnItemCollected("key");
        part.GetHintSystem()->OnItemCollected("lamp");
        part.GetInventoryState()->entries = {{"key", {"gate"}, 1}, {"lamp", {"niche"}, 1}};
        ann->SaveHintSystemStates();
        ann->SaveInventories();
        ASSERT_TRUE(ann->Save());
    }

    DemoPlayer player;
};

} // namespace

TEST_F(WalkthroughGardenHost, RunTwoPlaysTheGardenToTheEndAndTheBonusPart)
{
    WriteAnnInTheHall();
    ASSERT_FALSE(HasFatalFailure());

    const char* dump = std::getenv("LM_GARDEN_PNG");
    const bool ok = Play([&](TheGame::Game& game) {
        size_t i = player.FirstOf(2);
        while (i < player.Steps().size() && player.Steps()[i].run == 2) {
            const WalkStep& step = player.Steps()[i];
            // The menu tells the first half's progress: two of six quests.
            if (step.target.find("button_play") != std::string::npos) {
                EXPECT_EQ(game.GetGlobalStore()->GetVariable("MAIN_GAMEPLAY_PROGRESS"), "33");
            }
            if (!player.PlayStep(game, step)) {
                break;
            }
            if (dump != nullptr && step.kind == WalkStep::WaitState) {
                LumoraTest::SaveFrame(Frame(game), (fs::path(dump) / ("line" + std::to_string(step.line) + ".png")).c_str());
            }
            ++i;
        }
        EXPECT_TRUE(i == player.Steps().size() || player.Steps()[i].kind == WalkStep::Run) << "stopped at step " << i;
    });
    EXPECT_TRUE(ok);
    const std::string log = Log();
    EXPECT_EQ(log.find(kErrorLine), std::string::npos) << log;
}

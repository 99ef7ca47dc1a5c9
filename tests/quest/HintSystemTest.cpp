/*
 * Tests the hint system against quest, navigation and optional alternative files that the fixture
 * writes to disk. Build writes a world, points HintSystemSources at those files and at the
 * fixture's variable manager, replaces any earlier HintSystem and clears the log, so each check
 * reads only the lines its own calls produced. Solve marks quests solved directly in graph A, and
 * Hint asks for a hint from a named location. The cases cover which layer a hint points to, the
 * lines the search logs, unreachable and malformed worlds, notifications reaching both quest
 * graphs, and saving and loading both graphs' state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/files/FileBinary.h"
#include "quest/HintSystem.h"
#include "quest/NavigationGraph.h"
#include "quest/support/QuestFixture.h"
#include "quest/support/QuestWorlds.h"
#include "scene/SceneVariableManager.h"

using namespace QuestEngine;
using LumoraEngine::MessageManager;
using QuestTest::QuestFixture;

namespace {

using QuestTest::kQuests;
using QuestTest::Navigation;

class HintSystemTest : public QuestFixture {
protected:
    // Each call replaces the previous HintSystem. With the defaults it builds the shared quest
    // world, with an empty condition passed to Navigation and no alternative file content.
    HintSystem& Build(const std::string& quests = kQuests, const std::string& navigation = Navigation(""),
                      const std::string& alternative = "")
    {
        WriteWorld(quests, navigation, alternative);
        HintSystemSources sources;
        // The variable manager is a fixture member, so it outlives every HintSystem the fixture
        // makes from it.
        sources.variables = &m_variables;
        sources.navigationPath = NavigationFile();
        sources.questPath = QuestFile();
        sources.alternativePath = AlternativeFile();
        m_hints = std::make_unique<HintSystem>(sources);
        // Drops whatever loading logged, so a test compares only the lines from its own calls.
        ClearLog();
        return *m_hints;
    }
    // Quests are marked in graph A only; graph B keeps the state it was loaded with.
    void Solve(const std::vector<std::string>& quests)
    {
        for (const std::string& name : quests) {
            m_hints->GetQuestGraphA()->FindQuest(name)->SetSolved(true);
        }
    }
    HintTarget Hint(const std::string& location)
    {
        // The target is seeded with a "stale" layer and waste set to false. An expected empty
        // layer or a true waste therefore shows that GetHint wrote both fields rather than leaving
        // them.
        HintTarget target;
        target.layer = "stale";
        target.waste = false;
        m_hints->GetHint(location, target);
        return target;
    }

    SceneTools::SceneVariableManager m_variables;
    std::unique_ptr<HintSystem> m_hints;
};

TEST_F(HintSystemTest, HintsFollowTheSearchOrder)
{
    struct Case {
        const char* what;
        std::vector<std::string> solved;
        const char* location;
        const char* layer;
        bool waste;
        const char* item;
    };
    // The cases walk along the chain of solved quests. Each one names the location asked from and
    // the layer, waste flag and inventory item the hint must give.
    const Case cases[] = {
        {"first of equal priorities, inactive skipped", {}, "hall", "hq_layer", true, ""},
        {"weight 3 loses to 0.5 + 0.5", {"hq", "h2"}, "hall", "to_porch", false, ""},
        {"locked cellar not searched", {"hq", "h2", "gq"}, "hall", "to_yard", false, ""},
        {"quest on a dialog location", {"hq"}, "garden", "gq_layer", true, ""},
        {"lock leads to the unlocking quest", {"hq", "h2", "gq", "yq"}, "hall", "to_porch", true, ""},
        {"unlocking quest's item on its scene", {"hq", "h2", "gq", "yq", "find_key"}, "yard", "lock", true, "key"},
        {"nearest open quest", {"hq", "h2", "gq", "yq", "find_key", "key_used"}, "hall", "to_cellar", false, ""},
        {"final solved", {"fin"}, "hall", "", true, ""},
    };
    // A fresh world is built for every case, so solved flags from one case do not leak into the
    // next. No case may log a warning.
    for (const Case& c : cases) {
        Build();
        Solve(c.solved);
        const HintTarget target = Hint(c.location);
        EXPECT_EQ(target.layer, c.layer) << c.what;
        EXPECT_EQ(target.waste, c.waste) << c.what;
        EXPECT_EQ(target.inventoryItem, c.item) << c.what;
        EXPECT_TRUE(LogLines(MessageManager::LevelWarning).empty()) << c.what;
    }
}

// With nothing solved, the two hall quests are each logged as found, at priority 0.5 and in file
// order. After solving through yq, the search logs its chain: fin needs cq in the cellar, the
// cellar transition is locked by key_used, and key_used needs find_key in the garden, reached
// through the porch. That is why the hint is the porch layer.
TEST_F(HintSystemTest, SearchLogsItsSteps)
{
    Build();
    Hint("hall");
    EXPECT_EQ(LogLines(MessageManager::LevelMessage),
              (std::vector<std::string>{"Found quest 'hq' with priority 0.500000 on scene 'hall'.",
                                        "Found quest 'h2' with priority 0.500000 on scene 'hall'."}));
    Solve({"hq", "h2", "gq", "yq"});
    // ClearLog drops the lines of the first search, so the second list holds only the second
    // search's lines.
    ClearLog();
    EXPECT_EQ(Hint("hall").layer, "to_porch");
    EXPECT_EQ(LogLines(MessageManager::LevelMessage),
              (std::vector<std::string>{
                  "In order to solve 'fin' required 'cq' at 'cellar'. Path: hall -> cellar",
                  "... but transition to 'cellar' is locked by 'key_used'",
                  "In order to solve 'key_used' required 'find_key' at 'garden'. Path: hall -> porch -> garden"}));
}

TEST_F(HintSystemTest, FirstVisitedCandidateWinsATie)
{
    // yard and porch both at 0.5: yard is visited first.
    std::string navigation = Navigation("");
    // The 10 replaced characters are exactly weight="3", at its first occurrence in the navigation
    // text. Lowered to .5, the yard route ties with the porch route. The yard wins because it is
    // visited first, whereas the second case of HintsFollowTheSearchOrder picks the porch.
    navigation.replace(navigation.find("weight=\"3\""), 10, "weight=\".5\"");
    Build(kQuests, navigation);
    Solve({"hq", "h2"});
    EXPECT_EQ(Hint("hall").layer, "to_yard");
}

TEST_F(HintSystemTest, UnreachableAndDegenerateSearchesGiveNoHint)
{
    // The garden is locked behind the cellar's own quest: the search runs into its tried list.
    Build(kQuests, Navigation("condition=\"cq\""));
    Solve({"hq", "h2", "gq", "yq"});
    HintTarget target = Hint("hall");
    EXPECT_EQ(target.layer, "");
    // Two warnings are logged, the inner quest first: key_used, then fin.
    EXPECT_EQ(LogLines(MessageManager::LevelWarning),
              (std::vector<std::string>{"Hint system: Quest 'key_used' is unreachable from current location!",
                                        "Hint system: Quest 'fin' is unreachable from current location!"}));

    // A location navigation graph A lacks, and a final quest that is no quest: an error, no hint.
    Build();
    // "moon" is not a location of navigation graph A. It gives an empty layer and exactly one
    // error.
    EXPECT_EQ(Hint("moon").layer, "");
    EXPECT_EQ(LogLines(MessageManager::LevelError).size(), 1u);
    std::string noFinal = kQuests;
    // The 17 replaced characters are final_quest="fin". A final quest name with no quest behind it
    // gives one error and no hint.
    noFinal.replace(noFinal.find("final_quest=\"fin\""), 17, "final_quest=\"gone\"");
    Build(noFinal);
    Solve({"hq", "h2", "gq", "yq"});
    EXPECT_EQ(Hint("hall").layer, "");
    EXPECT_EQ(LogLines(MessageManager::LevelError).size(), 1u);

    // The required quest lies here (a one-location path) and is hidden from the scene search.
    Build(R"(<q final_quest="fin"><hall><x type="dialog" inactive_for_current_scene_search="1"/>
               <fin type="dialog"><dependency><x/></dependency></fin></hall></q>)",
          "<n><hall/></n>");
    EXPECT_EQ(Hint("hall").layer, "");
    EXPECT_EQ(LogLines(MessageManager::LevelWarning).size(), 1u);

    // A lock held by a negated condition has no quest to recurse on.
    Build(R"(<q final_quest="fin"><hall><open type="dialog"/></hall><cellar><fin type="dialog"/></cellar></q>)",
          R"(<n><hall><cellar layer="c" condition="!open"/></hall><cellar/></n>)");
    Solve({"open"});
    EXPECT_EQ(Hint("hall").layer, "");
    EXPECT_EQ(LogLines(MessageManager::LevelWarning),
              (std::vector<std::string>{"Hint system: Quest 'fin' is unreachable from current location!"}));
}

TEST_F(HintSystemTest, NotificationsReachBothPairs)
{
    // The alternative file builds graph B. Every notification below is checked against both
    // graphs.
    Build(kQuests, Navigation(""), QuestTest::kAlternative);
    HintSystem& hints = *m_hints;
    // The same layer is also clicked at yard, and a dialog that no quest uses is finished. Neither
    // logs an error, as checked after the loop.
    hints.OnLayerClicked("hq_layer", "hall");
    hints.OnLayerClicked("hq_layer", "yard");
    hints.OnDialogFinished("gardener");
    hints.OnDialogFinished("nobody");
    hints.OnItemApplied("key", "lock");
    hints.OnMiniGameCompleted("safe");
    // In each graph the four quests the notifications name are solved, while h2, which nothing
    // touched, stays open.
    for (QuestGraph* graph : {hints.GetQuestGraphA(), hints.GetQuestGraphB()}) {
        for (const char* name : {"hq", "gq", "key_used", "cq"}) {
            EXPECT_TRUE(graph->FindQuest(name)->IsSolved()) << name;
        }
        EXPECT_FALSE(graph->FindQuest("h2")->IsSolved());
    }
    EXPECT_TRUE(LogLines(MessageManager::LevelError).empty());

    // coin is solved in graph B. A single error line is logged for the collect notification.
    hints.OnItemCollected("coin");
    EXPECT_TRUE(hints.GetQuestGraphB()->FindQuest("coin")->IsSolved());
    EXPECT_EQ(LogLines(MessageManager::LevelError),
              (std::vector<std::string>{"Dodive: Can't find quest for collect item 'coin'!"}));
    ClearLog();
    // Each of these two unmatched notifications logs its line twice.
    hints.OnItemApplied("coin", "lock");
    hints.OnMiniGameCompleted("chess");
    EXPECT_EQ(LogLines(MessageManager::LevelError),
              (std::vector<std::string>{"Dodive: Cant find quest for applying item 'coin' on drop_zone 'lock'!",
                                        "Dodive: Cant find quest for applying item 'coin' on drop_zone 'lock'!",
                                        "Dodive: Cant find quest for complete mini game with name 'chess'!",
                                        "Dodive: Cant find quest for complete mini game with name 'chess'!"}));
    // Progress follows every solved quest: 4 of 9 in graph A.
    EXPECT_EQ(hints.GetQuestGraphA()->GetProgress(), 44);
}

TEST_F(HintSystemTest, StateHoldsBothGraphs)
{
    const std::string alternative = QuestTest::kAlternative;
    Build(kQuests, Navigation(""), alternative);
    m_hints->OnItemCollected("coin");
    m_hints->OnLayerClicked("h2_layer", "hall");
    // The state file is written in the fixture's folder, so each test gets its own copy.
    const std::wstring path = Folder().Wide() + L"/hints.kts";
    {
        // The writer lives in its own block and is closed there, so its data is complete before
        // the world is rebuilt and read back.
        LumoraEngine::FileBinary file(path, 1, 0);
        m_hints->SaveState(file);
        file.Close();
    }
    // A fresh HintSystem, with nothing solved, loads the saved state. hq staying unsolved shows
    // that loading marks no more than was saved.
    Build(kQuests, Navigation(""), alternative);
    {
        LumoraEngine::FileBinary file(path, 0, 1 << 20);
        m_hints->LoadState(file);
    }
    EXPECT_TRUE(m_hints->GetQuestGraphA()->FindQuest("h2")->IsSolved());
    EXPECT_TRUE(m_hints->GetQuestGraphB()->FindQuest("h2")->IsSolved());
    EXPECT_TRUE(m_hints->GetQuestGraphB()->FindQuest("coin")->IsSolved());
    EXPECT_FALSE(m_hints->GetQuestGraphA()->FindQuest("hq")->IsSolved());
}

} // namespace

/*
 * Exercises QuestGraph end to end: each test writes quest XML into the fixture folder, builds a
 * graph bound to the fixture's variable manager, then checks the finders, condition updates,
 * dependency walks, progress arithmetic and the binary state stream. Broken data is run inside
 * FatalOf, and the test compares the message it returns. The progress cases share one formula: M +
 * (100 - M) x (S - S0) / (T - S0), clamped to 0..100, which reduces to 100 x S / T when there are
 * no demo finals and S0 is 0. StateStreamTest adds byte-exact round trips through a file on disk.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/files/FileBinary.h"
#include "quest/QuestGraph.h"
#include "quest/support/QuestFixture.h"
#include "scene/SceneVariableManager.h"

using namespace QuestEngine;
using LumoraEngine::MessageManager;
using QuestTest::FatalOf;
using QuestTest::QuestFixture;

namespace {

// Fixture whose variable manager outlives every graph a test loads, because each graph keeps a
// pointer to it.
class QuestGraphTest : public QuestFixture {
protected:
    // The quest file is always rewritten. The alternative file is written only when its text is
    // non-empty. Passing withAlternative with empty text hands the graph the alternative path
    // without writing a file for it in this call.
    std::unique_ptr<QuestGraph> Load(const std::string& quests, const std::string& alternative = "",
                                     bool withAlternative = false)
    {
        Write("data/hint_system/quest_se.xml", quests);
        if (!alternative.empty()) {
            Write("data/hint_system/quest_specialty_se.xml", alternative);
        }
        // Without withAlternative the graph receives an empty alternative path, so any alternative
        // file left in the folder is not read.
        return std::make_unique<QuestGraph>(&m_variables, QuestFile(),
                                            withAlternative ? AlternativeFile() : std::string());
    }

    // Read by condition quests on each UpdateConditionQuests call and written by the tests to flip
    // them.
    SceneTools::SceneVariableManager m_variables;
};

// Keeps the order of the given list, so comparisons below check order as well as membership.
std::vector<std::string> Names(const std::vector<QuestItem*>& quests)
{
    std::vector<std::string> names;
    for (const QuestItem* quest : quests) {
        names.push_back(quest->GetName());
    }
    return names;
}

TEST_F(QuestGraphTest, KindsReadTheirAttributesDefaultsAndHintTargets)
{
    auto graph = Load(R"(<q final_quest="end">
  <hall>
    <take type="inventory_item" inventory_item="key" glints=" |a b|	c| " after_hidden_scene="1"/>
    <use type="apply_item" inventory_item="key" drop_zone="door" priority="2.5" active_zone="z" interactive_type="t"/>
    <talk type="dialog" dialog="intro" highlight_layer="npc" highlight_inventory_item="hi"/>
    <lamp type="condition" condition="light='on'" highlight_layer="lamp" ignore_for_game_progress="1"/>
    <press type="click" click_layer="button" inactive_for_current_scene_search="7"/>
    <play type="complete_mini_game" mini_game_name="puzzle" highlight_layer="table"/>
    <end type="dialog" dialog="bye"><dependency><use/><talk/></dependency></end>
  </hall>
</q>)");
    // Seven quests come from the hall group; the dependency block under "end" only names existing
    // quests and adds none.
    ASSERT_EQ(graph->GetQuests().size(), 7u);
    EXPECT_EQ(graph->GetFinalQuest(), graph->FindQuest("end"));

    const QuestItem* take = graph->FindCollectQuest("key");
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->GetGroup(), "hall");
    // The glints text splits on '|' and drops blanks, including the tab, and empty pieces: " ", "a
    // b", "\tc", " " become "", "ab", "c", "", and the empty ones are discarded.
    EXPECT_EQ(take->GetGlints(), (std::vector<std::string>{"ab", "c"}));
    // No priority attribute is given here, so 0.5 is the default a quest reads.
    EXPECT_FLOAT_EQ(take->GetPriority(), 0.5f);
    EXPECT_FALSE(take->IsSolved());
    EXPECT_FALSE(take->IsAlternative());

    const ApplyInventoryItemQuest* use = graph->FindApplyQuest("key", "door");
    ASSERT_NE(use, nullptr);
    // An apply quest highlights its drop zone rather than a highlight_layer attribute.
    EXPECT_EQ(use->GetHighlightLayer(), "door");
    EXPECT_FLOAT_EQ(use->GetPriority(), 2.5f);
    EXPECT_EQ(graph->FindApplyQuest("key", "window"), nullptr);

    EXPECT_EQ(graph->FindDialogQuest("intro")->GetName(), "talk");
    EXPECT_EQ(graph->FindMiniGameQuest("puzzle")->GetName(), "play");
    // Click quests are looked up by layer and group together, so the same layer in another group
    // finds nothing.
    const ClickQuest* press = graph->FindClickQuest("button", "hall");
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->GetHighlightLayer(), "button");
    // An inactive_for_current_scene_search value of 7 reads as true.
    EXPECT_TRUE(press->IsInactiveForSceneSearch());
    EXPECT_EQ(graph->FindClickQuest("button", "cellar"), nullptr);
    EXPECT_TRUE(graph->FindQuest("lamp")->IsIgnoredForProgress());
    // Dependencies keep the order in which they appear under the dependency element.
    EXPECT_EQ(Names(graph->FindQuest("end")->GetDependencies()), (std::vector<std::string>{"use", "talk"}));
    EXPECT_EQ(Names(*graph->GetGroupQuests("hall")),
              (std::vector<std::string>{"take", "use", "talk", "lamp", "press", "play", "end"}));
    // An unknown group gives a null pointer, not an empty list.
    EXPECT_EQ(graph->GetGroupQuests("cellar"), nullptr);

    struct Case {
        const char* quest;
        HintTarget expected;
    };
    // Fields in order: layer, a flag the loop does not check, inventory item, interactive type,
    // active zone. For example, "use" expects door, key, t, z.
    const Case cases[] = {
        {"take", {"key", true, "", "", ""}},
        {"use", {"door", true, "key", "t", "z"}},
        {"talk", {"npc", true, "hi", "", ""}},
        {"press", {"button", true, "", "", ""}},
    };
    for (const Case& c : cases) {
        HintTarget target;
        graph->FindQuest(c.quest)->GetHintTarget(target);
        EXPECT_EQ(target.layer, c.expected.layer) << c.quest;
        EXPECT_EQ(target.inventoryItem, c.expected.inventoryItem) << c.quest;
        EXPECT_EQ(target.interactiveType, c.expected.interactiveType) << c.quest;
        EXPECT_EQ(target.activeZone, c.expected.activeZone) << c.quest;
    }

    // A condition quest follows the variables both ways; an absent variable reads empty.
    ConditionQuest* lamp = graph->GetConditionQuests().at(0);
    // "light" is not set yet; it reads empty, which does not equal 'on'.
    graph->UpdateConditionQuests();
    EXPECT_FALSE(lamp->IsSolved());
    m_variables.SetVariable("light", "on");
    graph->UpdateConditionQuests();
    EXPECT_TRUE(lamp->IsSolved());
    m_variables.SetVariable("light", "off");
    graph->UpdateConditionQuests();
    EXPECT_FALSE(lamp->IsSolved());

    // HasAvailableQuestInGroup is true for hall, which holds unsolved quests, and false for a
    // group that does not exist.
    EXPECT_TRUE(graph->HasAvailableQuestInGroup("hall"));
    EXPECT_FALSE(graph->HasAvailableQuestInGroup("cellar"));
}

// Each case is expected to stop the load through the fatal path; the expected texts are matched
// exactly as the graph words them.
TEST_F(QuestGraphTest, BrokenDataStopsWithItsMessage)
{
    struct Case {
        const char* file;
        std::string fatal;
    };
    const Case cases[] = {
        {"<q/>", "final_quest attribute not found in " + QuestFile()},
        {R"(<q final_quest="a"><g><a/></g></q>)", "type attribute not found in " + QuestFile()},
        {R"(<q final_quest="a"><g><a type="dialog"/></g><h><a type="dialog"/></h></q>)",
         "Hint system: Quest 'a' already exist!"},
        {R"(<q final_quest="a"><g><a type="inventory_item" inventory_item="k"/><b type="inventory_item" inventory_item="k"/></g></q>)",
         "Hint system: Get inventory item quest with item 'k' is already exist!"},
        {R"(<q final_quest="a"><g><a type="apply_item" drop_zone="d"/></g></q>)",
         "Dodive: Quest 'a' has empty item name !"},
        {R"(<q final_quest="a"><g><a type="condition" condition="x='1'"/></g></q>)",
         "Dodive: Quest 'a' has no layer to highlight!"},
        {R"(<q final_quest="a"><g><a type="dialog"><dependency><ghost/></dependency></a></g></q>)",
         "Hint system: Can't find 'ghost' quest to set dependency for 'a'!"},
        {R"(<q final_quest="a"><g><b type="dialog"/><a type="dialog"><dependency><b/><b/></dependency></a></g></q>)",
         "Hint system: Parent quest 'b' for 'ais already exist!"},
        // An unknown kind builds nothing: a quest depending on it misses its dependency.
        {R"(<q final_quest="a"><g><b type="teleport"/><a type="dialog"><dependency><b/></dependency></a></g></q>)",
         "Hint system: Can't find 'b' quest to set dependency for 'a'!"},
        {"<q final_quest=", "XML format error"},
    };
    for (const Case& c : cases) {
        const std::string fatal = FatalOf([&] { Load(c.file); });
        // Only the expected prefix is compared, so a message may carry trailing detail, such as
        // parser position.
        EXPECT_EQ(fatal.substr(0, c.fatal.size()), c.fatal) << c.file;
    }
    // A quest file that does not exist must raise some fatal; its text is not checked.
    EXPECT_NE(FatalOf([&] { QuestGraph(&m_variables, "data\\nothing.xml", ""); }), "<no fatal>");

    // A name the state stream cannot hold (at most 254 characters) is refused at load, in either
    // file, so that no later save fails.
    const std::string longName(255, 'q');
    const std::string quests = "<q final_quest=\"a\"><g><a type=\"dialog\"/></g></q>";
    // The message shows the first 40 characters of the name followed by "...", then the file and
    // the full length.
    EXPECT_EQ(FatalOf([&] { Load("<q final_quest=\"a\"><g><" + longName + " type=\"dialog\"/></g></q>"); }),
              "Quest '" + longName.substr(0, 40) + "...' in '" + QuestFile() +
                  "' has 255 characters (a saved state keeps at most 254)");
    EXPECT_EQ(FatalOf([&] {
                  Load(quests, "<s active=\"1\"><g><" + longName + " type=\"dialog\"/></g></s>", true);
              }),
              "Quest '" + longName.substr(0, 40) + "...' in '" + AlternativeFile() +
                  "' has 255 characters (a saved state keeps at most 254)");
    // 254 characters is the largest accepted name. In the saved stream below, a name is stored as
    // a length byte that counts its terminating zero, so 254 + 1 = 255.
    EXPECT_NE(Load("<q final_quest=\"a\"><g><" + std::string(254, 'q') + " type=\"dialog\"/></g></q>"), nullptr);
}

// An unknown type is an error log line, not a fatal; loading goes on.
TEST_F(QuestGraphTest, UnknownKindIsLoggedAndSkipped)
{
    auto graph = Load(R"(<q final_quest="gone"><g><b type="teleport"/><a type="dialog" dialog="d"/></g></q>)");
    EXPECT_EQ(LogLines(MessageManager::LevelError), (std::vector<std::string>{"Hints: Unknown quest type 'teleport'!"}));
    EXPECT_EQ(graph->FindQuest("b"), nullptr);
    EXPECT_EQ(Names(*graph->GetGroupQuests("g")), (std::vector<std::string>{"a"}));
    // A final quest name that names no quest is accepted.
    EXPECT_EQ(graph->GetFinalQuest(), nullptr);
}

TEST_F(QuestGraphTest, AlternativeQuestsJoinTheirGroups)
{
    const std::string quests = R"(<q final_quest="a"><hall><a type="dialog" dialog="x"/></hall><yard><b type="dialog" dialog="y"/></yard></q>)";
    // Missing file: one error per group, no alternatives.
    {
        // The alternative file is missing, so one error line is logged for each group of the main
        // file (hall and yard): two identical lines.
        auto graph = Load(quests, "", true);
        const std::string line = "QuestGraph: Loading alternative quest error: could not file: \"" + AlternativeFile() + "\"!";
        EXPECT_EQ(LogLines(MessageManager::LevelError), (std::vector<std::string>{line, line}));
        EXPECT_EQ(graph->GetQuests().size(), 2u);
    }
    // Active: the group's own quests first, then its alternatives; a group without a child gains nothing.
    {
        // hall gains "c" after its own "a". "cellar" is not a group of the main file, so "d" is
        // never built.
        auto graph = Load(quests, R"(<alt active="1"><hall><c type="inventory_item" inventory_item="coin"/></hall><cellar><d type="dialog"/></cellar></alt>)", true);
        EXPECT_EQ(Names(*graph->GetGroupQuests("hall")), (std::vector<std::string>{"a", "c"}));
        EXPECT_EQ(Names(*graph->GetGroupQuests("yard")), (std::vector<std::string>{"b"}));
        EXPECT_TRUE(graph->FindQuest("c")->IsAlternative());
        EXPECT_EQ(graph->FindQuest("d"), nullptr);
    }
    // "active" other than "1": nothing added.
    {
        auto graph = Load(quests, R"(<alt active="yes"><hall><c type="dialog"/></hall></alt>)", true);
        EXPECT_EQ(graph->FindQuest("c"), nullptr);
    }
    // The alternative root must carry "active"; its absence is fatal with the prefix shown.
    EXPECT_EQ(FatalOf([&] { Load(quests, R"(<alt><hall/></alt>)", true); }),
              "AutoTest: active attribute not found in " + AlternativeFile());
    EXPECT_EQ(FatalOf([&] { Load(quests, R"(<alt active="1"><hall><c/></hall></alt>)", true); }),
              "AutoTest: type attribute not found in " + AlternativeFile());
}

// The walk starts at a quest and follows its first unsolved dependency until reaching one with
// nothing unsolved left to follow; that quest is returned.
TEST_F(QuestGraphTest, LastRequiredQuestWalksBackThroughUnsolvedDependencies)
{
    auto graph = Load(R"(<q final_quest="end"><g>
  <a type="dialog"/><b type="dialog"><dependency><a/></dependency></b>
  <c type="dialog"><dependency><b/></dependency></c>
  <x type="dialog"><dependency><y/></dependency></x><y type="dialog"><dependency><x/></dependency></y>
  <end type="dialog"><dependency><c/><a/></dependency></end></g></q>)");
    // Refilled by each call with the quests walked, excluding the starting one.
    std::vector<QuestItem*> chain;
    // From end: c is its first unsolved dependency, then b, then a, which has no dependencies; a
    // is returned and the chain is c, b, a.
    EXPECT_EQ(graph->FindLastRequiredQuest("end", chain)->GetName(), "a");
    EXPECT_EQ(Names(chain), (std::vector<std::string>{"c", "b", "a"}));

    graph->FindQuest("a")->SetSolved(true);
    // With a solved, b has no unsolved dependency left, so the walk stops at b.
    EXPECT_EQ(graph->FindLastRequiredQuest("end", chain)->GetName(), "b");
    EXPECT_EQ(Names(chain), (std::vector<std::string>{"c", "b"}));

    // A cycle ends at the quest whose dependencies are all walked.
    EXPECT_EQ(graph->FindLastRequiredQuest("x", chain)->GetName(), "y");
    // From x the walk goes to y, whose only dependency x has already been walked, so y ends the
    // walk.
    EXPECT_EQ(Names(chain), (std::vector<std::string>{"y"}));

    graph->FindQuest("end")->SetSolved(true);
    // A solved start and an unknown name both give null.
    EXPECT_EQ(graph->FindLastRequiredQuest("end", chain), nullptr);
    EXPECT_EQ(graph->FindLastRequiredQuest("ghost", chain), nullptr);
}

// n plain dialog quests q0.. in one group, and the given root attributes and extra quests.
std::string ProgressFile(int n, const std::string& root, const std::string& extra = "")
{
    // final_quest is always "fin", so unless the extra quests define it, the final quest stays
    // null.
    std::string text = "<q final_quest=\"fin\" " + root + "><g>";
    // Names q0, q1 and so on are what SolveFirst looks up.
    for (int i = 0; i < n; ++i) {
        text += "<q" + std::to_string(i) + " type=\"dialog\"/>";
    }
    return text + extra + "</g></q>";
}

// Solves q0 through q(count - 1) directly, without going through any hint logic.
void SolveFirst(QuestGraph& graph, int count)
{
    for (int i = 0; i < count; ++i) {
        graph.FindQuest("q" + std::to_string(i))->SetSolved(true);
    }
}

// Progress is an integer percentage read by GetProgress after UpdateProgress computes it.
TEST_F(QuestGraphTest, ProgressFollowsSolvedQuestsAndDemoFinals)
{
    // No countable quests: 0 until the final quest is solved.
    {
        auto graph = Load(ProgressFile(0, "", "<fin type=\"dialog\" ignore_for_game_progress=\"1\"/>"));
        // With no countable quest, T is 0 and the result stays 0.
        graph->UpdateProgress(false);
        EXPECT_EQ(graph->GetProgress(), 0);
        graph->FindQuest("fin")->SetSolved(true);
        // GetProgress gives 100 right after the final quest is solved, with no new UpdateProgress
        // call.
        EXPECT_EQ(graph->GetProgress(), 100);
    }
    // Without demo finals: 100 x S / T truncated; max_demo_progress alone is not read.
    {
        auto graph = Load(ProgressFile(3, "max_demo_progress=\"40\""));
        SolveFirst(*graph, 2);
        graph->UpdateProgress(false);
        // 100 x 2 / 3 = 66.67, truncated to 66.
        EXPECT_EQ(graph->GetProgress(), 66);
        EXPECT_FLOAT_EQ(graph->GetMaxDemoProgress(), 0.0f);
    }
    // Demo finals open: 3 solved, 5 unsolved reachable, M = 40: price 5.0, progress 15, S0 3.
    {
        std::string extra = "<demo type=\"dialog\"><dependency><q0/><q3/><q4/><q5/><q6/></dependency></demo>";
        // demo_final_quests lists "ghost", which names no quest; the load still succeeds and the
        // demo final "demo" is used.
        auto graph = Load(ProgressFile(43, "demo_final_quests=\"demo|ghost\" max_demo_progress=\"40\"", extra));
        // 44 countable quests in all; q0..q2 solved, q0 reachable and solved.
        SolveFirst(*graph, 3);
        // The demo final is still unsolved, so S0 is set to the current solved count, 3.
        graph->UpdateProgress(true);
        // Total 6 is the five dependencies plus the demo final itself; only q0 among them is
        // solved. Price = 40 / (3 + 5) = 5, and progress = 3 x 5 = 15.
        EXPECT_EQ(graph->GetProgress(), 15);
        EXPECT_EQ(graph->GetDemoBaseCount(), 3u);
        EXPECT_EQ(LogLines(MessageManager::LevelMessage).back(),
                  "Progress: 15(15.000000); Price: 5.000000; Solved: 1; Total: 6; Solved total: 3");
        // Demo final solved with S = 10 of T = 44 after it: 40 + 60 x 7 / 41.
        graph->FindQuest("demo")->SetSolved(true);
        SolveFirst(*graph, 9);
        ClearLog();
        graph->UpdateProgress(true);
        EXPECT_EQ(graph->GetProgress(), 50);
        // S0 stays 3 once set, even though S has grown to 10.
        EXPECT_EQ(graph->GetDemoBaseCount(), 3u);
        // Once the demo final is solved, the log line shows only the progress, without the price
        // fields.
        EXPECT_EQ(LogLines(MessageManager::LevelMessage).back(), "Progress: 50(50.243904)");
    }
    // S = 10, T = 43, S0 = 3 give 50.5, reported as 50.
    {
        auto graph = Load(ProgressFile(43, "demo_final_quests=\"q0\" max_demo_progress=\"40\""));
        SolveFirst(*graph, 10);
        QuestGraphStateRecord record;
        record.demoBaseCount = 3;
        // ApplyState is how S0 is set without running the demo phase; q0, the demo final, is
        // already solved. 40 + 60 x 7 / 40 = 50.5.
        graph->ApplyState(record);
        graph->UpdateProgress(false);
        EXPECT_EQ(graph->GetProgress(), 50);
    }
    // A demo final ignored for progress neither counts nor opens its dependencies.
    {
        auto graph = Load(ProgressFile(4, "demo_final_quests=\"demo\" max_demo_progress=\"40\"",
                                       "<demo type=\"dialog\" ignore_for_game_progress=\"1\"><dependency><q1/></dependency></demo>"));
        SolveFirst(*graph, 2);
        // The ignored demo final gives Solved 0 and Total 0 in the log, so no quest is reachable
        // through it.
        graph->UpdateProgress(true);
        // S = 2, R = 0: price 20, progress 40.
        EXPECT_EQ(graph->GetProgress(), 40);
        EXPECT_EQ(LogLines(MessageManager::LevelMessage).back(),
                  "Progress: 40(40.000000); Price: 20.000000; Solved: 0; Total: 0; Solved total: 2");
    }
}

// Demo prices that a float cannot hold (10 / 3, 10 / 6): a whole percentage is shown as itself, not a
// point below.
TEST_F(QuestGraphTest, WholePercentagesAreNeverAPointShort)
{
    struct Case {
        const char* extra;
        int expected;
        const char* log;
    } cases[] = {
        // S = 3, nothing reachable (the demo final is ignored): 3 x 10 / 3.
        {"<demo type=\"dialog\" ignore_for_game_progress=\"1\"/>", 10,
         "Progress: 10(10.000000); Price: 3.333333; Solved: 0; Total: 0; Solved total: 3"},
        // S = 3, three unsolved reachable: 3 x 10 / 6.
        {"<demo type=\"dialog\"><dependency><q3/><q4/></dependency></demo>", 5,
         "Progress: 5(5.000000); Price: 1.666667; Solved: 0; Total: 3; Solved total: 3"},
    };
    for (const Case& c : cases) {
        auto graph = Load(ProgressFile(6, "demo_final_quests=\"demo\" max_demo_progress=\"10\"", c.extra));
        SolveFirst(*graph, 3);
        ClearLog();
        graph->UpdateProgress(true);
        // The result must come out as exactly 10 and 5, not one point lower after truncation.
        EXPECT_EQ(graph->GetProgress(), c.expected) << c.extra;
        EXPECT_EQ(LogLines(MessageManager::LevelMessage).back(), c.log);
    }
}

// Each row sets S0 through ApplyState, then checks that the formula's result is clamped to 0..100.
TEST_F(QuestGraphTest, ProgressStaysWithinItsRange)
{
    struct Case {
        int quests;
        int solved;
        LumoraEngine::u32 base;
        const char* root;
        int expected;
    };
    // Row 1: (1 - 3) / (4 - 3) = -2, clamped to 0. Row 2: (4 - 9) / (4 - 9) = 1, giving 100. Row
    // 3: 0 / 0 is taken as 0.
    const Case cases[] = {
        {4, 1, 3, "", 0},                   // S below S0
        {4, 4, 9, "", 100},                 // S0 above S and T: both differences negative
        {4, 4, 4, "", 0},                   // zero divisor
        {4, 2, 0, "demo_final_quests=\"q3\" max_demo_progress=\"1e30\"", 100},  // huge M, demo open
        {4, 3, 0, "demo_final_quests=\"q0\" max_demo_progress=\"1e30\"", 100},  // huge M, demo done
        {4, 3, 0, "demo_final_quests=\"q0\" max_demo_progress=\"-1e30\"", 0},   // huge negative M
    };
    for (const Case& c : cases) {
        auto graph = Load(ProgressFile(c.quests, c.root));
        SolveFirst(*graph, c.solved);
        QuestGraphStateRecord record;
        record.demoBaseCount = c.base;
        graph->ApplyState(record);
        graph->UpdateProgress(false);
        EXPECT_EQ(graph->GetProgress(), c.expected) << c.solved << " of " << c.quests << ", S0 " << c.base;
    }
}

// Adds helpers that push a graph's state through a real file, so the tests can compare its exact
// bytes.
class StateStreamTest : public QuestGraphTest {
protected:
    // The writer is closed before the file is read back, so every byte is on disk when it is
    // compared.
    std::vector<LumoraEngine::u8> Save(QuestGraph& graph)
    {
        const std::wstring path = Folder().Wide() + L"/state.bin";
        {
            LumoraEngine::FileBinary file(path, 1, 0);
            graph.SaveState(file);
            file.Close();
        }
        return LumoraTest::ReadFileBytes(Folder().Path() / "state.bin");
    }
    // Writes the given bytes as the state file, then loads them into the graph.
    void LoadFrom(QuestGraph& graph, const std::vector<LumoraEngine::u8>& bytes)
    {
        LumoraTest::WriteFileBytes(Folder().Path() / "state.bin", bytes);
        LumoraEngine::FileBinary file(Folder().Wide() + L"/state.bin", 0, 1 << 20);
        graph.LoadState(file);
    }
};

// Stream layout, read from the expected bytes: 4-byte little-endian S0, 4-byte count, then per
// quest a length byte that counts the terminating zero, the name, a zero, and a solved byte.
TEST_F(StateStreamTest, BytesInNameOrderAndReadBack)
{
    const std::string file = ProgressFile(0, "demo_final_quests=\"b\" max_demo_progress=\"50\"",
                                          "<b type=\"dialog\"/><a type=\"dialog\"/><B type=\"dialog\"/>");
    auto graph = Load(file);
    graph->FindQuest("a")->SetSolved(true);
    // SaveState computes the progress first: S0 becomes 1.
    const std::vector<LumoraEngine::u8> expected = {1, 0, 0, 0, 3, 0, 0, 0,      //
                                                    2, 'B', 0, 0, 2, 'a', 0, 1, //
                                                    2, 'b', 0, 0};
    // Only "a" is solved and the demo final "b" is not, so S0 = 1.
    EXPECT_EQ(Save(*graph), expected);

    auto other = Load(file);
    LoadFrom(*other, expected);
    EXPECT_TRUE(other->FindQuest("a")->IsSolved());
    EXPECT_FALSE(other->FindQuest("b")->IsSolved());
    // S0 comes back from the first four bytes.
    EXPECT_EQ(other->GetDemoBaseCount(), 1u);

    // A quest lost since: the others are restored, the name skipped.
    auto smaller = Load(ProgressFile(0, "", "<a type=\"dialog\"/><b type=\"dialog\"/>"));
    // "gone" names no quest and is skipped. The solved byte 7 for "b" still reads as solved,
    // because only zero reads unsolved.
    LoadFrom(*smaller, {0, 0, 0, 0, 3, 0, 0, 0, 5, 'g', 'o', 'n', 'e', 0, 1, 2, 'a', 0, 1, 2, 'b', 0, 7});
    EXPECT_TRUE(smaller->FindQuest("a")->IsSolved());
    EXPECT_TRUE(smaller->FindQuest("b")->IsSolved());

    // A cut stream or a huge count is a FileError and changes nothing.
    auto fresh = Load(ProgressFile(0, "", "<a type=\"dialog\"/><b type=\"dialog\"/>"));
    // The stream stops inside b's record. The later check that "a" is still unsolved shows that
    // a's complete record was not applied either.
    EXPECT_THROW(LoadFrom(*fresh, {0, 0, 0, 0, 2, 0, 0, 0, 2, 'a', 0, 1, 2, 'b'}), LumoraEngine::FileError);
    // The count 0xFFFFFFFF is larger than the records present.
    EXPECT_THROW(LoadFrom(*fresh, {0, 0, 0, 0, 255, 255, 255, 255, 2, 'a', 0, 1}), LumoraEngine::FileError);
    EXPECT_FALSE(fresh->FindQuest("a")->IsSolved());
}

// Delimiters come out as single tokens of kind 0; the text between them is one kind 1 token, with
// inner blanks kept.
TEST(ConditionTokens, DelimitersAreTokensAndWordsKeepBlanks)
{
    const std::vector<ConditionToken> tokens = TokenizeCondition("(a b|!c)", "()!|^=");
    std::vector<std::string> texts;
    std::vector<int> kinds;
    for (const ConditionToken& token : tokens) {
        texts.push_back(token.text);
        kinds.push_back(token.kind);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"(", "a b", "|", "!", "c", ")"}));
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 0, 0, 1, 0}));
    // An empty condition yields no tokens.
    EXPECT_TRUE(TokenizeCondition("", "|").empty());
}

} // namespace

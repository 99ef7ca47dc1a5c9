/*
 * Tests NavigationGraph over small XML worlds. Each Load writes a fixed file of three quests plus
 * the given navigation XML through the fixture, then builds a QuestGraph over the fixture's
 * variables and a NavigationGraph on it. The tests then solve quests to check how transition
 * conditions are rewritten and how quests lock or disable transitions. They also check
 * reachability, path finding, path enumeration order, and the fatal messages raised by broken
 * navigation data.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/TextTools.h"
#include "quest/NavigationGraph.h"
#include "quest/QuestGraph.h"
#include "quest/support/QuestFixture.h"
#include "scene/SceneVariableManager.h"

using namespace QuestEngine;
using QuestTest::FatalOf;
using QuestTest::QuestFixture;

namespace {

// Quests a, b and c are the only names that conditions and disable lists may refer to.
const char* kQuests = R"(<q final_quest="a"><g>
  <a type="dialog"/><b type="dialog"/><c type="dialog"/></g></q>)";

class NavigationGraphTest : public QuestFixture {
protected:
    // Both graphs are rebuilt on each call, so one test can load several navigation files in turn.
    NavigationGraph& Load(const std::string& navigation)
    {
        WriteWorld(kQuests, navigation);
        m_quests = std::make_unique<QuestGraph>(&m_variables, QuestFile(), "");
        m_graph = std::make_unique<NavigationGraph>(m_quests.get(), NavigationFile());
        return *m_graph;
    }
    // Passing false marks a quest unsolved again, which lets a case table flip quests both ways.
    void Solve(const char* quest, bool solved = true) { m_quests->FindQuest(quest)->SetSolved(solved); }
    LocationNode* At(const char* name) { return m_graph->FindLocation(name); }

    static std::vector<std::string> Names(const std::vector<LocationNode*>& locations)
    {
        std::vector<std::string> names;
        for (const LocationNode* location : locations) {
            names.push_back(location->GetName());
        }
        return names;
    }
    static std::vector<std::string> Texts(const NavigationPathList& paths)
    {
        std::vector<std::string> texts;
        for (const auto& path : paths) {
            texts.push_back(LumoraEngine::WideToString(path->ToString()));
        }
        return texts;
    }

    SceneTools::SceneVariableManager m_variables;
    std::unique_ptr<QuestGraph> m_quests;
    std::unique_ptr<NavigationGraph> m_graph;
};

TEST_F(NavigationGraphTest, ConditionsAreRewrittenAndLockByQuests)
{
    NavigationGraph& graph = Load(R"(<nav start_location="hall">
  <hall map_location="house">
    <yard layer="door" condition="a | !b" waste_hint="1" weight="3"/>
    <cellar layer="stairs|trapdoor"><disable><c/></disable></cellar>
    <attic condition="a^a"/>
  </hall>
  <yard map_location="garden"/><cellar map_location="house"/><attic map_location="house"/>
</nav>)");
    EXPECT_EQ(graph.GetStartLocation(), "hall");
    LocationNode* hall = At("hall");
    ASSERT_EQ(hall->GetTransitionCount(), 3u);
    const Transition* yard = hall->FindTransitionTo(At("yard"));
    // Each bare quest name becomes "(name='1')" and the operators are kept, so "a | !b" reads
    // "(a='1')|!(b='1')".
    EXPECT_EQ(yard->GetConditionText(), "(a='1')|!(b='1')");
    EXPECT_EQ(yard->GetLayer(), "door");
    EXPECT_TRUE(yard->IsWasteHint());
    EXPECT_FLOAT_EQ(yard->GetWeight(), 3.0f);
    const Transition* cellar = hall->FindTransitionTo(At("cellar"));
    EXPECT_FALSE(cellar->IsWasteHint());
    // A transition with no weight attribute gets 0.5.
    EXPECT_FLOAT_EQ(cellar->GetWeight(), 0.5f);
    EXPECT_EQ(cellar->GetDisableQuest(), m_quests->FindQuest("c"));
    // A name written twice has a slot per occurrence.
    const Transition* attic = hall->FindTransitionTo(At("attic"));
    // "a^a" names a twice, giving two condition slots.
    EXPECT_EQ(attic->GetConditionQuests().size(), 2u);

    struct Case {
        bool a, b;
        bool locked;
        const char* firstUnsolved;
    };
    // The yard is locked only when a is unsolved and b is solved. The first unsolved quest is
    // still a when a and b are both unsolved, even though the way is open. The attic's "a^a" locks
    // exactly while a is unsolved.
    const Case cases[] = {{false, false, false, "a"}, {false, true, true, "a"}, {true, true, false, nullptr}};
    for (const Case& c : cases) {
        Solve("a", c.a);
        Solve("b", c.b);
        EXPECT_EQ(yard->IsLocked(), c.locked) << c.a << c.b;
        const QuestItem* unsolved = yard->GetFirstUnsolvedConditionQuest();
        EXPECT_EQ(unsolved == nullptr ? std::string("-") : unsolved->GetName(),
                  c.firstUnsolved == nullptr ? "-" : c.firstUnsolved);
        EXPECT_EQ(attic->IsLocked(), !c.a);
    }
    EXPECT_FALSE(cellar->IsLocked());
    EXPECT_FALSE(cellar->IsDisabled());
    Solve("c");
    // Solving a quest listed under disable turns the transition off; this is separate from
    // locking, which stays false.
    EXPECT_TRUE(cellar->IsDisabled());

    std::vector<LocationNode*> house;
    graph.FindLocationsByMapLocation("house", house);
    // The names come back alphabetically, not in declaration order with hall first.
    EXPECT_EQ(Names(house), (std::vector<std::string>{"attic", "cellar", "hall"}));
}

TEST_F(NavigationGraphTest, SearchesFollowTheirRules)
{
    // hall -> yard (locked by a) -> shed; hall -> cellar (disabled by c) -> shed; cellar -> vault.
    NavigationGraph& graph = Load(R"(<nav>
  <hall><yard condition="a"/><cellar><disable><c/></disable></cellar></hall>
  <yard><shed/><hall/></yard>
  <cellar><shed/><vault/></cellar>
  <shed/><vault/>
</nav>)");
    Solve("c");
    // With no start_location attribute, the start location is empty.
    EXPECT_EQ(graph.GetStartLocation(), "");

    std::vector<LocationNode*> reachable;
    graph.GetReachableLocations(At("hall"), reachable);
    // The locked yard is skipped, but the disabled cellar is still crossed. Each location appears
    // once, with the start first.
    EXPECT_EQ(Names(reachable), (std::vector<std::string>{"hall", "cellar", "shed", "vault"}));
    Solve("a");
    graph.GetReachableLocations(At("hall"), reachable);
    EXPECT_EQ(Names(reachable), (std::vector<std::string>{"hall", "yard", "cellar", "shed", "vault"}));
    Solve("a", false);

    NavigationPath path;
    // Path finding also goes through the disabled cellar, since it is the only way to the vault.
    EXPECT_TRUE(graph.FindPath(At("hall"), At("vault"), path));
    EXPECT_EQ(LumoraEngine::WideToString(path.ToString()), "hall -> cellar -> vault");
    // A path from a location to itself answers false but still holds that one location and no
    // transition.
    EXPECT_FALSE(graph.FindPath(At("hall"), At("hall"), path));
    EXPECT_EQ(LumoraEngine::WideToString(path.ToString()), "hall");
    EXPECT_EQ(path.GetFirstTransition(), nullptr);

    // Locked ways are listed, disabled ones never.
    NavigationPathList paths;
    // Enumeration lists the locked way through the yard and never the disabled one through the
    // cellar; the path reports the hall-to-yard transition as its first locked one.
    graph.EnumeratePaths(At("hall"), At("shed"), paths);
    EXPECT_EQ(Texts(paths), (std::vector<std::string>{"hall -> yard -> shed"}));
    EXPECT_EQ(paths[0]->GetFirstLockedTransition(), At("hall")->FindTransitionTo(At("yard")));
    paths.clear();
    graph.EnumeratePaths(At("hall"), At("vault"), paths);
    // The vault is reached only through the disabled cellar, so no path is listed.
    EXPECT_TRUE(paths.empty());
    paths.clear();
    graph.EnumeratePaths(At("hall"), At("hall"), paths);
    // Unlike FindPath, enumerating from a location to itself gives one path holding just that
    // location.
    EXPECT_EQ(Texts(paths), (std::vector<std::string>{"hall"}));
}

TEST_F(NavigationGraphTest, EnumerationOrderIsFirstPathThenCopiesInCreationOrder)
{
    NavigationGraph& graph = Load(R"(<nav>
  <s><a/><b/><c/></s>
  <a><t/><b/></a>
  <b><t/></b>
  <c><dead/></c>
  <t/><dead/>
</nav>)");
    NavigationPathList paths;
    graph.EnumeratePaths(At("s"), At("t"), paths);
    // The path through c to the dead end yields nothing. The two-step paths come before the
    // three-step path through a and b.
    EXPECT_EQ(Texts(paths), (std::vector<std::string>{"s -> a -> t", "s -> b -> t", "s -> a -> b -> t"}));
}

TEST_F(NavigationGraphTest, BrokenDataStopsWithItsMessage)
{
    struct Case {
        const char* file;
        const char* fatal;
    };
    // The cases are a duplicate location, a duplicate transition from one location, a transition
    // to an undeclared location, and a condition naming an unknown quest.
    const Case cases[] = {
        {"<n><x/><x/></n>", "Hints navigation: Location 'x' already exist!"},
        {"<n><x><y/><y/></x><y/></n>", "Transition to 'y' is already exist!"},
        {"<n><x><z/></x></n>", "Hints: Cannot find 'z' location!"},
        {"<n><x><x condition=\"a|ghost\"/></x></n>",
         "QuestEngine::Transition constructor.\n No such quest 'ghost' in quest graph"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FatalOf([&] { Load(c.file); }), c.fatal) << c.file;
    }
    // A disable quest that names no quest is silently none.
    Load("<n><x><x><disable><ghost/></disable></x></x></n>");
    // A location may have a transition to itself.
    EXPECT_EQ(At("x")->GetTransition(0)->GetDisableQuest(), nullptr);
}

} // namespace

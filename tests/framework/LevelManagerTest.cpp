/*
 * Checks that LevelManagerBase reads "data/levels/levels.xml" from the folder the file manager is
 * pointed at and builds stage and level records in document order. It also checks that a missing,
 * empty or broken file raises a FatalError and leaves no stages. Each test writes the XML into a
 * ScratchFolder, calls UseFileManager on it, and then calls Load on a TestLevelManager. The last
 * tests cover the load announcement that GameLogicBase logs and how it handles pause requests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "framework/GameLogicBase.h"
#include "framework/LevelManagerBase.h"
#include "framework/support/FrameworkLog.h"
#include "framework/support/TestProfile.h"
#include "gametools/xml/XMLNode.h"
#include "support/TestFiles.h"

using namespace GameFramework;
using LumoraTest::ScratchFolder;

namespace {

// Load gets plain base records through these two factory overrides; stagesMade counts how many
// stage records Load asked for.
class TestLevelManager : public LevelManagerBase {
public:
    StageRecord* CreateStageRecord() override
    {
        ++stagesMade;
        return new StageRecord();
    }
    LevelRecord* CreateLevelRecord() override { return new LevelRecord(); }
    int stagesMade = 0;
};

// Only whole log lines are compared, so the text must match exactly, including any trailing
// newline.
bool Logged(const std::wstring& text)
{
    const std::vector<std::wstring> lines = LumoraTest::LogLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

} // namespace

TEST(LevelManagerBase, StagesAndLevelsInDocumentOrder)
{
    ScratchFolder root("levels_two_stages");
    // The comment between stages and the text inside stage 'b' must not count as stages or levels,
    // and the self-closed 'empty' stage must still give a stage with zero levels.
    root.Write("data/levels/levels.xml", "<levels>\n"
                                         "  <stage name='a'><level place='p0'/><level place='p1'/><level place='p2'/></stage>\n"
                                         "  <!-- a comment between stages -->\n"
                                         "  <stage name='b'>text<level place='q0'/><level place='q1'/></stage>\n"
                                         "  <stage name='empty'/>\n"
                                         "</levels>\n");
    LumoraTest::UseFileManager(root.Wide());
    // The log is cleared right before Load so that Logged sees only the lines this load wrote.
    LumoraTest::ClearLog();
    TestLevelManager levels;
    levels.Load();
    // 3 stages and 3 + 2 + 0 = 5 levels.
    EXPECT_TRUE(Logged(L"Level Manager: Found 3 stages with 5 levels...\n"));
    ASSERT_EQ(3, levels.GetStageCount());
    const int counts[] = {3, 2, 0};
    for (int s = 0; s < 3; ++s) {
        const StageRecord* stage = levels.GetStage(s);
        EXPECT_EQ(s, stage->stageIndex);
        EXPECT_EQ(counts[s], stage->levelCount);
        ASSERT_EQ(static_cast<size_t>(counts[s]), levels.GetLevels(s).size());
        for (int l = 0; l < counts[s]; ++l) {
            const LevelRecord* level = levels.GetLevel(s, l);
            EXPECT_EQ(s, level->stageIndex);
            EXPECT_EQ(l, level->levelIndex);
            // "pq"[s] picks 'p' for stage 0 and 'q' for stage 1, so stage 1, level 0 expects "q0".
            // Stage 2 has no levels, so the loop never reads index 2.
            EXPECT_EQ(std::string(1, "pq"[s]) + std::to_string(l), level->element->GetAttribute("place"));
        }
    }
    EXPECT_STREQ("empty", levels.GetStage(2)->element->GetAttribute("name"));
    // Stage 1 holds only levels 0 and 1, so index 2 is out of range and yields null.
    EXPECT_EQ(nullptr, levels.GetLevel(1, 2));
    EXPECT_EQ(5, levels.GetTotalLevelCount());
    std::vector<std::string> resources;
    levels.GetLevelResources(levels.GetLevel(0, 0), resources);
    EXPECT_TRUE(resources.empty());

    // The announcement numbers from 1; a level without "place" is announced with an empty one.
    LumoraTest::ClearLog();
    { GameLogicBase logic(nullptr, levels.GetLevel(0, 0)); }
    const std::vector<std::wstring> lines = LumoraTest::LogLines();
    // A blank line comes first, then the announcement. Unlike the stage count line, this one
    // carries no trailing newline.
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"", lines[0]);
    EXPECT_EQ(L"Loading level 1-1 (p0) ...", lines[1]);
}

TEST(LevelManagerBase, LevelWithoutPlaceIsAnnouncedEmpty)
{
    ScratchFolder root("levels_no_place");
    root.Write("data/levels/levels.xml", "<levels><stage/><stage><level/><level/></stage></levels>");
    LumoraTest::UseFileManager(root.Wide());
    TestLevelManager levels;
    levels.Load();
    LumoraTest::ClearLog();
    GameLogicBase logic(nullptr, levels.GetLevel(1, 1));
    // Stage index 1 and level index 1 are announced as "2-2".
    EXPECT_TRUE(Logged(L"Loading level 2-2 () ..."));
}

TEST(LevelManagerBase, BadFilesAreFatal)
{
    // The expected message quotes the path with backslashes.
    const std::wstring message = L"Incorrect \"data\\levels\\levels.xml\" file format";
    const struct {
        const char* tag;
        const char* text; // null: no file
        bool formatMessage;
    } cases[] = {
        {"levels_missing", nullptr, false},
        {"levels_empty", "", true},
        {"levels_comment_only", "<!-- nothing -->", true},
        {"levels_broken", "<levels><stage>", false},
    };
    // "levels_missing" writes no file at all. Only the empty and comment-only cases must carry the
    // format message; the others only need to throw FatalError.
    for (const auto& c : cases) {
        ScratchFolder root(c.tag);
        if (c.text != nullptr) {
            root.Write("data/levels/levels.xml", c.text);
        }
        LumoraTest::UseFileManager(root.Wide());
        TestLevelManager levels;
        try {
            levels.Load();
            // Load returning normally counts as a failure for every case.
            ADD_FAILURE() << c.tag << ": no error";
        } catch (const LumoraEngine::FatalError& error) {
            if (c.formatMessage) {
                EXPECT_EQ(message, error.GetMessage()) << c.tag;
            }
        }
        // Even after the throw, no stage from a partly read file may remain.
        EXPECT_EQ(0, levels.GetStageCount()) << c.tag;
    }
}

// States 0 and 1 follow the request (true gives 1, false gives 0), while states 2 and 3 stay as
// they are.
TEST(GameLogicBase, PauseRequestsLeaveStatesTwoAndThree)
{
    const struct {
        int state;
        bool pause;
        int expected;
    } cases[] = {
        {0, true, 1}, {0, false, 0}, {1, true, 1}, {1, false, 0},
        {2, true, 2}, {2, false, 2}, {3, true, 3}, {3, false, 3},
    };
    for (const auto& c : cases) {
        GameLogicBase logic(nullptr, nullptr);
        logic.SetState(c.state);
        logic.RequestPause(c.pause);
        EXPECT_EQ(c.expected, logic.GetState()) << c.state << " " << c.pause;
    }
}

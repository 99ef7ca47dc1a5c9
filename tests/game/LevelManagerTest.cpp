/*
 * Tests how LevelManager reads the data/levels/levels.xml that each test writes first through the
 * QuestFixture. Each child of <levels> is a stage, and its <level> elements are numbered in
 * document order, so a LevelLocation is {stage, level}. Every test builds a LevelManager after
 * writing the file, so the file is read at construction. Fatal errors are caught with FatalOf,
 * which gives "<no fatal>" when none is raised, and logged errors are read back with LogLines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "game/play/level/LevelManager.h"
#include "quest/support/QuestFixture.h"

using namespace TheGame;
using QuestTest::FatalOf;

namespace {

// Stage 0 is <main> and stage 1 is <bonus>. "hall" appears twice, one level has no place
// attribute, and the resource list holds one empty <list/>, which the resource test expects to be
// skipped with one logged error.
const char* const kTwoStages =
    "<levels>\n"
    " <main start_place='hall' jump_to_scene='s0' second_hour_start_scene='hour'>\n"
    "  <level place='hall' scene_folder='hall'>\n"
    "   <resources> <list file_name='data\\ui\\a.xml'/> <list/> <list file_name='b.xml'/> </resources>\n"
    "  </level>\n"
    "  <level scene_folder='no_place'/>\n"
    "  <level place='Garden'/>\n"
    "  <level place='hall'/>\n"
    " </main>\n"
    " <bonus jump_to_scene='s1' second_hour_start_scene='not read'>\n"
    "  <level place='cellar'/><level place='garden'/>\n"
    " </bonus>\n"
    "</levels>\n";

class LevelManagerTest : public QuestTest::QuestFixture {
protected:
    void WriteLevels(const std::string& text) { Write("data/levels/levels.xml", text); }
};

// Matching is exact and case-sensitive: "GARDEN", "" and the prefix "hal" all fail, and
// FindLevelByPlace reports a fatal for any place HasPlace rejects.
TEST_F(LevelManagerTest, PlacesAreFoundExactlyInDocumentOrder)
{
    WriteLevels(kTwoStages);
    LevelManager levels;
    struct Case {
        const char* place;
        bool found;
        LevelLocation at;
    } const cases[] = {
        {"hall", true, {0, 0}},   // the first of two equal places
        {"Garden", true, {0, 2}}, // the level without "place" keeps its index
        {"garden", true, {1, 1}},
        {"cellar", true, {1, 0}},
        {"GARDEN", false, {}},
        {"", false, {}},
        {"hal", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        EXPECT_EQ(levels.HasPlace(c.place), c.found);
        if (c.found) {
            EXPECT_EQ(levels.FindLevelByPlace(c.place), c.at);
        } else {
            EXPECT_EQ(FatalOf([&] { levels.FindLevelByPlace(c.place); }),
                      std::string("Can't find level by place name '") + c.place + "'!");
        }
    }
}

TEST_F(LevelManagerTest, StageAttributes)
{
    WriteLevels(kTwoStages);
    {
        LevelManager levels;
        EXPECT_EQ(levels.GetStartPlace(false), (LevelLocation{0, 0}));
        EXPECT_EQ(levels.GetStartPlace(true), (LevelLocation{0, 0})); // no "start_place"
        EXPECT_STREQ(levels.GetJumpToScene(0), "s0");
        EXPECT_STREQ(levels.GetJumpToScene(1), "s1");
        EXPECT_EQ(levels.GetJumpToScene(2), nullptr);
        EXPECT_EQ(levels.GetJumpToScene(-1), nullptr);
        EXPECT_STREQ(levels.GetSecondHourStartScene(), "hour");
    }
    // Here only stage 1 has start_place, so the bonus start is {1,0}. Only stage 0's
    // second_hour_start_scene is read, so "b only" gives nullptr, and stage 0 has no
    // jump_to_scene.
    WriteLevels("<levels><a><level place='x'/><level place='y'/></a>"
                "<b start_place='z' second_hour_start_scene='b only'><level place='z'/></b></levels>");
    LevelManager levels;
    EXPECT_EQ(levels.GetStartPlace(false), (LevelLocation{0, 0}));
    EXPECT_EQ(levels.GetStartPlace(true), (LevelLocation{1, 0}));
    EXPECT_EQ(levels.GetJumpToScene(0), nullptr);
    EXPECT_EQ(levels.GetSecondHourStartScene(), nullptr);
}

TEST_F(LevelManagerTest, ResourcesInDocumentOrder)
{
    WriteLevels(kTwoStages);
    LevelManager levels;
    // The preset "kept" entry shows that GetLevelResources appends to the vector instead of
    // replacing it.
    std::vector<std::string> files = {"kept"};
    ClearLog();
    levels.GetLevelResources(LevelLocation{0, 0}, files);
    EXPECT_EQ(files, (std::vector<std::string>{"kept", "data\\ui\\a.xml", "b.xml"}));
    ASSERT_EQ(LogLines(LumoraEngine::MessageManager::LevelError).size(), 1u);
    EXPECT_NE(LogLines(LumoraEngine::MessageManager::LevelError)[0].find("'hall'"), std::string::npos);

    files.clear();
    // A level with no resources and a stage index past the end (5) both leave the vector empty.
    levels.GetLevelResources(LevelLocation{0, 2}, files);
    levels.GetLevelResources(LevelLocation{5, 0}, files);
    EXPECT_TRUE(files.empty());
}

// There are 300 levels, so indices 256 and 257 must stay distinct. An 8-bit index would wrap 257
// to 1 and find "p1".
TEST_F(LevelManagerTest, LevelsPastTheEightBitRange)
{
    std::string text = "<levels><big start_place='p257'>";
    for (int i = 0; i < 300; ++i) {
        text += "<level place='p" + std::to_string(i) + "'/>";
    }
    WriteLevels(text + "</big></levels>");
    LevelManager levels;
    EXPECT_EQ(levels.FindLevelByPlace("p257"), (LevelLocation{0, 257}));
    EXPECT_EQ(levels.FindLevelByPlace("p256"), (LevelLocation{0, 256}));
    EXPECT_EQ(levels.GetStartPlace(false), (LevelLocation{0, 257}));

    // One stage: the bonus part has no stage to start in.
    ClearLog();
    EXPECT_EQ(levels.GetStartPlace(true), (LevelLocation{0, 0}));
    // The fallback to {0,0} still logs exactly one LevelError.
    EXPECT_EQ(LogLines(LumoraEngine::MessageManager::LevelError).size(), 1u);
}

// The profile keeps place and subscreen names (a place names its scene's record and snapshot):
// names longer than a saved state holds are refused when the file is read.
TEST_F(LevelManagerTest, NamesTheProfileCannotKeepAreRefusedAtLoad)
{
    // A name of 255 characters is one past the 254 a saved state keeps. The message quotes only
    // its first 40 characters, followed by "...". The third case, at exactly 254 characters, loads
    // with no fatal.
    const std::string longName(255, 'n');
    const std::string tail = "...' in 'data\\levels\\levels.xml' has 255 characters (a saved state keeps at most 254)";
    struct Case {
        std::string level;
        std::string fatal;
    } const cases[] = {
        {"<level place='" + longName + "'/>", "Place '" + longName.substr(0, 40) + tail},
        {"<level place='hall'><subscreens><desk><" + longName + "/></desk></subscreens></level>",
         "Subscreen '" + longName.substr(0, 40) + tail},
        {"<level place='" + std::string(254, 'n') + "'><subscreens><desk/></subscreens></level>", "<no fatal>"},
    };
    for (const Case& c : cases) {
        WriteLevels("<levels><main>" + c.level + "</main></levels>");
        EXPECT_EQ(FatalOf([] { LevelManager levels; }), c.fatal);
    }
}

// No file is written here, so the constructor finds no levels.xml. The test only checks that some
// fatal is raised, not which one.
TEST_F(LevelManagerTest, MissingFileIsTheBasesError)
{
    EXPECT_NE(FatalOf([] { LevelManager levels; }), "<no fatal>");
}

} // namespace

/*
 * Tests how ScoreManager reads its plate and settings XML tables and how a ScoreState block is
 * written to and read from a binary file. The fixture writes the two tables under its folder, or
 * saves a state to a file and returns its bytes, or writes given bytes and loads a state from
 * them. The tests cover field parsing, fatal messages for broken tables, the exact byte layout,
 * and blocks refused whole. They also check that an overlong name is refused before any byte is
 * written.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "game/play/score/ScoreManager.h"
#include "game/play/score/ScoreQueue.h"
#include "game/session/ScoreState.h"
#include "quest/support/QuestFixture.h"

using namespace TheGame;
using LumoraEngine::FileBinary;
using LumoraEngine::FileError;
using LumoraEngine::u8;
using QuestTest::FatalOf;
using Bytes = std::vector<u8>;

namespace {

// The manager is handed backslash paths, while WriteTables writes the same two files with forward
// slashes under the fixture folder.
const char* const kPlates = "data\\score_system\\score.xml";
const char* const kSettings = "data\\score_system\\score_settings.xml";

class ScoreTest : public QuestTest::QuestFixture {
protected:
    void WriteTables(const std::string& plates, const std::string& settings)
    {
        Write("data/score_system/score.xml", plates);
        Write("data/score_system/score_settings.xml", settings);
    }
    Bytes Saved(const ScoreState& state)
    {
        // The inner scope closes the file before its bytes are read back from disk.
        const std::wstring path = Folder().Wide() + L"/score.bin";
        {
            FileBinary file(path, 1, 0);
            state.Save(file);
            file.Close();
        }
        return LumoraTest::ReadFileBytes(Folder().Path() / "score.bin");
    }
    void Load(ScoreState& state, const Bytes& bytes)
    {
        LumoraTest::WriteFileBytes(Folder().Path() / "in.bin", bytes);
        FileBinary file(Folder().Wide() + L"/in.bin", 0, 1 << 20);
        state.Load(file);
    }
};

TEST_F(ScoreTest, PlatesAndSettingsFillTheTables)
{
    // The table holds a plate without points, a bonus whose icon and add_score are given, and two
    // plates named alike, with stray text between them.
    WriteTables("<score>"
                "<plate name='found' icon_name='icons/found'/>"
                "<bonus name='quick' points='250' icon_name='ignored' add_score='0'/>"
                "<plate name='twice' points='1'/> stray text <plate name='twice' points='4000000000' add_score='7'/>"
                "</score>",
                "<s><other value='9 9'/><popup_displacement value='12'/></s>");
    ScoreManager scores(kPlates, kSettings);
    // There are three entries because the second 'twice' takes the place of the first.
    ASSERT_EQ(scores.GetEntryCount(), 3u);

    const ScoreEntry* found = scores.FindEntry("found");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, 1);
    // A plate with no points attribute keeps -1; a bonus keeps no icon name, though one was given.
    EXPECT_EQ(found->points, -1);
    EXPECT_EQ(found->iconName, "icons/found");
    EXPECT_TRUE(found->addScore);

    const ScoreEntry* quick = scores.FindEntry("quick");
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->kind, 0);
    EXPECT_EQ(quick->points, 250);
    EXPECT_EQ(quick->iconName, "");
    EXPECT_FALSE(quick->addScore);

    // The later element replaces the earlier one; points are read unsigned into 32 bits.
    const ScoreEntry* twice = scores.FindEntry("twice");
    ASSERT_NE(twice, nullptr);
    // 4000000000 does not fit a signed 32-bit value, so it is compared after a cast back to
    // unsigned.
    EXPECT_EQ(static_cast<LumoraEngine::u32>(twice->points), 4000000000u);
    EXPECT_TRUE(twice->addScore);

    // One number sets x only.
    EXPECT_EQ(scores.GetPopupDisplacement().x, 12.0f);
    EXPECT_EQ(scores.GetPopupDisplacement().y, 0.0f);
}

TEST_F(ScoreTest, BrokenTablesEndTheRun)
{
    // These settings are valid, so the first three cases fail on the plate table alone.
    const std::string good = "<s><popup_displacement value='1 2'/></s>";
    struct Case {
        const char* plates;
        const char* settings;
        const char* fatal; // the start of the fatal message
    } const cases[] = {
        {nullptr, good.c_str(), ""},
        {"<score><plate", good.c_str(), ""},
        {"", good.c_str(), "Incorrect"},
        {"<score/>", "<!-- nothing -->", "Incorrect"},
        {"<score/>", "<s><popup_displacement/></s>",
         "ScoreManager:LoadSettings(): score_settings.xml : 'popup_displacement' node has no 'value' attribute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plates ? c.plates : "<none>");
        // Clearing the data folder on each pass keeps the previous case's plate file from
        // satisfying the case that has none.
        std::filesystem::remove_all(Folder().Path() / "data");
        if (c.plates != nullptr) {
            Write("data/score_system/score.xml", c.plates);
        }
        Write("data/score_system/score_settings.xml", c.settings);
        const std::string fatal = FatalOf([] { ScoreManager scores(kPlates, kSettings); });
        EXPECT_NE(fatal, "<no fatal>");
        // rfind at position 0 checks that the message starts with the expected text.
        EXPECT_EQ(fatal.rfind(c.fatal, 0), 0u) << fatal;
    }
}

TEST_F(ScoreTest, EmptyStateIsTwelveZeroBytes)
{
    ScoreState state;
    // The twelve bytes are three zero 32-bit counts: records, queue names and manager names.
    EXPECT_EQ(Saved(state), Bytes(12, 0));
    state.records.push_back({"x", "y", 1, true});
    state.queueNames = {"q"};
    // Loading replaces what the state held, so the earlier record and queue name are gone.
    Load(state, Bytes(12, 0));
    EXPECT_TRUE(state.records.empty());
    EXPECT_TRUE(state.queueNames.empty());
    EXPECT_TRUE(state.managerNames.empty());
}

TEST_F(ScoreTest, StateBlockBytes)
{
    ScoreState state;
    state.records.push_back({"", "", 0x01020304, false});
    state.records.push_back({"ab", "c", -1, true});
    state.queueNames = {"b", "B", "a"};
    state.managerNames = {"m"};
    // Counts are four little-endian bytes. Each string is a length byte that counts its closing
    // zero, then the bytes and that zero. A record is name, value, second name, then a flag byte.
    // Queue names come out as B, a, b, in byte order, not in the order given.
    const Bytes expected = {2, 0, 0, 0,
                            1, 0, 4, 3, 2, 1, 1, 0, 0,
                            3, 'a', 'b', 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 'c', 0, 1,
                            3, 0, 0, 0, 2, 'B', 0, 2, 'a', 0, 2, 'b', 0,
                            1, 0, 0, 0, 2, 'm', 0};
    const Bytes bytes = Saved(state);
    EXPECT_EQ(bytes, expected);

    ScoreState back;
    Load(back, bytes);
    ASSERT_EQ(back.records.size(), 2u);
    EXPECT_EQ(back.records[1].name, "ab");
    EXPECT_EQ(back.records[1].secondName, "c");
    EXPECT_EQ(back.records[1].value, -1);
    EXPECT_TRUE(back.records[1].flag);
    EXPECT_EQ(back.records[0].value, 0x01020304);
    EXPECT_EQ(back.queueNames, state.queueNames);
    EXPECT_EQ(back.managerNames, state.managerNames);

    // Through the queue and the manager's names and back, the block stays the same.
    ScoreQueue queue;
    // The queue is filled from the loaded state and saved again.
    queue.LoadFromState(back);
    ASSERT_EQ(queue.GetRecords().size(), 2u);
    EXPECT_EQ(queue.GetRecords()[1]->name, "ab");
    ScoreState again;
    queue.SaveToState(again);
    // The manager names are copied in from back, so only the queue's part of the block is
    // compared.
    again.managerNames = back.managerNames;
    EXPECT_EQ(Saved(again), expected);
}

TEST_F(ScoreTest, DamagedBlocksAreRefused)
{
    // A good block: one record, one queue name, one manager name.
    const Bytes good = {1, 0, 0, 0, 2, 'n', 0, 5, 0, 0, 0, 1, 0, 1,
                        1, 0, 0, 0, 2, 'q', 0, 1, 0, 0, 0, 2, 'm', 0};
    struct Case {
        const char* what;
        std::size_t at;   // byte to change
        u8 value;
        std::size_t size; // bytes kept
    } const cases[] = {
        {"record count lies", 0, 0xFF, good.size()},
        {"queue name count lies", 14, 0x40, good.size()},
        {"manager name count lies", 21, 0x10, good.size()},
        {"huge record count", 3, 0xFF, good.size()},
        {"string runs past the end", 25, 0x30, good.size()},
        {"cut in a record", 0, 1, 9},
        {"cut before the manager names", 0, 1, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        bytes[c.at] = c.value;
        bytes.resize(c.size);
        ScoreState state;
        state.managerNames = {"kept"};
        EXPECT_THROW(Load(state, bytes), FileError);
        // Each refused load leaves the state as it was, with no records added and the manager
        // names kept.
        EXPECT_EQ(state.managerNames, std::set<std::string>{"kept"});
        EXPECT_TRUE(state.records.empty());
    }
    ScoreState state;
    Load(state, good);
    EXPECT_EQ(state.records.size(), 1u);
}

TEST_F(ScoreTest, OverlongNameIsRefusedBeforeAnyByte)
{
    for (int where = 0; where < 3; ++where) {
        SCOPED_TRACE(where);
        ScoreState state;
        // The second name is 255 characters long only for where 0. For where 1 and 2 it is 254,
        // which fits a length byte once the closing zero is counted, so the fault is the queue
        // name or the manager name.
        state.records.push_back({"ok", std::string(where == 0 ? 255 : 254, 'x'), 1, false});
        if (where == 1) {
            state.queueNames = {std::string(300, 'q')};
        } else if (where == 2) {
            state.managerNames = {std::string(255, 'm')};
        }
        const std::wstring path = Folder().Wide() + L"/long.bin";
        {
            FileBinary file(path, 1, 0);
            EXPECT_THROW(state.Save(file), FileError);
            file.Close();
        }
        // The file stays empty, so the length check comes before any count or record is written.
        EXPECT_TRUE(LumoraTest::ReadFileBytes(Folder().Path() / "long.bin").empty());
    }
}

TEST_F(ScoreTest, ManagerNamesTravelThroughTheState)
{
    WriteTables("<score/>", "<s/>");
    ScoreManager scores(kPlates, kSettings);
    // With no popup_displacement node, the displacement stays zero.
    EXPECT_EQ(scores.GetPopupDisplacement().x, 0.0f);
    ScoreState state;
    state.managerNames = {"one", "two"};
    scores.LoadState(state);
    EXPECT_EQ(scores.GetNames().size(), 2u);
    // GetNames gives a changeable set, and SaveState writes its three names back.
    scores.GetNames().insert("three");
    scores.SaveState(state);
    EXPECT_EQ(state.managerNames.size(), 3u);
}

} // namespace

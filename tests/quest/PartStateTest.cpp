/*
 * Tests how a game part's state is persisted. GamePartState writes a binary block through
 * FileBinary and also writes side files under the profile's part folder: inventory, hint state,
 * variables and scene items. The tests also cover ProfileScene and InventoryState reads of bad
 * input, part reset, MiniGameStateBase files, and AchievementManager progress, text formatting and
 * save/load. The fixture writes quest and navigation data for both parts and points the profile at
 * "<scratch>/profile". Written captures what an action saves as bytes, and Reader feeds bytes back
 * as a readable file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileSystem.h"
#include "guitools/GUITextTool.h"
#include "quest/Achievements.h"
#include "quest/GamePartState.h"
#include "quest/HintSystem.h"
#include "quest/MiniGameState.h"
#include "quest/SubscreenManagerState.h"
#include "quest/support/QuestFixture.h"
#include "quest/support/QuestWorlds.h"
#include "scene/SceneVariableManager.h"

using namespace QuestEngine;
using LumoraEngine::FileBinary;
using LumoraEngine::FileError;
using LumoraEngine::u8;
using QuestTest::QuestFixture;
namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

namespace {

class PartStateTest : public QuestFixture {
protected:
    PartStateTest()
    {
        // Both parts need their quest and navigation files in place before any part is activated.
        for (const char* part : {"se", "ce"}) {
            Write(std::string("data/hint_system/quest_") + part + ".xml", QuestTest::kQuests);
            Write(std::string("data/hint_system/navigation_") + part + ".xml", QuestTest::Navigation(""));
        }
        m_profile = Folder().Wide() + L"/profile";
    }

    // Writes through the action into a file and answers its bytes.
    template <class F>
    Bytes Written(F&& write)
    {
        // The file is closed inside its own scope before reading, so every written byte is on disk
        // when it is read back.
        const std::wstring path = Folder().Wide() + L"/out.bin";
        {
            FileBinary file(path, 1, 0);
            write(file);
            file.Close();
        }
        return LumoraTest::ReadFileBytes(Folder().Path() / "out.bin");
    }
    std::unique_ptr<FileBinary> Reader(const Bytes& bytes)
    {
        LumoraTest::WriteFileBytes(Folder().Path() / "in.bin", bytes);
        return std::make_unique<FileBinary>(Folder().Wide() + L"/in.bin", 0, 1 << 20);
    }
    // Side files for a part live under "<scratch>/profile/<part>".
    fs::path PartFolder(const char* part) const { return Folder().Path() / "profile" / part; }

    std::wstring m_profile;
};

TEST_F(PartStateTest, FreshBlockAndSideFilesReadBack)
{
    GamePartState part(m_profile, L"se");
    part.Activate();
    // The block of a fresh part is pinned byte for byte against the expected table.
    const Bytes block = Written([&](FileBinary& file) { part.Save(file); });
    const Bytes expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                            1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                              //
                            1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                              //
                            0, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(block.size(), 57u);
    EXPECT_EQ(block, expected);
    // The inventory side file is written even when the inventory is empty.
    EXPECT_EQ(LumoraTest::ReadFileBytes(PartFolder("se") / "_inventory.kts"), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(fs::exists(PartFolder("se") / "_hint_system_state.kts"));
    EXPECT_TRUE(fs::exists(PartFolder("se") / "_variables.kts"));

    GamePartState loaded(m_profile, L"se");
    loaded.Activate();
    // A second activated part reads the block, and the defaults of a fresh part come back.
    loaded.Load(*Reader(block));
    EXPECT_EQ(loaded.GetLevelStage(), 0);
    EXPECT_FLOAT_EQ(loaded.GetValueA(), 1.0f);
    EXPECT_EQ(loaded.GetValueB(), 0);
    EXPECT_FALSE(loaded.IsCompleted());
    EXPECT_TRUE(loaded.GetProfileScenes().empty());
    EXPECT_FALSE(loaded.GetDialogRecord()->running);
    EXPECT_TRUE(loaded.GetInventoryState()->entries.empty());
}

TEST_F(PartStateTest, FullBlockRoundTrip)
{
    GamePartState part(m_profile, L"se");
    part.Activate();
    // The two values are the level stage and the level index, as the reads below show.
    part.SetLevel(2, 5);
    part.SetPlayTime(12.5f);
    part.SetCompleted(true);
    part.GetSubscreenState()->currentName = "drawer";
    part.GetSubscreenState()->parentName = "desk";
    part.GetDialogRecord()->running = true;
    part.GetDialogRecord()->dialogName = "intro";
    part.GetDialogRecord()->phraseIndex = 3;
    ProfileScene* scene = part.GetProfileScene("ho_1");
    scene->SetStateCount(2);
    scene->SelectState(1);
    scene->GetNames() = {"a", "b"};
    scene->GetNameFlags() = {{"x", true}};
    // Only ho_1's items are saved to a .sif side file. ho_2 is only created, yet its record is
    // still in the block and reads back with the default of one state.
    part.SaveSceneItems(*scene);
    part.GetProfileScene("ho_2");
    InventoryState::Entry entry;
    entry.item = "key";
    entry.unusedDropZones = {"door", "box"};
    entry.collected = 2;
    part.GetInventoryState()->entries.push_back(entry);
    part.GetVariables()->SetVariable("door", "open");
    // Clicking this layer in the hall solves quest hq, which the loaded part must still show as
    // solved.
    part.GetHintSystem()->OnLayerClicked("hq_layer", "hall");
    const Bytes block = Written([&](FileBinary& file) { part.Save(file); });

    EXPECT_EQ(LumoraTest::ReadFileBytes(PartFolder("se") / "_inventory.kts"),
              (Bytes{1, 0, 0, 0, 4, 'k', 'e', 'y', 0, 2, 0, 0, 0, 5, 'd', 'o', 'o', 'r', 0, 4, 'b', 'o', 'x', 0, 2, 0, 0, 0, //
                     0, 0, 0, 0, 1}));
    EXPECT_EQ(LumoraTest::ReadFileBytes(PartFolder("se") / "ho_1.sif"),
              (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                     2, 0, 0, 0, 2, 'a', 0, 2, 'b', 0, 1, 0, 0, 0, 2, 'x', 0, 1}));

    GamePartState loaded(m_profile, L"se");
    loaded.Activate();
    loaded.Load(*Reader(block));
    EXPECT_EQ(loaded.GetLevelStage(), 2);
    EXPECT_EQ(loaded.GetLevelIndex(), 5);
    EXPECT_FLOAT_EQ(loaded.GetPlayTime(), 12.5f);
    EXPECT_TRUE(loaded.IsCompleted());
    EXPECT_EQ(loaded.GetSubscreenState()->currentName, "drawer");
    EXPECT_EQ(loaded.GetSubscreenState()->parentName, "desk");
    EXPECT_EQ(loaded.GetDialogRecord()->dialogName, "intro");
    EXPECT_EQ(loaded.GetDialogRecord()->phraseIndex, 3);
    ASSERT_EQ(loaded.GetProfileScenes().size(), 2u);
    const ProfileScene* read = loaded.FindProfileScene("ho_1");
    EXPECT_EQ(read->GetStateCount(), 2u);
    EXPECT_EQ(read->GetCurrentState(), 1);
    EXPECT_EQ(read->GetNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(loaded.FindProfileScene("ho_2")->GetStateCount(), 1u);
    ASSERT_EQ(loaded.GetInventoryState()->entries.size(), 1u);
    EXPECT_EQ(loaded.GetInventoryState()->entries[0].unusedDropZones, entry.unusedDropZones);
    EXPECT_EQ(loaded.GetVariables()->GetVariable("door"), "open");
    EXPECT_TRUE(loaded.GetHintSystem()->GetQuestGraphA()->FindQuest("hq")->IsSolved());
}

TEST_F(PartStateTest, SceneRecordsKeepAStateAndRefuseUnsafeNames)
{
    // One record is read repeatedly, so each case also shows what a read leaves behind.
    ProfileScene scene("s");
    struct Case {
        Bytes file;
        int current;
        unsigned states;
    };
    const Case cases[] = {
        {{2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 2}, // index = count
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 1},                                                  // no state
    };
    for (const Case& c : cases) {
        scene.Read(*Reader(c.file));
        EXPECT_EQ(scene.GetCurrentState(), c.current);
        EXPECT_EQ(scene.GetStateCount(), c.states);
    }
    // Huge counts and cut files: FileError, the record unchanged.
    for (const Bytes& bad : {Bytes{0, 0, 0, 0, 255, 255, 255, 255}, Bytes{0, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0}}) {
        EXPECT_THROW(scene.Read(*Reader(bad)), FileError);
        // A failed read keeps the state count from the last good read.
        EXPECT_EQ(scene.GetStateCount(), 1u);
    }
    InventoryState inventory;
    EXPECT_THROW(inventory.Read(*Reader({255, 255, 255, 255, 0})), FileError);

    // Rejected names: empty, ".", "..", and any name with a backslash or slash.
    for (const std::string name : {"", ".", "..", "..\\up", "a/b"}) {
        EXPECT_FALSE(GamePartState::IsSafeRecordName(name)) << name;
    }
    GamePartState part(m_profile, L"se");
    part.Activate();
    Bytes block(25, 0);
    block[24 - 4] = 1; // one record name follows
    block.insert(block.end(), {4, '.', '.', '\\', 0});
    // A scene record named "..\\" inside the block makes Load throw FileError.
    EXPECT_THROW(part.Load(*Reader(block)), FileError);
}

TEST_F(PartStateTest, ResetAndMissingSideFiles)
{
    GamePartState main(m_profile, L"se");
    GamePartState bonus(m_profile, L"ce");
    main.Activate();
    bonus.Activate();
    main.GetDialogRecord()->dialogName = "kept";
    HoAlternativeMinigame puzzle(nullptr, nullptr, nullptr, nullptr, nullptr);
    main.StoreAlternativeMinigameState(puzzle, "garden");
    main.GetHintSystem()->OnLayerClicked("hq_layer", "hall");
    main.GetProfileScene("ho_1");
    // Saving the bonus part creates its "ce" folder, which must survive the reset of "se".
    Written([&](FileBinary& file) {
        bonus.Save(file);
    });
    main.SaveVariables();
    ASSERT_TRUE(fs::exists(PartFolder("se")));
    // Reset deletes only this part's folder. It clears the scene records and hint progress but
    // keeps the dialog record and the alternative mini-game holder.
    main.Reset(m_profile + L"\\se");
    EXPECT_FALSE(fs::exists(PartFolder("se")));
    EXPECT_TRUE(fs::exists(PartFolder("ce") / "_inventory.kts"));
    EXPECT_EQ(main.GetDialogRecord()->dialogName, "kept");
    EXPECT_NE(main.GetAlternativeStateHolder(), nullptr);
    EXPECT_TRUE(main.GetProfileScenes().empty());
    EXPECT_FALSE(main.GetHintSystem()->GetQuestGraphA()->FindQuest("hq")->IsSolved());

    // Missing files leave the empty states.
    main.LoadHintSystemState();
    main.LoadInventory();
    main.LoadVariables();
    EXPECT_EQ(main.GetVariables()->GetVariableCount(), 0u);
    EXPECT_TRUE(main.GetInventoryState()->entries.empty());
    ProfileScene* scene = main.GetProfileScene("ho_9");
    scene->GetNames().push_back("stale");
    // Even with no .sif file, loading a scene's items clears the stale names.
    main.LoadSceneItems(*scene);
    EXPECT_TRUE(scene->GetNames().empty());

    // The holder is not keyed by place; it is written at the next save and then dropped.
    main.RestoreAlternativeMinigameState(puzzle, "elsewhere");
    Written([&](FileBinary& file) { main.Save(file); });
    EXPECT_EQ(main.GetAlternativeStateHolder(), nullptr);
}

TEST_F(PartStateTest, MiniGameFileIsWholeOrUntouched)
{
    const std::wstring folder = Folder().Wide() + L"/mg";
    MiniGameStateBase state;
    state.completed = 1;
    state.inPlay = 0;
    state.skipped = 1;
    state.playTime = 2.0f;
    state.Save(folder);
    // A state saved to a folder lands in "base_info.mgs" inside it.
    EXPECT_EQ(LumoraTest::ReadFileBytes(Folder().Path() / "mg" / "base_info.mgs"), (Bytes{1, 0, 1, 0, 0, 0, 0x40}));
    MiniGameStateBase read;
    read.Load(folder);
    EXPECT_EQ(read.completed, 1);
    EXPECT_EQ(read.skipped, 1);
    EXPECT_FLOAT_EQ(read.playTime, 2.0f);

    // A three-byte file is too short; loading it leaves the earlier values untouched.
    LumoraTest::WriteFileBytes(Folder().Path() / "mg" / "base_info.mgs", {0, 1, 0});
    read.Load(folder);
    EXPECT_EQ(read.completed, 1);
    EXPECT_EQ(read.inPlay, 0);
}

TEST_F(PartStateTest, AchievementsFollowTheirRules)
{
    AchievementManager manager;
    Achievement* counted = manager.AddAchievement("collector", 3);
    manager.AddAchievement("plain", -1);
    manager.AddAchievement("big", 4);
    // Adding a name again returns the existing achievement and keeps its original total of 3.
    EXPECT_EQ(manager.AddAchievement("collector", 9), counted);
    EXPECT_EQ(counted->GetTotal(), 3);

    // Progress is counted per distinct key, so the repeated "b" counts once: 2 of 3.
    manager.SetProgress("collector", "a", 1);
    manager.SetProgress("collector", "b", 1);
    manager.SetProgress("collector", "b", 1);
    // The state string joins the achievements in insertion order with "|". A partly counted
    // achievement shows "current/total"; otherwise it shows "locked" or "unlocked", so "big" with
    // no progress reads "locked".
    EXPECT_EQ(manager.GetStateString(), "2/3|locked|locked");
    manager.SetProgress("collector", "c", 1);
    manager.SetProgress("big", "x", 1);
    EXPECT_EQ(manager.GetStateString(), "unlocked|locked|1/4");
    // With collector received, plain still locked and big locked, this is false. Receiving plain
    // makes two of three received, and then it is true.
    EXPECT_TRUE(manager.IsAllButOneReceived() == false);
    manager.ReceiveAchievement("plain", "");
    EXPECT_TRUE(manager.IsAllButOneReceived());
    EXPECT_EQ(manager.CountReceived(), 2);

    Achievement over("over", 3);
    // Progress past the total is capped at the total and receives the achievement.
    over.SetProgress("k", 5);
    EXPECT_EQ(over.GetCurrent(), 3);
    EXPECT_TRUE(over.IsReceived());
    // Placeholders match in any letter case. The percentage is rounded, so 1 of 4 gives 25 and 2
    // of 3 gives 67 rather than 66.
    EXPECT_EQ(manager.FindAchievement("big")->FormatDescription(L"%current_count% of %TOTAL_COUNT%: %PROGRESS%%"),
              L"1 of 4: 25%");
    Achievement two("two", 3);
    two.SetProgress("a", 2);
    EXPECT_EQ(two.FormatDescription(L"%PROGRESS%"), L"67");

    // An unknown name only logs an error when setting progress, but is fatal when receiving.
    manager.SetProgress("ghost", "k", 1);
    EXPECT_EQ(LogLines(LumoraEngine::MessageManager::LevelError).back(), "Can't find achievement 'ghost' to set progress!");
    EXPECT_EQ(QuestTest::FatalOf([&] { manager.ReceiveAchievement("ghost", "k"); }),
              "ReceiveAchievement: Cannot find achievement 'ghost'");

    const Bytes bytes = Written([&](FileBinary& file) { manager.Save(file); });
    AchievementManager loaded;
    loaded.AddAchievement("collector", 3);
    loaded.AddAchievement("plain", -1);
    loaded.AddAchievement("big", 4);
    loaded.Load(*Reader(bytes));
    EXPECT_EQ(loaded.GetStateString(), "unlocked|unlocked|1/4");
    // A manager with no achievements writes zero bytes.
    EXPECT_EQ(Written([&](FileBinary& file) { AchievementManager().Save(file); }), Bytes{});
    // A count that cannot fit in the remaining bytes makes Load throw FileError.
    EXPECT_THROW(loaded.Load(*Reader({2, 'a', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255})), FileError);
}

} // namespace

TEST_F(PartStateTest, AchievementTextsComeFromTheTextTable)
{
    // Texts are looked up under gameplay/achievements/<name> with title and description nodes. The
    // collector's description uses placeholders in mixed letter case.
    Write("data/texts/texts.xml",
          "<texts><gameplay><achievements>"
          "<collector><title text='Collector'/><description text='%Current_Count% of %TOTAL_COUNT% (%progress%%)'/></collector>"
          "<plain><title text='Plain'/><description text='Found %PROGRESS%'/></plain>"
          "</achievements></gameplay></texts>");
    GUITools::GUITextTool texts;
    texts.LoadTextFile("data\\texts\\texts.xml");
    AchievementManager manager;
    Achievement* collector = manager.AddAchievement("collector", 3);
    Achievement* plain = manager.AddAchievement("plain", -1);
    Achievement* unnamed = manager.AddAchievement("unnamed", 2);
    manager.SetProgress("collector", "a", 1);
    EXPECT_EQ(collector->GetTitle(texts), L"Collector");
    // The looked-up description is formatted with the progress: 1 of 3 gives 33%. The form without
    // a table then gives the same text here.
    EXPECT_EQ(collector->GetDescription(texts), L"1 of 3 (33%)");
    EXPECT_EQ(collector->GetDescription(), L"1 of 3 (33%)");
    // A plain achievement keeps its text; a missing text is the table's "***".
    EXPECT_EQ(plain->GetTitle(texts), L"Plain");
    // A plain achievement's description keeps its placeholders unformatted.
    EXPECT_EQ(plain->GetDescription(texts), L"Found %PROGRESS%");
    EXPECT_EQ(unnamed->GetTitle(texts), L"***");
    EXPECT_EQ(unnamed->GetDescription(texts), L"***");
}

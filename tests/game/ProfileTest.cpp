/*
 * Tests for how a game profile is written to and read from disk. The cases cover the exact bytes
 * of a new profile and of the list file, round trips of each game-block field, what activation
 * resets, syncing cross-gameplay variables between the "se" and "ce" parts, scene snapshots and
 * in-memory scene states filed per part, how calls route to the current part, how the manager
 * picks the current profile and handles damaged files, and the puzzle record's byte layout. Each
 * test builds a ProfileManager over a user folder in the fixture's scratch tree and checks results
 * on disk through std::filesystem. PutU32 and PutF32 assemble expected little-endian bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "framework/GameHandlerBase.h"
#include "game/session/ExtrasPuzzleState.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "game/session/ScoreState.h"
#include "gametools/FileFormat.h"
#include "gametools/ScriptStorage.h"
#include "gui/support/GUIFixture.h"
#include "quest/GamePartState.h"
#include "quest/support/QuestFixture.h"
#include "quest/support/QuestWorlds.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace TheGame;
using LumoraEngine::FileBinary;
using LumoraEngine::FileError;
using LumoraEngine::u32;
using LumoraEngine::u8;
namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

namespace {

// A user folder in a scratch data tree with small quest and navigation files for both parts, on
// the GUI tests' device (the snapshot cases play a scene).
class ProfileTest : public GUITest::GUIFixture {
protected:
    // Order matters: the GUI base comes up first, then the scratch folder, and only then is the
    // FileManager instance rooted at it, so that later data paths such as "data/..." resolve
    // inside the scratch tree.
    void SetUp() override
    {
        GUIFixture::SetUp();
        folder = std::make_unique<LumoraTest::ScratchFolder>("game_profile");
        LumoraEngine::FileManager::Instance(new LumoraEngine::FileManager(folder->Wide(), L"", false));
        // Both parts get quest and navigation files, so a profile can build the hint systems for
        // "se" and "ce".
        for (const char* part : {"se", "ce"}) {
            Write(std::string("data/hint_system/quest_") + part + ".xml", QuestTest::kQuests);
            Write(std::string("data/hint_system/navigation_") + part + ".xml", QuestTest::Navigation(""));
        }
        // Starts each test with an empty log, so any later log checks see only what the test
        // itself produced.
        LumoraEngine::MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        // The scratch folder is dropped before the GUI base is torn down.
        folder.reset();
        GUIFixture::TearDown();
    }

    void Write(const std::string& path, const std::string& text) const { folder->Write(path, text); }
    // Wide path of a user folder under the scratch root, in the form ProfileManager and the
    // Profile constructor take; `UserPath` is the same folder as an fs::path for file checks.
    std::wstring User(const std::string& name = "user") const { return folder->Wide() + L"/" + LumoraEngine::StringToWide(name); }
    fs::path UserPath(const std::string& name = "user") const { return folder->Path() / name; }

    // Unchecked downcast: the tests rely on the manager handing out Profile objects.
    static Profile* Create(ProfileManager& manager, const std::wstring& name)
    {
        return static_cast<Profile*>(manager.CreateProfile(name));
    }
    static Profile* Find(const ProfileManager& manager, const std::wstring& name)
    {
        return static_cast<Profile*>(manager.FindProfile(name));
    }
    static fs::path FileOf(const fs::path& user, const Profile& profile)
    {
        return user / "profiles" / LumoraEngine::WideToString(profile.GetFileName());
    }
    static fs::path FolderOf(const fs::path& user, const Profile& profile)
    {
        // The side folder is the profile file's path without its extension, e.g. "profiles/x.upf"
        // gives "profiles/x"; part folders and storages live under it.
        fs::path file = FileOf(user, profile);
        return file.replace_extension();
    }

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
};

// Copies the float's bit pattern and appends it low byte first; 1.0f (0x3F800000) becomes 00 00 80
// 3F, which is why a fresh part's 1.0 shows 0x3F as its fourth byte.
void PutF32(Bytes& out, float value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<u8>(bits >> (8 * i)));
    }
}

// Little-endian, low byte first: 283 becomes 1B 01 00 00.
void PutU32(Bytes& out, u32 value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<u8>(value >> (8 * i)));
    }
}

// Expected layout of 283 bytes: a 13-byte header, 12 bytes not compared, the game block at
// 25..113, two 57-byte part blocks at 114..227, then the framework block starting with the display
// name. "Bob" is found as "bob", so this lookup ignores case.
TEST_F(ProfileTest, NewProfileIsTheFileByteForByte)
{
    ProfileManager manager(User());
    GameFramework::GameHandlerProfilesBase handler(&manager);
    ASSERT_TRUE(handler.CreateProfile(L"Bob"));
    Profile* bob = Find(manager, L"bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(manager.GetCurrentProfile(), bob);

    const Bytes file = LumoraTest::ReadFileBytes(FileOf(UserPath(), *bob));
    // The game's block is 89 bytes: the empty puzzle record holds its flag, three counts and the
    // dealt count (17 bytes).
    ASSERT_EQ(file.size(), 283u);
    // The header is the total file size, the five-character magic and version 100.
    Bytes header;
    PutU32(header, 283);
    for (char c : std::string("KTWPF")) {
        header.push_back(static_cast<u8>(c));
    }
    PutU32(header, 100);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 13), header);

    // The first 45 bytes are the default difficulty settings in field order, starting with mode -1
    // as a u32.
    Bytes game;
    PutU32(game, static_cast<u32>(-1));
    PutF32(game, 30.0f);
    game.push_back(1);
    PutF32(game, 5.0f);
    PutF32(game, 30.0f);
    game.push_back(1);
    PutF32(game, 30.0f);
    game.push_back(0);
    PutF32(game, 1.2f);
    PutU32(game, 5);
    game.push_back(1);
    PutF32(game, 5.0f);
    PutF32(game, 9.0f);
    PutF32(game, 6.0f);
    game.push_back(1);
    ASSERT_EQ(game.size(), 45u);
    game.insert(game.end(), 4 + 12 + 4 + 17, 0); // reserved, score, collector, puzzle
    // Seven single-byte values of a fresh profile close the game block.
    game.insert(game.end(), {1, 0, 1, 0, 0, 1, 0});
    ASSERT_EQ(game.size(), 89u);
    EXPECT_EQ(Bytes(file.begin() + 25, file.begin() + 114), game);

    // Two fresh part blocks, then the framework's block with the display name first.
    EXPECT_EQ(Bytes(file.begin() + 114, file.begin() + 171), Bytes(file.begin() + 171, file.begin() + 228));
    EXPECT_EQ(file[114 + 11], 0x3F); // the fresh part's 1.0
    // A length byte of 4 counts "Bob" as three UTF-16 units plus a zero terminator, which is the
    // trailing 0, 0.
    const Bytes name = {4, 'B', 0, 'o', 0, 'b', 0, 0, 0};
    EXPECT_EQ(Bytes(file.begin() + 228, file.begin() + 237), name);

    // The list file holds only a header and the current profile's name: 4 + 5 + 4 + 9 = 22 bytes.
    Bytes list;
    PutU32(list, 22);
    for (char c : std::string("QBPMF")) {
        list.push_back(static_cast<u8>(c));
    }
    PutU32(list, 101);
    list.insert(list.end(), name.begin(), name.end());
    EXPECT_EQ(LumoraTest::ReadFileBytes(UserPath() / "profiles.pmf"), list);

    // Every part's side files stand in its folder.
    for (const char* part : {"se", "ce"}) {
        EXPECT_TRUE(fs::exists(FolderOf(UserPath(), *bob) / part / "_inventory.kts")) << part;
    }
    EXPECT_TRUE(fs::exists(FolderOf(UserPath(), *bob) / "_achievements.kts"));
}

// One profile is reused and changes are never undone, so each later save also carries the earlier
// rows' data. For each row a separate Profile opens the same file; it is activated before Load,
// which resets the settings and scores, so the check sees only what was read back.
TEST_F(ProfileTest, RoundTrips)
{
    std::wstring longName(300, L'x');
    // The emoji takes two UTF-16 units, the 254th and 255th. A cut at 254 units would split it,
    // and the check expects the whole pair dropped, leaving 253 units.
    std::wstring pairAcross(253, L'y');
    pairAcross += L'\U0001F600';
    pairAcross += L"zz";
    const struct {
        const char* what;
        std::function<void(Profile&)> change;
        std::function<void(const Profile&)> check;
    } rows[] = {
        {"settings",
         [](Profile& p) {
             DifficultySettings& d = p.GetDifficultySettings();
             d.mode = 2;
             d.hintEnabled = 0;
             d.hiddenObjectHintTime = 11.5f;
             d.questHintTime = 12.0f;
             d.hintExtraValue = 13.0f;
             d.skipEnabled = 0;
             d.skipTime = 14.0f;
             d.hiddenObjectPenalty = 1;
             d.penaltyWindow = 2.5f;
             d.penaltyClicks = 9;
             d.sceneSparklesEnabled = 0;
             d.sceneSparkleInterval = 3.0f;
             d.sceneSparkleChoice = 4.0f;
             d.sparkleExtraValue = 7.0f;
             d.hiddenObjectSparkles = 0;
         },
         [](const Profile& p) {
             const DifficultySettings& d = const_cast<Profile&>(p).GetDifficultySettings();
             EXPECT_EQ(d.mode, 2);
             EXPECT_EQ(d.hintEnabled, 0);
             EXPECT_EQ(d.hiddenObjectHintTime, 11.5f);
             EXPECT_EQ(d.questHintTime, 12.0f);
             EXPECT_EQ(d.hintExtraValue, 13.0f);
             EXPECT_EQ(d.skipEnabled, 0);
             EXPECT_EQ(d.skipTime, 14.0f);
             EXPECT_EQ(d.hiddenObjectPenalty, 1);
             EXPECT_EQ(d.penaltyWindow, 2.5f);
             EXPECT_EQ(d.penaltyClicks, 9);
             EXPECT_EQ(d.sceneSparklesEnabled, 0);
             EXPECT_EQ(d.sceneSparkleInterval, 3.0f);
             EXPECT_EQ(d.sceneSparkleChoice, 4.0f);
             EXPECT_EQ(d.sparkleExtraValue, 7.0f);
             EXPECT_EQ(d.hiddenObjectSparkles, 0);
         }},
        {"score",
         [](Profile& p) {
             p.GetScoreState()->records = {{"found", "", 250, true}, {"", "second", -3, false}};
             p.GetScoreState()->queueNames = {"q1", "q2"};
             p.GetScoreState()->managerNames = {"m"};
         },
         [](const Profile& p) {
             ASSERT_EQ(p.GetScoreState()->records.size(), 2u);
             EXPECT_EQ(p.GetScoreState()->records[0].name, "found");
             EXPECT_EQ(p.GetScoreState()->records[0].value, 250);
             EXPECT_TRUE(p.GetScoreState()->records[0].flag);
             EXPECT_EQ(p.GetScoreState()->records[1].secondName, "second");
             EXPECT_EQ(p.GetScoreState()->records[1].value, -3);
             EXPECT_EQ(p.GetScoreState()->queueNames, (std::set<std::string>{"q1", "q2"}));
             EXPECT_EQ(p.GetScoreState()->managerNames, (std::set<std::string>{"m"}));
         }},
        {"collector",
         [](Profile& p) {
             // Setting the first and last of 45 flags checks that both ends of the vector survive.
             p.GetCollectorState()->flags.assign(45, 0);
             p.GetCollectorState()->flags[0] = p.GetCollectorState()->flags[44] = 1;
         },
         [](const Profile& p) {
             ASSERT_EQ(p.GetCollectorState()->flags.size(), 45u);
             EXPECT_EQ(p.GetCollectorState()->flags[0], 1u);
             EXPECT_EQ(p.GetCollectorState()->flags[1], 0u);
             EXPECT_EQ(p.GetCollectorState()->flags[44], 1u);
         }},
        {"puzzle",
         [](Profile& p) {
             ExtrasPuzzle::State& s = *p.GetPuzzleState();
             s.saved = true;
             s.dealingOrder = {4, 2, 9};
             s.slotEntries = {1};
             s.placed = {4, 2};
             s.dealt = 3;
         },
         [](const Profile& p) {
             const ExtrasPuzzle::State& s = *p.GetPuzzleState();
             EXPECT_TRUE(s.saved);
             EXPECT_EQ(s.dealingOrder, (std::vector<u32>{4, 2, 9}));
             EXPECT_EQ(s.slotEntries, (std::vector<u32>{1}));
             EXPECT_EQ(s.placed, (std::vector<u32>{4, 2}));
             EXPECT_EQ(s.dealt, 3);
         }},
        {"imp name", [](Profile& p) { p.SetImpName(L"Grimble \u00e9"); },
         [](const Profile& p) { EXPECT_EQ(p.GetImpName(), L"Grimble \u00e9"); }},
        {"flags",
         [](Profile& p) {
             p.SetMainGameCompleted(true);
             p.SetApplyStartLocation(false);
         },
         [](const Profile& p) {
             EXPECT_TRUE(p.IsMainGameCompleted());
             EXPECT_FALSE(p.GetApplyStartLocation());
         }},
        {"imp name of 300 units", [&](Profile& p) { p.SetImpName(longName); },
         [&](const Profile& p) { EXPECT_EQ(p.GetImpName(), longName.substr(0, 254)); }},
        {"imp name with a pair across 254/255", [&](Profile& p) { p.SetImpName(pairAcross); },
         [&](const Profile& p) { EXPECT_EQ(p.GetImpName(), pairAcross.substr(0, 253)); }},
    };
    ProfileManager manager(User());
    Profile* profile = Create(manager, L"Ann");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.change(*profile);
        ASSERT_TRUE(profile->Save()) << LumoraEngine::WideToString(profile->GetLastSaveError());
        Profile loaded(Profile::ModeExisting, profile->GetFileName(), User(), false);
        loaded.Activate(false);
        loaded.Load();
        row.check(loaded);
    }
    // The whole list reads them back too.
    ProfileManager reloaded(User());
    EXPECT_FALSE(reloaded.AreProfilesCorrupted());
    ASSERT_NE(Find(reloaded, L"ann"), nullptr);
    EXPECT_EQ(Find(reloaded, L"ann")->GetImpName(), pairAcross.substr(0, 253));
}

// Activate(false) sets mode back to -1 and clears the score state's manager names. Collector
// flags, the main-game-completed flag and the start-location flag are left as they were.
TEST_F(ProfileTest, ActivationResetsSettingsAndScoresOnly)
{
    ProfileManager manager(User());
    Profile* profile = Create(manager, L"Ann");
    profile->GetDifficultySettings().mode = 3;
    profile->GetScoreState()->managerNames = {"m"};
    profile->GetCollectorState()->flags = {1};
    profile->SetMainGameCompleted(true);
    profile->SetApplyStartLocation(false);
    profile->Activate(false);
    EXPECT_EQ(profile->GetDifficultySettings().mode, -1);
    EXPECT_TRUE(profile->GetScoreState()->managerNames.empty());
    EXPECT_EQ(profile->GetCollectorState()->flags.size(), 1u);
    EXPECT_TRUE(profile->IsMainGameCompleted());
    EXPECT_FALSE(profile->GetApplyStartLocation());
}

TEST_F(ProfileTest, CrossGameplayVariablesFollowThePart)
{
    // Any element with a name attribute adds that name, whatever its tag, so "a" and "b" are
    // synced. The nameless element adds nothing, and "c" is never synced.
    Write("data/levels/cross_gameplay_vars.xml", "<vars><v name='a'/><other name='b'/><nameless/></vars>");
    ProfileManager manager(User());
    Profile* profile = Create(manager, L"Ann"); // saved in "se": marks it, copies from "ce" (empty)
    SceneTools::SceneVariableManager& se = *profile->GetMainPart().GetVariables();
    SceneTools::SceneVariableManager& ce = *profile->GetBonusPart().GetVariables();
    EXPECT_EQ(se.GetVariable(Profile::kCrossVariablesInit), "1");
    se.SetVariable("a", "1");
    se.SetVariable("b", "2");
    se.SetVariable("c", "3");

    profile->SetGamePart(1);
    ASSERT_TRUE(profile->Save()); // first save in "ce": from "se"
    EXPECT_EQ(ce.GetVariable(Profile::kCrossVariablesInit), "1");
    EXPECT_EQ(ce.GetVariable("a"), "1");
    EXPECT_EQ(ce.GetVariable("b"), "2");
    EXPECT_EQ(ce.GetVariable("c"), "");

    ce.SetVariable("a", "x");
    ASSERT_TRUE(profile->Save()); // later: from the current part
    EXPECT_EQ(se.GetVariable("a"), "x");

    fs::remove(folder->Path() / "data/levels/cross_gameplay_vars.xml");
    ce.SetVariable("b", "y");
    ASSERT_TRUE(profile->Save());
    EXPECT_EQ(se.GetVariable("b"), "2");

    // An unclosed root element makes the sync raise a fatal; FatalOf returns "<no fatal>" only
    // when none was raised.
    Write("data/levels/cross_gameplay_vars.xml", "<vars><v name='a'/>");
    EXPECT_NE(QuestTest::FatalOf([&] { profile->SyncCrossGameplayVariables(); }), "<no fatal>");
}

TEST_F(ProfileTest, SnapshotsLandInThePartFolder)
{
    Write("data/scenes/ui.xml", "<ui><layers><a/></layers><maps/></ui>");
    ProfileManager manager(User());
    Profile* profile = Create(manager, L"Ann");
    SceneTools::ScenePlayer scene("data\\scenes\\ui.xml", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, false, false);
    const fs::path root = FolderOf(UserPath(), *profile);
    profile->SaveUIState(&scene);
    profile->SaveGroupsListState(&scene, 3, L"items");
    profile->SetGamePart(1);
    profile->SaveUIState(&scene);
    profile->SaveGroupsListState(&scene, 12, L"items");
    // Each part's snapshots go to its own folder. File names carry the part and, for group lists,
    // the list name and index given.
    for (const fs::path& file : {root / "se" / "_ui_se.kts.scf", root / "se" / "items_gdl_se_3.kts.scf",
                                 root / "ce" / "_ui_ce.kts.scf", root / "ce" / "items_gld_ce_12.kts.scf"}) {
        EXPECT_TRUE(fs::exists(file)) << file;
    }
    profile->LoadUIState(&scene);
    profile->LoadGroupsListState(&scene, 12, L"items");

    // A damaged snapshot reaches the caller.
    LumoraTest::WriteFileBytes(root / "ce" / "_ui_ce.kts.scf", {1, 2, 3});
    EXPECT_THROW(profile->LoadUIState(&scene), FileError);
}

TEST_F(ProfileTest, SceneStatesInMemoryFollowThePart)
{
    Write("data/scenes/room.xml", "<room><layers><a/></layers><maps/></room>");
    auto manager = std::make_unique<ProfileManager>(User());
    Profile* profile = Create(*manager, L"Ann");
    SceneTools::ScenePlayer scene("data\\scenes\\room.xml", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, false, false);
    const fs::path root = FolderOf(UserPath(), *profile);

    // Never stored and no file: the scene is left alone and an entry is made for the next store.
    profile->RestoreSceneState(&scene, L"room");
    EXPECT_EQ(profile->GetSceneStateCount(), 1u);
    // Storing "room" reuses the entry the restore made. "hall" adds a second one. Nothing is
    // written until a flush.
    profile->StoreSceneStateInMemory(&scene, L"room");
    profile->StoreSceneStateInMemory(&scene, L"hall");
    EXPECT_EQ(profile->GetSceneStateCount(), 2u);
    EXPECT_FALSE(fs::exists(root / "se" / "room.scf"));

    // Flushed into the part current at the time.
    profile->SetGamePart(1);
    // The target folder is chosen at flush time, not at store time, so both files go to "ce". A
    // successful flush empties the in-memory list.
    profile->FlushSceneStates();
    EXPECT_EQ(profile->GetSceneStateCount(), 0u);
    EXPECT_TRUE(fs::exists(root / "ce" / "room.scf"));
    EXPECT_TRUE(fs::exists(root / "ce" / "hall.scf"));
    EXPECT_FALSE(fs::exists(root / "se" / "room.scf"));
    profile->RestoreSceneState(&scene, L"room"); // read from its file
    EXPECT_EQ(profile->GetSceneStateCount(), 1u);

    // A part folder that cannot hold files: every entry is tried and kept, the first error thrown,
    // and the destructor logs it.
    profile->StoreSceneStateInMemory(&scene, L"hall");
    profile->SetGamePart(0);
    // Replacing the "se" folder with a plain file makes every write into it fail.
    fs::remove_all(root / "se");
    LumoraTest::WriteFileBytes(root / "se", {0});
    EXPECT_THROW(profile->FlushSceneStates(), LumoraEngine::Error);
    EXPECT_EQ(profile->GetSceneStateCount(), 2u);
    // The log is cleared first, so the lines read afterwards come only from tearing down.
    // Resetting the manager is what ends the profile here.
    LumoraEngine::MessageManager::Instance()->ClearMessages();
    manager.reset();
    const std::vector<std::string> errors = QuestTest::LoggedLines(LumoraEngine::MessageManager::LevelError);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("scene states not written"), std::string::npos);
}

TEST_F(ProfileTest, PartServicesAndStorage)
{
    ProfileManager manager(User());
    Profile* profile = Create(manager, L"Ann");
    const fs::path root = FolderOf(UserPath(), *profile);
    // Part 1 selects the bonus part. Every other value tried (0, 7, -1) falls back to the main
    // part. Part folders are joined with a backslash.
    for (const int part : {0, 1, 7, -1}) {
        SCOPED_TRACE(part);
        profile->SetGamePart(part);
        QuestEngine::GamePartState& expected = part == 1 ? profile->GetBonusPart() : profile->GetMainPart();
        EXPECT_EQ(&profile->GetCurrentPart(), &expected);
        EXPECT_EQ(profile->GetSceneVariableManager(), expected.GetVariables());
        EXPECT_EQ(profile->GetInventoryState(), expected.GetInventoryState());
        EXPECT_EQ(profile->GetHintSystem(), expected.GetHintSystem());
        EXPECT_EQ(profile->GetPartRecord(), expected.GetDialogRecord());
        EXPECT_EQ(profile->GetPartFolder(), profile->GetFolderPath() + (part == 1 ? L"\\ce" : L"\\se"));
    }

    // Storages lie in the profile folder whatever the part.
    GameTools::ScriptStorage storage;
    // The storage is saved while part 1 is current and loaded while part 0 is current. Both calls
    // use "<root>/quiz.storage".
    profile->SetGamePart(1);
    profile->SaveStorage(storage, "quiz");
    EXPECT_TRUE(fs::exists(root / "quiz.storage"));
    profile->SetGamePart(0);
    profile->LoadStorage(storage, "quiz");

    // Resetting the main game saves at once; the bonus part keeps its files.
    profile->GetMainPart().SetLevel(3, 4);
    profile->GetBonusPart().SetLevel(5, 6);
    ASSERT_TRUE(profile->Save());
    const Bytes bonus = LumoraTest::ReadFileBytes(root / "ce" / "_inventory.kts");
    // A fresh manager sees stage 0, so ResetMainGame has already written the file.
    ASSERT_TRUE(profile->ResetMainGame());
    EXPECT_EQ(profile->GetMainPart().GetLevelStage(), 0);
    EXPECT_EQ(LumoraTest::ReadFileBytes(root / "ce" / "_inventory.kts"), bonus);
    ProfileManager reloaded(User());
    EXPECT_FALSE(reloaded.AreProfilesCorrupted());
    Profile* again = Find(reloaded, L"ann");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetMainPart().GetLevelStage(), 0);
    EXPECT_EQ(again->GetBonusPart().GetLevelStage(), 5);
}

TEST_F(ProfileTest, ManagerPicksTheCurrentProfileAndKeepsBrokenOnes)
{
    std::wstring cleoFile;
    {
        ProfileManager manager(User());
        Create(manager, L"Anna");
        Create(manager, L"Bob");
        cleoFile = Create(manager, L"Cleo")->GetFileName();
    }
    // Writes a list file with the manager's own magic and version, so only the stored current name
    // varies.
    const auto writeList = [&](const std::wstring& name) {
        GameTools::FileFormat format(ProfileManager::kFileMagic, ProfileManager::kFileVersion, false);
        std::unique_ptr<FileBinary> file = format.Open(User() + L"/profiles.pmf", true, false, nullptr);
        file->WriteWideString(name);
        format.Close(file.get());
    };
    // "BOB" selects Bob, so the current-name match ignores case.
    writeList(L"BOB");
    {
        ProfileManager manager(User());
        ASSERT_EQ(manager.GetProfileCount(), 3u);
        EXPECT_EQ(manager.GetCurrentProfile()->GetName(), L"Bob");
    }
    // An unknown name falls back to Anna, which is both the first created and the first by name
    // here.
    writeList(L"Nobody");
    {
        ProfileManager manager(User());
        EXPECT_EQ(manager.GetCurrentProfile()->GetName(), L"Anna");
    }
    // An unreadable list file is rewritten.
    LumoraTest::WriteFileBytes(UserPath() / "profiles.pmf", {9, 9});
    {
        ProfileManager manager(User());
        manager.Reload();
        // 13 header bytes plus 11 bytes of name: a length byte and five UTF-16 units, i.e. a
        // four-letter profile name and its terminator.
        EXPECT_EQ(LumoraTest::ReadFileBytes(UserPath() / "profiles.pmf").size(), 13u + 11u);
    }

    // Cleo broken in both copies: dropped from the list, flagged, its bytes kept.
    const std::string stem = LumoraEngine::WideToString(cleoFile.substr(0, cleoFile.size() - 4));
    for (const fs::path& file : {UserPath() / "profiles" / (stem + ".upf"), UserPath() / "profiles_copy" / (stem + ".upf")}) {
        Bytes bytes = LumoraTest::ReadFileBytes(file);
        // Offset 40 lies in the game block (25..113). The byte is flipped in both the main copy
        // and the "profiles_copy" one, so neither copy can be used.
        bytes[40] ^= 0xFF;
        LumoraTest::WriteFileBytes(file, bytes);
    }
    ProfileManager manager(User());
    EXPECT_EQ(manager.GetProfileCount(), 2u);
    EXPECT_TRUE(manager.AreProfilesCorrupted());
    bool kept = false;
    // The search is recursive, so the bytes count as kept wherever under the user folder they end
    // up.
    for (const auto& entry : fs::recursive_directory_iterator(UserPath())) {
        kept = kept || entry.path().filename() == stem + ".upf";
    }
    EXPECT_TRUE(kept);
}

// A profile written by the quest engine's layer alone, without the game's block.
class FirstFormProfile : public QuestEngine::ProfileHOG {
public:
    // Uses Profile's magic and version, so the file passes as a Profile file but has no game
    // block. The manager then lists nothing and reports corruption.
    explicit FirstFormProfile(const std::wstring& root)
        : ProfileHOG(ModeNew, L"Old", root, false, Profile::kFileMagic, Profile::kFileVersion)
    {
    }
};

TEST_F(ProfileTest, DamagedBodiesFailTheLoad)
{
    {
        FirstFormProfile old(User());
        old.Activate(true);
        ASSERT_TRUE(old.Save());
    }
    {
        ProfileManager manager(User());
        EXPECT_EQ(manager.GetProfileCount(), 0u);
        EXPECT_TRUE(manager.AreProfilesCorrupted());
    }

    // Bodies read straight from a file (no sums to stop them first).
    ProfileManager manager(User("other"));
    Profile* profile = Create(manager, L"Ann");
    profile->GetCollectorState()->flags = {1, 0, 1};
    ASSERT_TRUE(profile->Save());
    const Bytes file = LumoraTest::ReadFileBytes(FileOf(UserPath("other"), *profile));
    // From offset 25 the file holds the game block and everything after it, which Load(FileBinary)
    // reads directly.
    const Bytes body(file.begin() + 25, file.end());
    const auto loads = [&](const Bytes& bytes) {
        LumoraTest::WriteFileBytes(folder->Path() / "body.bin", bytes);
        FileBinary in(folder->Wide() + L"/body.bin", 0, 1 << 20);
        profile->Load(in);
    };
    EXPECT_NO_THROW(loads(body));
    EXPECT_EQ(profile->GetCollectorState()->flags.size(), 3u);
    // 45 settings bytes, 4 reserved and 12 of score give offset 61. The offsets below treat the
    // three collector flags as 12 bytes, so the puzzle starts at 77 and its first count at 78. The
    // byte set to 200 is at 96 (77 + 17 + 2), and that body is cut to 104 bytes.
    const size_t collector = 45 + 4 + 12; // the collector's count
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } rows[] = {
        {"cut in the settings", [](Bytes& b) { b.resize(20); }},
        {"cut in the collector", [&](Bytes& b) { b.resize(collector + 6); }},
        {"huge collector count", [&](Bytes& b) { b[collector + 3] = 0x40; }},
        {"huge score count", [](Bytes& b) { b[49 + 3] = 0x7F; }},
        {"puzzle count past the end", [&](Bytes& b) { b[collector + 4 + 12 + 1] = 0xF0; }},
        {"imp name longer than the file", [&](Bytes& b) { b[collector + 4 + 12 + 17 + 2] = 200; b.resize(collector + 4 + 12 + 17 + 10); }},
        {"a byte after the last block", [](Bytes& b) { b.push_back(0); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Bytes bytes = body;
        row.damage(bytes);
        // The game block is read whole before any of it is taken, so even rows that break after
        // the collector, such as the puzzle or imp-name rows, leave the earlier three flags in
        // place.
        EXPECT_THROW(loads(bytes), FileError);
    }
    // A failed read took nothing of the game's block.
    EXPECT_EQ(profile->GetCollectorState()->flags.size(), 3u);
}

// Record order is: saved byte, dealing order (count then u32 values), slot entries, placed, then
// dealt as a signed u32. Traced: 1 | 1, 7 | 0 | 2, 1, 2 | -1 as FF FF FF FF, which is 29 bytes.
// Empty vectors shrink this to the 17 bytes of a fresh profile.
TEST_F(ProfileTest, PuzzleRecordBytes)
{
    ExtrasPuzzle::State state;
    state.saved = true;
    state.dealingOrder = {7};
    state.placed = {1, 2};
    state.dealt = -1;
    const std::wstring path = folder->Wide() + L"/puzzle.bin";
    {
        FileBinary file(path, 1, 0);
        state.Save(file);
        // Closed inside the scope, so the bytes are on disk before the file is read back.
        file.Close();
    }
    const Bytes expected = {1, 1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(LumoraTest::ReadFileBytes(folder->Path() / "puzzle.bin"), expected);
}

} // namespace

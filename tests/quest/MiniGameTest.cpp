/*
 * Drives MiniGamesManager through a small scratch world, end to end. The fixture writes quest,
 * navigation, text and scene XML plus Lua scripts into a scratch folder, builds three started
 * scene players and keeps both mini-game layers of the room disabled. Each Frame advances time by
 * 100 ms, updates the scene group and then the manager, so enabling a layer opens its mini-game
 * and disabling it closes it. TestFactory records every construction and CountingListener records
 * open and close events. Together they let the tests check start order, completion publishing,
 * play time, resets and state kept in the profile.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/ScriptInitialiserBase.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "guitools/GUITextTool.h"
#include "quest/HintSystem.h"
#include "quest/LogicFrameState.h"
#include "quest/MiniGameBase.h"
#include "quest/MiniGameState.h"
#include "quest/MiniGamesManager.h"
#include "quest/ProfileHOG.h"
#include "quest/QuestGraph.h"
#include "quest/support/QuestFixture.h"
#include "quest/support/QuestWorlds.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneEvent.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayerCreatorBase.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using namespace QuestEngine;
using QuestTest::FatalOf;
using QuestTest::ParseText;
using QuestTest::ScriptTrace;
namespace fs = std::filesystem;

namespace {

// A mini-game that counts its soft resets.
class TestMiniGame : public MiniGameBase {
public:
    explicit TestMiniGame(const MiniGameSetup& setup) : MiniGameBase(setup) {}
    // Only the manager's soft reset reaches this counter; a hard reset goes through the factory
    // instead, so tests tell the two apart by this count against TestFactory::created.
    void SoftReset() override { ++softResets; }
    int softResets = 0;
};

// Makes test mini-games for the type "test" and nothing for any other; keeps the last record.
class TestFactory : public MiniGamesFactoryBase {
public:
    // The setup and the count are recorded before the type is checked. A refused type such as
    // "unknown" therefore still bumps created and overwrites last.
    MiniGameBase* CreateMiniGame(const std::string& type, const MiniGameSetup& setup) override
    {
        last = setup;
        ++created;
        return type == "test" ? new TestMiniGame(setup) : nullptr;
    }
    MiniGameSetup last;
    int created = 0;
};

// Each event appends "open:<name> " or "close:<name> " with a trailing space, so the whole order
// of events can be compared as one string.
class CountingListener : public MiniGameNotifierBase {
public:
    void OnMiniGameOpened(MiniGameBase* game) override { events += "open:" + game->GetName() + " "; }
    void OnMiniGameClosed(MiniGameBase* game) override { events += "close:" + game->GetName() + " "; }
    std::string events;
};

// "safe" names a description key that the text file resolves to "Open the safe". "lock" has no
// description and is marked for soft reset. "broken" has a type that TestFactory refuses, so its
// registration succeeds but starting it fails.
constexpr const char* kLevel = "<level><mini_games>"
                               "<safe type='test' description='games/safe'/>"
                               "<lock type='test' is_soft_reset='1'/>"
                               "<broken type='unknown'/>"
                               "</mini_games></level>";

// The room holds both mini-games' layers and traces completion and kill; the hall traces completion
// only; the attic has no script.
std::string RoomScene(const std::string& name, bool script)
{
    // All three scenes get identical layers, and only the room's are used for mini-games. With
    // script set, a scripts node naming "<name>.lua" is added: RoomScene("attic", false) has none,
    // so the attic never traces an event.
    return "<" + name + "><layers>"
           "<safe_game position='100 100' size='200 150'/><safe_area position='120 120' size='50 50'/>"
           "<lock_game position='400 100' size='100 100'/>"
           "</layers><maps/>" +
           (script ? "<scripts><s file_name='" + name + ".lua'/></scripts>" : "") + "</" + name + ">";
}

class MiniGameTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        folder = std::make_unique<LumoraTest::ScratchFolder>("minigame");
        // The data paths written and loaded below are relative, so the file manager is rooted in
        // the scratch folder.
        FileManager::Instance(new FileManager(folder->Wide(), L"", false));
        // The hover registry is process-wide and would keep layers from an earlier test; TearDown
        // clears it again.
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        // Quest and navigation files are written for both parts, "se" and "ce", before the profile
        // is made and activated.
        for (const char* part : {"se", "ce"}) {
            Write(std::string("data/hint_system/quest_") + part + ".xml", QuestTest::kQuests);
            Write(std::string("data/hint_system/navigation_") + part + ".xml", QuestTest::Navigation(""));
        }
        Write("data/texts/texts.xml", "<texts><games><safe text='Open the safe'/></games></texts>");
        for (const auto& [name, script] : {std::pair{"room", true}, {"hall", true}, {"attic", false}}) {
            Write(std::string("data/scenes/") + name + ".xml", RoomScene(name, script));
        }
        // Room handles both complete and kill while hall handles only complete, so the script
        // trace shows which scenes received each event.
        Write("data/scenes/room.lua", "function ON_MINI_GAME_COMPLETE_safe(s) Write('@room-complete') end\n"
                                      "function ON_MINI_GAME_KILL_safe(s) Write('@room-kill') end\n");
        Write("data/scenes/hall.lua", "function ON_MINI_GAME_COMPLETE_safe(s) Write('@hall-complete') end\n");

        // Only the variable manager and script initialiser are given; the other collaborators are
        // null for these tests.
        creator = std::make_unique<SceneTools::ScenePlayerCreatorBase>(nullptr, nullptr, nullptr, &variables, nullptr,
                                                                        &initialiser);
        group = std::make_unique<SceneTools::ScenePlayersGroup>(creator.get(), &events);
        for (const char* name : {"room", "hall", "attic"}) {
            group->AddScene(name, std::string("data\\scenes\\") + name + ".xml", nullptr, nullptr)->Start();
        }
        room = group->FindScenePlayer("room");
        // Both layers start off, so no mini-game opens until a test enables its layer.
        for (const char* layer : {"safe_game", "lock_game"}) {
            room->FindLayer(layer)->SetEnabled(false);
        }
        level = ParseText(kLevel);
        texts = std::make_unique<GUITools::GUITextTool>();
        texts->LoadTextFile("data\\texts\\texts.xml");
        profile = MakeProfile(L"Ann", Profile::New);
        // Messages logged during setup are dropped so that LoggedLines in a test sees only that
        // test's output.
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        // The manager holds raw pointers to the profile, group and texts, so it goes first. The
        // group was built on the creator, so it goes before it. The scratch folder goes last,
        // after everything that reads from it.
        manager.reset();
        profile.reset();
        group.reset();
        creator.reset();
        SceneTools::HoveredLayerRegistry::Instance().Clear();
        folder.reset();
        GUIFixture::TearDown();
    }

    enum class Profile { New, Existing };
    // New profiles are activated with true and existing ones with false. The profile root is
    // "<scratch>/user", which StateSurvivesClosingAndTheProfile relies on to find the saved file.
    std::unique_ptr<ProfileHOG> MakeProfile(const std::wstring& name, Profile mode)
    {
        auto made = std::make_unique<ProfileHOG>(mode == Profile::New ? ProfileHOG::ModeNew : ProfileHOG::ModeExisting,
                                                 name, folder->Wide() + L"/user", false, "KTWPF", 100);
        made->Activate(mode == Profile::New);
        return made;
    }

    void Write(const std::string& path, const std::string& text) const { folder->Write(path, text); }

    // "safe" gets a separate click area layer. "lock" gets none and falls back to its own game
    // layer, as RegistrationAndStartErrors checks.
    void MakeManager(MiniGameNotifierBase* listener = nullptr)
    {
        manager = std::make_unique<MiniGamesManager>(level.get(), &factory, listener, nullptr, nullptr, &variables,
                                                     group.get(), nullptr, texts.get(), profile.get());
        manager->AddMiniGame("safe", room->FindLayer("safe_game"), room->FindLayer("safe_area"), room);
        manager->AddMiniGame("lock", room->FindLayer("lock_game"), nullptr, room);
    }

    // One frame of 100 ms.
    void Frame(const LogicFrameState& frame = LogicFrameState())
    {
        // Time is stepped first and the scene group updated before the manager, so the manager
        // sees the layers' state for the current frame.
        StepFrame(100);
        group->Update();
        manager->Update(frame);
    }
    void Enable(const char* layer, bool on) { room->FindLayer(layer)->SetEnabled(on); }
    MiniGameBase* Running() const { return manager->GetRunningMiniGame(); }
    std::string Var(const std::string& name) const { return variables.GetVariable(name); }

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    SceneTools::SceneVariableManager variables;
    GameTools::ScriptInitialiserBase initialiser;
    SceneTools::SceneEventManager events;
    std::unique_ptr<SceneTools::ScenePlayerCreatorBase> creator;
    std::unique_ptr<SceneTools::ScenePlayersGroup> group;
    SceneTools::ScenePlayer* room = nullptr;
    std::unique_ptr<GameTools::XMLNode<char>> level;
    std::unique_ptr<GUITools::GUITextTool> texts;
    std::unique_ptr<ProfileHOG> profile;
    TestFactory factory;
    std::unique_ptr<MiniGamesManager> manager;
};

} // namespace

TEST_F(MiniGameTest, RegistrationAndStartErrors)
{
    // The level has no mini_games node, so any registration on this manager is fatal.
    const auto noMiniGames = ParseText("<level/>");
    MiniGamesManager bare(noMiniGames.get(), &factory, nullptr, nullptr, nullptr, &variables, group.get(), nullptr,
                          nullptr, profile.get());
    EXPECT_EQ(FatalOf([&] { bare.AddMiniGame("safe", room->FindLayer("safe_game"), nullptr, room); }),
              "The level node does not contain mini games sub node in levels.xml!");
    MakeManager();
    // Registering fails on a name absent from the level's mini_games node; starting an
    // unregistered name has its own message.
    EXPECT_EQ(FatalOf([&] { manager->AddMiniGame("vault", room->FindLayer("safe_game"), nullptr, room); }),
              "Can't find mini game 'vault' config in levels.xml!");
    EXPECT_EQ(FatalOf([&] { manager->StartMiniGame("vault"); }), "Cannot start minigame 'vault'!");
    // A type the factory does not make.
    manager->AddMiniGame("broken", room->FindLayer("lock_game"), nullptr, room);
    EXPECT_EQ(FatalOf([&] { manager->StartMiniGame("broken"); }), "Cannot start minigame 'broken'!");
    EXPECT_EQ(Running(), nullptr);

    const MiniGamesManager::Registration* safe = manager->FindConfig("safe");
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(safe->type, "test");
    EXPECT_EQ(safe->clickAreaLayer, room->FindLayer("safe_area"));
    // Without a click area layer, the registration uses the game layer itself.
    EXPECT_EQ(manager->FindConfig("lock")->clickAreaLayer, room->FindLayer("lock_game"));
}

TEST_F(MiniGameTest, StartsInOrderAndBuildsItsWindow)
{
    CountingListener listener;
    MakeManager(&listener);
    // Both layers are still disabled, so nothing opens.
    Frame();
    EXPECT_EQ(Running(), nullptr);

    // Both layers go on in the same frame, and "lock" is enabled first. "safe" still opens because
    // it was registered first, and only one mini-game runs at a time.
    Enable("lock_game", true);
    Enable("safe_game", true);
    Frame();
    ASSERT_NE(Running(), nullptr);
    EXPECT_EQ(Running()->GetName(), "safe");
    EXPECT_EQ(QuestTest::LoggedLines(MessageManager::LevelMessage),
              std::vector<std::string>{"Opening mini game 'safe'..."});
    // The construction record and the base's fields.
    EXPECT_EQ(factory.last.scenePlayer, room);
    EXPECT_EQ(factory.last.sceneGroup, group.get());
    EXPECT_EQ(factory.last.variables, &variables);
    EXPECT_EQ(factory.last.hints, profile->GetHintSystem());
    EXPECT_EQ(factory.last.clickAreaWindow, room->FindLayer("safe_area")->GetWindow());
    GUIWindow* layerWindow = room->FindLayer("safe_game")->GetWindow();
    // The game's window is a child of the layer's window with the same size. The positive width
    // check keeps the size comparison from passing on two zero sizes.
    EXPECT_EQ(Running()->GetWindow()->GetParent(), layerWindow);
    EXPECT_EQ(Running()->GetWindow()->GetSize().x, layerWindow->GetSize().x);
    EXPECT_EQ(Running()->GetWindow()->GetSize().y, layerWindow->GetSize().y);
    EXPECT_GT(layerWindow->GetSize().x, 0.0f);
    EXPECT_EQ(Running()->GetCompletedVariableName(), "_mini_game_completed-safe");
    EXPECT_EQ(Running()->GetDescription(), L"Open the safe");
    EXPECT_EQ(factory.last.texts, texts.get());
    EXPECT_TRUE(Running()->IsInPlay());
    EXPECT_TRUE(Running()->IsCursorVisible());
    // Close permission is mirrored into "_allow_to_close_mini_game" as "yes" or "no" whenever it
    // changes.
    EXPECT_EQ(Var("_allow_to_close_mini_game"), "yes");
    EXPECT_TRUE(Running()->IsCloseAllowed());
    Running()->SetAllowClose(false);
    EXPECT_EQ(Var("_allow_to_close_mini_game"), "no");
    EXPECT_FALSE(Running()->IsCloseAllowed());

    // The first closes when its layer goes off; the second, still enabled, starts in the same frame.
    Enable("safe_game", false);
    Frame();
    ASSERT_NE(Running(), nullptr);
    EXPECT_EQ(Running()->GetName(), "lock");
    // With no description attribute, the default text is used.
    EXPECT_EQ(Running()->GetDescription(), L"mini game description");
    EXPECT_EQ(listener.events, "open:safe close:safe open:lock ");
    Enable("lock_game", false);
    Frame();
    EXPECT_EQ(Running(), nullptr);
}

TEST_F(MiniGameTest, CompletionIsPublishedOncePerOpening)
{
    MakeManager();
    Enable("safe_game", true);
    Frame();
    // This drains the trace left by setup, so the next check sees only the completion calls.
    ScriptTrace();
    MessageManager::Instance()->ClearMessages();
    Running()->Complete(false);
    Running()->Complete(true); // once only
    // Both scripted scenes receive the completion, room before hall; the script-less attic adds
    // nothing.
    EXPECT_EQ(ScriptTrace(), "room-complete hall-complete");
    EXPECT_TRUE(Running()->IsCompleted());
    EXPECT_FALSE(Running()->WasSkipped());
    EXPECT_FALSE(Running()->IsInPlay());
    // Completing also solves quest "cq" in both of the profile's quest graphs.
    EXPECT_TRUE(profile->GetHintSystem()->GetQuestGraphA()->FindQuest("cq")->IsSolved());
    EXPECT_TRUE(profile->GetHintSystem()->GetQuestGraphB()->FindQuest("cq")->IsSolved());

    // The completion variables appear only on the frame after Complete, not inside the call.
    Frame();
    EXPECT_EQ(Var("_complete_mini_game-safe"), "1");
    EXPECT_EQ(Var("_achievement-no_skip_on_mg"), "1");
    EXPECT_EQ(Var("_achievement-no_skip_on_mg-id"), "safe");
    EXPECT_EQ(Var("_complete_mini_game_under_minute"), "1");
    // Once published, the variable is not written again while this opening lasts, so clearing it
    // by hand sticks.
    variables.SetVariable("_complete_mini_game-safe", "");
    Frame();
    EXPECT_EQ(Var("_complete_mini_game-safe"), "");

    // Closed and opened again: restored as completed and published again.
    Enable("safe_game", false);
    Frame();
    Enable("safe_game", true);
    Frame();
    EXPECT_TRUE(Running()->IsCompleted());
    EXPECT_EQ(Var("_complete_mini_game-safe"), "");
    Frame();
    EXPECT_EQ(Var("_complete_mini_game-safe"), "1");

    MessageManager::Instance()->ClearMessages();
    // Kill, like Complete, takes effect once; only the room's script has a kill handler.
    Running()->Kill();
    Running()->Kill();
    EXPECT_EQ(ScriptTrace(), "room-kill");
}

TEST_F(MiniGameTest, UnderAMinuteAtSixtySecondsAndNotAbove)
{
    MakeManager();
    for (const float seconds : {60.0f, 60.01f}) {
        SCOPED_TRACE(seconds);
        variables.SetVariable("_complete_mini_game_under_minute", "");
        // A saved state is seeded in the current part so that opening the game restores this exact
        // play time.
        auto state = std::make_unique<MiniGameStateBase>();
        state->inPlay = 1;
        state->playTime = seconds;
        profile->GetCurrentPart().SetMiniGameState("safe", std::move(state));
        Enable("safe_game", true);
        Frame();
        Running()->Complete(false);
        // A paused frame publishes the completion without adding the 0.1 s that would push 60.0
        // past the limit.
        LogicFrameState paused;
        paused.paused = true;
        Frame(paused);
        EXPECT_FLOAT_EQ(Running()->GetPlayTime(), seconds);
        EXPECT_EQ(Var("_complete_mini_game-safe"), "1");
        // The limit is inclusive: 60.0 s yields "1" and 60.01 s yields "".
        EXPECT_EQ(Var("_complete_mini_game_under_minute"), seconds <= 60.0f ? "1" : "");
        // The game is closed so that the next iteration's seeded state is read on a fresh opening.
        Enable("safe_game", false);
        Frame();
    }
}

TEST_F(MiniGameTest, SkipPublishesOnlyTheSkipForItsFrame)
{
    MakeManager();
    Enable("safe_game", true);
    Frame();
    // The skip flag is set immediately, and the game reads as completed and skipped.
    manager->RequestSkip();
    EXPECT_EQ(Var("_mini_game_skipped"), "1");
    EXPECT_TRUE(Running()->IsCompleted());
    EXPECT_TRUE(Running()->WasSkipped());
    // One frame later the skip flag is cleared, and none of the completion, no-skip or
    // under-minute variables are published for a skipped game.
    Frame();
    EXPECT_EQ(Var("_mini_game_skipped"), "");
    EXPECT_EQ(Var("_complete_mini_game-safe"), "");
    EXPECT_EQ(Var("_achievement-no_skip_on_mg"), "");
    EXPECT_EQ(Var("_complete_mini_game_under_minute"), "");
}

TEST_F(MiniGameTest, PlayTimeStopsWhilePausedAndResetsLoseIt)
{
    MakeManager();
    Enable("safe_game", true);
    Frame();
    const float start = Running()->GetPlayTime();
    LogicFrameState paused;
    paused.paused = true;
    LogicFrameState diary;
    diary.diaryOpen = true;
    LogicFrameState map;
    map.mapOpen = true;
    // A paused game, an open diary and an open map each stop the clock.
    for (const LogicFrameState& frame : {paused, diary, map}) {
        Frame(frame);
    }
    EXPECT_FLOAT_EQ(Running()->GetPlayTime(), start);
    Frame();
    // One normal frame of 100 ms adds 0.1 s.
    EXPECT_NEAR(Running()->GetPlayTime(), start + 0.1f, 1e-5f);

    // A hard reset makes the mini-game anew, without its saved state: the factory makes another and
    // its play time starts again.
    const int created = factory.created;
    variables.SetVariable("_reset_mini_game", "1");
    LogicFrameState still;
    still.paused = true;
    // The frame is paused so that the new game's play time stays at exactly 0.
    Frame(still);
    // The manager consumes "_reset_mini_game" by clearing it.
    EXPECT_EQ(Var("_reset_mini_game"), "");
    EXPECT_EQ(factory.created, created + 1);
    EXPECT_EQ(Running()->GetPlayTime(), 0.0f);

    // A soft reset is the mini-game's own and keeps it.
    Enable("safe_game", false);
    Enable("lock_game", true);
    Frame();
    ASSERT_EQ(Running()->GetName(), "lock");
    Frame();
    const float played = Running()->GetPlayTime();
    const int made = factory.created;
    // "lock" has is_soft_reset, so the running game's SoftReset is called and the factory is not.
    // The game was made by TestFactory, hence the cast to TestMiniGame.
    manager->ResetMiniGame();
    EXPECT_EQ(factory.created, made);
    EXPECT_EQ(static_cast<TestMiniGame*>(Running())->softResets, 1);
    EXPECT_EQ(Running()->GetPlayTime(), played);
}

TEST_F(MiniGameTest, StateSurvivesClosingAndTheProfile)
{
    MakeManager();
    Enable("safe_game", true);
    Frame();
    Frame();
    // The argument of Complete is what is stored as skipped: true here gives skipped 1, false in
    // the completion test gave WasSkipped false.
    Running()->Complete(true);
    Enable("safe_game", false);
    Frame(); // its last update runs before it closes
    const float played = 0.2f;
    // Closing stores the game's state in the profile's current part, keyed by the mini-game name.
    const MiniGameStateBase* kept = profile->GetCurrentPart().FindMiniGameState("safe");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->completed, 1);
    EXPECT_EQ(kept->inPlay, 0);
    EXPECT_EQ(kept->skipped, 1);
    EXPECT_NEAR(kept->playTime, played, 1e-5f);

    // Saved with the profile into "se\safe\base_info.mgs" and read back by a new profile object.
    ASSERT_TRUE(profile->Save());
    // The profile folder name is the profile file name with its last four characters cut off.
    const fs::path file = folder->Path() / "user" / "profiles" /
                          (WideToString(profile->GetFileName().substr(0, profile->GetFileName().size() - 4))) / "se" /
                          "safe" / "base_info.mgs";
    const std::vector<u8> bytes = LumoraTest::ReadFileBytes(file);
    ASSERT_EQ(bytes.size(), 7u);
    EXPECT_EQ((std::vector<u8>(bytes.begin(), bytes.begin() + 3)), (std::vector<u8>{1, 0, 1}));

    const std::wstring fileName = profile->GetFileName();
    // The manager holds the old profile pointer, so it is released before that profile.
    manager.reset();
    profile.reset();
    profile = MakeProfile(fileName, Profile::Existing);
    profile->Load();
    MakeManager();
    // Loading the profile does not bring mini-game states into the part. Opening the game reads
    // its file and only then holds the state in memory.
    EXPECT_EQ(profile->GetCurrentPart().FindMiniGameState("safe"), nullptr);
    Enable("safe_game", true);
    Frame();
    EXPECT_TRUE(Running()->IsCompleted());
    EXPECT_TRUE(Running()->WasSkipped());
    EXPECT_FALSE(Running()->IsInPlay());
    EXPECT_NEAR(Running()->GetPlayTime(), played, 1e-5f);
    EXPECT_NE(profile->GetCurrentPart().FindMiniGameState("safe"), nullptr);

    // A mini-game never closed before has no folder: it starts fresh.
    Enable("safe_game", false);
    Enable("lock_game", true);
    Frame();
    EXPECT_FALSE(Running()->IsCompleted());
    EXPECT_TRUE(Running()->IsInPlay());
}

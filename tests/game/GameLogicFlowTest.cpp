// The level's hidden-object flow, leaving and saving, dialogs, video, comments and cheats, driven step
// by step over a HUD.

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Console.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/NativePath.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/render/ShaderDescriptor.h"
#include "framework/LevelManagerBase.h"
#include "game/play/hud/CommentBox.h"
#include "game/play/hud/Dialog.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/LevelManager.h"
#include "game/session/GameData.h"
#include "game/session/MusicManager.h"
#include "game/session/Profile.h"
#include "game/session/VideoManager.h"
#include "game/support/HUDFixture.h"
#include "gametools/GameSoundManager.h"
#include "gametools/Sprite2D.h"
#include "gametools/VideoPlayer.h"
#include "gametools/xml/XMLNode.h"
#include "quest/GamePartState.h"
#include "quest/GroupManager.h"
#include "quest/support/QuestFixture.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using QuestTest::FatalOf;
using QuestTest::LoggedLines;
using QuestTest::ParseText;
using TheGame::GameLogic;
namespace fs = std::filesystem;

namespace {

// The hall: three items of three one-group lists and a script that traces the landed items.
const char* const kHall = "<hall><layers><key0 position='10 10' size='10 10'/><key1 position='30 10' size='10 10'/>"
                          "<apple position='50 10' size='10 10'/><door position='70 10' size='10 10'/></layers><maps/>"
                          "<scripts><s file_name='hall.lua'/></scripts></hall>";
// The hall script traces each landed item with Write, so ScriptTrace can check for "landed
// <name>".
const char* const kHallScript = R"(
function ON_ITEM_ANIMATION_COMPLETE(s, name) Write('@landed ' .. name) end
)";

// The names a folder's writers put in place, in the order they appeared (inotify: renamed into place
// or written directly; hidden temporary names left out).
class WriteRecorder {
public:
    // The descriptor is non-blocking so Names can drain the queue without waiting;
    // close-after-write and moved-in events catch both direct writes and rename-into-place, and
    // each folder is created first so the watch can attach before the game makes it.
    explicit WriteRecorder(const std::vector<fs::path>& folders) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const fs::path& folder : folders) {
            fs::create_directories(folder);
            inotify_add_watch(m_fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
        }
    }
    // Copying is deleted so exactly one object closes the descriptor.
    ~WriteRecorder() { close(m_fd); }
    WriteRecorder(const WriteRecorder&) = delete;
    WriteRecorder& operator=(const WriteRecorder&) = delete;

    // Reads until read returns nothing or fails, which a non-blocking descriptor does once the
    // queue is empty; names are kept at their first appearance, so repeated writes of one file
    // keep its first position across calls.
    std::vector<std::string> Names()
    {
        // Aligned for inotify_event because each record is read in place through a cast.
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            const ssize_t count = read(m_fd, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            for (ssize_t at = 0; at < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len > 0 ? event->name : "";
                // Nameless events, names starting with '.', and names already recorded are
                // skipped.
                if (!name.empty() && name[0] != '.' && std::find(m_names.begin(), m_names.end(), name) == m_names.end()) {
                    m_names.push_back(name);
                }
                // Each record is the fixed header followed by len name bytes, so this steps to the
                // next record.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_names;
    }

private:
    int m_fd;
    std::vector<std::string> m_names;
};

// Fixture with a HUD and the profile "Tester", plus two places: a hall with three one-item lists
// and a yard with one layer and no lists.
class GameLogicFlowTest : public GameTest::HUDFixture {
protected:
    void SetUp() override
    {
        HUDFixture::SetUp();
        folder->Write("data/inventory_scenes/inventory_subscreens.xml", "<inventory_subscreens/>");
        folder->Write("data/scenes/hall/hall.lua", kHallScript);
        folder->Write("data/scenes/hall/hints.xml", "<hints/>");
        // The list scripts' collect animations.
        std::string hall = kHall;
        // The collect animations are spliced into the hall XML just ahead of "<maps/>", one for
        // each of ho_0 and ho_1, each a 0.1 s fade.
        hall.insert(hall.find("<maps/>"), "<animations><collect_item_ho_0><fade time='0.1' alpha='1 1'/></collect_item_ho_0>"
                                          "<collect_item_ho_1><fade time='0.1' alpha='1 1'/></collect_item_ho_1></animations>");
        folder->Write("data/scenes/hall/hall.xml", hall);
        folder->Write("data/scenes/yard/yard.xml", "<yard><layers><gate position='0 0' size='10 10'/></layers><maps/></yard>");
        // Three lists: "Keys" (key0), "more" (key1), "fruit" (apple, the location's reward).
        folder->Write("data/scenes/hall/groups.xml",
                      "<groups><a items_file='l0.xml'/><b items_file='l1.xml'/><c items_file='l2.xml'/></groups>");
        folder->Write("data/scenes/hall/l0.xml", "<items><key0 group='Keys' layer_full_name='key0'/></items>");
        folder->Write("data/scenes/hall/l1.xml", "<items><key1 group='more' layer_full_name='key1'/></items>");
        folder->Write("data/scenes/hall/l2.xml", "<items><apple group='fruit' layer_full_name='apple'/></items>");
        // The item-list HUD layout whose label text and titles the list UI fills in.
        folder->Write("data/ingame_ui/ui_ho_list.xml",
                      "<ui><layers><info><item_title size='165,20'/></info><parent><selection/><slide_parent><background>"
                      "<titles_parent position='10,30'/><items_list_label type='text_label' size='300,20' "
                      "text='gameplay/ui/items_list' font='demo'/></background></slide_parent></parent></layers>"
                      "<maps/></ui>");
        MakeProfile(L"Tester");
        hud = MakeHUD();
    }
    void TearDown() override
    {
        // The logic goes before the HUD because it was built with the HUD pointer and its
        // destructor still saves through it, as the leaving tests show.
        logic.reset();
        hud.reset();
        HUDFixture::TearDown();
    }

    SceneTools::SceneVariableManager& Store() { return *hud->GetSceneVariableManager(); }
    std::string Var(const std::string& name) { return Store().GetVariable(name); }
    void Set(const std::string& name, const std::string& value) { Store().SetVariable(name, value); }

    // The level of the place (the hall with its three lists, or the yard), loaded unless told not to.
    void Enter(const std::string& place, bool load = true, TheGame::LevelManager* levels = nullptr)
    {
        // The previous logic is destroyed first, so its save on leaving runs before element is
        // replaced under it.
        logic.reset();
        // Only the hall gets list and hint files, so Enter("hall") builds "<hall place='hall'
        // scene_folder='hall' scene_file='hall.xml' item_groups_file='groups.xml'
        // hints_file='hints.xml'/>".
        const std::string lists = place == "hall" ? "item_groups_file='groups.xml' hints_file='hints.xml'" : "";
        element = ParseText("<" + place + " place='" + place + "' scene_folder='" + place + "' scene_file='" + place +
                            ".xml' " + lists + "/>");
        // level keeps a raw pointer into element, so element must outlive the logic built on it.
        level.element = element.get();
        logic = std::make_unique<GameLogic>(nullptr, &stage, &level, levels, sounds.get(), &music, profile.get(),
                                            nullptr, data.get(), nullptr, texts.get(), parent, parent, hud.get());
        // Load is repeated until it reports done, at most ten calls; with load false it is never
        // called.
        for (int call = 0; load && call < 10 && !logic->Load(); ++call) {
        }
        ASSERT_EQ(logic->IsLoaded(), load);
    }
    QuestEngine::GroupManager& List(unsigned index) { return *logic->GetItemLists()[index]; }
    // Marks every item of every group in the list as found.
    void FindAll(unsigned index)
    {
        QuestEngine::GroupManager& list = List(index);
        for (unsigned g = 0; g < list.GetGroupCount(); ++g) {
            for (unsigned i = 0; i < list.GetGroup(g)->GetItemCount(); ++i) {
                list.GetGroup(g)->GetItem(i)->MarkFound();
            }
        }
    }
    // Finishes the current list and lets the scripts answer the close request with the text.
    void CloseCurrentList(const std::string& answer)
    {
        // The first step sees the finished list and posts the close request; the second reads the
        // answer the scripts would give.
        FindAll(logic->GetCurrentListIndex());
        logic->RunStep(GameLogic::Step::HiddenObjectScene);
        Set("_can_close_ho_list_on_hall", answer);
        logic->RunStep(GameLogic::Step::HiddenObjectScene);
    }
    // Native paths of the profile's part folder and profile file, for the file-system checks.
    fs::path PartFolder() { return ToNativePath(profile->GetPartFolder()); }
    fs::path ProfileFile() { return ToNativePath(profile->GetProfilePath(profile->GetFileName())); }

    std::unique_ptr<TheGame::HUDManager> hud;
    TheGame::MusicManager music;
    std::unique_ptr<GameTools::XMLNode<char>> element;
    GameFramework::StageRecord stage;
    GameFramework::LevelRecord level;
    std::unique_ptr<GameLogic> logic;
};

} // namespace

TEST_F(GameLogicFlowTest, CloseProtocolAdvancesOnlyOnTheExactIndexAndCompletesAtTheLastList)
{
    Enter("hall");
    ASSERT_EQ(logic->GetItemLists().size(), 3u);
    EXPECT_EQ(logic->GetRewardItemLayer(), "apple");
    // This scene's state follows the index of the current list.
    QuestEngine::ProfileScene* scene = profile->GetProfileScene("hall");

    // An unfinished list asks nothing.
    logic->RunStep(GameLogic::Step::HiddenObjectScene);
    EXPECT_EQ(Var("_request_close_ho_list_hall"), "");

    FindAll(0);
    // Once list 0 is complete, the step posts its index as text and marks the request as sent.
    logic->RunStep(GameLogic::Step::HiddenObjectScene);
    EXPECT_EQ(Var("_request_close_ho_list_hall"), "0");
    EXPECT_EQ(Var("_ho_list_close_request_sent_hall"), "1");
    // The answer is compared as text, so "00" does not close list 0.
    Set("_can_close_ho_list_on_hall", "00");
    logic->RunStep(GameLogic::Step::HiddenObjectScene);
    EXPECT_EQ(logic->GetCurrentListIndex(), 0u);
    Set("_can_close_ho_list_on_hall", "0");
    // The exact index advances to list 1, sets the scene state to 1, allows a puzzle reset, and
    // clears both protocol flags so the next list can ask.
    logic->RunStep(GameLogic::Step::HiddenObjectScene);
    EXPECT_EQ(logic->GetCurrentListIndex(), 1u);
    EXPECT_EQ(scene->GetCurrentState(), 1);
    EXPECT_EQ(Var("_is_puzzle_can_be_reset"), "1");
    EXPECT_EQ(Var("_ho_list_close_request_sent_hall"), "");
    EXPECT_EQ(Var("_can_close_ho_list_on_hall"), "");

    // "01" is not index 1.
    CloseCurrentList("01");
    EXPECT_EQ(logic->GetCurrentListIndex(), 1u);
    EXPECT_EQ(Var("_request_close_ho_list_hall"), "1");
    Set("_can_close_ho_list_on_hall", "1");
    logic->RunStep(GameLogic::Step::HiddenObjectScene);
    ASSERT_EQ(logic->GetCurrentListIndex(), 2u);
    // The last list is current, but the location is not complete until that list's close is
    // accepted.
    EXPECT_FALSE(logic->IsLastListReached());
    EXPECT_EQ(Var("_hidden_completed-hall"), "");
    EXPECT_EQ(Var("_item_name_after_hidden_completed"), "");

    // The third close completes the location: a misclick, but no hint.
    Set("_missclicked_on-hall", "1");
    // With a misclick recorded, the no-misclick result stays empty and the misclick flag is
    // consumed; no hint was used, so the no-hint result names the hall.
    CloseCurrentList("2");
    EXPECT_TRUE(logic->IsLastListReached());
    EXPECT_EQ(logic->GetCurrentListIndex(), 2u);
    EXPECT_EQ(Var("_hidden_completed-hall"), "1");
    EXPECT_EQ(Var("_all_items_collected_on-hall"), "1");
    EXPECT_EQ(Var("_item_name_after_hidden_completed"), "apple");
    EXPECT_EQ(Var("_achievement_no_hint_on_ho"), "1");
    EXPECT_EQ(Var("_achievement_no_hint_on_ho_name"), "hall");
    EXPECT_EQ(Var("_achievement_no_missclick_on_ho"), "");
    EXPECT_EQ(Var("_missclicked_on-hall"), "");
    // The reward waits for an ordinary location.
    EXPECT_EQ(hud->GetInventory()->FindSlotByItemName("apple"), nullptr);

    // With no answer pending the close request is offered again.
    logic->RunStep(GameLogic::Step::HiddenObjectScene);
    // The next step drops IsLastListReached again, and the request is re-sent only after the sent
    // flag has been cleared.
    EXPECT_FALSE(logic->IsLastListReached());
    Set("_ho_list_close_request_sent_hall", "");
    logic->RunStep(GameLogic::Step::HiddenObjectScene);
    EXPECT_EQ(Var("_ho_list_close_request_sent_hall"), "1");
}

TEST_F(GameLogicFlowTest, TheRewardArrivesInTheNextOrdinaryLocationWithThePendingResults)
{
    // Hint use and misclick are either both absent or both present, and each row gives the results
    // the yard must produce.
    const struct {
        bool hintUsed;
        bool misclicked;
        const char* noHint;
        const char* achievement12;
    } cases[] = {
        {false, false, "1", "1"},
        {true, true, "0", ""},
    };
    for (const auto& c : cases) {
        // A fresh profile and HUD each round, so store values from the previous round cannot carry
        // over.
        hud.reset();
        MakeProfile(L"Tester");
        hud = MakeHUD();
        Enter("hall");
        Set("_hint_used_on-hall", c.hintUsed ? "1" : "");
        Set("_missclicked_on-hall", c.misclicked ? "1" : "");
        CloseCurrentList("0");
        CloseCurrentList("1");
        CloseCurrentList("2");
        ASSERT_EQ(Var("_item_name_after_hidden_completed"), "apple");

        // Leaving the hall destroys its logic; the reward name and the pending results stay in the
        // store until the yard's first list step gives the apple through the pop-up and turns them
        // into the final flags.
        Enter("yard");
        EXPECT_FALSE(hud->GetInventory()->IsGiveItemPopupOpen());
        logic->RunStep(GameLogic::Step::HiddenObjectScene);
        EXPECT_NE(hud->GetInventory()->FindSlotByItemName("apple"), nullptr);
        EXPECT_TRUE(hud->GetInventory()->IsGiveItemPopupOpen());
        EXPECT_EQ(Var("_item_name_after_hidden_completed"), "");
        // _no_hint_on_ho-hall is "1" without a hint and "0" with one; _achievment_12 and its id
        // "hall" are set only without a misclick.
        EXPECT_EQ(Var("_no_hint_on_ho-hall"), c.noHint);
        EXPECT_EQ(Var("_achievement-no_hint_on_ho"), c.hintUsed ? "" : "1");
        EXPECT_EQ(Var("_achievment_12"), c.achievement12);
        EXPECT_EQ(Var("_achievment_12_id"), c.misclicked ? "" : "hall");
        // All four pending variables are cleared once they are turned into the final flags.
        for (const char* pending : {"_achievement_no_hint_on_ho", "_achievement_no_hint_on_ho_name",
                                    "_achievement_no_missclick_on_ho", "_achievement_no_missclick_on_ho_name"}) {
            EXPECT_EQ(Var(pending), "") << pending;
        }
        logic.reset();
        hud.reset();
    }
}

TEST_F(GameLogicFlowTest, OldCompletionMarkIsConverted)
{
    // Set before the level exists: the old mark is moved to _all_items_collected_on-hall even
    // though the level never loads.
    Set("_hidden_completed-hall", "1");
    Enter("hall", false);
    EXPECT_EQ(Var("_hidden_completed-hall"), "");
    EXPECT_EQ(Var("_all_items_collected_on-hall"), "1");
}

TEST_F(GameLogicFlowTest, ItemRequestsOfTheScripts)
{
    Enter("yard");
    TheGame::Inventory& inventory = *hud->GetInventory();
    // Without the pop-up: the flag is cleared, the item is collected in the place.
    Set("_collect_item", "coin");
    Set("_collect_position", "30");
    Set("_collect_not_show_popup", "1");
    // With _collect_not_show_popup set, the coin goes straight into the inventory, the three
    // request variables are emptied, and the place records _collected-yard-coin.
    logic->RunStep(GameLogic::Step::GiveItemPopup);
    EXPECT_NE(inventory.FindSlotByItemName("coin"), nullptr);
    EXPECT_FALSE(inventory.IsGiveItemPopupOpen());
    for (const char* name : {"_collect_item", "_collect_position", "_collect_not_show_popup"}) {
        EXPECT_EQ(Var(name), "") << name;
    }
    EXPECT_EQ(Var("_collected-yard-coin"), "1");

    // Through the pop-up.
    Set("_collect_item", "gem");
    // Without that flag, the same request opens the give-item pop-up.
    logic->RunStep(GameLogic::Step::GiveItemPopup);
    EXPECT_NE(inventory.FindSlotByItemName("gem"), nullptr);
    EXPECT_TRUE(inventory.IsGiveItemPopupOpen());

    // Removal: an unknown name is skipped, a known one leaves.
    Set("_remove_item", "nothing");
    // The unknown name is cleared without an error.
    logic->RunStep(GameLogic::Step::GiveItemPopup);
    EXPECT_EQ(Var("_remove_item"), "");
    Set("_remove_item", "coin");
    logic->RunStep(GameLogic::Step::GiveItemPopup);
    EXPECT_EQ(inventory.FindSlotByItemName("coin"), nullptr);

    // An unknown item stops the game; the request does not survive into the saved store.
    Set("_collect_item", "nothing");
    EXPECT_EQ(FatalOf([&] { logic->RunStep(GameLogic::Step::GiveItemPopup); }), "Cannot find item 'nothing'");
    // The request is emptied even though the step ended fatally, so a saved store cannot replay
    // it.
    EXPECT_EQ(Var("_collect_item"), "");
}

TEST_F(GameLogicFlowTest, CollectingByNameAnimatedAndAvailability)
{
    Enter("hall");
    // Availability: lower-case keys, "0" first, then the list-hidden flag.
    logic->RunStep(GameLogic::Step::HiddenObjectAvailability);
    EXPECT_EQ(Var("_ho_available-hall-keys"), "0");
    logic->RunStep(GameLogic::Step::HiddenObjectAvailability);
    EXPECT_EQ(Var("_ho_available-hall-keys"), "1");
    List(0).GetGroup(0)->SetHiddenFromList(true);
    logic->RunStep(GameLogic::Step::HiddenObjectAvailability);
    EXPECT_EQ(Var("_ho_available-hall-keys"), "0");
    List(0).GetGroup(0)->SetHiddenFromList(false);

    // A name of another list or no list changes nothing.
    for (const char* name : {"key1", "ghost"}) {
        // key1 belongs to list 1, not to the current list 0, and ghost belongs to no list.
        logic->CollectHiddenObjectByName(name);
    }
    EXPECT_TRUE(logic->GetFlyEffects().empty());
    EXPECT_EQ(Var("_collected-hall-key1"), "");

    // Marks the item found, starts one fly effect, and records the collected flag.
    logic->CollectHiddenObjectByName("key0");
    EXPECT_TRUE(List(0).FindItem("key0")->IsFound());
    EXPECT_EQ(logic->GetFlyEffects().size(), 1u);
    EXPECT_EQ(Var("_collected-hall-key0"), "1");
    // Found already: no second fly.
    logic->CollectHiddenObjectByName("key0");
    EXPECT_EQ(logic->GetFlyEffects().size(), 1u);

    MessageManager::Instance()->ClearMessages();
    // The animated collect stores the item position as text with no '.' in it, and the hall
    // script's completion handler traces the landing.
    logic->CollectHiddenObjectAnimated(*List(0).FindItem("key0"));
    EXPECT_FALSE(Var("_ho_item_position_key0").empty());
    EXPECT_EQ(Var("_ho_item_position_key0").find('.'), std::string::npos);
    EXPECT_EQ(QuestTest::ScriptTrace(), "landed key0");
}

TEST_F(GameLogicFlowTest, FlyingItemsReportOnLeaveOnlyTowardsAWaitingTitle)
{
    // With an item still flying, destroying the logic reports the landing only when its title
    // waits: the position variable and the script trace appear only in that case.
    for (const bool waiting : {true, false}) {
        hud.reset();
        MakeProfile(L"Tester");
        hud = MakeHUD();
        Enter("hall");
        logic->CollectHiddenObjectByName("key0");
        ASSERT_EQ(logic->GetFlyEffects().size(), 1u);
        TheGame::GroupTitleBase* title = hud->GetUI()->GetItemLists()[0]->FindTitle(List(0).GetGroup(0));
        ASSERT_NE(title, nullptr);
        if (waiting) {
            title->SetWaiting();
        } else {
            title->OnGroupChanged();
        }
        // Cleared so that the check sees only what the destructor writes.
        Set("_ho_item_position_key0", "");
        MessageManager::Instance()->ClearMessages();
        logic.reset();
        EXPECT_EQ(Var("_ho_item_position_key0").empty(), !waiting);
        EXPECT_EQ(QuestTest::ScriptTrace(), waiting ? "landed key0" : "");
    }
}

TEST_F(GameLogicFlowTest, GameEndRequest)
{
    // "1" ends the game, with the finished part "se" for part 0 and "ce" for part 1, and the value
    // is rewritten to "check"; "check" and "yes" stay unchanged and do not end it.
    const struct {
        const char* value;
        int part;
        bool over;
        const char* finished;
        const char* after;
    } cases[] = {
        {"1", 0, true, "se", "check"},
        {"1", 1, true, "ce", "check"},
        {"check", 0, false, "", "check"},
        {"yes", 0, false, "", "yes"},
    };
    for (const auto& c : cases) {
        Enter("yard");
        profile->SetGamePart(c.part);
        Set("_game_is_over", c.value);
        logic->RunStep(GameLogic::Step::GameEnd);
        EXPECT_EQ(logic->IsGameOver(), c.over) << c.value;
        EXPECT_EQ(logic->GetState(), c.over ? GameFramework::GameLogicBase::StateLeaving : 0);
        EXPECT_EQ(logic->GetFinishedPart(), c.finished);
        EXPECT_EQ(Var("_game_is_over"), c.after);
        EXPECT_EQ(profile->GetCurrentPart().IsCompleted(), c.over);
        // Completion and part are reset so each case starts from part 0 and not completed.
        profile->GetCurrentPart().SetCompleted(false);
        profile->SetGamePart(0);
        logic.reset();
    }
    // "open_web_site" "1" ends the main loop.
    Enter("yard");
    // The exit command is registered and idle, so the step can be seen raising it to pending while
    // it clears open_web_site.
    Config::Instance()->RegisterCommand("exit");
    Config::Instance()->SetCommandState("exit", CommandIdle);
    Set("open_web_site", "1");
    logic->RunStep(GameLogic::Step::GameEnd);
    EXPECT_EQ(Var("open_web_site"), "");
    EXPECT_EQ(Config::Instance()->GetCommandState("exit"), CommandPending);
    Config::Instance()->SetCommandState("exit", CommandIdle);
}

TEST_F(GameLogicFlowTest, LeavingWritesTheFilesInOrderAndNothingBeforeTheLoad)
{
    // Deleted before its load finished: nothing at all is written.
    {
        // The level is never loaded, so its destructor writes nothing, even though a store
        // variable changed.
        WriteRecorder recorder({PartFolder(), ProfileFile().parent_path()});
        Set("_marker", "1");
        Enter("hall", false);
        logic.reset();
        EXPECT_TRUE(recorder.Names().empty());
    }
    // The second recorder also watches the profile's own folder.
    WriteRecorder recorder({PartFolder(), ProfileFile().parent_path(), ToNativePath(profile->GetFolderPath())});
    Enter("hall");
    logic.reset();
    const std::vector<std::string> names = recorder.Names();
    // Each name must appear, and their first appearances must rise in this order; other files may
    // come in between.
    const std::vector<std::string> order = {"hall.sif",      "_hint_system_state.kts", "full_screen_video_state_hall.fvs",
                                            "hall.storage",  "hall.scf",               "_inventory.kts",
                                            "_variables.kts", ProfileFile().filename().string()};
    std::vector<size_t> positions;
    for (const std::string& name : order) {
        const auto it = std::find(names.begin(), names.end(), name);
        ASSERT_NE(it, names.end()) << name << " in " << ::testing::PrintToString(names);
        positions.push_back(static_cast<size_t>(it - names.begin()));
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // No camera animation: no ".caf".
    EXPECT_FALSE(fs::exists(PartFolder() / "hall_animation.caf"));
}

TEST_F(GameLogicFlowTest, VideoStateIsRecordedOnlyWhilePlaying)
{
    for (const bool playing : {false, true}) {
        Enter("yard");
        // The same start request both times; the state the scripts leave before leaving decides
        // what is saved.
        Set("_full_screen_video_file_name", "data\\ingame_ui\\video\\rapid_click_penalty.ogv");
        Set("_fullscreen_video_state", "start loop");
        logic->RunStep(GameLogic::Step::FullScreenVideo);
        ASSERT_EQ(Var("_fullscreen_video_state"), "playing");
        if (!playing) {
            Set("_fullscreen_video_state", "paused");
        }
        // A paused video saves a state with an empty file name, and a playing one keeps its name.
        logic.reset();
        std::unique_ptr<FileBinary> file =
            FileManager::Instance()->Open(profile->GetPartFolder() + L"\\full_screen_video_state_yard.fvs", false, 0);
        TheGame::VideoManagerState state;
        state.Load(*file);
        EXPECT_EQ(state.fileName.empty(), !playing);
        file.reset();
        // Hidden and updated so that the next round starts with no video playing.
        hud->GetVideoManager()->Hide(false);
        hud->GetVideoManager()->Update(false);
    }
}

TEST_F(GameLogicFlowTest, WriteFailuresCostOneFileAndNeverEscapeTheDestructor)
{
    // A folder stands where the ".fvs" goes: logged, the rest is saved.
    const fs::path blocker = PartFolder() / "full_screen_video_state_yard.fvs";
    // A folder stands where the ".fvs" file goes, so only that file fails; the profile and
    // _variables.kts are still written.
    fs::create_directories(blocker);
    Enter("yard");
    Set("_left_behind", "yes");
    MessageManager::Instance()->ClearMessages();
    logic.reset();
    EXPECT_TRUE(fs::is_directory(blocker));
    bool logged = false;
    for (const std::string& line : LoggedLines(MessageManager::LevelError)) {
        logged = logged || line.find("full-screen video not saved") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    ASSERT_TRUE(fs::exists(ProfileFile()));
    EXPECT_TRUE(fs::exists(PartFolder() / "_variables.kts"));
    // Cleared first so that only the reload can bring "yes" back.
    Store().SetVariable("_left_behind", "");
    profile->LoadVariables();
    EXPECT_EQ(Var("_left_behind"), "yes");

    // The profile file cannot be replaced: logged by the profile, the previous file kept.
    const std::string before = LumoraTest::ScratchFolder::Read(ProfileFile());
    const fs::path temporary = ProfileFile().parent_path() / ("." + ProfileFile().filename().string() + ".tmp");
    // A non-empty directory on the hidden temporary name makes the profile save fail, as the test
    // expects; the old file's bytes must stay unchanged.
    fs::create_directories(temporary / "in_the_way");
    Enter("yard");
    MessageManager::Instance()->ClearMessages();
    logic.reset();
    EXPECT_EQ(LumoraTest::ScratchFolder::Read(ProfileFile()), before);
    logged = false;
    for (const std::string& line : LoggedLines(MessageManager::LevelError)) {
        logged = logged || line.find("is not saved") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    // Removed so that later saves in the fixture can write again.
    fs::remove_all(temporary);
}

TEST_F(GameLogicFlowTest, DialogsFadeTheVolumesAndLogTheirLines)
{
    Enter("yard");
    TheGame::Dialog& dialog = *hud->GetDialog();
    // Reads the fade target of a sound group through the const FindGroup.
    auto target = [&](const char* group) { return static_cast<const GameTools::GameSoundManager&>(*sounds).FindGroup(group)->fadeTarget; };
    auto messages = [] { return LoggedLines(MessageManager::LevelMessage); };

    // A start request waits while the dialog box still runs a dialog.
    dialog.StartDialog("short", false);
    Set("_start_dialog", "intro");
    logic->RunStep(GameLogic::Step::Dialogs);
    EXPECT_FALSE(logic->IsDialogRunning());
    dialog.StopDialog();
    // Steps frames until the stopped dialog has fully finished.
    while (dialog.IsRunning()) {
        dialog.Update(false);
        StepFrame(50);
    }

    MessageManager::Instance()->ClearMessages();
    // Starting intro fades music and sounds to 0.75 and leaves voices at 1.0; _start_dialog stays
    // set while the dialog runs.
    logic->RunStep(GameLogic::Step::Dialogs);
    EXPECT_TRUE(logic->IsDialogRunning());
    EXPECT_EQ(dialog.GetName(), "intro");
    EXPECT_FALSE(dialog.IsModal());
    EXPECT_FLOAT_EQ(target("music"), 0.75f);
    EXPECT_FLOAT_EQ(target("sounds"), 0.75f);
    EXPECT_FLOAT_EQ(target("voices"), 1.0f);
    EXPECT_EQ(Var("_start_dialog"), "intro");
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), "Starting dialog intro");

    // A stop naming another dialog still stops this one.
    Set("_stop_dialog", "other");
    logic->RunStep(GameLogic::Step::Dialogs);
    EXPECT_EQ(Var("_start_dialog"), "");
    EXPECT_EQ(Var("_stop_dialog"), "");
    // The exact logged text, with its odd spacing, when the stop names a dialog other than the one
    // running.
    EXPECT_NE(std::find(messages().begin(), messages().end(), "Stopping dialog other ,but current dialog is intro"),
              messages().end());
    // The logic keeps stepping until the dialog ends; one more step then restores music to 1.0 and
    // logs the stop.
    while (dialog.IsRunning()) {
        StepFrame(50);
        logic->RunStep(GameLogic::Step::Dialogs);
    }
    logic->RunStep(GameLogic::Step::Dialogs);
    EXPECT_FALSE(logic->IsDialogRunning());
    EXPECT_FLOAT_EQ(target("music"), 1.0f);
    EXPECT_EQ(messages().back(), "Stopping dialog intro");

    // The modal request starts a modal dialog and logs it as such.
    Set("_start_dialog_modal", "short");
    logic->RunStep(GameLogic::Step::Dialogs);
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(messages().back(), "Starting modal dialog short");
}

TEST_F(GameLogicFlowTest, VideoRequestsAndTheScenesUnderAFullVideo)
{
    Enter("yard");
    TheGame::VideoManager& video = *hud->GetVideoManager();
    Set("_full_screen_video_file_name", "data\\ingame_ui\\video\\rapid_click_penalty.ogv");
    Set("_full_screen_video_size", "300");
    // "start fade loop" starts a looping video that fades in; the state becomes "playing", and
    // with size 300 the video is 300 high with top 160.
    Set("_fullscreen_video_state", "start fade loop");
    logic->RunStep(GameLogic::Step::FullScreenVideo);
    EXPECT_EQ(Var("_fullscreen_video_state"), "playing");
    EXPECT_TRUE(video.GetPlayer()->IsLooping());
    EXPECT_FLOAT_EQ(video.GetHeight(), 300.0f);
    EXPECT_FLOAT_EQ(video.GetTop(), 160.0f);
    // The main scene stays visible during the fade, which runs at most 30 frames of 50 ms until
    // alpha reaches nearly 1; only then is it hidden.
    EXPECT_TRUE(logic->GetMainScene()->GetWindow()->IsOwnVisible());
    for (int frame = 0; frame < 30 && video.GetWindow()->GetAlpha() < 0.9999f; ++frame) {
        StepFrame(50);
        logic->RunStep(GameLogic::Step::FullScreenVideo);
    }
    EXPECT_FALSE(logic->GetMainScene()->GetWindow()->IsOwnVisible());

    // "stopped" is no stop request; "stop" hides at once.
    Set("_fullscreen_video_state", "stopped");
    logic->RunStep(GameLogic::Step::FullScreenVideo);
    EXPECT_TRUE(video.IsPlaying());
    Set("_fullscreen_video_state", "stop");
    logic->RunStep(GameLogic::Step::FullScreenVideo);
    // "stop" turns the state to "stopped", and the next step shows the main scene again.
    EXPECT_EQ(Var("_fullscreen_video_state"), "stopped");
    logic->RunStep(GameLogic::Step::FullScreenVideo);
    EXPECT_TRUE(logic->GetMainScene()->GetWindow()->IsOwnVisible());
    EXPECT_EQ(Var("_fullscreen_video_state"), "stopped");
}

TEST_F(GameLogicFlowTest, CommentsTakeTheirTimeAndFlagOnce)
{
    folder->Write("data/texts/comments.xml", "<texts><gameplay><comments><scenes><door text='Locked.'/>"
                                             "<moods><a text='Hm.'/></moods></scenes></comments></gameplay></texts>");
    texts->LoadTextFile("data\\texts\\comments.xml");
    Enter("yard");
    TheGame::CommentBox& box = *hud->GetUI()->GetCommentBox();
    Set("_show_comment", "door");
    Set("_set_comment_time", "7.5");
    Set("_disable_comment_skip", "1");
    Set("_show_random_comment", "moods");
    logic->RunStep(GameLogic::Step::Comments);
    // Both went to the box in order: the second one is shown now, with the default time and skippable.
    EXPECT_EQ(box.GetLabel()->GetText(), L"Hm.");
    // Time is the base plus 0.05 per character: "Hm." has 3, so 3.0 + 0.15.
    EXPECT_FLOAT_EQ(box.GetRemainingTime(), 3.0f + 0.05f * 3);
    EXPECT_TRUE(box.IsDismissible());
    for (const char* name : {"_show_comment", "_show_random_comment", "_set_comment_time", "_disable_comment_skip"}) {
        EXPECT_EQ(Var(name), "") << name;
    }
    // The time and skip flags now go with the door comment, which is shown on its own.
    Set("_show_comment", "door");
    Set("_set_comment_time", "7.5");
    Set("_disable_comment_skip", "1");
    logic->RunStep(GameLogic::Step::Comments);
    EXPECT_EQ(box.GetLabel()->GetText(), L"Locked.");
    // "Locked." has 7 characters, so 7.5 + 0.35, and the comment cannot be skipped.
    EXPECT_FLOAT_EQ(box.GetRemainingTime(), 7.5f + 0.05f * 7);
    EXPECT_FALSE(box.IsDismissible());

    // A comment pending in the inventory is shown and then emptied by the step.
    hud->GetInventory()->GetPendingComment() = L"Full.";
    logic->RunStep(GameLogic::Step::Comments);
    EXPECT_EQ(box.GetLabel()->GetText(), L"Full.");
    EXPECT_TRUE(hud->GetInventory()->GetPendingComment().empty());
}

TEST_F(GameLogicFlowTest, CheatsWorkOnlyInCheatModeAndTheDebugFileAlways)
{
    folder->Write("data/levels/levels.xml",
                  "<levels><a second_hour_start_scene='yard' jump_to_scene='hall'><level place='hall'/>"
                  "<level place='yard'/></a></levels>");
    TheGame::LevelManager levels;
    // Pressing controls are installed so the cheat keys can be held from the test.
    auto* controls = new QuestTest::PressingControls();
    Controls::Instance(controls);
    // The debug file: empty lines and unknown names skipped, then deleted.
    const fs::path debugFile = folder->Write("g_add_inventory_item.txt", "coin\r\n\nnothing\ngem\n");
    Enter("hall", true, &levels);
    Config::Instance()->SetValueText("g_go_to", "yard");
    controls->Press("SPACE", true);
    // Without an enabled console, g_go_to is left as set, the state stays 0, and the held SPACE
    // finds nothing.
    logic->RunStep(GameLogic::Step::CheatNavigation);
    logic->ImportDebugInventory();
    EXPECT_EQ(Config::Instance()->GetValueText("g_go_to"), "yard");
    EXPECT_EQ(logic->GetState(), 0);
    EXPECT_FALSE(List(0).FindItem("key0")->IsFound());
    EXPECT_NE(hud->GetInventory()->FindSlotByItemName("coin"), nullptr);
    EXPECT_NE(hud->GetInventory()->FindSlotByItemName("gem"), nullptr);
    EXPECT_FALSE(fs::exists(debugFile));

    // An installed and enabled console switches cheat mode on for the steps below.
    services.Install<Console>(new Console(L"console", ShaderDescriptor(), "console", L'>', L'|', "F12", 0.8f, 0.5f, 2.0f));
    Console::Instance()->SetEnabled(true);
    // An unknown place is logged and dropped.
    Config::Instance()->SetValueText("g_go_to", "attic");
    // The unknown place is cleared from g_go_to and logged; SPACE is still held, so the same step
    // finds the current list's items.
    logic->RunStep(GameLogic::Step::CheatNavigation);
    EXPECT_EQ(Config::Instance()->GetValueText("g_go_to"), "");
    const std::vector<std::string> errors = LoggedLines(MessageManager::LevelError);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Cannot find location 'attic'!"), errors.end());
    // "SPACE" finds the rest of the current list; the close protocol follows.
    EXPECT_TRUE(List(0).FindItem("key0")->IsFound());
    EXPECT_EQ(Var("_collected-hall-key0"), "1");
    EXPECT_FALSE(List(1).FindItem("key1")->IsFound());
    // Finding items by cheat leads into the same close protocol, posting index "0".
    logic->RunStep(GameLogic::Step::HiddenObjectScene);
    EXPECT_EQ(Var("_request_close_ho_list_hall"), "0");
    controls->Press("SPACE", false);

    controls->Press("TAB", true);
    // Holding TAB makes every highlight sprite visible.
    logic->RunStep(GameLogic::Step::CheatNavigation);
    for (const auto& sprite : logic->GetHighlights()) {
        EXPECT_TRUE(sprite->IsVisible());
    }
    controls->Press("TAB", false);

    Config::Instance()->SetValueText("g_go_to", "yard");
    // A known place starts leaving.
    logic->RunStep(GameLogic::Step::CheatNavigation);
    EXPECT_EQ(logic->GetState(), GameFramework::GameLogicBase::StateLeaving);
}

TEST_F(GameLogicFlowTest, ConceptDocumentsGoToTheDocumentsFolderElseTheDesktop)
{
    folder->Write("extras/concept_doc/plan.doc", "plan");
    folder->Write("extras/concept_doc/notes.txt", "not this");
    const fs::path home = folder->Path() / "home";
    // A fake XDG user-dirs file under a temporary XDG_CONFIG_HOME points documents and desktop
    // into the scratch home.
    folder->Write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + (home / "docs").string() + "\"\nXDG_DESKTOP_DIR=\"" +
                                               (home / "desk").string() + "\"\n");
    // The old value is saved so it can be restored at the end.
    const char* oldConfig = getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig != nullptr ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", (folder->Path() / "config").c_str(), 1);
    Enter("yard");

    Set("_copy_concept_files", "1");
    logic->CopyConceptFiles();
    // plan.doc is copied into the survey folder under documents, notes.txt is not, and the request
    // is cleared.
    EXPECT_EQ(LumoraTest::ScratchFolder::Read(home / "docs" / "Larkmoor 8 Survey" / "plan.doc"), "plan");
    EXPECT_FALSE(fs::exists(home / "docs" / "Larkmoor 8 Survey" / "notes.txt"));
    EXPECT_EQ(Var("_copy_concept_files"), "");

    // The documents target cannot be made: the desktop takes the copy.
    fs::remove_all(home / "docs" / "Larkmoor 8 Survey");
    // A file where the documents folder would be makes that target fail, so the copy goes to the
    // desktop.
    folder->Write("home/docs/Larkmoor 8 Survey", "a file in the way");
    Set("_copy_concept_files", "1");
    logic->CopyConceptFiles();
    EXPECT_EQ(LumoraTest::ScratchFolder::Read(home / "desk" / "Larkmoor 8 Survey" / "plan.doc"), "plan");

    // A failure is logged once and the request cleared.
    fs::remove_all(home / "desk" / "Larkmoor 8 Survey");
    folder->Write("home/desk/Larkmoor 8 Survey", "in the way too");
    Set("_copy_concept_files", "1");
    MessageManager::Instance()->ClearMessages();
    // Both targets fail: one error is logged and the request is cleared, so the second call does
    // nothing.
    logic->CopyConceptFiles();
    logic->CopyConceptFiles();
    EXPECT_EQ(Var("_copy_concept_files"), "");
    EXPECT_EQ(LoggedLines(MessageManager::LevelError).size(), 1u);

    if (oldConfig != nullptr) {
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

TEST(GameLogicText, Vector2ToWideText)
{
    // The second argument sets the decimals: 4 gives "1.5000 -2.2500", and 0 gives "3 4".
    EXPECT_EQ(GameLogic::Vector2ToWideText(Vector2(1.5f, -2.25f), 4, 0), L"1.5000 -2.2500");
    EXPECT_EQ(GameLogic::Vector2ToWideText(Vector2(3.0f, 4.0f), 0, 0), L"3 4");
}

TEST_F(GameLogicFlowTest, ASnapshotThatNoLongerFitsTheSceneIsLoggedAndThePlaceLoads)
{
    fs::create_directories(PartFolder());
    // Three bytes that no longer fit the yard's scene state: the load logs the error, and Enter
    // still asserts that the place loaded.
    LumoraTest::WriteFileBytes(PartFolder() / "yard.scf", {1, 2, 3});
    MessageManager::Instance()->ClearMessages();
    Enter("yard");
    bool logged = false;
    for (const std::string& line : LoggedLines(MessageManager::LevelError)) {
        logged = logged || line.find("scene state of 'yard' not restored") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

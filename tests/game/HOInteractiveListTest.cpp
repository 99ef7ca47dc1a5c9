// The interactive item list: locked panels, keys, unlock-all, remembered unlocks, the list scene's
// script calls and its snapshot in the profile.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIWindow.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/GroupsInteractiveDisplayList.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "game/support/HOListFixture.h"
#include "quest/GroupManager.h"
#include "quest/support/QuestFixture.h"
#include "quest/support/QuestWorlds.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"

namespace {

using namespace LumoraEngine;
using namespace TheGame;
using QuestTest::FatalOf;
using Panel = GroupsInteractiveDisplayList::Panel;

// Each of the three hooks the list scene calls writes a log line that starts with '@', which
// Trace() then collects: for example, _ON_UNLOCK_HO_LIST called with n = 1 shows up as "unlock1".
const char* kScript = "function _ON_FINISH_HO_LIST(s, n) Write(string.format('@finish%d', n)) end\n"
                      "function _ON_UNLOCK_HO_LIST(s, n) Write(string.format('@unlock%d', n)) end\n"
                      "function _ON_UNLOCK_HO_ALL_LIST(s) Write('@all') end\n";

// For each panel index n this adds a titles_parent_n layer with the given attributes and a 300x20
// child, followed by an empty lock_n layer. A count of 2 gives titles_parent_0, lock_0,
// titles_parent_1 and lock_1, so any titles_parent_2 lookup fails.
std::string PanelLayers(unsigned count, const std::string& attributes = "columns_count='2'")
{
    std::string text;
    for (unsigned n = 0; n < count; ++n) {
        const std::string id = std::to_string(n);
        text += "<titles_parent_" + id + " " + attributes + "><w size='300,20'/></titles_parent_" + id + "><lock_" +
                id + "/>";
    }
    return text;
}

// The defaults build a valid two-panel scene: the item title and the groups element sit in info,
// and the panels and label sit under parent/slide_parent/background. Callers replace one piece to
// break the scene or to change the layout.
std::string KeysScene(const std::string& groupsInfo = "<groups count='2'/>",
                      const std::string& background = PanelLayers(2) + "<items_list_label type='text_label'/>",
                      const std::string& itemTitle = "<item_title size='165,20'/>")
{
    return "<ui><layers><info>" + itemTitle + groupsInfo + "</info><parent><slide_parent><background>" + background +
           "</background></slide_parent></parent></layers><maps/><scripts><s file_name='keys.lua'/></scripts></ui>";
}

class HOInteractiveListTest : public GameTest::HOListFixture {
protected:
    // keys.lua is written after the base SetUp so that the scene's script entry finds it in the
    // test folder.
    void SetUp() override
    {
        HOListFixture::SetUp();
        folder->Write("data/scenes/loc/keys.lua", kScript);
    }

    // Each call overwrites the scene file, so a test that loops over cases rewrites the file
    // before it builds each display.
    void WriteKeysScene(const std::string& text) const { folder->Write("data/scenes/loc/ui_ho_keys_list.xml", text); }
    // Groups g0, g1 on panel 0 and g2, g3 on panel 1, one item each.
    std::unique_ptr<QuestEngine::GroupManager> TwoPanels()
    {
        return Groups(Items(2, 1, "list_id='0'") + Items(2, 1, "list_id='1'", 2), "interactive_mode='1'");
    }
    // The "loc" name and listIndex both go into the panel unlock markers: list index 0, panel 1
    // gives "_ho_key_use_success_loc_0_1".
    std::unique_ptr<GroupsInteractiveDisplayList> MakeInteractive(QuestEngine::GroupManager& list, i32 listIndex = 0)
    {
        auto display = std::make_unique<GroupsInteractiveDisplayList>(keeper.get(), keeper.get(), texts.get(),
                                                                      sounds.get(), &list, variables.get(), "loc");
        // The scene must exist before Layout, which reads the panel layers and the saved unlock
        // markers.
        display->CreateScene(gui->CreateChildWindow(nullptr));
        display->Layout(nullptr, listIndex);
        return display;
    }
    // This steps 100-unit frames, at most 20 of them, until the slide reaches Shown. The ASSERT
    // only leaves this helper, so the test goes on after a failure here.
    void Show(GroupsDisplayList& display)
    {
        display.SetSelected(true);
        for (int i = 0; i < 20 && display.GetSlideState() != GroupsDisplayList::Shown; ++i) {
            Frame(display, 100);
        }
        ASSERT_EQ(display.GetSlideState(), GroupsDisplayList::Shown);
    }
    // This mirrors Show, waiting for the Hidden state.
    void Hide(GroupsDisplayList& display)
    {
        display.SetSelected(false);
        for (int i = 0; i < 20 && display.GetSlideState() != GroupsDisplayList::Hidden; ++i) {
            Frame(display, 100);
        }
        ASSERT_EQ(display.GetSlideState(), GroupsDisplayList::Hidden);
    }
    // The "@..." lines the list scene's scripts wrote since the last call.
    static std::string Trace()
    {
        // Messages without a leading '@' are skipped, and the marker character is stripped from
        // the rest.
        MessageManager* log = MessageManager::Instance();
        std::string trace;
        for (u32 i = 0; i < log->GetMessageCount(); ++i) {
            const std::string text = WideToString(log->GetMessage(i).text);
            if (!text.empty() && text[0] == '@') {
                trace += (trace.empty() ? "" : " ") + text.substr(1);
            }
        }
        // Clearing the log means that each call returns only newer lines, so a bare Trace() call
        // throws away everything logged so far.
        log->ClearMessages();
        return trace;
    }
    // This gives the group names of the titles the display now shows, in display order: "g2 g3 g0
    // g1" once panel 1 and then panel 0 are unlocked.
    static std::string Visible(const GroupsDisplayList& display)
    {
        std::string names;
        for (const GroupTitleBase* title : display.GetVisibleTitles()) {
            names += (names.empty() ? "" : " ") + title->GetGroup()->GetGroupName();
        }
        return names;
    }
    // This gives one letter per panel, 'L' for locked and 'u' for unlocked, so "Lu" means only
    // panel 1 is open.
    static std::string Locks(const GroupsInteractiveDisplayList& display)
    {
        std::string locks;
        for (const Panel& panel : display.GetPanels()) {
            locks += panel.locked ? 'L' : 'u';
        }
        return locks;
    }
};

TEST_F(HOInteractiveListTest, KeyUnlocksItsPanelOnTheNextShownFrame)
{
    WriteKeysScene(KeysScene());
    std::unique_ptr<QuestEngine::GroupManager> list = TwoPanels();
    std::unique_ptr<GroupsInteractiveDisplayList> display = MakeInteractive(*list);
    // Both panels start locked, no titles show, and the groups of locked panels are hidden from
    // the list.
    EXPECT_EQ(Locks(*display), "LL");
    EXPECT_EQ(Visible(*display), "");
    EXPECT_TRUE(list->GetGroup(2)->IsHiddenFromList());
    // This drops the log lines written during layout.
    Trace();

    // Hidden, the list rests at the end of its slide-out; the key waits.
    variables->SetVariable("_ho_key_use_success", "1");
    Frame(*display);
    Frame(*display);
    // While not selected, the list stays at the end of its slide-out at y = -120, and the key set
    // above stays unused.
    EXPECT_FLOAT_EQ(display->GetSlideWindow()->GetPosition().y, -120.0f);
    EXPECT_EQ(Locks(*display), "LL");
    display->SetSelected(true);
    Frame(*display, 100);
    // One frame after selecting, the list is still sliding in and nothing is unlocked; the key
    // only acts once the list is Shown.
    EXPECT_EQ(display->GetSlideState(), GroupsDisplayList::SlidingIn);
    EXPECT_EQ(Locks(*display), "LL");

    Show(*display);
    // Only one panel opens per key use, and panel 1 opens here before panel 0.
    EXPECT_EQ(Locks(*display), "Lu");
    EXPECT_EQ(Trace(), "unlock1");
    EXPECT_EQ(Visible(*display), "g2 g3");
    EXPECT_FALSE(list->GetGroup(2)->IsHiddenFromList());
    // The unlock is remembered in a per-panel variable named from the scene name, the list index
    // and the panel.
    EXPECT_EQ(variables->GetVariable(display->UnlockMarker(1)), "1");
    EXPECT_EQ(display->UnlockMarker(1), "_ho_key_use_success_loc_0_1");
    // The key stays set and does nothing more.
    for (int i = 0; i < 3; ++i) {
        // The key variable stays at "1" for these frames, yet no second unlock happens.
        Frame(*display);
    }
    EXPECT_EQ(variables->GetVariable("_ho_key_use_success"), "1");
    EXPECT_EQ(Trace(), "");
    EXPECT_EQ(Visible(*display), "g2 g3");

    // Sliding out and hidden, the next key waits for the list to be shown again.
    display->SetSelected(false);
    // The variable is changed to "0" while the list slides out. After the list is hidden and shown
    // again, the remaining panel 0 opens.
    variables->SetVariable("_ho_key_use_success", "0");
    Frame(*display, 100);
    Hide(*display);
    EXPECT_EQ(Locks(*display), "Lu");
    Show(*display);
    EXPECT_EQ(Locks(*display), "uu");
    EXPECT_EQ(Trace(), "unlock0");
    EXPECT_EQ(Visible(*display), "g2 g3 g0 g1");
}

TEST_F(HOInteractiveListTest, UnlockAllOpensEveryPanelOnceAndLeavesNoPanelMarkers)
{
    WriteKeysScene(KeysScene());
    std::unique_ptr<QuestEngine::GroupManager> list = TwoPanels();
    std::unique_ptr<GroupsInteractiveDisplayList> display = MakeInteractive(*list);
    variables->SetVariable("_ho_key_use_success", "1");
    Show(*display);
    Trace();

    variables->SetVariable("_ho_key_use_success_all", "1");
    // A single frame handles the all-request: the hook runs once, both panels open, and the
    // request variable is cleared.
    Frame(*display);
    EXPECT_EQ(Trace(), "all");
    EXPECT_EQ(Locks(*display), "uu");
    EXPECT_EQ(Visible(*display), "g2 g3 g0 g1");
    EXPECT_EQ(variables->GetVariable("_ho_key_use_success_all"), "");
    // The _loc flag records that unlock-all happened, while panel 0's own marker stays empty.
    EXPECT_EQ(variables->GetVariable("_ho_key_use_success_all_loc"), "1");
    EXPECT_EQ(variables->GetVariable(display->UnlockMarker(0)), "");

    // A second request is left standing; the per-panel pass runs as usual.
    variables->SetVariable("_ho_key_use_success_all", "1");
    // The flag from the first request is still set, so this second request is neither consumed nor
    // reported.
    Frame(*display);
    EXPECT_EQ(variables->GetVariable("_ho_key_use_success_all"), "1");
    EXPECT_EQ(Trace(), "");
    EXPECT_EQ(Visible(*display), "g2 g3 g0 g1");

    // Laid out again, only the panel unlocked by its key opens at once.
    variables->SetVariable("_ho_key_use_success", "");
    display.reset();
    // After a fresh layout, only panel 1, which has its per-panel marker, opens; the unlock-all
    // flag does not open panel 0.
    display = MakeInteractive(*list);
    EXPECT_EQ(Locks(*display), "Lu");
    EXPECT_EQ(Visible(*display), "g2 g3");
    // The marker belongs to its list index.
    display.reset();
    // With list index 1 the markers would read "_loc_1_n", and none is set, so both panels stay
    // locked.
    display = MakeInteractive(*list, 1);
    EXPECT_EQ(Locks(*display), "LL");
}

TEST_F(HOInteractiveListTest, FinishedPanelsAreReportedOnce)
{
    // The scene has three panels, but the groups use only list_id 0 and 1, so panel 2 has no
    // titles.
    WriteKeysScene(KeysScene("<groups count='3'/>", PanelLayers(3) + "<items_list_label type='text_label'/>"));
    std::unique_ptr<QuestEngine::GroupManager> list = TwoPanels();
    Finish(*list, 0);
    Finish(*list, 1);
    std::unique_ptr<GroupsInteractiveDisplayList> display = MakeInteractive(*list);
    // Panel 0's groups were done before; panel 2 has no titles.
    EXPECT_EQ(Trace(), "finish0 finish2");
    variables->SetVariable("_ho_key_use_success", "1");
    Show(*display);
    EXPECT_EQ(Trace(), "unlock1");
    for (unsigned g : {2u, 3u}) {
        Finish(*list, g);
        // Finishing a group does not update the display by itself; its title has to be told of the
        // change.
        display->FindTitle(list->GetGroup(g))->OnGroupChanged();
    }
    for (int i = 0; i < 40 && !display->GetPanels()[1].finished; ++i) {
        Frame(*display, 100);
    }
    EXPECT_TRUE(display->GetPanels()[1].finished);
    // The test runs two more frames after the finished flag is set before it reads the report.
    Frame(*display);
    Frame(*display);
    EXPECT_EQ(Trace(), "finish1");
}

TEST_F(HOInteractiveListTest, PanelGridSpacingFollowsTheListColumns)
{
    const struct {
        const char* name;
        std::string panelAttributes;
        std::string itemTitle;
        float secondX, secondY;
    } cases[] = {
        // (300 - 2 x 165) / (4 - 1) = -10 between the cells.
        {"panel of two columns", "columns_count='2'", "<item_title size='165,20'/>", 155.0f, 0.0f},
        {"one list column", "columns_count='2'", "<item_title size='165,20' columns_count='1'/>", 165.0f, 0.0f},
        {"panel of 0 columns", "columns_count='0' rows_count='0'", "<item_title size='165,20'/>", 0.0f, 20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteKeysScene(
            KeysScene("<groups count='2'/>", PanelLayers(2, c.panelAttributes) + "<items_list_label type='text_label'/>",
                      c.itemTitle));
        std::unique_ptr<QuestEngine::GroupManager> list = TwoPanels();
        std::unique_ptr<GroupsInteractiveDisplayList> display = MakeInteractive(*list);
        // All three cases place the first two titles (g0 and g1) on panel 0.
        const Panel& panel = display->GetPanels()[0];
        ASSERT_EQ(panel.titles.size(), 2u);
        // A columns_count of 0 still yields at least one column.
        EXPECT_GE(panel.columns, 1u);
        // In the zero-column case the second title goes in the next row, one title height (20)
        // lower, at x = 0.
        EXPECT_EQ(panel.titles[1]->GetPosition().x, c.secondX);
        EXPECT_EQ(panel.titles[1]->GetPosition().y, c.secondY);
        EXPECT_NE(panel.lockLayer, nullptr);
        // The title cells are children of the panel's titles_parent layer window, so they slide
        // with the background.
        EXPECT_EQ(panel.titles[0]->GetCellWindow()->GetParent(),
                  display->GetScene()->FindLayer("parent/slide_parent/background/titles_parent_0")->GetWindow());
    }
}

TEST_F(HOInteractiveListTest, BrokenKeysListsAreFatal)
{
    const std::string label = "<items_list_label type='text_label'/>";
    const struct {
        std::string scene;
        std::string groups;
        const char* message;
    } cases[] = {
        {KeysScene("<groups/>"), "", "Interactive HO: no group count is set"},
        // A huge count stops at the first missing panel, before any panel is made.
        {KeysScene("<groups count='4000000000'/>"), "",
         "ui_ho_list: cant find layer parent/slide_parent/background/titles_parent_2"},
        {KeysScene(), Items(1, 1, "list_id='2'", 4),
         "Interactive HO: group 'g4' has list_id 2, not below the group count 2"},
        {"<ui><layers><info><groups count='1'/></info><parent/></layers><maps/></ui>", "",
         "ui_ho_list: cant find layer parent/slide_parent"},
        {KeysScene("<groups count='2'/>", PanelLayers(2)), "",
         "ui_ho_list: cant find layer parent/slide_parent/background/items_list_label"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        WriteKeysScene(c.scene);
        std::unique_ptr<QuestEngine::GroupManager> list =
            Groups(Items(2, 1, "list_id='0'") + c.groups, "interactive_mode='1'");
        // FatalOf runs the lambda and returns the fatal message it raised, which must match the
        // case's message exactly.
        EXPECT_EQ(FatalOf([&] { MakeInteractive(*list); }), c.message);
    }
}

TEST_F(HOInteractiveListTest, ListSceneStateTravelsThroughTheProfile)
{
    // Quest and navigation files for both parts are written before the profile is created.
    for (const char* part : {"se", "ce"}) {
        folder->Write(std::string("data/hint_system/quest_") + part + ".xml", QuestTest::kQuests);
        folder->Write(std::string("data/hint_system/navigation_") + part + ".xml", QuestTest::Navigation(""));
    }
    WriteKeysScene(KeysScene());
    std::unique_ptr<QuestEngine::GroupManager> list = TwoPanels();
    ProfileManager manager(folder->Wide() + L"/user");
    auto* profile = static_cast<Profile*>(manager.CreateProfile(L"Ann"));
    ASSERT_NE(profile, nullptr);

    std::unique_ptr<GroupsInteractiveDisplayList> display = MakeInteractive(*list);
    display->GetScene()->FindLayer("parent/slide_parent/background/lock_1")->SetVisible(false);
    // The state goes into the profile folder (the profile file name without its extension) under
    // "se", in a file named from "hall", "gdl" and slot 3.
    display->SaveState(profile, 3, L"hall");
    std::filesystem::path part = folder->Path() / "user" / "profiles" / WideToString(profile->GetFileName());
    part.replace_extension();
    EXPECT_TRUE(std::filesystem::exists(part / "se" / "hall_gdl_se_3.kts.scf"));

    // A fresh display starts with its lock layer visible, which shows that the hidden state comes
    // only from LoadState.
    std::unique_ptr<GroupsInteractiveDisplayList> again = MakeInteractive(*list);
    const SceneTools::SceneLayer* lock = again->GetScene()->FindLayer("parent/slide_parent/background/lock_1");
    EXPECT_TRUE(lock->IsVisible());
    again->LoadState(profile, 3, L"hall");
    EXPECT_FALSE(lock->IsVisible());
}

} // namespace

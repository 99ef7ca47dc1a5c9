/*
 * Tests the Inventory panel through InventoryPanelFixture, which writes data and scene files,
 * builds panels with MakeInventory or MakePanel, and steps frames with Frame and Frames while
 * injecting pointer moves and presses. It covers the layout read from the scene and the fatal
 * errors for missing layers, then adding, removing and scrolling items and parts. It also covers
 * slot clicks, paused frames, saving and loading state, and the strip's motion: paging, gap cover,
 * and slide control by pointer, lock and pop-up. The last tests cover the pop-up's text and
 * placement, name labels, the notifier flash, and the flags the game logic sets through scene
 * variables. Several tests loop over tables of cases and rebuild the scene file and the panel for
 * each row, so rows never share panel state. Most motion expectations rely on frames of 100 ms and
 * a strip speed of 95 units per frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Camera.h"
#include "game/play/inventory/GiveItemPopUpWindow.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/inventory/InventoryNotifier.h"
#include "game/play/inventory/InventorySlot.h"
#include "game/support/InventoryPanelFixture.h"
#include "gametools/Sprite2D.h"
#include "quest/InventoryItem.h"
#include "quest/InventoryItemInfo.h"
#include "quest/InventoryItemManager.h"
#include "quest/support/QuestFixture.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"

using namespace LumoraEngine;
using GameTest::InventoryPanelFixture;
using GameTest::PanelLayout;
using QuestEngine::InventoryItemManager;
using QuestEngine::InventorySlotBase;
using TheGame::Inventory;

namespace {

// A point that far below the screen's top: the strip hangs there, and its pointer rules count the
// pointer's depth from that edge.
Vector2 BelowTop(f32 x, f32 depth)
{
    // The view's max.y is the top edge because y grows upward, so subtracting depth moves the
    // point down into the screen.
    return Vector2(x, GUIManager::Instance()->GetCamera()->GetViewRect().max.y - depth);
}

class InventoryPanelTest : public InventoryPanelFixture {
protected:
    // at() throws on a bad index, so a missing slot fails the test instead of reading past the
    // vector.
    InventoryItemManager* Manager(size_t index) const { return inventory->GetSlots().at(index)->GetItemManager(); }
    // Negative offsets move the strip left: -134 shows from slot 2 with a 67-unit step.
    f32 Offset() const { return inventory->GetScrollOffset(); }
};

TEST_F(InventoryPanelTest, BuildsOverItsSceneWithTheLayout)
{
    // Each row gives the layout strings written into the scene and the count, step and size the
    // panel must read from them. A single size value such as "50" sets only x, so y reads 0. The
    // rows with the fifth layout field false or empty strings show the fallbacks.
    const struct {
        PanelLayout layout;
        i32 count;
        Vector2 step;
        Vector2 size;
        bool errorLogged;
    } cases[] = {
        {PanelLayout(), 3, Vector2(67.0f, 0.0f), Vector2(65.0f, 64.0f), false},
        {PanelLayout{"5", "70", "50", "201 130", false, ""}, 7, Vector2(67.0f, 0.0f), Vector2(65.0f, 64.0f), false},
        {PanelLayout{"5", "70", "50", "201 130", true, ""}, 5, Vector2(70.0f, 0.0f), Vector2(50.0f, 0.0f), false},
        {PanelLayout{"", "", "", "201 130", true, ""}, 7, Vector2(67.0f, 0.0f), Vector2(65.0f, 64.0f), false},
        // A step that is not to the right would divide by zero: the default is kept.
        {PanelLayout{"4", "0 3", "", "201 130", true, ""}, 4, Vector2(67.0f, 0.0f), Vector2(65.0f, 64.0f), true},
        {PanelLayout{"4", "-20 0", "", "201 130", true, ""}, 4, Vector2(67.0f, 0.0f), Vector2(65.0f, 64.0f), true},
    };
    // Data is written once; only the scene file changes per case.
    WriteData();
    for (const auto& c : cases) {
        GameTest::WriteInventoryPanelScene(folder->Path(), c.layout);
        // Cleared per case so that errorLogged reflects only this build.
        MessageManager::Instance()->ClearMessages();
        auto panel = MakeInventory();
        // Each failure prints the layout string under test, so a failing row can be told apart.
        EXPECT_EQ(panel->GetSlotsCount(), c.count) << c.layout.slotsCount;
        EXPECT_EQ(panel->GetSlotStep().x, c.step.x) << c.layout.step;
        EXPECT_EQ(panel->GetSlotStep().y, c.step.y) << c.layout.step;
        EXPECT_EQ(panel->GetSlotSize().x, c.size.x) << c.layout.slotSize;
        EXPECT_EQ(panel->GetSlotSize().y, c.size.y) << c.layout.slotSize;
        EXPECT_EQ(!QuestTest::LoggedLines(MessageManager::LevelError).empty(), c.errorLogged) << c.layout.step;
    }
    // A panel on the default layout, kept in the fixture's inventory, checked for its starting
    // state: slide closed, panel shown, scroll idle, pop-up flag empty.
    GameTest::WriteInventoryPanelScene(folder->Path(), PanelLayout());
    inventory = MakeInventory();
    EXPECT_NE(inventory->GetCounterText(), nullptr);
    EXPECT_FALSE(inventory->IsSlideOpen());
    EXPECT_TRUE(inventory->IsShown());
    EXPECT_EQ(inventory->GetScrollState(), Inventory::ScrollIdle);
    EXPECT_EQ(inventory->GetPanelWindow()->GetLayer(), 50);
    // The scene's window hangs under the panel window, so moving or hiding the panel carries the
    // scene along.
    EXPECT_EQ(inventory->GetScene()->GetWindow()->GetParent(), inventory->GetPanelWindow());
    EXPECT_FALSE(inventory->GetGearsSprite()->IsVisible());
    EXPECT_EQ(inventory->GetGearsSprite()->GetSize().x, 16.0f);
    EXPECT_EQ(variables->GetVariable("_is_give_item_popup_window_show"), "");
}

TEST_F(InventoryPanelTest, MissingPiecesOfTheScene)
{
    // Each row names the layer left out of the scene and the exact fatal text expected. A missing
    // clipper is reported as the scroll parent, and the lock message keeps its trailing space,
    // because the strings are compared exactly.
    const struct {
        const char* missing;
        const char* fatal;
    } cases[] = {
        {"slots_slide_parent", "Inventory: Cannot find layer 'slots_slide_parent'"},
        {"slots_scroll_parent", "Inventory: Cannot find layer 'slots_scroll_parent'"},
        {"slots_scroll_clipper", "Inventory: Cannot find layer 'slots_scroll_parent'"},
        {"lock", "Inventory: Cannot find 'lock' layer "},
        {"scroll_left_button", "Inventory: Cannot find layer 'scroll_left_button'"},
        {"scroll_right_button", "Inventory: Cannot find layer 'scroll_right_button'"},
    };
    WriteData();
    for (const auto& c : cases) {
        PanelLayout layout;
        layout.missing = c.missing;
        GameTest::WriteInventoryPanelScene(folder->Path(), layout);
        // FatalOf runs the build and returns the fatal message it raised.
        EXPECT_EQ(QuestTest::FatalOf([&] { MakeInventory(); }), c.fatal) << c.missing;
    }
    // The full scene is restored so that only the counter-label file is missing in the next check.
    GameTest::WriteInventoryPanelScene(folder->Path(), PanelLayout());

    // Without the counter-label file: logged, no count labels.
    std::filesystem::remove(folder->Path() / "data" / "ingame_ui" / "inventory_item_counter_text.xml");
    MessageManager::Instance()->ClearMessages();
    inventory = MakeInventory();
    EXPECT_EQ(inventory->GetCounterText(), nullptr);
    // The missing file gives exactly one error and the build goes on.
    EXPECT_EQ(QuestTest::LoggedLines(MessageManager::LevelError).size(), 1u);
    inventory->AddItem("map");
    // With no counter text loaded, icons get no count label instead of failing.
    EXPECT_EQ(Manager(0)->GetIcon()->GetCountLabel(), nullptr);

    // Unlike a missing label file, an unknown item name stops the game with a fatal message.
    EXPECT_EQ(QuestTest::FatalOf([&] { inventory->AddItem("pear"); }),
              "Inventory: AddItem(): Cannot find item or part with name 'pear' in inventory.xml!");
}

TEST_F(InventoryPanelTest, AddingItemsAndParts)
{
    MakePanel({"apple", "map"});
    ASSERT_EQ(inventory->GetSlots().size(), 2u);
    // Slot 1 stands one step of 67 to the right of slot 0's inset of 4.
    EXPECT_EQ(inventory->GetSlots()[1]->GetPosition().x, 67.0f + 4.0f);
    EXPECT_EQ(Manager(1)->GetCollectedCount(), 1);

    // A second part: no slot, no scroll.
    EXPECT_EQ(inventory->AddItem("map_b"), inventory->GetSlots()[1]);
    EXPECT_EQ(inventory->GetSlots().size(), 2u);
    EXPECT_EQ(Manager(1)->GetCollectedCount(), 2);
    EXPECT_EQ(inventory->GetScrollState(), Inventory::ScrollIdle);

    // Past slots_count the new last slot scrolls into view.
    for (const char* name : {"gem", "wand", "coin"}) {
        // Return() settles each new icon in its slot at once; with five slots and three in view
        // the strip must page to show the last.
        inventory->AddItem(name)->GetItemManager()->Return();
    }
    EXPECT_EQ(inventory->GetScrollState(), Inventory::ScrollPaging);
    // The target shows slots 2 to 4: -2 x 67 = -134.
    EXPECT_EQ(inventory->GetScrollTargetOffset(), -2.0f * 67.0f);
    // Two frames reach -190, past the page: the next one settles back onto the leftmost offset.
    Frames(2);
    // 2 x 95 = 190, so the strip has run 56 past its target.
    EXPECT_EQ(Offset(), -190.0f);
    Frames(2);
    EXPECT_EQ(inventory->GetScrollState(), Inventory::ScrollIdle);
    EXPECT_EQ(Offset(), -2.0f * 67.0f);
    // 134 / 67 = 2.
    EXPECT_EQ(inventory->GetFirstVisibleSlot(), 2);
    // While the strip scrolls, a slot's screen position is where it will stand.
    inventory->AddItem("key")->GetItemManager()->Return();
    // Slot 5 becomes the last one in view at -3 x 67 = -201.
    EXPECT_EQ(inventory->GetScrollTargetOffset(), -3.0f * 67.0f);
    // The target offset is used rather than the current one: 50 + 5 x 67 + 4 - 201 = 188.
    EXPECT_EQ(inventory->GetSlotScreenPosition(inventory->GetSlots()[5]).x, 50.0f + 5.0f * 67.0f + 4.0f - 201.0f);
    // Half the slot width of 65 is 32.5, so the centre lies at 220.5.
    EXPECT_EQ(inventory->GetItemSlotCenter("key").x, 50.0f + 5.0f * 67.0f + 4.0f - 201.0f + 32.5f);
    // An unknown name gives a zero centre instead of failing.
    EXPECT_EQ(inventory->GetItemSlotCenter("pear").x, 0.0f);
    Frames(3);
    EXPECT_EQ(Offset(), -3.0f * 67.0f);
    // A part of a held item keeps the strip where it is.
    inventory->AddItem("map_c");
    EXPECT_EQ(inventory->GetScrollState(), Inventory::ScrollIdle);
    // An item in view stays; one out of view is scrolled to.
    Frame();
    inventory->ScrollToItem("wand");
    EXPECT_EQ(inventory->GetScrollState(), Inventory::ScrollIdle);
    inventory->ScrollToItem("gem");
    EXPECT_EQ(inventory->GetScrollState(), Inventory::ScrollPaging);
    EXPECT_EQ(inventory->GetScrollTargetOffset(), -2.0f * 67.0f);

    inventory->RemoveItem("key");
    // True places the strip at once, so the removal below starts from offset 0.
    inventory->ScrollToSlot(0, true);
    inventory->RemoveItem("apple");
    EXPECT_EQ(inventory->GetSlots().size(), 4u);
    EXPECT_EQ(inventory->GetItemManagers().size(), 4u);
    // After apple goes, map moves to slot 0. Its target is the inset 4, while its drawn place
    // stays 71 until it glides there.
    EXPECT_EQ(inventory->GetSlots()[0]->GetTargetPosition().x, 4.0f);
    EXPECT_EQ(inventory->GetSlots()[0]->GetPosition().x, 71.0f);
    Frame(50);
    // 50 ms at 950 units a second moves 47.5.
    EXPECT_NEAR(inventory->GetSlots()[0]->GetPosition().x, 71.0f - 47.5f, 0.001f);
    Frame(50);
    // 71 - 95 would overshoot, so the glide stops at 4.
    EXPECT_EQ(inventory->GetSlots()[0]->GetPosition().x, 4.0f);
    // Unlike AddItem, removing an unknown name raises no fatal error and changes nothing.
    inventory->RemoveItem("pear");
    EXPECT_EQ(inventory->GetSlots().size(), 4u);
}

TEST_F(InventoryPanelTest, SlotClicks)
{
    MakePanel({"apple", "map", "wand", "key"});
    // The slots start at the left edge, so SlotCentre points at visible slots.
    inventory->ScrollToSlot(0, true);
    // Held open: this strip lies at the screen's bottom, far from the top the pointer rules count from.
    inventory->GetLockCheckBox()->SetChecked(true);
    Frames(5);
    const struct {
        size_t slot;
        // Expected: taken slot afterwards (-1 none), the pending comment, the interactive request.
        int taken;
        const char* comment;
        const char* request;
    } clicks[] = {
        {1, -1, "Not all of it yet", ""}, // one part of five
        {2, -1, "", "wand"},              // interactive: its name instead
        {0, 0, "", ""},                   // taken
        {1, 0, "", ""},                   // another slot while one is taken: nothing
        {0, -1, "", ""},                  // its own slot: put back
    };
    // Press and release come in separate frames, as a player's would. The pending comment is
    // cleared after each check, so the next row starts empty.
    for (const auto& c : clicks) {
        Point(SlotCentre(c.slot));
        Frame();
        Press();
        Frame();
        Release();
        EXPECT_EQ(WideToString(inventory->GetPendingComment()), c.comment) << c.slot;
        EXPECT_EQ(inventory->GetInteractiveRequest(), c.request) << c.slot;
        inventory->GetPendingComment().clear();
        Frame();
        // The interactive request lasts one frame only.
        EXPECT_EQ(inventory->GetInteractiveRequest(), "");
        const InventorySlotBase* expected = c.taken < 0 ? nullptr : inventory->GetSlots()[static_cast<size_t>(c.taken)];
        EXPECT_EQ(inventory->GetSelectedSlot(), expected) << c.slot;
        EXPECT_EQ(Manager(0)->IsTaken(), c.taken == 0) << c.slot;
        // The cursor is active only when no item is taken.
        EXPECT_EQ(inventory->IsCursorActive(), c.taken < 0) << c.slot;
    }
    // No clicks while the game logic has them off.
    inventory->SetClicksEnabled(false);
    Point(SlotCentre(0));
    Frame();
    Press();
    Frame();
    Release();
    EXPECT_EQ(inventory->GetSelectedSlot(), nullptr);
    // With clicks off, no cursor name is set either.
    EXPECT_EQ(inventory->GetCursorName(), "");
}

TEST_F(InventoryPanelTest, PausedSlotsPublishTheirPlacesAndNothingMoves)
{
    MakePanel({"apple", "map", "gem", "wand"});
    inventory->SetSlideOpen(true);
    Frames(4);
    // Gem is slot 2: 2 x 67 + 4 = 138.
    EXPECT_EQ(variables->GetVariable("_slot_gem_position_x"), "138.000000");
    EXPECT_EQ(variables->GetVariable("_slot_gem_position_y"), "0.000000");
    const f32 slide = inventory->GetSlideProgress();
    const f32 offset = Offset();
    // A removal, a page left and a close are queued; the paused frames below must not carry any of
    // them out.
    inventory->RemoveItem("map");
    inventory->ScrollPageLeft();
    inventory->SetSlideOpen(false);
    Point(SlotCentre(0));
    // 100 ms frames with the pause flag on, so the press and release fall in paused frames.
    Frame(100, true);
    Press();
    Frame(100, true);
    Release();
    Frames(3, 100, true);
    // The slots glide only by their own updates: not while paused; their places are still written.
    EXPECT_EQ(variables->GetVariable("_slot_gem_position_x"), "138.000000");
    EXPECT_EQ(inventory->GetSlideProgress(), slide);
    EXPECT_EQ(Offset(), offset);
    EXPECT_EQ(inventory->GetSelectedSlot(), nullptr);
    EXPECT_FALSE(inventory->GetSlots()[0]->GetItemManager()->IsTaken());
    // Names do not show in a pause.
    EXPECT_FALSE(static_cast<TheGame::InventorySlot*>(inventory->GetSlots()[0])->GetNameLabel()->IsOwnVisible());
    Frame();
    // The first unpaused frame runs the page left at 95 units a frame.
    EXPECT_NEAR(Offset(), offset + 95.0f, 0.001f);
    // Written before the slots glide in the frame.
    EXPECT_EQ(variables->GetVariable("_slot_gem_position_x"), "138.000000");
    Frame();
    // With map gone, gem is slot 1: 67 + 4 = 71.
    EXPECT_EQ(variables->GetVariable("_slot_gem_position_x"), "71.000000");
}

TEST_F(InventoryPanelTest, SavedStateLeavesUsedUpItemsOut)
{
    // Five items plus a second map part, so the saved map entry must count 2.
    MakePanel({"apple", "coin", "map", "gem", "wand"});
    inventory->AddItem("map_b");
    // The coin's only zone is optional: used there, it is used up.
    Point(SlotCentre(1));
    inventory->SetSlideOpen(true);
    Frames(3);
    // Coin goes onto the cursor so the drop-zone mark below applies to it.
    inventory->TakeItem(inventory->GetSlots()[1]);
    bool animated = true;
    inventory->MarkSelectedItemDropZoneUsed("slot", animated);
    EXPECT_FALSE(animated);
    // Unlocked, so the saved state must report locked as false.
    inventory->GetLockCheckBox()->SetChecked(false);
    QuestEngine::InventoryState state;
    inventory->SaveState(state);
    // Five items are held but the used-up coin is left out, so four entries remain.
    ASSERT_EQ(state.entries.size(), 4u);
    EXPECT_EQ(state.entries[0].item, "apple");
    EXPECT_EQ(state.entries[0].unusedDropZones, (std::vector<std::string>{"tree", "basket"}));
    EXPECT_EQ(state.entries[1].item, "map");
    EXPECT_EQ(state.entries[1].collected, 2u);
    EXPECT_FALSE(state.locked);
    EXPECT_EQ(state.firstVisibleSlot, inventory->GetFirstVisibleSlot());

    // Loaded into a panel of another level: the first visible slot kept within the slots, a name
    // "inventory.xml" no longer has left out with an error.
    state.firstVisibleSlot = 9;
    state.locked = true;
    state.entries.insert(state.entries.begin() + 1, QuestEngine::InventoryState::Entry{"pear", {}, 1});
    auto other = MakeInventory();
    // The panel already holds a key; after the load its four slots hold only the saved items.
    other->AddItem("key");
    MessageManager::Instance()->ClearMessages();
    other->LoadState(state);
    ASSERT_EQ(other->GetSlots().size(), 4u);
    EXPECT_EQ(other->GetSlots()[1]->GetItemManager()->GetInfo()->name, "map");
    EXPECT_EQ(other->GetSlots()[1]->GetItemManager()->GetCollectedCount(), 2);
    EXPECT_TRUE(other->GetSlots()[3]->GetItemManager()->IsInSlot());
    // Loaded slots are placed at once: 3 x 67 + 4 = 205.
    EXPECT_EQ(other->GetSlots()[3]->GetPosition().x, 3.0f * 67.0f + 4.0f);
    EXPECT_EQ(other->GetScrollState(), Inventory::ScrollIdle);
    // Four slots with three in view allow a first visible slot of at most 1, so 9 becomes 1 and
    // the offset -67.
    EXPECT_EQ(other->GetScrollOffset(), -67.0f);
    EXPECT_TRUE(other->IsLocked());
    const std::vector<std::string> errors = QuestTest::LoggedLines(MessageManager::LevelError);
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "Inventory: the saved item 'pear' is not in inventory.xml; it is left out"),
              1);
    state.firstVisibleSlot = -4;
    other->LoadState(state);
    // A negative first visible slot becomes 0.
    EXPECT_EQ(other->GetScrollOffset(), 0.0f);

    // Applied, the used-up coin vanishes from the cursor; a click on its slot meanwhile does not pick
    // it up again.
    inventory->ApplySelectedItem(false, animated);
    ASSERT_EQ(inventory->GetSlots()[1]->GetItemManager()->GetState(), InventoryItemManager::StateUsingUp);
    Press();
    Frame(10);
    Release();
    Frame(10);
    EXPECT_EQ(inventory->GetSelectedSlot(), nullptr);
    EXPECT_EQ(inventory->GetSlots()[1]->GetItemManager()->GetState(), InventoryItemManager::StateUsingUp);
}

// The strip's motion: 950 units a second, 95 in each frame of 100 ms.
class InventoryMotionTest : public InventoryPanelTest {
protected:
    // GUI point on the right page button.
    const Vector2 kRightButton = Vector2(275.0f, 42.0f);

    // Builds a six-slot strip at the left edge and opens it. The pointer rests 50 below the top,
    // well inside the 100 that keeps the strip open.
    void MakeStrip(const PanelLayout& layout)
    {
        WriteData(layout);
        inventory = MakeInventory();
        for (const char* name : {"apple", "map", "gem", "wand", "coin", "key"}) {
            inventory->AddItem(name)->GetItemManager()->Return();
        }
        inventory->ScrollToSlot(0, true);
        inventory->SetSlideOpen(true);
        Point(BelowTop(600.0f, 50.0f));
        Frames(4);
    }
};

TEST_F(InventoryMotionTest, FewSlotsArePlacedAtOnceWithoutPageButtons)
{
    MakePanel({"apple", "map"});
    // The strip is moved by hand so the checks below show that each ScrollToSlot puts it back at
    // 0.
    inventory->GetScrollParentWindow()->SetPosition(Vector2(-30.0f, 0.0f));
    // With fewer slots than fit in view, every index, including out-of-range ones, gives offset 0
    // and no paging.
    for (i32 index : {5, 1, -2}) {
        inventory->ScrollToSlot(index, false);
        EXPECT_EQ(inventory->GetScrollState(), Inventory::ScrollIdle) << index;
        EXPECT_EQ(Offset(), 0.0f) << index;
    }
    Frame();
    EXPECT_FALSE(inventory->GetLeftButton()->IsOwnEnabled());
    // The buttons turn off only after a frame's update.
    EXPECT_FALSE(inventory->GetRightButton()->IsOwnEnabled());
}

TEST_F(InventoryMotionTest, HeldPageButtonRunsPastThePageAndSettles)
{
    // Two slots in view of six: a page right aims at slot 2 (-134).
    PanelLayout layout;
    layout.slotsCount = "2";
    layout.clipSize = "134 130";
    const struct {
        int heldFrames;
        f32 atRelease;
        f32 settled;
    } cases[] = {
        // Released at -95: the release shows a frame later, at -190, past the page; the nearest boundary.
        {2, -95.0f, -201.0f},
        // Held until the right button turned off: the nearest boundary in range.
        {4, -285.0f, -268.0f},
    };
    // Each row builds a new strip, since the last row left it scrolled.
    for (const auto& c : cases) {
        MakeStrip(layout);
        EXPECT_FALSE(inventory->GetLeftButton()->IsOwnEnabled());
        EXPECT_TRUE(inventory->GetRightButton()->IsOwnEnabled());
        Point(kRightButton);
        Frame();
        Press();
        Frame();
        EXPECT_EQ(inventory->GetScrollState(), Inventory::ScrollIdle); // seen from the next frame on
        Frames(c.heldFrames);
        EXPECT_NEAR(Offset(), c.atRelease, 0.001f) << c.heldFrames;
        Release();
        Frames(3);
        // -190 is nearest the boundary 3 x 67 = 201. Six slots of 67 and a clip of 134 make -268
        // the leftmost allowed offset, so -285 settles there.
        EXPECT_EQ(Offset(), c.settled) << c.heldFrames;
        EXPECT_EQ(inventory->GetScrollState(), Inventory::ScrollIdle);
        Frame(); // the first visible slot follows the offset in the next frame
        // 201 / 67 = 3 and 268 / 67 = 4.
        EXPECT_EQ(inventory->GetFirstVisibleSlot(), static_cast<i32>(-c.settled / 67.0f));
        EXPECT_TRUE(inventory->GetLeftButton()->IsOwnEnabled());
        inventory.reset();
    }
}

TEST_F(InventoryMotionTest, APressThatWandersStopsDriving)
{
    const struct {
        f32 wander;
        bool pages;
    } cases[] = {{4.0f, true}, {5.0f, false}};
    for (const auto& c : cases) {
        MakeStrip(PanelLayout());
        Point(kRightButton);
        Frame();
        Press();
        Frame();
        Point(kRightButton + Vector2(c.wander, 0.0f));
        Frame();
        EXPECT_EQ(inventory->GetScrollState() == Inventory::ScrollPaging, c.pages) << c.wander;
        Frame();
        EXPECT_EQ(Offset() < 0.0f, c.pages) << c.wander;
        Release();
        inventory.reset();
    }
}

TEST_F(InventoryMotionTest, AfterRemovalsTheStripCoversTheGap)
{
    MakeStrip(PanelLayout());
    inventory->ScrollToSlot(3, true);
    // True jumps to the target at once: -3 x 67.
    EXPECT_EQ(Offset(), -201.0f);
    inventory->RemoveItem("key");
    inventory->RemoveItem("coin");
    // Four slots: the leftmost allowed offset is 201 - 268.
    Frame();
    // One frame of 95 from -201 gives -106.
    EXPECT_NEAR(Offset(), -106.0f, 0.001f);
    Frame();
    // The next 95 would pass -67, so the strip stops there and then stays put.
    EXPECT_EQ(Offset(), -67.0f);
    Frames(2);
    EXPECT_EQ(Offset(), -67.0f);
}

TEST_F(InventoryMotionTest, SlideFollowsThePointerAndTheLock)
{
    MakePanel({"apple"});
    GUIWindow* slide = inventory->GetSlideParentWindow();
    Point(BelowTop(300.0f, 30.0f));
    Frames(3);
    EXPECT_FALSE(inventory->IsSlideOpen());
    EXPECT_EQ(slide->GetPosition().y, -GameTest::kSlideRise);
    Point(BelowTop(300.0f, 20.0f));
    Frame();
    EXPECT_TRUE(inventory->IsSlideOpen());
    // The slide gains 0.3 per 100 ms frame.
    EXPECT_NEAR(inventory->GetSlideProgress(), 0.3f, 0.0001f);
    Frames(3);
    // Three more frames would pass 1; progress stops at 1.
    EXPECT_EQ(inventory->GetSlideProgress(), 1.0f);
    EXPECT_EQ(slide->GetPosition().y, 0.0f);

    // It closes only after the pointer stayed more than 100 below the top for more than the delay, in
    // a row (frames of 0.1 s: 14 are short of it, 16 are past it).
    const struct {
        f32 delay;
        int framesShort;
    } cases[] = {{1.5f, 14}, {3.0f, 29}};
    for (const auto& c : cases) {
        inventory->SetCloseDelay(c.delay);
        Point(BelowTop(300.0f, 200.0f));
        Frames(c.framesShort);
        // One frame at 90 below the top, within the 100 limit, restarts the count, so the second
        // run must again fall short.
        Point(BelowTop(300.0f, 90.0f));
        Frame();
        Point(BelowTop(300.0f, 200.0f));
        Frames(c.framesShort);
        EXPECT_TRUE(inventory->IsSlideOpen()) << c.delay;
        Frames(2);
        EXPECT_FALSE(inventory->IsSlideOpen()) << c.delay;
        // After the close the delay reads 1.5 again, even in the 3-second row.
        EXPECT_EQ(inventory->GetCloseDelay(), 1.5f);
        // 10 below the top reopens the strip for the next row.
        Point(BelowTop(300.0f, 10.0f));
        Frames(4);
        ASSERT_TRUE(inventory->IsSlideOpen());
    }

    // The lock: open at once, whatever the pointer does.
    inventory->SetSlideOpen(false);
    Point(BelowTop(300.0f, 500.0f));
    Frames(4);
    EXPECT_EQ(inventory->GetSlideProgress(), 0.0f);
    // Checking the lock opens the strip fully in one frame, with the pointer 500 below the top,
    // where it would otherwise keep the strip closed.
    inventory->GetLockCheckBox()->SetChecked(true);
    Frame(1);
    EXPECT_EQ(inventory->GetSlideProgress(), 1.0f);
    Frames(20);
    EXPECT_TRUE(inventory->IsSlideOpen());
    EXPECT_EQ(slide->GetPosition().y, 0.0f);
}

TEST_F(InventoryMotionTest, PopUpSuspendsThePointerRulesUntilItCloses)
{
    MakePanel({"apple"});
    // Read once to empty the trace, so the next read shows only what the show call ran.
    ScriptTrace();
    inventory->ShowGiveItemPopup();
    EXPECT_EQ(ScriptTrace(), "open");
    EXPECT_TRUE(inventory->IsGiveItemPopupOpen());
    EXPECT_EQ(variables->GetVariable("_is_give_item_popup_window_show"), "1");
    Point(BelowTop(300.0f, 10.0f));
    Frames(5);
    // While the pop-up is open, the pointer 10 below the top does not slide the strip down.
    EXPECT_FALSE(inventory->IsSlideOpen());
    // The scene's data asks it to close.
    variables->SetVariable("_is_give_item_popup_window_close", "1");
    Frame();
    EXPECT_EQ(ScriptTrace(), "close");
    EXPECT_FALSE(inventory->IsGiveItemPopupOpen());
    // Closing clears both flags, so a later show starts clean.
    EXPECT_EQ(variables->GetVariable("_is_give_item_popup_window_show"), "");
    EXPECT_EQ(variables->GetVariable("_is_give_item_popup_window_close"), "");
    EXPECT_TRUE(inventory->IsPointerSlideEnabled());
    Frame();
    // The pointer rules work again, and the pointer still near the top opens the strip.
    EXPECT_TRUE(inventory->IsSlideOpen());
}

TEST_F(InventoryPanelTest, SlotNameShowsForAnItemAtRestUnderThePointer)
{
    MakePanel({"apple", "coin", "wand"});
    inventory->SetSlideOpen(true);
    Frames(4);
    auto* slot = static_cast<TheGame::InventorySlot*>(inventory->GetSlots()[0]);
    InventoryItemManager* apple = Manager(0);
    // Each row sets the apple's state, hovers or not, and runs two 10 ms frames, paused or not.
    // Name and scroll must show only for an item at rest, under the pointer, in an unpaused frame.
    const struct {
        const char* what;
        bool hovered;
        bool paused;
        std::function<void()> state;
        bool shown;
    } cases[] = {
        {"at rest", true, false, [&] { apple->Return(); }, true},
        {"paused", true, true, [&] { apple->Return(); }, false},
        {"not hovered", false, false, [&] { apple->Return(); }, false},
        {"on the cursor", true, false, [&] { apple->Take(inventory->GetDragWindow()); }, false},
        {"flying in", true, false,
         [&] { apple->ArriveFromPoint("apple", Vector2(400.0f, 400.0f), Vector2(54.0f, 10.0f), inventory->GetDragWindow()); },
         false},
    };
    for (const auto& c : cases) {
        c.state();
        Point(c.hovered ? SlotCentre(0) : Vector2(600.0f, 50.0f));
        Frame(10, c.paused);
        Frame(10, c.paused);
        EXPECT_EQ(slot->GetNameLabel()->IsOwnVisible(), c.shown) << c.what;
        EXPECT_EQ(slot->GetScrollSprite()->IsVisible(), c.shown) << c.what;
    }
    EXPECT_EQ(slot->GetNameLabel()->GetText(), L"Red apple");
    EXPECT_EQ(slot->GetNameLabel()->GetColor().a, 1.0f);
    // The apple's icon refers back to this slot.
    EXPECT_EQ(apple->GetIcon()->GetSlot(), slot);

    // The scroll unrolls with the name: frame 5 for no name, the last frame for a long one.
    const f32 appleFrame = slot->GetScrollSprite()->GetModelAnimationControl()->GetFrame();
    EXPECT_GT(appleFrame, 5.0f);
    EXPECT_LT(appleFrame, static_cast<f32>(GameTest::kScrollFrames));
    const auto* coin = static_cast<TheGame::InventorySlot*>(inventory->GetSlots()[1]);
    EXPECT_EQ(coin->GetScrollSprite()->GetModelAnimationControl()->GetFrame(), 5.0f);
    const auto* wand = static_cast<TheGame::InventorySlot*>(inventory->GetSlots()[2]);
    EXPECT_EQ(wand->GetScrollSprite()->GetModelAnimationControl()->GetFrame(),
              static_cast<f32>(GameTest::kScrollFrames - 1));
}

TEST_F(InventoryPanelTest, NotifierFlashesTheSlotThatHoldsTheItem)
{
    MakePanel({"coin"});
    inventory->SetSlideOpen(true);
    inventory->AddItemFlyingFrom("apple", Vector2(400.0f, 400.0f));
    // Busy while the item flies in.
    EXPECT_TRUE(inventory->IsBusy());
    auto* slot = static_cast<TheGame::InventorySlot*>(inventory->GetSlots()[1]);
    Frame();
    EXPECT_FALSE(slot->GetFlashSprite()->IsVisible());
    // Waits at most 50 frames, so a flight that never ends fails the assert instead of hanging.
    for (int i = 0; i < 50 && Manager(1)->HasFlights(); ++i) {
        Frame();
    }
    ASSERT_FALSE(Manager(1)->HasFlights());
    Frame();
    // Only the slot that received the item flashes.
    EXPECT_TRUE(slot->GetFlashSprite()->IsVisible());
    EXPECT_FALSE(static_cast<TheGame::InventorySlot*>(inventory->GetSlots()[0])->GetFlashSprite()->IsVisible());
    EXPECT_FALSE(inventory->IsBusy());
    // It plays once (three frames at 15 a second) and hides.
    Frames(3);
    EXPECT_FALSE(slot->GetFlashSprite()->IsVisible());

    // An item no slot holds (removed while it flew): nothing happens.
    InventoryItemManager stray(*items->GetChildByName("key"), nullptr, keeper.get(), texts.get(), variables.get(),
                               nullptr, nullptr);
    TheGame::InventoryNotifier notifier(inventory.get(), &inventory->GetSlots());
    // Neither call may flash a slot; the test checks only that both return.
    notifier.Notify(&stray);
    notifier.Notify(nullptr);
}

TEST_F(InventoryPanelTest, PopUpTextPlaceAndCloseRequest)
{
    MakePanel();
    TheGame::GiveItemPopUpWindow* popUp = inventory->GetPopUp();
    const auto* label = dynamic_cast<const GUITextLabel*>(popUp->GetLabelWindow());
    ASSERT_NE(label, nullptr);
    InventoryItemManager apple(*items->GetChildByName("apple"), nullptr, keeper.get(), texts.get(), variables.get(),
                               nullptr, nullptr);
    popUp->SetItem(apple.GetInfo());
    EXPECT_EQ(popUp->GetItem(), apple.GetInfo());
    // The label fills the apple's name into its text, and here the name appears twice.
    EXPECT_EQ(label->GetText(), L"You got Red apple, Red apple!");
    // A text without the name is shown as it is.
    folder->Write("data/texts/plain.xml",
                   "<texts><gameplay><ui><give_item_window><you_got_a text='A present'/></give_item_window></ui>"
                   "</gameplay></texts>");
    std::filesystem::remove(folder->Path() / "data" / "texts" / "texts.xml"); // read by every new table
    GUITools::GUITextTool plain;
    plain.LoadTextFile("data\\texts\\plain.xml");
    // A second pop-up on the same scene reads its text from the plain table only.
    TheGame::GiveItemPopUpWindow other(inventory->GetScene(), &plain);
    other.SetItem(apple.GetInfo());
    EXPECT_EQ(dynamic_cast<const GUITextLabel*>(other.GetLabelWindow())->GetText(), L"A present");

    // The item place's centre on the screen; a picture placed there sits at the place's centre.
    EXPECT_EQ(popUp->GetItemOffset().x, 400.0f);
    EXPECT_EQ(popUp->GetItemOffset().y, 310.0f);
    popUp->PlaceItem(apple.GetItem());
    // Placing reparents the picture into the item place window, at x 50 and depth 10.
    EXPECT_EQ(apple.GetItemSprite()->GetParentWindow(), popUp->GetItemPlaceWindow());
    EXPECT_EQ(apple.GetItem()->GetPosition().x, 50.0f);
    EXPECT_EQ(apple.GetItemSprite()->GetDepth(), 10);
    // Placing the picture does not show the layer; its alpha stays 0.
    EXPECT_EQ(inventory->GetScene()->FindLayer("give_item_pop_up")->GetAlpha(), 0.0f);

    EXPECT_TRUE(popUp->IsEnabled());
    inventory->SetGiveItemPopupEnabled(false);
    EXPECT_FALSE(popUp->IsEnabled());
    EXPECT_FALSE(popUp->IsCloseRequested());
    popUp->RequestClose();
    EXPECT_TRUE(popUp->IsCloseRequested());
    // The request also writes "close" into the scene variable.
    EXPECT_EQ(variables->GetVariable("_is_give_item_popup_window_close"), "close");
    popUp->ClearCloseRequest();
    EXPECT_FALSE(popUp->IsCloseRequested());
}

TEST_F(InventoryPanelTest, WhatTheGameLogicDrives)
{
    MakePanel({"apple", "coin", "wand"});
    inventory->SetSlideOpen(true);
    Frames(4);

    // Applying and returning the item on the cursor; an application first empties the scene's
    // "done" variable.
    const struct {
        const char* what;
        std::function<void()> act;
        i32 state;
        bool clearsDone;
    } uses[] = {
        {"apply", [&] { inventory->ApplySelectedItem(false, false); }, InventoryItemManager::StateApplying, true},
        {"apply and return", [&] { inventory->ApplySelectedItem(true, false); },
         InventoryItemManager::StateApplyingThenBack, true},
        {"return", [&] { inventory->ReturnSelectedItem(); }, InventoryItemManager::StateReturning, false},
        {"return fading", [&] { inventory->ReturnSelectedItemFading(); }, InventoryItemManager::StateReturningFading,
         false},
    };
    for (const auto& use : uses) {
        // Each row starts from the apple back in slot 0 and on the cursor, with the done variable
        // preset so its clearing can be seen.
        Manager(0)->Return();
        inventory->TakeItem(inventory->GetSlots()[0]);
        variables->SetVariable("_apply_animation_compete", "left over");
        use.act();
        EXPECT_EQ(Manager(0)->GetState(), use.state) << use.what;
        EXPECT_EQ(variables->GetVariable("_apply_animation_compete").empty(), use.clearsDone) << use.what;
    }
    Manager(0)->Return();
    inventory->TakeItem(inventory->GetSlots()[0]);
    EXPECT_TRUE(inventory->CanApplySelectedItemOn("tree"));
    // Basket applies only once the scene sets basket_open to 1; tree needs no flag.
    EXPECT_FALSE(inventory->CanApplySelectedItemOn("basket"));
    variables->SetVariable("basket_open", "1");
    EXPECT_TRUE(inventory->CanApplySelectedItemOn("basket"));

    // The gears stand at the item on the cursor while wanted.
    inventory->SetGearsWanted(true);
    Frame();
    EXPECT_TRUE(inventory->GetGearsSprite()->IsVisible());
    // The gears take their x from the item manager's gears position.
    EXPECT_EQ(inventory->GetGearsSprite()->GetPosition().x, Manager(0)->GetGearsPosition().x);
    inventory->SetGearsWanted(false);
    Frame();
    EXPECT_FALSE(inventory->GetGearsSprite()->IsVisible());
    // A hidden panel puts it back at once.
    inventory->SetVisible(false);
    Frame();
    // Hiding returns the item to its slot at once, with no glide.
    EXPECT_TRUE(Manager(0)->IsInSlot());
    EXPECT_FALSE(inventory->GetPanelWindow()->IsOwnVisible());
    inventory->SetVisible(true);

    // Not shown: the whole panel rises 220 units (y up) out of the screen's top, quadratically.
    inventory->SetShown(false);
    Frame();
    // After one 100 ms frame the progress is 0.2, and 0.2 x 0.2 x 220 = 8.8.
    EXPECT_NEAR(inventory->GetPanelWindow()->GetPosition().y, 220.0f * 0.04f, 0.001f);
    Frames(4);
    // Four more frames bring the progress to 1, the full 220.
    EXPECT_NEAR(inventory->GetPanelWindow()->GetPosition().y, 220.0f, 0.001f);
    inventory->SetShown(true);

    // An interactive item: its plus sign follows its counter, a complete flag uses it up.
    InventoryItemManager* wand = Manager(2);
    variables->SetVariable("_interactive_counter_wand", "2");
    // This flag asks for the icons to refresh and is emptied once read.
    variables->SetVariable("_update_iss_icons", "1");
    Frame();
    EXPECT_TRUE(wand->GetIcon()->GetPlusOn()->IsVisible());
    EXPECT_EQ(variables->GetVariable("_update_iss_icons"), "");
    variables->SetVariable("_interactive_counter_wand", "0");
    // A set complete flag uses the wand up and is emptied once read.
    variables->SetVariable("_interactive_complete_wand", "1");
    Frame();
    EXPECT_FALSE(wand->GetIcon()->GetPlusOn()->IsVisible());
    EXPECT_EQ(wand->GetState(), InventoryItemManager::StateUsingUp);
    EXPECT_EQ(variables->GetVariable("_interactive_complete_wand"), "");
    // Waits at most 30 frames for the used-up wand's slot to go.
    for (int i = 0; i < 30 && inventory->GetSlots().size() == 3; ++i) {
        Frame();
    }
    EXPECT_EQ(inventory->GetSlots().size(), 2u);
    // The slot goes, but the wand's item manager stays, so three managers remain for two slots.
    EXPECT_EQ(inventory->GetItemManagers().size(), 3u);
}

} // namespace

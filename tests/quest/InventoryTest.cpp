/*
 * Tests the quest inventory from item descriptions up to what a drawn frame shows.
 * InventoryItemInfo reads an item's XML: icons, shaders, parts and drop zones with their use and
 * save state. TestInventory exercises InventoryBase's lookups, selection and cheat-mode debug
 * variables over a HintSystem. InventoryItemManager is driven through its states of arriving,
 * sitting in a slot, being taken, applied, used up and returned, with its flights and icon.
 * InventoryItem and InventoryItemIcon are checked alone. The fixture supplies items, keeper,
 * texts, variables, a GUI, a stepped clock and frame drawing, and RunUntil advances that clock 50
 * ms at a time, updating the manager each step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/engine/Console.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShaderDescriptor.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "quest/HintSystem.h"
#include "quest/InventoryBase.h"
#include "quest/InventoryItem.h"
#include "quest/InventoryItemInfo.h"
#include "quest/InventoryItemManager.h"
#include "quest/InventorySlotBase.h"
#include "quest/QuestGraph.h"
#include "quest/support/InventoryFixture.h"
#include "quest/support/QuestFixture.h"
#include "quest/support/QuestWorlds.h"
#include "scene/SceneLayer.h"
#include "scene/SceneVariableManager.h"

using namespace QuestEngine;
using namespace LumoraEngine;
using QuestTest::FatalOf;
using QuestTest::InventoryFixture;
using State = InventoryItemManager::State;

namespace {

// A click priority no icon picture is made with: it marks the picture in place, so that a rebuilt one
// shows (an address cannot tell, the new sprite may lie where the old one did).
constexpr i32 kMark = 4242;

// Compares the two coordinates separately within the tolerance, so positions reached through float
// flight maths still match their targets.
bool Near(const Vector2& a, const Vector2& b, f32 tolerance = 0.01f)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

// Counts the flights that reached their slot.
class CountingNotifier : public InventoryNotifierBase {
public:
    // Built with no inner notifier. Notify only records which manager reported, so a test can
    // count the flights that arrived.
    CountingNotifier() : InventoryNotifierBase(nullptr) {}
    void Notify(InventoryItemManager* manager) override { notified.push_back(manager); }
    std::vector<InventoryItemManager*> notified;
};

class InventoryTest : public InventoryFixture {
protected:
    // Frames of 50 ms until the condition holds; false after the limit.
    bool RunUntil(InventoryItemManager& manager, const std::function<bool()>& done, int limit = 200)
    {
        // Each step advances the fixture clock 50 ms, updates the manager unpaused and only then
        // asks the condition, so the condition sees the state after the update. The default 200
        // steps cover 10 s.
        for (int i = 0; i < limit; ++i) {
            Step(50);
            manager.Update(false);
            if (done()) {
                return true;
            }
        }
        return false;
    }
    // The GUI's middle layer window. The slots, flights and pictures in these tests hang under it.
    GUIWindow* Window() { return gui->GetMiddleLayerWindow(); }
};

// --- descriptions -----------------------------------------------------------------------------------

TEST_F(InventoryTest, DescriptionAttributesAndDefaults)
{
    // coin sets none of the optional attributes, so every field shows its default. Its text key is
    // absent from the table, giving "***", and its big shader is "_big".
    const InventoryItemInfo coin(Item("coin"), texts.get());
    EXPECT_EQ(coin.name, "coin");
    EXPECT_EQ(coin.displayText, L"***"); // "gameplay/inventory_items/coin" is not in the table
    EXPECT_EQ(coin.partCount, 1);
    EXPECT_EQ(coin.shader, "");
    EXPECT_EQ(coin.bigShader, "_big");
    EXPECT_EQ(coin.iconAnimationSpeed, 10.0f);
    EXPECT_EQ(coin.bigItemAnimationSpeed, 10.0f);
    EXPECT_EQ(coin.model, "inventory/models/default_animation");
    EXPECT_TRUE(Near(coin.offsetPoint, Vector2()));
    EXPECT_TRUE(Near(coin.gearsOffset, Vector2()));
    EXPECT_EQ(coin.sound, "");
    EXPECT_FALSE(coin.interactive);
    EXPECT_FALSE(coin.IsUsedUp());

    // apple sets its own animation speeds, model and offsets, and has two drop zones. tree has a
    // zone sound, basket has none, and a zone the item does not list also gives an empty sound.
    const InventoryItemInfo apple(Item("apple"), texts.get());
    EXPECT_EQ(apple.displayText, L"Red apple");
    EXPECT_EQ(apple.bigShader, "inventory/apple_big");
    EXPECT_EQ(apple.iconAnimationSpeed, 4.0f);
    EXPECT_EQ(apple.bigItemAnimationSpeed, 6.0f);
    EXPECT_EQ(apple.model, "inventory/models/item");
    EXPECT_TRUE(Near(apple.offsetPoint, Vector2(5.0f, 7.0f)));
    EXPECT_TRUE(Near(apple.gearsOffset, Vector2(3.0f, -4.0f)));
    ASSERT_EQ(apple.dropZones.size(), 2u);
    EXPECT_EQ(apple.dropZones[1]->name, "basket");
    EXPECT_TRUE(apple.dropZones[1]->animatedApplication);
    EXPECT_FALSE(apple.dropZones[0]->optional);
    EXPECT_EQ(apple.GetZoneSound("tree"), "apple_on_tree");
    EXPECT_EQ(apple.GetZoneSound("basket"), "");
    EXPECT_EQ(apple.GetZoneSound("fence"), "");

    const InventoryItemInfo map(Item("map"), texts.get());
    // map has five parts. The empty part name gives the item's big shader and map_a has its own
    // part shader, while map_b and an unknown name give nothing.
    EXPECT_EQ(map.displayText, L"Old map");
    EXPECT_EQ(map.partCount, 5);
    EXPECT_EQ(map.GetPartShader(""), "inventory/map_big");
    EXPECT_EQ(map.GetPartShader("map_a"), "inventory/part");
    EXPECT_EQ(map.GetPartShader("map_b"), "");
    EXPECT_EQ(map.GetPartShader("nothing"), "");
}

TEST_F(InventoryTest, IconsByCountAndByCondition)
{
    const InventoryItemInfo map(Item("map"), texts.get());
    EXPECT_EQ(map.GetIcon(1, *variables), "inventory/map_1"); // the first entry for a count wins
    EXPECT_EQ(map.GetIcon(2, *variables), "inventory/map_2");
    EXPECT_EQ(map.GetIcon(3, *variables), "inventory/map"); // an unlisted count: the item's own shader

    const InventoryItemInfo gem(Item("gem"), texts.get());
    // With neither variable set, gem falls back to its plain shader. Setting zeta alone selects
    // the zeta icon.
    EXPECT_EQ(gem.GetIcon(1, *variables), "inventory/gem");
    variables->SetVariable("zeta", "1");
    EXPECT_EQ(gem.GetIcon(1, *variables), "inventory/gem_z");
    // Both hold: "alpha='1'" comes first in byte order although "b" stands first in the file.
    variables->SetVariable("alpha", "1");
    EXPECT_EQ(gem.GetIcon(1, *variables), "inventory/gem_a");

    GameTools::XMLNode<char>* root = nullptr;
    GameTools::XMLParser().ParseString("<both><icon><a shader='x'/></icon><icon_by_condition/></both>", root);
    std::unique_ptr<GameTools::XMLNode<char>> both(root);
    // An item holding both kinds of icon node is fatal, and the message names the item.
    EXPECT_EQ(FatalOf([&] { InventoryItemInfo info(*both, texts.get()); }),
              "Item 'both' in inventory.xml contains both 'icon' and 'icon_by_condition' nodes!");

    // The inventory's saved state keeps item and drop-zone names: longer than it holds, refused.
    const std::string longName(255, 'n');
    // The fatal message quotes only the first 40 characters of the 255-character name, followed by
    // "...". Both an item name and a drop-zone name are checked this way.
    const std::string tail = "...' in 'data\\inventory\\inventory.xml' has 255 characters (a saved state keeps at most 254)";
    for (const auto& [xml, fatal] : std::vector<std::pair<std::string, std::string>>{
             {"<" + longName + "/>", "Inventory item '" + longName.substr(0, 40) + tail},
             {"<key><drop_zones><" + longName + "/></drop_zones></key>",
              "Drop zone of 'key' '" + longName.substr(0, 40) + tail},
         }) {
        GameTools::XMLNode<char>* parsed = nullptr;
        GameTools::XMLParser().ParseString(xml, parsed);
        std::unique_ptr<GameTools::XMLNode<char>> item(parsed);
        EXPECT_EQ(FatalOf([&] { InventoryItemInfo info(*item, texts.get()); }), fatal);
    }
}

TEST_F(InventoryTest, DropZonesAreUsedUpAppliedSavedAndLoaded)
{
    InventoryItemInfo apple(Item("apple"), texts.get());
    bool animated = true;
    // The out flag starts true, so the call's leaving it alone can be seen.
    apple.MarkDropZoneUsed("fence", animated); // unlisted: the out flag stays
    EXPECT_TRUE(animated);
    EXPECT_FALSE(apple.IsUsedUp());
    // Marking tree writes false, as tree is not animated. basket is still unused, so the item is
    // not used up yet.
    apple.MarkDropZoneUsed("tree", animated);
    EXPECT_FALSE(animated);
    EXPECT_FALSE(apple.IsUsedUp());

    InventoryState::Entry entry;
    entry.unusedDropZones = {"stale"};
    // SaveDropZones overwrites the list rather than appending to it: "stale" disappears and only
    // the unused basket remains.
    apple.SaveDropZones(entry);
    EXPECT_EQ(entry.unusedDropZones, std::vector<std::string>{"basket"});

    // basket refuses the item until basket_open is set. tree needs nothing, and an unlisted zone
    // is accepted.
    EXPECT_FALSE(apple.CanApplyOn("basket", *variables));
    variables->SetVariable("basket_open", "1");
    EXPECT_TRUE(apple.CanApplyOn("basket", *variables));
    EXPECT_TRUE(apple.CanApplyOn("tree", *variables));
    EXPECT_TRUE(apple.CanApplyOn("fence", *variables));

    // basket's animated application sets the out flag. With tree already used, no zone is left, so
    // the item is used up.
    apple.MarkDropZoneUsed("basket", animated);
    EXPECT_TRUE(animated);
    EXPECT_TRUE(apple.IsUsedUp());

    // Loaded: listed zones are not used, the others are; the used-up flag is left as it was.
    InventoryItemInfo loaded(Item("apple"), texts.get());
    // Only tree is listed as unused, so LoadDropZones marks basket used and tree unused. IsUsedUp
    // stays false even though that state was never computed for this object.
    entry.unusedDropZones = {"tree"};
    loaded.LoadDropZones(entry);
    EXPECT_FALSE(loaded.dropZones[0]->used);
    EXPECT_TRUE(loaded.dropZones[1]->used);
    EXPECT_FALSE(loaded.IsUsedUp());

    // Every zone optional: used up at the first mark, even of a zone it does not list.
    InventoryItemInfo coin(Item("coin"), texts.get());
    coin.MarkDropZoneUsed("anywhere", animated);
    EXPECT_TRUE(coin.IsUsedUp());
}

// --- the inventory base -----------------------------------------------------------------------------

// AddItem makes a manager in a new slot (or one more part); RemoveItem records the name.
class TestInventory : public InventoryBase {
public:
    using InventoryBase::InventoryBase;

    // Each call makes a new manager and a new 64 x 64 slot, even for an item already held. The
    // manager gets the item's first part and at once starts a flight from (10, 10) to (300, 10) in
    // the drag window.
    InventorySlotBase* AddItem(const std::string& name) override
    {
        const GameTools::XMLNode<char>* node = FindItemInfoNode(name);
        auto* manager = new InventoryItemManager(*node, nullptr, m_keeper, m_texts, m_variables, nullptr, nullptr);
        m_itemManagers.push_back(manager);
        auto* slot = new InventorySlotBase(m_panelWindow, Vector2(64.0f, 64.0f));
        slot->SetItemManager(manager);
        m_slots.push_back(slot);
        manager->AddPart(name);
        manager->ArriveFromPoint(name, Vector2(10.0f, 10.0f), Vector2(300.0f, 10.0f), m_dragWindow);
        return slot;
    }
    // Records each name only, so tests can see which removals InventoryBase asked for.
    void RemoveItem(const std::string& name) override { removed.push_back(name); }

    std::vector<std::string> removed;
};

class InventoryBaseTest : public InventoryTest {
protected:
    // Writes the shared quest and navigation worlds under data/hint_system and builds a HintSystem
    // on them. The inventory is then built over the middle window with that system. The log is
    // cleared last, so tests see only their own lines.
    void SetUp() override
    {
        InventoryTest::SetUp();
        folder->Write("data/hint_system/quest_se.xml", QuestTest::kQuests);
        folder->Write("data/hint_system/navigation_se.xml", QuestTest::Navigation(""));
        HintSystemSources sources;
        sources.variables = variables.get();
        sources.navigationPath = "data\\hint_system\\navigation_se.xml";
        sources.questPath = "data\\hint_system\\quest_se.xml";
        sources.alternativePath = "data\\hint_system\\quest_specialty_se.xml";
        hints = std::make_unique<HintSystem>(sources);
        inventory = std::make_unique<TestInventory>(items.get(), keeper.get(), variables.get(), texts.get(), nullptr,
                                                    Window(), hints.get());
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        // The inventory is released before the hint system whose pointer it holds, and only then
        // is the fixture torn down.
        inventory.reset();
        hints.reset();
        InventoryTest::TearDown();
    }
    void SetCheatMode(bool on)
    {
        // A console is installed the first time a test asks. Later calls only switch its enabled
        // flag, which is the cheat mode the inventory checks.
        if (Console::Instance() == nullptr) {
            services.Install<Console>(
                new Console(L"console", ShaderDescriptor(), "console", L'>', L'|', "F12", 0.8f, 0.5f, 2.0f));
        }
        Console::Instance()->SetEnabled(on);
    }
    std::string& Variable(const char* name)
    {
        std::string* value = nullptr;
        // Registers a config string by name and hands back a reference to its storage. A test can
        // then write the value that ProcessDebugVariables reads and see it cleared afterwards.
        Config::Instance()->RegisterString(name, VariableString, false, false, &value, "", false);
        return *value;
    }

    std::unique_ptr<HintSystem> hints;
    std::unique_ptr<TestInventory> inventory;
};

TEST_F(InventoryBaseTest, LookupsAndTheSelection)
{
    // map_c is a part name, and the lookup resolves it to the map item's node.
    EXPECT_EQ(inventory->FindItemInfoNode("map_c"), &Item("map")); // a part resolves to its item
    EXPECT_EQ(inventory->FindItemInfoNode("apple"), &Item("apple"));
    EXPECT_EQ(inventory->FindItemInfoNode("pear"), nullptr);
    EXPECT_FALSE(inventory->HasItemInfo(""));
    EXPECT_EQ(inventory->GetCursorName(), "default");

    EXPECT_EQ(inventory->GetSelectedItemName(), "");
    EXPECT_EQ(inventory->GetSelectedItemSprite(), nullptr);
    EXPECT_EQ(inventory->GetSelectedItemZoneSound("tree"), "");
    EXPECT_FALSE(inventory->IsItemTaken());

    // Slots keep the order the items were added in. After SetSlotDistance(70) and LayoutSlots, the
    // second slot stands 70 units along x.
    InventorySlotBase* slot = inventory->AddItem("apple");
    inventory->AddItem("map");
    EXPECT_EQ(inventory->FindSlotByItemName("map"), inventory->GetSlots()[1]);
    EXPECT_EQ(inventory->FindSlotByItem(slot->GetItemManager()), slot);
    inventory->SetSlotDistance(70.0f);
    inventory->LayoutSlots();
    EXPECT_TRUE(Near(inventory->GetSlots()[1]->GetPosition(), Vector2(70.0f, 0.0f)));

    // Taking the apple makes it the selection. Its name, sound, zone sounds and sprite then come
    // from that slot's manager.
    inventory->TakeItem(slot);
    EXPECT_TRUE(slot->GetItemManager()->IsTaken());
    EXPECT_TRUE(inventory->IsItemTaken());
    EXPECT_EQ(inventory->GetSelectedItemName(), "apple");
    EXPECT_EQ(inventory->GetSelectedItemSound(), "apple_sound");
    EXPECT_EQ(inventory->GetSelectedItemZoneSound("tree"), "apple_on_tree");
    EXPECT_EQ(inventory->GetSelectedItemZoneSound("basket"), "");
    EXPECT_EQ(inventory->GetSelectedItemSprite(), slot->GetItemManager()->GetItemSprite());
    // While blocked, the inventory reports nothing taken. Unblocking and PutItemBack puts the item
    // in its slot and clears the selection.
    inventory->SetBlocked(true);
    EXPECT_FALSE(inventory->IsItemTaken());
    inventory->SetBlocked(false);
    inventory->PutItemBack(slot);
    EXPECT_TRUE(slot->GetItemManager()->IsInSlot());
    EXPECT_EQ(inventory->GetSelectedSlot(), nullptr);
}

TEST_F(InventoryBaseTest, DebugVariablesWorkOnlyInCheatMode)
{
    std::string& add = Variable("g_add_inventory_item");
    std::string& remove = Variable("g_remove_inventory_item");

    add = "key";
    // The first call runs before any console exists and the second with the console disabled.
    // Neither adds a slot, and add keeps its value.
    inventory->ProcessDebugVariables(); // no console: cheat mode counts as off
    SetCheatMode(false);
    inventory->ProcessDebugVariables();
    EXPECT_TRUE(inventory->GetSlots().empty());
    EXPECT_EQ(add, "key");

    SetCheatMode(true);
    // With cheat mode on, add is consumed and cleared and the key is added.
    inventory->ProcessDebugVariables();
    EXPECT_EQ(add, "");
    ASSERT_EQ(inventory->GetSlots().size(), 1u);
    // Straight into the slot: no arrival to wait for.
    EXPECT_TRUE(inventory->GetSlots()[0]->GetItemManager()->IsInSlot());
    EXPECT_EQ(LogLines(MessageManager::LevelMessage).back(), "Inventory item with name 'key' added to InventoryBase.");
    // The added key also reaches the hint system: find_key is solved in both graphs.
    EXPECT_TRUE(hints->GetQuestGraphA()->FindQuest("find_key")->IsSolved());
    EXPECT_TRUE(hints->GetQuestGraphB()->FindQuest("find_key")->IsSolved());

    add = "pear";
    remove = "plum";
    // Unknown names each log a warning and are cleared. No slot is added and RemoveItem is not
    // called.
    inventory->ProcessDebugVariables();
    EXPECT_EQ(inventory->GetSlots().size(), 1u);
    EXPECT_TRUE(inventory->removed.empty());
    EXPECT_EQ(LogLines(MessageManager::LevelWarning),
              (std::vector<std::string>{"Can't find inventory item with name 'pear'",
                                        "Can't find inventory item with name 'plum'"}));
    EXPECT_EQ(add, "");
    EXPECT_EQ(remove, "");

    remove = "map_b";
    // map_b is known as a part of map, so RemoveItem receives the part name as given and a message
    // is logged.
    inventory->ProcessDebugVariables();
    EXPECT_EQ(inventory->removed, std::vector<std::string>{"map_b"});
    EXPECT_EQ(LogLines(MessageManager::LevelMessage).back(), "Inventory item with name 'map_b' removed from inventory");

    // Destroying the inventory unregisters both debug variables from the config.
    inventory.reset();
    std::vector<std::string> names;
    Config::Instance()->ListVariables(names);
    EXPECT_EQ(std::count(names.begin(), names.end(), "g_add_inventory_item"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "g_remove_inventory_item"), 0);
}

// --- the state machine ------------------------------------------------------------------------------

TEST_F(InventoryTest, ArrivalFromAPointEndsInTheSlot)
{
    // The manager reports arrivals to the counting notifier. Its icon is attached to a slot before
    // the part is added and the flight starts.
    auto manager = MakeManager("apple");
    CountingNotifier notifier;
    manager->SetNotifier(&notifier);
    InventorySlotBase slot(Window(), Vector2(64.0f, 64.0f));
    manager->GetIcon()->AttachToSlot(&slot);
    manager->AddPart("apple");
    const Vector2 start(100.0f, 100.0f);
    const Vector2 target(400.0f, 300.0f);
    manager->ArriveFromPoint("apple", start, target, Window());
    // Starting the flight puts the manager in the arriving state, with one flight whose trail runs
    // and shows. The icon's window already hangs in the slot.
    EXPECT_EQ(manager->GetState(), State::StateArriving);
    ASSERT_EQ(manager->GetFlightCount(), 1u);
    InventoryItemController* flight = manager->GetFlight(0);
    ASSERT_NE(flight->GetTrail(), nullptr);
    EXPECT_TRUE(flight->GetTrail()->IsRunning());
    EXPECT_TRUE(flight->GetTrail()->IsVisible());
    EXPECT_EQ(manager->GetIcon()->GetWindow()->GetParent(), slot.GetWindow());

    // The picture fades in at the start, then flies.
    bool sawFlight = false;
    // While the picture flies its alpha is at full. When the flight list empties, the notifier has
    // heard from this manager exactly once.
    ASSERT_TRUE(RunUntil(*manager, [&] {
        if (manager->HasFlights() && manager->GetFlightItem(0)->IsFlying()) {
            sawFlight = true;
            EXPECT_GT(manager->GetFlightItem(0)->GetAlpha(), 0.9999f);
        }
        return !manager->HasFlights();
    }));
    EXPECT_TRUE(sawFlight);
    EXPECT_EQ(notifier.notified, std::vector<InventoryItemManager*>{manager.get()});
    EXPECT_FALSE(manager->GetIcon()->IsShown()); // shown from the next update on, in state 1
    manager->Update(false);
    EXPECT_EQ(manager->GetState(), State::StateInSlot);
    EXPECT_TRUE(manager->GetIcon()->IsShown());
    // After the state change the icon window fades in until its alpha reaches 1.
    ASSERT_TRUE(RunUntil(*manager, [&] { return manager->GetIcon()->GetWindow()->GetAlpha() >= 1.0f; }));
}

TEST_F(InventoryTest, TwoPartsInOneFrame)
{
    // Two parts make the count 2 and the label "2/5".
    auto manager = MakeManager("map");
    InventorySlotBase slot(Window(), Vector2(64.0f, 64.0f));
    manager->GetIcon()->AttachToSlot(&slot);
    manager->AddPart("map_a");
    manager->AddPart("map_b");
    EXPECT_EQ(manager->GetCollectedCount(), 2);
    ASSERT_NE(manager->GetIcon()->GetCountLabel(), nullptr);
    EXPECT_EQ(manager->GetIcon()->GetCountLabel()->GetText(), L"2/5");
    // The first flight starts 50 units from the target and the second 400 units away, so the first
    // lands well before the second.
    manager->ArriveFromPoint("map_a", Vector2(350.0f, 300.0f), Vector2(400.0f, 300.0f), Window());
    manager->ArriveFromPoint("map_b", Vector2(0.0f, 300.0f), Vector2(400.0f, 300.0f), Window());
    ASSERT_EQ(manager->GetFlightCount(), 2u);

    // Count 2: the icon shows while either flight is under way; the count is applied again (a new
    // icon picture) only after the last one. The picture in place carries a mark that a new one lacks.
    auto marked = [&] { return manager->GetIcon()->GetIconSprite()->GetWindow()->GetClickPriority() == kMark; };
    manager->GetIcon()->GetIconSprite()->GetWindow()->SetClickPriority(kMark);
    ASSERT_TRUE(RunUntil(*manager, [&] {
        EXPECT_TRUE(manager->GetIcon()->IsShown());
        return manager->GetFlightCount() == 1;
    }));
    // The mark survives the first landing, so the picture was not rebuilt then. It is gone after
    // the last landing, when the count is applied again.
    EXPECT_TRUE(marked());
    ASSERT_TRUE(RunUntil(*manager, [&] { return !manager->HasFlights(); }));
    EXPECT_FALSE(marked());
    EXPECT_EQ(manager->GetIcon()->GetCountLabel()->GetText(), L"2/5");

    // Five more parts would make seven. The count stops at the item's five parts and the label
    // reads "5/5".
    for (int i = 0; i < 5; ++i) {
        manager->AddPart("map_c");
    }
    EXPECT_EQ(manager->GetCollectedCount(), 5); // the part count caps it
    EXPECT_EQ(manager->GetIcon()->GetCountLabel()->GetText(), L"5/5");

    auto apple = MakeManager("apple");
    // apple has one part, so the second AddPart leaves the count at 1.
    apple->AddPart("apple");
    apple->AddPart("apple");
    EXPECT_EQ(apple->GetCollectedCount(), 1);
    EXPECT_EQ(apple->GetIcon()->GetCountLabel(), nullptr); // one part: no count label
}

TEST_F(InventoryTest, TakingAndReturningFadeTheIcon)
{
    auto manager = MakeManager("apple");
    InventorySlotBase slot(Window(), Vector2(64.0f, 64.0f));
    manager->GetIcon()->AttachToSlot(&slot);
    manager->AddPart("apple");
    // Return shows the icon in its slot first. The loop waits for the fade-in to finish, so the
    // later fade-out starts from 1.
    manager->Return();
    ASSERT_TRUE(RunUntil(*manager, [&] { return manager->GetIcon()->GetWindow()->GetAlpha() >= 1.0f; }));

    gui->SetCursorPosition(Vector2(200.0f, 150.0f), 0);
    // Taking hides the icon and shows the big picture following the cursor. The icon fades to 0
    // while the picture stays at full alpha.
    manager->Take(Window());
    EXPECT_TRUE(manager->IsTaken());
    EXPECT_TRUE(manager->GetItem()->IsFollowing());
    EXPECT_TRUE(manager->GetItem()->IsVisible());
    ASSERT_TRUE(RunUntil(*manager, [&] { return manager->GetIcon()->GetWindow()->GetAlpha() <= 0.0f; }));
    EXPECT_GT(manager->GetItem()->GetAlpha(), 0.9999f);
    gui->SetCursorPosition(Vector2(250.0f, 120.0f), 0);
    Step(50);
    manager->Update(false);
    // One update after the cursor moves, the picture stands at the new cursor point.
    EXPECT_TRUE(Near(manager->GetItemPosition(), Vector2(250.0f, 120.0f)));

    // Returning puts the manager in the slot at once and hides the picture. The icon then fades
    // back in.
    manager->Return();
    EXPECT_TRUE(manager->IsInSlot());
    EXPECT_FALSE(manager->GetItem()->IsVisible());
    ASSERT_TRUE(RunUntil(*manager, [&] { return manager->GetIcon()->GetWindow()->GetAlpha() >= 1.0f; }));
}

TEST_F(InventoryTest, ApplicationStates)
{
    struct Case {
        const char* what;
        bool animated;
        bool andReturn;
        State end;
    } const cases[] = {
        {"plain use, back to the cursor", false, false, State::StateTaken},
        {"animated use, back to the cursor", true, false, State::StateTaken},
        {"plain use, then back to the slot", false, true, State::StateInSlot},
        {"animated use, then back to the slot", true, true, State::StateInSlot},
    };
    // Each case starts from a fresh manager taken at cursor (200, 150) and ends at its expected
    // state within RunUntil's limit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto manager = MakeManager("apple");
        manager->AddPart("apple");
        manager->Return();
        gui->SetCursorPosition(Vector2(200.0f, 150.0f), 0);
        manager->Take(Window());
        std::string applyDone;
        if (c.andReturn) {
            // ApplyAndReturn sends the item back to (30, 30) after the use. Both calls get
            // applyDone as the variable the scene sets when an animated use ends.
            manager->ApplyAndReturn(Vector2(30.0f, 30.0f), Window(), c.animated, &applyDone);
        } else {
            manager->Apply(Window(), c.animated, &applyDone);
        }
        EXPECT_EQ(manager->GetState(), c.andReturn ? State::StateApplyingThenBack : State::StateApplying);
        // The pointer moves while the use plays; a plain use puts it back.
        gui->SetCursorPosition(Vector2(500.0f, 500.0f), 0);
        if (c.animated) {
            EXPECT_TRUE(manager->GetItem()->IsVanishing());
            // Without the scene's word the item waits, invisible.
            for (int i = 0; i < 40; ++i) {
                Step(50);
                manager->Update(false);
            }
            EXPECT_EQ(manager->GetState(), c.andReturn ? State::StateApplyingThenBack : State::StateApplying);
            EXPECT_LT(manager->GetItem()->GetAlpha(), 0.0001f);
            // Once the variable reads "1", the next update clears it, drops the manager's pointer
            // to it and starts the reappearance.
            applyDone = "1";
            Step(50);
            manager->Update(false);
            EXPECT_EQ(applyDone, "");
            EXPECT_EQ(manager->GetApplyDoneVariable(), nullptr);
            EXPECT_TRUE(manager->GetItem()->IsReappearing());
        } else {
            EXPECT_TRUE(manager->GetItem()->IsUsing());
        }
        // Every case clears the animated-application flag by its end. Only a plain use puts the
        // cursor back where the take started, and an ApplyAndReturn ends with the picture at its
        // return point.
        ASSERT_TRUE(RunUntil(*manager, [&] { return manager->GetState() == c.end; }));
        EXPECT_FALSE(manager->IsAnimatedApplication());
        if (!c.animated) {
            EXPECT_TRUE(Near(gui->GetCursorPosition(0), Vector2(200.0f, 150.0f)));
        }
        if (c.andReturn) {
            EXPECT_TRUE(Near(manager->GetItemPosition(), Vector2(30.0f, 30.0f)));
        }
    }
}

TEST_F(InventoryTest, UsingUpAndReturnFlights)
{
    auto manager = MakeManager("apple");
    manager->AddPart("apple");
    manager->Return();
    manager->Take(Window());
    // UseUp runs until the manager reports the item gone with its picture hidden. The same manager
    // is taken again below.
    manager->UseUp(Window());
    EXPECT_EQ(manager->GetState(), State::StateUsingUp);
    ASSERT_TRUE(RunUntil(*manager, [&] { return manager->IsGone(); }));
    EXPECT_FALSE(manager->GetItem()->IsVisible());

    for (bool fading : {false, true}) {
        SCOPED_TRACE(fading);
        manager->Take(Window());
        // Both returns fly from (300, 200) to (20, 20). The first step where the picture stops
        // flying must find it at the target, and only the fading return is still in its own state
        // at that point.
        manager->GetItem()->SetPosition(Vector2(300.0f, 200.0f));
        if (fading) {
            manager->ReturnToSlotFading(Vector2(20.0f, 20.0f), Window());
        } else {
            manager->ReturnToSlot(Vector2(20.0f, 20.0f), Window());
        }
        EXPECT_EQ(manager->GetState(), fading ? State::StateReturningFading : State::StateReturning);
        EXPECT_TRUE(manager->GetItem()->IsFlying());
        bool landed = false;
        ASSERT_TRUE(RunUntil(*manager, [&] {
            if (!manager->GetItem()->IsFlying() && !landed) {
                landed = true;
                EXPECT_TRUE(Near(manager->GetItemPosition(), Vector2(20.0f, 20.0f)));
                // The fading return fades out at the slot before it ends.
                EXPECT_EQ(manager->GetState() == State::StateReturningFading, fading);
            }
            return manager->IsInSlot();
        }));
    }

    // Sent back to where it stands while the global timer is paused: it lands at the next update.
    manager->Take(Window());
    manager->GetItem()->SetPosition(Vector2(20.0f, 20.0f));
    manager->ReturnToSlot(Vector2(20.0f, 20.0f), Window());
    // Two zero-length steps follow. After the second update the manager must be in its slot at the
    // target, although no time has passed.
    Step(0);
    manager->Update(false);
    Step(0);
    manager->Update(false);
    EXPECT_TRUE(manager->IsInSlot());
    EXPECT_TRUE(Near(manager->GetItemPosition(), Vector2(20.0f, 20.0f)));

    // SetState(8) is fatal with the manager's message. A flight set to kind 5 is fatal at the next
    // update, with the controller's message instead.
    EXPECT_EQ(FatalOf([&] { manager->SetState(8); }), "Unknown item state in manager!");
    manager->ArriveFromPoint("apple", Vector2(), Vector2(50.0f, 0.0f), Window());
    manager->GetFlight(0)->SetKind(5);
    EXPECT_EQ(FatalOf([&] { manager->Update(false); }), "Unknown item state in controller");
}

// A pop-up whose item point is (40, 30) from its picture at (100, 200).
class TestPopUp : public GiveItemPopUpWindowBase {
public:
    // The pop-up has no parent and reports itself enabled at a fixed position. PlaceItem hangs the
    // item under the given place window and records it, so the test can compare it with the
    // flight's picture.
    explicit TestPopUp(GUIWindow* place) : GiveItemPopUpWindowBase(nullptr), m_place(place) {}
    void Update() override {}
    void SetOpen(bool) override {}
    void SetEnabled(bool) override {}
    bool IsEnabled() const override { return true; }
    Vector2 GetPosition() const override { return Vector2(100.0f, 200.0f); }
    Vector2 GetItemOffset() const override { return Vector2(40.0f, 30.0f); }
    GUIWindow* GetItemPlaceWindow() const override { return m_place; }
    void PlaceItem(InventoryItem* item) override
    {
        item->AttachToWindow(m_place, 5);
        placed = item;
    }
    bool IsCloseRequested() const override { return closeRequested; }

    InventoryItem* placed = nullptr;
    bool closeRequested = false;

private:
    GUIWindow* m_place;
};

TEST_F(InventoryTest, ArrivalThroughThePopUp)
{
    auto manager = MakeManager("apple");
    CountingNotifier notifier;
    manager->SetNotifier(&notifier);
    manager->AddPart("apple");
    GUIWindow* place = gui->CreateChildWindow(Window());
    TestPopUp popUp(place);
    // A pop-up arrival puts its picture into the pop-up and shows no trail.
    manager->ArriveFromPopUp("apple", Vector2(500.0f, 100.0f), &popUp, Window());
    EXPECT_EQ(manager->GetState(), State::StateArriving); // not changed by this start
    ASSERT_EQ(manager->GetFlightCount(), 1u);
    EXPECT_EQ(popUp.placed, manager->GetFlightItem(0));
    EXPECT_FALSE(manager->GetFlight(0)->GetTrail()->IsVisible()); // no trail from the pop-up

    // The picture waits in the pop-up until it is asked to close.
    for (int i = 0; i < 20; ++i) {
        // Twenty steps, 1 s, leave the picture waiting in the pop-up at full alpha, not flying.
        Step(50);
        manager->Update(false);
    }
    ASSERT_EQ(manager->GetFlightCount(), 1u);
    EXPECT_FALSE(manager->GetFlightItem(0)->IsFlying());
    EXPECT_GT(manager->GetFlightItem(0)->GetAlpha(), 0.9999f);
    // The update after the close request starts the flight and moves the picture under the middle
    // window.
    popUp.closeRequested = true;
    Step(50);
    manager->Update(false);
    ASSERT_EQ(manager->GetFlightCount(), 1u);
    EXPECT_TRUE(manager->GetFlightItem(0)->IsFlying());
    EXPECT_EQ(manager->GetFlightItem(0)->GetSprite()->GetParentWindow(), Window());
    ASSERT_TRUE(RunUntil(*manager, [&] { return !manager->HasFlights(); }));
    // The notifier hears once, and the next update puts the manager in the slot. The place window
    // was made by the test, so the test destroys it.
    EXPECT_EQ(notifier.notified.size(), 1u);
    manager->Update(false);
    EXPECT_TRUE(manager->IsInSlot());
    gui->DestroyWindow(place);
}

TEST_F(InventoryTest, MissingResourcesGiveTheKeepersDefaults)
{
    // The empty keeper replaces the fixture's before the manager is made, and the log is cleared,
    // so every lookup made for this coin fails and is counted. The flight still completes.
    keeper = std::make_unique<GameTools::DataKeeper>(); // holds nothing
    MessageManager::Instance()->ClearMessages();
    auto manager = MakeManager("coin");
    manager->AddPart("coin");
    manager->ArriveFromPoint("coin", Vector2(0.0f, 0.0f), Vector2(100.0f, 0.0f), Window());
    ASSERT_TRUE(RunUntil(*manager, [&] { return !manager->HasFlights(); }));
    const std::vector<std::string> errors = LogLines(MessageManager::LevelError);
    for (const char* line : {"(DataKeeper::GetModel): There is no 'inventory/models/default_animation' resource",
                             "(DataKeeper::GetShader): There is no '_big' resource",
                             "(DataKeeper::GetParticleSystem): There is no 'gameplay/ui/inventory/item_fly' resource"}) {
        // Each missing model, big shader and flight particle system must appear among the logged
        // errors, named as asked for.
        EXPECT_NE(std::find(errors.begin(), errors.end(), line), errors.end()) << line;
    }
}

TEST_F(InventoryTest, SavedRecordRestoresTheItem)
{
    auto manager = MakeManager("map");
    manager->AddPart("map_a");
    bool animated = false;
    // Marking an unlisted zone runs before the save, so it is part of the record written.
    manager->GetInfo()->MarkDropZoneUsed("none", animated);
    InventoryState::Entry entry;
    manager->SaveToRecord(entry);
    EXPECT_EQ(entry.collected, 1u);

    // Raised to 3 before loading. The restored manager stands in its slot with count 3, the label
    // "3/5" and its gears at the item's position.
    entry.collected = 3;
    auto restored = MakeManager("map");
    restored->LoadFromRecord(entry);
    EXPECT_TRUE(restored->IsInSlot());
    EXPECT_EQ(restored->GetCollectedCount(), 3);
    EXPECT_EQ(restored->GetIcon()->GetCountLabel()->GetText(), L"3/5");
    EXPECT_TRUE(Near(restored->GetGearsPosition(), restored->GetItemPosition()));
}

// --- the pictures -----------------------------------------------------------------------------------

TEST_F(InventoryTest, BigPictureFlightFadeAndPosition)
{
    const InventoryItemInfo apple(Item("apple"), texts.get());
    InventoryItem item(&apple, "", keeper.get());
    // A new big picture starts fully transparent, at scale 0.6.
    EXPECT_EQ(item.GetAlpha(), 0.0f);
    EXPECT_TRUE(Near(item.GetSprite()->GetScale(), Vector2(0.6f, 0.6f)));

    // 400 units at 2000 per second: half way after 0.1 s.
    item.FlyTo(Vector2(0.0f, 0.0f), kFlightMiddlePoint, Vector2(400.0f, 0.0f), Window());
    EXPECT_EQ(item.GetSprite()->GetParentWindow(), Window());
    Step(100);
    item.Update();
    EXPECT_TRUE(Near(item.GetPosition(), Vector2(200.0f, 0.0f), 0.5f));
    EXPECT_TRUE(item.IsFlying());
    // After 250 ms in all, the flight of 0.2 s has ended exactly at its target.
    Step(150);
    item.Update();
    EXPECT_FALSE(item.IsFlying());
    EXPECT_TRUE(Near(item.GetPosition(), Vector2(400.0f, 0.0f)));

    // A flight of length 0 with a paused global timer ends at its target at the next update.
    item.FlyTo(Vector2(70.0f, 80.0f), kFlightMiddlePoint, Vector2(70.0f, 80.0f), Window());
    Step(0);
    item.Update();
    EXPECT_FALSE(item.IsFlying());
    EXPECT_TRUE(Near(item.GetPosition(), Vector2(70.0f, 80.0f)));
    // The progress of a zero-length flight stays a number.
    EXPECT_FALSE(std::isnan(item.GetFlightProgress()));

    // Fades: the flag stays up until an update finds the alpha there.
    item.FadeIn(10.0f);
    Step(50);
    item.Update();
    // At 10 per second, 50 ms give 0.5. The next 100 ms would reach 1.5, and the alpha is held at
    // 1.
    EXPECT_NEAR(item.GetAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE(item.IsFading());
    Step(100);
    item.Update();
    EXPECT_EQ(item.GetAlpha(), 1.0f);
    EXPECT_TRUE(item.IsFading());
    item.FadeIn(10.0f);
    Step(50);
    item.Update();
    EXPECT_FALSE(item.IsFading());
    EXPECT_EQ(item.GetAlpha(), 1.0f);

    // Off the working area the last valid position answers.
    item.SetPosition(Vector2(120.0f, 30.0f));
    item.SetPosition(Vector2(10000.0f, 30.0f));
    EXPECT_TRUE(Near(item.GetPosition(), Vector2(120.0f, 30.0f)));
    // x 10000 is refused and x 9999 accepted, so on x the working area ends between them.
    item.SetPosition(Vector2(9999.0f, 30.0f));
    EXPECT_TRUE(Near(item.GetPosition(), Vector2(9999.0f, 30.0f)));

    gui->SetCursorPosition(Vector2(300.0f, 200.0f), 0);
    // Following the cursor, the picture stands at the cursor plus the offset at once: (300, 200) +
    // (-10, 5) = (290, 205). The next update follows the cursor again.
    item.FollowCursor(Window(), Vector2(-10.0f, 5.0f));
    EXPECT_TRUE(Near(item.GetPosition(), Vector2(290.0f, 205.0f)));
    gui->SetCursorPosition(Vector2(100.0f, 100.0f), 0);
    Step(50);
    item.Update();
    EXPECT_TRUE(Near(item.GetPosition(), Vector2(90.0f, 105.0f)));
}

TEST_F(InventoryTest, IconPlusSpritesStayOnARefreshedIcon)
{
    const InventoryItemInfo wand(Item("wand"), texts.get());
    // wand has the parts indicator. Plus-off shows and plus-on hides until SetPartsIndicator(true)
    // swaps them. There is no count-label sprite, and plus-on stands at (0, -16).
    InventoryItemIcon icon(&wand, keeper.get(), countLabel.get());
    ASSERT_NE(icon.GetPlusOn(), nullptr);
    EXPECT_FALSE(icon.GetPlusOn()->IsVisible());
    EXPECT_TRUE(icon.GetPlusOff()->IsVisible());
    EXPECT_EQ(icon.GetCountLabelSprite(), nullptr);
    EXPECT_TRUE(Near(icon.GetPlusOn()->GetPosition(), Vector2(0.0f, -16.0f)));
    icon.SetPartsIndicator(true);
    EXPECT_TRUE(icon.GetPlusOn()->IsVisible());
    EXPECT_FALSE(icon.GetPlusOff()->IsVisible());

    InventorySlotBase slot(Window(), Vector2(64.0f, 64.0f));
    icon.AttachToSlot(&slot);
    icon.GetIconSprite()->GetWindow()->SetClickPriority(kMark);
    // RefreshIcon builds a new picture, the mark shows that. Both plus sprites move under the new
    // picture's window, and the icon window stays in the slot.
    icon.RefreshIcon(1, *variables);
    EXPECT_NE(icon.GetIconSprite()->GetWindow()->GetClickPriority(), kMark); // a new picture
    EXPECT_EQ(icon.GetPlusOn()->GetParentWindow(), icon.GetIconSprite()->GetWindow());
    EXPECT_EQ(icon.GetPlusOff()->GetParentWindow(), icon.GetIconSprite()->GetWindow());
    EXPECT_EQ(icon.GetWindow()->GetParent(), slot.GetWindow());

    // Once shown, the icon window fades in, reaching 0.5 after 50 ms.
    icon.SetShown(true);
    Step(50);
    icon.UpdateFade();
    EXPECT_NEAR(icon.GetWindow()->GetAlpha(), 0.5f, 0.01f);
}

TEST_F(InventoryTest, LayerFlightWithoutWidthKeepsItsSize)
{
    auto manager = MakeManager("apple");
    manager->AddPart("apple");
    // The picture's width is 0 in one round and 108 in the other. It is destroyed at the end of
    // each round so the next starts clean.
    for (f32 width : {0.0f, 108.0f}) {
        SCOPED_TRACE(width);
        GameTools::XMLNode<char> element("apple_layer", "");
        SceneTools::SceneLayer layer("scene/apple_layer", &element, keeper.get(), Window(), nullptr, 0);
        GUIWindow* picture = gui->CreateChildWindow(Window());
        picture->SetPosition(Vector2(100.0f, 100.0f));
        picture->SetSize(Vector2(width, 40.0f));
        layer.SetWindow(picture);
        manager->ArriveFromLayer("apple", &layer, Vector2(400.0f, 300.0f), Window());
        for (int i = 0; i < 10; ++i) {
            Step(50);
            manager->Update(false);
        }
        // For width 108 the factor is (1 + 54 / 108) / 2 = 0.75, so after ten steps the height is
        // 40 * 0.75 = 30. A zero width keeps the factor at 1 and the height at 40, and the
        // position must not become NaN.
        const f32 half = width > 0.0f ? (1.0f + 54.0f / width) / 2.0f : 1.0f;
        EXPECT_NEAR(picture->GetSize().y, 40.0f * half, 0.01f);
        EXPECT_FALSE(std::isnan(picture->GetPosition().x));
        ASSERT_TRUE(RunUntil(*manager, [&] { return !manager->HasFlights(); }));
        // At landing the layer is hidden. The picture's x is 400 minus half its width, (346, 280)
        // for width 108.
        EXPECT_FALSE(layer.IsVisible());
        EXPECT_TRUE(Near(picture->GetPosition(), Vector2(400.0f - width / 2.0f, 280.0f)));
        gui->DestroyWindow(picture);
    }
}

// --- on screen ---------------------------------------------------------------------------------------

// The frame's pixel under a GUI point (the GUI's y grows upwards from the bottom row).
u32 PixelAt(const D3D8Test::Image& frame, const Vector2& point)
{
    // GUI y grows upwards and image rows run downwards. For a frame of height h, a point at y 450
    // reads row h - 451.
    return frame.At(static_cast<UINT>(point.x), frame.height - 1 - static_cast<UINT>(point.y));
}

TEST_F(InventoryTest, FlightIntoTheSlotOnScreen)
{
    // The slot stands at (600, 450) and is 64 wide, so its centre is (632, 482). The red 60 x 60
    // picture is sampled at its own centre, its position plus 30.
    auto manager = MakeManager("apple");
    InventorySlotBase slot(Window(), Vector2(64.0f, 64.0f));
    slot.SetPosition(Vector2(600.0f, 450.0f));
    manager->GetIcon()->AttachToSlot(&slot);
    manager->AddPart("apple");
    manager->ArriveFromPoint("apple", Vector2(100.0f, 100.0f), Vector2(600.0f, 450.0f), Window());
    ASSERT_TRUE(manager->GetFlight(0)->GetTrail()->IsRunning());

    // The big picture (60 x 60, red) is drawn where it flies, and nothing is drawn at the slot yet.
    const Vector2 iconCentre(632.0f, 482.0f);
    int framesOnPath = 0;
    while (manager->HasFlights()) {
        Step(50);
        manager->Update(false);
        const D3D8Test::Image frame = DrawFrame();
        ASSERT_EQ(frame.width, 800u);
        const InventoryItem* picture = manager->HasFlights() ? manager->GetFlightItem(0) : nullptr;
        if (picture != nullptr && picture->IsFlying()) {
            ++framesOnPath;
            EXPECT_EQ(PixelAt(frame, picture->GetPosition() + Vector2(30.0f, 30.0f)), kRed);
            // While the picture is more than 100 units from the slot, the slot centre must still
            // show blue, so the icon is not drawn yet.
            if ((picture->GetPosition() - Vector2(600.0f, 450.0f)).Length() > 100.0f) {
                EXPECT_EQ(PixelAt(frame, iconCentre), kBlue);
            }
        }
    }
    EXPECT_GE(framesOnPath, 3);
    // Ten steps after landing, the icon is drawn green at the slot and the screen's middle is blue
    // again.
    for (int i = 0; i < 10; ++i) {
        Step(50);
        manager->Update(false);
    }
    D3D8Test::Image frame = DrawFrame();
    EXPECT_EQ(PixelAt(frame, iconCentre), kGreen);
    EXPECT_EQ(PixelAt(frame, Vector2(400.0f, 300.0f)), kBlue);

    // A map of two parts out of five: "2/5" in the baked font over its icon.
    auto map = MakeManager("map");
    InventorySlotBase mapSlot(Window(), Vector2(64.0f, 64.0f));
    mapSlot.SetPosition(Vector2(100.0f, 450.0f));
    map->GetIcon()->AttachToSlot(&mapSlot);
    map->AddPart("map_a");
    map->AddPart("map_b");
    map->Return();
    for (int i = 0; i < 10; ++i) {
        Step(50);
        map->Update(false);
    }
    frame = DrawFrame();
    int dark = 0;
    for (UINT y = 450; y < 514; ++y) {
        for (UINT x = 100; x < 164; ++x) {
            // The mask keeps the colour bytes only, so a black pixel counts whatever its top byte
            // holds.
            dark += (PixelAt(frame, Vector2(f32(x), f32(y))) & 0x00FFFFFFu) == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(PixelAt(frame, Vector2(104.0f, 510.0f)), kGreen);

    // Taken, the picture follows the mouse; the icon fades out of the slot.
    manager->Take(Window());
    for (const Vector2& mouse : {Vector2(200.0f, 150.0f), Vector2(420.0f, 330.0f)}) {
        gui->SetCursorPosition(mouse, 0);
        for (int i = 0; i < 6; ++i) {
            Step(50);
            manager->Update(false);
        }
        frame = DrawFrame();
        EXPECT_EQ(PixelAt(frame, mouse + Vector2(30.0f, 30.0f)), kRed);
        EXPECT_EQ(PixelAt(frame, iconCentre), kBlue);
    }
}

} // namespace

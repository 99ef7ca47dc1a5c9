/*
 * Holds the state shared by every inventory panel: the slots and their item managers, the slot
 * whose item is on the cursor, the block flag, the item descriptions read from an XML node, sounds
 * and two developer console variables. Derived panels override AddItem and RemoveItem, which do
 * nothing here. Taking an item moves its manager's picture into the drag window and records the
 * slot; putting it back returns the picture and clears the record. ProcessDebugVariables turns
 * console requests into AddItem or RemoveItem calls and informs the hint system.
 */
#include "quest/InventoryBase.h"

#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Console.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/GameSoundManager.h"
#include "gametools/xml/XMLNode.h"
#include "quest/HintSystem.h"
#include "quest/InventoryItem.h"
#include "quest/InventoryItemInfo.h"
#include "quest/InventoryItemManager.h"
#include "quest/InventorySlotBase.h"
#include "quest/QuestVariables.h"
#include "scene/SceneVariableManager.h"

namespace QuestEngine {

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace {

const char* const kAddItemVariable = "g_add_inventory_item";
const char* const kRemoveItemVariable = "g_remove_inventory_item";

// The console may not exist (no instance), which counts as cheat mode off.
bool IsCheatModeOn()
{
    const Console* console = Console::Instance();
    return console != nullptr && console->IsCheatModeOn();
}

} // namespace

InventoryNotifierBase::~InventoryNotifierBase() = default;

void InventoryNotifierBase::Notify(InventoryItemManager*) {}

GiveItemPopUpWindowBase::~GiveItemPopUpWindowBase() = default;

InventoryBase::InventoryBase(const XMLNode<char>* items, GameTools::DataKeeper* keeper,
                             SceneTools::SceneVariableManager* variables, const GUITools::GUITextTool* texts,
                             GameTools::GameSoundManager* sounds, GUIWindow* parent, HintSystem* hints)
    : m_keeper(keeper), m_texts(texts), m_variables(variables), m_sounds(sounds), m_hints(hints), m_items(items)
{
    if (variables != nullptr) {
        // Without a variable store m_applyDone stays null.
        m_applyDone = variables->GetOrCreateVariable(QuestVars::kApplyAnimationCompete);
    }
    GUIManager* gui = GUIManager::Instance();
    m_panelWindow = gui->CreateChildWindow(parent);
    // Two sibling windows under the parent: the panel at layer 1 and the drag window at layer
    // 1000, which carries the taken item.
    m_panelWindow->SetLayer(1);
    m_dragWindow = gui->CreateChildWindow(parent);
    m_dragWindow->SetLayer(1000);
    if (Config* config = Config::Instance()) {
        // Config receives the address of each pointer member; ProcessDebugVariables reads through
        // those pointers and skips them while null.
        config->RegisterString(kAddItemVariable, VariableString, false, false, &m_addItemVariable, "", false);
        config->RegisterString(kRemoveItemVariable, VariableString, false, false, &m_removeItemVariable, "", false);
    }
}

InventoryBase::~InventoryBase()
{
    // The inventory owns every slot and every item manager and deletes them here; the selection is
    // dropped first so it never refers to a deleted slot.
    m_selectedSlot = nullptr;
    for (InventorySlotBase* slot : m_slots) {
        delete slot;
    }
    m_slots.clear();
    for (InventoryItemManager* manager : m_itemManagers) {
        delete manager;
    }
    m_itemManagers.clear();
    if (GUIManager* gui = GUIManager::Instance()) {
        gui->DestroyWindow(m_dragWindow);
        gui->DestroyWindow(m_panelWindow);
    }
    if (Config* config = Config::Instance()) {
        config->Unregister(kAddItemVariable);
        config->Unregister(kRemoveItemVariable);
    }
}

InventorySlotBase* InventoryBase::AddItem(const std::string&) { return nullptr; }

void InventoryBase::RemoveItem(const std::string&) {}

// While blocked, a selected slot does not count as a taken item.
bool InventoryBase::IsItemTaken() const { return m_selectedSlot != nullptr && !m_blocked; }

// slot must not be null. The manager's item moves into the drag window, above the panel.
void InventoryBase::TakeItem(InventorySlotBase* slot)
{
    if (slot->GetItemManager() != nullptr) {
        slot->GetItemManager()->Take(m_dragWindow);
    }
    if (m_sounds != nullptr) {
        m_sounds->PlaySound("sounds/inventory/pick_item", false, 0.0f);
    }
    m_selectedSlot = slot;
}

// Undoes TakeItem: the manager returns its item and the selection is cleared.
void InventoryBase::PutItemBack(InventorySlotBase* slot)
{
    if (slot->GetItemManager() != nullptr) {
        slot->GetItemManager()->Return();
    }
    if (m_sounds != nullptr) {
        m_sounds->PlaySound("sounds/inventory/put_item", false, 0.0f);
    }
    m_selectedSlot = nullptr;
}

bool InventoryBase::IsMouseOverPanel() const
{
    return m_panelHoverWindow != nullptr && m_panelHoverWindow->IsHovered();
}

void InventoryBase::LayoutSlots()
{
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        // Only the x step is used. Example: a slot distance of 80 puts slot 0 at x 0 and slot 2 at
        // x 160.
        m_slots[i]->SetPosition(Vector2(static_cast<f32>(i) * m_slotStep.x, 0.0f));
    }
}

bool InventoryBase::HasItemInfo(const std::string& name) const { return FindItemInfoNode(name) != nullptr; }

const XMLNode<char>* InventoryBase::FindItemInfoNode(const std::string& name) const
{
    if (m_items == nullptr) {
        return nullptr;
    }
    // Linear scan over the root's direct children. An item matches by its own name or by any child
    // of its "parts" node of that name. Example: looking up "key_a" returns the "key" node if
    // "key" lists a part "key_a". The first match wins.
    for (int i = 0; i < m_items->GetChildCount(); ++i) {
        const XMLNode<char>* item = m_items->GetChild(i);
        if (item->GetName().empty()) {
            continue; // text between the elements
        }
        if (item->GetName() == name) {
            return item;
        }
        const XMLNode<char>* parts = item->GetChildByName("parts");
        // An empty name never matches a part.
        if (parts != nullptr && !name.empty() && parts->GetChildByName(name) != nullptr) {
            return item;
        }
    }
    return nullptr;
}

const std::string& InventoryBase::GetSelectedItemName() const
{
    if (m_selectedSlot == nullptr || m_selectedSlot->GetItemManager() == nullptr) {
        // Returns a reference to a member empty string, so the result stays valid while the
        // inventory lives.
        return m_empty;
    }
    return m_selectedSlot->GetItemManager()->GetInfo()->name;
}

GameTools::Sprite2D* InventoryBase::GetSelectedItemSprite() const
{
    if (m_selectedSlot == nullptr || m_selectedSlot->GetItemManager() == nullptr) {
        return nullptr;
    }
    return m_selectedSlot->GetItemManager()->GetItemSprite();
}

void InventoryBase::KeepSelectedItemAtPointer()
{
    if (m_selectedSlot != nullptr && m_selectedSlot->GetItemManager() != nullptr &&
        m_selectedSlot->GetItemManager()->GetItem() != nullptr) {
        m_selectedSlot->GetItemManager()->GetItem()->KeepAtPointer();
    }
}

const std::string& InventoryBase::GetSelectedItemSound() const
{
    if (m_selectedSlot == nullptr || m_selectedSlot->GetItemManager() == nullptr) {
        return m_empty;
    }
    return m_selectedSlot->GetItemManager()->GetInfo()->sound;
}

const std::string& InventoryBase::GetSelectedItemZoneSound(const std::string& zone) const
{
    if (m_selectedSlot == nullptr || m_selectedSlot->GetItemManager() == nullptr) {
        return m_empty;
    }
    return m_selectedSlot->GetItemManager()->GetInfo()->GetZoneSound(zone);
}

InventorySlotBase* InventoryBase::FindSlotByItemName(const std::string& name) const
{
    for (InventorySlotBase* slot : m_slots) {
        if (slot->GetItemManager() != nullptr && slot->GetItemManager()->GetInfo()->name == name) {
            return slot;
        }
    }
    return nullptr;
}

InventorySlotBase* InventoryBase::FindSlotByItem(const InventoryItemManager* manager) const
{
    for (InventorySlotBase* slot : m_slots) {
        if (slot->GetItemManager() == manager) {
            return slot;
        }
    }
    return nullptr;
}

void InventoryBase::ProcessDebugVariables()
{
    if (!IsCheatModeOn()) {
        return;
    }
    // The name is copied and the variable cleared before acting, so each console request runs once
    // even when adding fails.
    if (m_addItemVariable != nullptr && !m_addItemVariable->empty()) {
        const std::string name = *m_addItemVariable;
        m_addItemVariable->clear();
        if (HasItemInfo(name)) {
            // The base AddItem returns null, so in the base nothing is logged or reported.
            if (InventorySlotBase* slot = AddItem(name)) {
                if (slot->GetItemManager() != nullptr) {
                    // The new item is put straight into its slot instead of staying in hand.
                    slot->GetItemManager()->Return();
                }
                LogText(L"Inventory item with name '" + StringToWide(name) + L"' added to InventoryBase.");
                if (m_hints != nullptr) {
                    // A console-added item counts as collected for the quest graphs; removal has
                    // no such report.
                    m_hints->OnItemCollected(name);
                }
            }
        } else {
            LogWarningText(L"Can't find inventory item with name '" + StringToWide(name) + L"'");
        }
    }
    if (m_removeItemVariable != nullptr && !m_removeItemVariable->empty()) {
        const std::string name = *m_removeItemVariable;
        m_removeItemVariable->clear();
        if (HasItemInfo(name)) {
            RemoveItem(name);
            LogText(L"Inventory item with name '" + StringToWide(name) + L"' removed from inventory");
        } else {
            LogWarningText(L"Can't find inventory item with name '" + StringToWide(name) + L"'");
        }
    }
}

} // namespace QuestEngine

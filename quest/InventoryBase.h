#pragma once

#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIWindow;
}
namespace GameTools {
class DataKeeper;
class GameSoundManager;
class Sprite2D;
template <class T>
class XMLNode;
} // namespace GameTools
namespace GUITools {
class GUITextTool;
}
namespace SceneTools {
class SceneVariableManager;
}

namespace QuestEngine {

class HintSystem;
class InventoryBase;
class InventoryItem;
class InventoryItemInfo;
class InventoryItemManager;
class InventorySlotBase;

// Listens for items whose flight into their slot has ended; the game's notifier implements it.
class InventoryNotifierBase {
public:
    explicit InventoryNotifierBase(InventoryBase* inventory) : m_inventory(inventory) {}
    InventoryNotifierBase(const InventoryNotifierBase&) = delete;
    InventoryNotifierBase& operator=(const InventoryNotifierBase&) = delete;
    virtual ~InventoryNotifierBase();

    virtual void Notify(InventoryItemManager* manager);

    InventoryBase* GetInventory() const { return m_inventory; }

protected:
    InventoryBase* m_inventory;
};

// The pop-up that shows a newly received item before it flies into the inventory; the game's window
// implements it.
class GiveItemPopUpWindowBase {
public:
    explicit GiveItemPopUpWindowBase(const GUITools::GUITextTool* texts) : m_texts(texts) {}
    GiveItemPopUpWindowBase(const GiveItemPopUpWindowBase&) = delete;
    GiveItemPopUpWindowBase& operator=(const GiveItemPopUpWindowBase&) = delete;
    virtual ~GiveItemPopUpWindowBase();

    virtual void Update() = 0;
    virtual void SetOpen(bool open) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    // The position of the window's picture.
    virtual LumoraEngine::Vector2 GetPosition() const = 0;
    // Where an item leaves the window, relative to GetPosition.
    virtual LumoraEngine::Vector2 GetItemOffset() const = 0;
    virtual LumoraEngine::GUIWindow* GetItemPlaceWindow() const = 0;
    // Shows a big picture inside the item place.
    virtual void PlaceItem(InventoryItem* item) = 0;
    virtual bool IsCloseRequested() const = 0;
    // Stores the received item (the derived window also builds its text).
    virtual void SetItem(const InventoryItemInfo* item) { m_item = item; }

    const InventoryItemInfo* GetItem() const { return m_item; }

protected:
    const GUITools::GUITextTool* m_texts;
    const InventoryItemInfo* m_item = nullptr;
};

// The quest engine's inventory: the slots with their item managers, the item on the cursor, the item
// descriptions of "data\inventory\inventory.xml", the pick and put sounds and the two developer console
// variables "g_add_inventory_item" and "g_remove_inventory_item" (registered while it lives).
class InventoryBase {
public:
    InventoryBase(const GameTools::XMLNode<char>* items, GameTools::DataKeeper* keeper,
                  SceneTools::SceneVariableManager* variables, const GUITools::GUITextTool* texts,
                  GameTools::GameSoundManager* sounds, LumoraEngine::GUIWindow* parent, HintSystem* hints);
    InventoryBase(const InventoryBase&) = delete;
    InventoryBase& operator=(const InventoryBase&) = delete;
    virtual ~InventoryBase();

    // Adds the item, or one more part of it; null in the base.
    virtual InventorySlotBase* AddItem(const std::string& name);
    virtual void RemoveItem(const std::string& name);
    virtual const std::string& GetCursorName() const { return m_cursorName; }
    // A slot is selected and no block is set.
    virtual bool IsItemTaken() const;
    virtual void TakeItem(InventorySlotBase* slot);
    virtual void PutItemBack(InventorySlotBase* slot);
    virtual bool IsMouseOverPanel() const;
    // Slot i at (i x slot distance, 0).
    virtual void LayoutSlots();

    bool HasItemInfo(const std::string& name) const;
    // The root's first child named so, or listing a part of that name.
    const GameTools::XMLNode<char>* FindItemInfoNode(const std::string& name) const;
    const std::string& GetSelectedItemName() const;
    GameTools::Sprite2D* GetSelectedItemSprite() const;
    // The item on the pointer goes to this frame's pointer before the frame's click is judged (drop
    // zones test its picture): a click that arrives with its move drops it where the player clicked.
    void KeepSelectedItemAtPointer();
    const std::string& GetSelectedItemSound() const;
    const std::string& GetSelectedItemZoneSound(const std::string& zone) const;
    InventorySlotBase* FindSlotByItemName(const std::string& name) const;
    InventorySlotBase* FindSlotByItem(const InventoryItemManager* manager) const;
    // The two console variables, while the developer console is in cheat mode.
    void ProcessDebugVariables();

    LumoraEngine::GUIWindow* GetPanelWindow() const { return m_panelWindow; }
    LumoraEngine::GUIWindow* GetDragWindow() const { return m_dragWindow; }
    void SetPanelHoverWindow(LumoraEngine::GUIWindow* window) { m_panelHoverWindow = window; }
    std::vector<InventorySlotBase*>& GetSlots() { return m_slots; }
    std::vector<InventoryItemManager*>& GetItemManagers() { return m_itemManagers; }
    InventorySlotBase* GetSelectedSlot() const { return m_selectedSlot; }
    void SetBlocked(bool blocked) { m_blocked = blocked; }
    bool IsBlocked() const { return m_blocked; }
    void SetSlotDistance(LumoraEngine::f32 distance) { m_slotStep.x = distance; }
    const std::string* GetApplyDoneVariable() const { return m_applyDone; }

protected:
    bool m_clicksEnabled = true;
    GameTools::DataKeeper* m_keeper;
    const GUITools::GUITextTool* m_texts;
    SceneTools::SceneVariableManager* m_variables;
    std::string* m_applyDone = nullptr;
    GameTools::GameSoundManager* m_sounds;
    HintSystem* m_hints;
    LumoraEngine::GUIWindow* m_panelWindow = nullptr;
    LumoraEngine::GUIWindow* m_dragWindow = nullptr;
    // The window whose cursor-over flag tells that the mouse is over the panel (the derived class's).
    LumoraEngine::GUIWindow* m_panelHoverWindow = nullptr;
    const GameTools::XMLNode<char>* m_items;
    // The derived panel's layout: where the strip starts, the step from slot to slot (x: the slot
    // distance) and the size of a slot.
    LumoraEngine::Vector2 m_slotOrigin;
    LumoraEngine::Vector2 m_slotStep;
    LumoraEngine::Vector2 m_slotSize;
    std::vector<InventorySlotBase*> m_slots;
    std::vector<InventoryItemManager*> m_itemManagers;
    InventorySlotBase* m_selectedSlot = nullptr;
    InventorySlotBase* m_hoveredSlot = nullptr;
    std::wstring m_hoveredName;
    std::string m_empty;
    bool m_cursorActive = true;
    std::string m_cursorName = "default";
    // Panel state: visible, the block (no item counts as taken while it is set), and the derived
    // panel's flag and value.
    bool m_visible = true;
    bool m_blocked = false;
    bool m_panelFlag = false;
    LumoraEngine::i32 m_panelValue = 0;
    std::string* m_addItemVariable = nullptr;
    std::string* m_removeItemVariable = nullptr;
};

} // namespace QuestEngine

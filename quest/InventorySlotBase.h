#pragma once

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIWindow;
}

namespace QuestEngine {

class InventoryItemManager;

// The GUI cell that holds one item manager; the game's slot derives it.
class InventorySlotBase {
public:
    InventorySlotBase(LumoraEngine::GUIWindow* parent, const LumoraEngine::Vector2& size);
    InventorySlotBase(const InventorySlotBase&) = delete;
    InventorySlotBase& operator=(const InventorySlotBase&) = delete;
    // Destroys the slot window.
    virtual ~InventorySlotBase();

    // Runs the item manager's frame.
    virtual void Update(bool paused);
    virtual void SetItemManager(InventoryItemManager* manager);

    InventoryItemManager* GetItemManager() const { return m_itemManager; }
    LumoraEngine::GUIWindow* GetWindow() const { return m_window; }
    void SetPosition(const LumoraEngine::Vector2& position);
    LumoraEngine::Vector2 GetPosition() const;
    LumoraEngine::Vector2 GetAbsolutePosition() const;
    // The slot window is enabled and under the cursor.
    bool IsMouseOver() const;
    void SetEnabled(bool enabled);
    void SetVisible(bool visible);
    void SetTargetPosition(const LumoraEngine::Vector2& position) { m_targetPosition = position; }
    const LumoraEngine::Vector2& GetTargetPosition() const { return m_targetPosition; }

protected:
    InventoryItemManager* m_itemManager = nullptr;
    LumoraEngine::i32 m_slotValue = 0; // the derived slot's
    LumoraEngine::GUIWindow* m_window = nullptr;
    LumoraEngine::Vector2 m_targetPosition;
};

} // namespace QuestEngine

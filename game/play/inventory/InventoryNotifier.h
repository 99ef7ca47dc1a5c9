#pragma once

#include <vector>

#include "quest/InventoryBase.h"

namespace QuestEngine {
class InventorySlotBase;
}

namespace TheGame {

// Lets the slot of an item whose flight has ended play its flash.
class InventoryNotifier : public QuestEngine::InventoryNotifierBase {
public:
    InventoryNotifier(QuestEngine::InventoryBase* inventory, const std::vector<QuestEngine::InventorySlotBase*>* slots);
    ~InventoryNotifier() override;

    // Nothing when no slot holds the item (it may have been removed while it flew).
    void Notify(QuestEngine::InventoryItemManager* manager) override;

private:
    const std::vector<QuestEngine::InventorySlotBase*>* m_slots;
};

} // namespace TheGame

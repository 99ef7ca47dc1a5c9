/*
 * Finds the first slot in the shared slot list whose item manager is the notified one, and plays
 * its flash if it is a game InventorySlot. The list is not owned and is dereferenced on every
 * notification. A null list or manager, or no match, does nothing.
 */
#include "game/play/inventory/InventoryNotifier.h"

#include "game/play/inventory/InventorySlot.h"

namespace TheGame {

InventoryNotifier::InventoryNotifier(QuestEngine::InventoryBase* inventory,
                                     const std::vector<QuestEngine::InventorySlotBase*>* slots)
    : InventoryNotifierBase(inventory), m_slots(slots)
{
}

InventoryNotifier::~InventoryNotifier() = default;

void InventoryNotifier::Notify(QuestEngine::InventoryItemManager* manager)
{
    if (m_slots == nullptr || manager == nullptr) {
        return;
    }
    for (QuestEngine::InventorySlotBase* slot : *m_slots) {
        if (slot->GetItemManager() == manager) {
            if (auto* gameSlot = dynamic_cast<InventorySlot*>(slot)) {
                gameSlot->PlayFlash();
            }
            return;
        }
    }
}

} // namespace TheGame

#pragma once

#include <memory>

#include "engine/core/MathTypes.h"
#include "quest/InventorySlotBase.h"

namespace LumoraEngine {
class GUITextLabel;
}
namespace GameTools {
class DataKeeper;
class Sprite2D;
} // namespace GameTools

namespace TheGame {

// One slot of the inventory strip: the quest engine's slot with a flash that plays over it and the
// item's name on a paper scroll, shown while the pointer rests on the slot.
class InventorySlot : public QuestEngine::InventorySlotBase {
public:
    static constexpr const char* kFlashShader = "gameplay/ui/inventory/slot_flash";
    static constexpr const char* kScrollResource = "map/scroll";
    static constexpr const char* kNameFont = "inventory_item_name";

    // The slot window under the parent; a missing "map/scroll" model or shader is fatal.
    InventorySlot(GameTools::DataKeeper* keeper, const LumoraEngine::Vector2& size, LumoraEngine::GUIWindow* parent);
    ~InventorySlot() override;

    // The item's frame, the name (item in its slot, hovered, not paused), the flash and the scroll's
    // unrolled frame.
    void Update(bool paused) override;
    // The label shows the item's display text and the icon moves into the slot.
    void SetItemManager(QuestEngine::InventoryItemManager* manager) override;

    // Plays the flash once from its start.
    void PlayFlash();

    LumoraEngine::GUITextLabel* GetNameLabel() const { return m_label; }
    GameTools::Sprite2D* GetFlashSprite() const { return m_flash.get(); }
    GameTools::Sprite2D* GetScrollSprite() const { return m_scroll.get(); }

private:
    LumoraEngine::GUITextLabel* m_label = nullptr;
    std::unique_ptr<GameTools::Sprite2D> m_flash;
    std::unique_ptr<GameTools::Sprite2D> m_scroll;
};

} // namespace TheGame

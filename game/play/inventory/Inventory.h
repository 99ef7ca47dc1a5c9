#pragma once

#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "game/session/GameVariables.h"
#include "quest/GamePartState.h"
#include "quest/InventoryBase.h"

namespace LumoraEngine {
class GUICheckBox;
class GUIWindow;
class Model;
} // namespace LumoraEngine
namespace SceneTools {
class ScenePlayer;
}

namespace TheGame {

class GiveItemPopUpWindow;
class InventoryNotifier;

// The inventory bar of the in-game HUD: a strip of item slots in its own scene that slides down from
// the top edge, scrolls sideways page by page, lets the player pick an item up by clicking its slot,
// receives new items (straight into a slot or through the give-item pop-up) and keeps the state the
// profile saves. The game logic writes its control flags every frame and reads its requests.
class Inventory : public QuestEngine::InventoryBase {
public:
    static constexpr const char* kSceneFile = "data\\ingame_ui\\ui_inventory.xml";
    static constexpr const char* kCounterTextFile = "data\\ingame_ui\\inventory_item_counter_text.xml";
    static constexpr const char* kSlideModel = "gameplay/ui/inventory/slide";
    static constexpr const char* kGearsShader = "ui/cursors/gears";
    static constexpr const char* kLayoutLayer = "inventory/info/inventory";
    static constexpr const char* kSlideParentLayer = "inventory/slots_parent/slots_slide_parent";
    static constexpr const char* kClipLayer = "inventory/slots_parent/slots_slide_parent/slots_scroll_clipper";
    static constexpr const char* kScrollParentLayer =
        "inventory/slots_parent/slots_slide_parent/slots_scroll_clipper/slots_scroll_parent";
    static constexpr const char* kPopUpShowVariable = GameVars::kIsGiveItemPopupWindowShow;
    static constexpr const char* kUpdateIconsVariable = GameVars::kUpdateIssIcons;

    enum ScrollState : LumoraEngine::i32 { ScrollIdle = 0, ScrollPaging = 4, ScrollSettling = 5 };

    // Units per second of scrolling and gliding; slide progress per second; seconds the pointer must
    // stay away before the strip closes (after a hint: kHintCloseDelay); the pointer's depth below the
    // screen's top within which the closed strip opens and beyond which the open strip counts towards
    // closing; how far a press may wander and still drive a page button.
    static constexpr LumoraEngine::f32 kScrollSpeed = 950.0f;
    static constexpr LumoraEngine::f32 kSlideSpeed = 3.0f;
    static constexpr LumoraEngine::f32 kCloseDelay = 1.5f;
    static constexpr LumoraEngine::f32 kHintCloseDelay = 3.0f;
    static constexpr LumoraEngine::f32 kOpenBelowY = 24.0f;
    static constexpr LumoraEngine::f32 kCloseAboveY = 100.0f;
    static constexpr LumoraEngine::f32 kPressTolerance = 5.0f;

    // A layer the panel needs that the scene lacks is fatal.
    Inventory(const GameTools::XMLNode<char>* items, GameTools::DataKeeper* keeper,
              SceneTools::SceneVariableManager* variables, const GUITools::GUITextTool* texts,
              GameTools::GameSoundManager* sounds, LumoraEngine::GUIWindow* parent, QuestEngine::HintSystem* hints);
    ~Inventory() override;

    // A new slot at the end (scrolled into view), or one more part in the item's slot. A name that is
    // neither an item nor a part is fatal.
    QuestEngine::InventorySlotBase* AddItem(const std::string& name) override;
    // Deletes the item's slot and manager; the other slots glide into the gap.
    void RemoveItem(const std::string& name) override;
    bool IsMouseOverPanel() const override;
    // The frame's work; while paused, slots still update and publish their positions, nothing else.
    virtual void Update(bool paused);
    // Slot i aims at (i x step + 4, 0); move now places it there at once, else it glides.
    virtual void ArrangeSlots(bool moveNow);

    // The item's picture flies from the start point into its slot.
    QuestEngine::InventorySlotBase* AddItemFlyingFrom(const std::string& name, const LumoraEngine::Vector2& start);
    // The picture waits in the pop-up and flies to its slot once the pop-up is asked to close.
    QuestEngine::InventorySlotBase* AddItemViaPopup(const std::string& name);
    // Opens the pop-up; the strip closes and the pointer leaves it alone until the pop-up closes.
    void ShowGiveItemPopup();
    void ApplySelectedItem(bool returnAfterwards, bool animated);
    void ReturnSelectedItem();
    void ReturnSelectedItemFading();
    // The screen position of the item's slot plus half a slot; (0, 0) when no slot holds it.
    LumoraEngine::Vector2 GetItemSlotCenter(const std::string& name) const;
    void SetGiveItemPopupEnabled(bool enabled);
    bool IsGiveItemPopupOpen() const;
    bool CanApplySelectedItemOn(const std::string& zone) const;
    void MarkSelectedItemDropZoneUsed(const std::string& zone, bool& animated);
    // Items that are used up are left out.
    void SaveState(QuestEngine::InventoryState& state) const;
    // Rebuilds the slots from the record; an entry naming no item of "inventory.xml" is skipped.
    void LoadState(const QuestEngine::InventoryState& state);

    // The strip's motion (one step each of the frame's work, in this order).
    void UpdateSlide();
    void UpdateScroll();
    void MoveSlotsToTargets();
    void UpdatePress();
    // One page (while already paging, one more slot) to the left or right.
    void ScrollPageLeft();
    void ScrollPageRight();
    // Brings the slot index to the left edge, animated or at once.
    void ScrollToSlot(LumoraEngine::i32 index, bool immediate);
    // Scrolls to the item's slot when it is out of view.
    void ScrollToItem(const std::string& name);
    // The slot's screen position, or where it will stand once a scroll under way has ended.
    LumoraEngine::Vector2 GetSlotScreenPosition(const QuestEngine::InventorySlotBase* slot) const;

    // The flags the game logic drives.
    void SetShown(bool shown) { m_shown = shown; }
    bool IsShown() const { return m_shown; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsVisible() const { return m_visible; }
    void SetClicksEnabled(bool enabled) { m_clicksEnabled = enabled; }
    void SetPointerSlideEnabled(bool enabled) { m_pointerSlideEnabled = enabled; }
    bool IsPointerSlideEnabled() const { return m_pointerSlideEnabled; }
    void SetSlideOpen(bool open) { m_slideOpen = open; }
    bool IsSlideOpen() const { return m_slideOpen; }
    void SetGearsWanted(bool wanted) { m_gearsWanted = wanted; }
    void SetSlideTimer(LumoraEngine::f32 seconds) { m_slideTimer = seconds; }
    LumoraEngine::f32 GetSlideTimer() const { return m_slideTimer; }
    void SetCloseDelay(LumoraEngine::f32 seconds) { m_closeDelay = seconds; }
    LumoraEngine::f32 GetCloseDelay() const { return m_closeDelay; }
    // Read by the game logic.
    bool IsBusy() const { return m_busy; }
    bool IsApplying() const { return m_applying; }
    bool IsCursorActive() const { return m_cursorActive; }
    std::wstring& GetPendingComment() { return m_pendingComment; }
    const std::string& GetInteractiveRequest() const { return m_interactiveRequest; }
    QuestEngine::InventorySlotBase* GetHoveredSlot() const { return m_hoveredSlot; }
    const std::wstring& GetHoveredItemName() const { return m_hoveredName; }

    LumoraEngine::i32 GetScrollState() const { return m_scrollState; }
    LumoraEngine::i32 GetFirstVisibleSlot() const { return m_firstVisibleSlot; }
    LumoraEngine::f32 GetScrollTargetOffset() const { return m_scrollTarget; }
    LumoraEngine::f32 GetScrollOffset() const;
    LumoraEngine::f32 GetSlideProgress() const { return m_slideProgress; }
    LumoraEngine::f32 GetShowProgress() const { return m_showProgress; }
    LumoraEngine::i32 GetSlotsCount() const { return m_slotsCount; }
    const LumoraEngine::Vector2& GetSlotStep() const { return m_slotStep; }
    const LumoraEngine::Vector2& GetSlotSize() const { return m_slotSize; }
    bool IsLocked() const;
    SceneTools::ScenePlayer* GetScene() const { return m_scene.get(); }
    GiveItemPopUpWindow* GetPopUp() const { return m_popUp.get(); }
    GameTools::Sprite2D* GetGearsSprite() const { return m_gears.get(); }
    LumoraEngine::GUIWindow* GetLeftButton() const { return m_leftButton; }
    LumoraEngine::GUIWindow* GetRightButton() const { return m_rightButton; }
    LumoraEngine::GUICheckBox* GetLockCheckBox() const { return m_lock; }
    LumoraEngine::GUIWindow* GetSlideParentWindow() const { return m_slideParent; }
    LumoraEngine::GUIWindow* GetScrollParentWindow() const { return m_scrollParent; }
    const GameTools::XMLNode<char>* GetCounterText() const { return m_counterText.get(); }

private:
    void ReadLayout();
    void DeleteAllItems();
    void SetScrollOffset(LumoraEngine::f32 x);
    // Content width minus clip width when the content is wider, else 0.
    LumoraEngine::f32 GetLeftmostOffset() const;
    bool IsContentWider() const;
    LumoraEngine::i32 LastFirstSlot() const;
    bool IsPointerNearPress() const;
    // The button is enabled and under the pointer.
    static bool IsPointedAt(const LumoraEngine::GUIWindow* button);
    // How far a GUI y lies below the screen's top edge, where the strip hangs: the pointer rules and
    // the items near the strip count y downwards from there (GUI units grow upwards).
    static LumoraEngine::f32 BelowTop(LumoraEngine::f32 y);
    void PageTo(LumoraEngine::i32 slot, LumoraEngine::i32 direction);
    void PublishSlotPosition(const QuestEngine::InventorySlotBase* slot);
    void UpdatePopUp();

    std::unique_ptr<GameTools::Sprite2D> m_gears;
    std::unique_ptr<GameTools::XMLNode<char>> m_counterText;
    std::unique_ptr<GiveItemPopUpWindow> m_popUp;
    std::unique_ptr<SceneTools::ScenePlayer> m_scene;
    std::wstring m_pendingComment;
    LumoraEngine::GUIWindow* m_leftButton = nullptr;
    LumoraEngine::GUIWindow* m_rightButton = nullptr;
    LumoraEngine::GUICheckBox* m_lock = nullptr;
    LumoraEngine::i32 m_scrollState = ScrollIdle;
    LumoraEngine::Vector2 m_pressPosition;
    bool m_pressHeld = false;
    bool m_pressStarted = false;
    LumoraEngine::f32 m_scrollTarget = 0.0f;
    LumoraEngine::i32 m_scrollDirection = 1;
    bool m_gearsWanted = false;
    bool m_slideOpen = false;
    bool m_shown = true;
    LumoraEngine::f32 m_showProgress = 1.0f;
    LumoraEngine::i32 m_firstVisibleSlot = 0;
    LumoraEngine::i32 m_scrollTargetSlot = 0;
    bool m_applying = false;
    LumoraEngine::GUIWindow* m_clipWindow = nullptr;
    bool m_busy = false;
    LumoraEngine::f32 m_slideProgress = 0.0f;
    LumoraEngine::f32 m_slideTimer = 0.0f;
    LumoraEngine::f32 m_closeDelay = kCloseDelay;
    bool m_pointerSlideEnabled = true;
    std::unique_ptr<LumoraEngine::Model> m_slideModel;
    std::string m_interactiveRequest;

    LumoraEngine::i32 m_slotsCount = 7;
    std::unique_ptr<InventoryNotifier> m_notifier;
    LumoraEngine::GUIWindow* m_slideParent = nullptr;
    LumoraEngine::GUIWindow* m_scrollParent = nullptr;
    std::string* m_popUpShow = nullptr;
    std::string* m_updateIcons = nullptr;
};

} // namespace TheGame

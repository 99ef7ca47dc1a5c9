#pragma once

#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUITextLabel;
class GUIWindow;
} // namespace LumoraEngine
namespace GameTools {
class DataKeeper;
class Sprite2D;
template <class T>
class XMLNode;
} // namespace GameTools
namespace SceneTools {
class SceneVariableManager;
}

namespace QuestEngine {

class InventoryItemInfo;
class InventorySlotBase;

// The big picture of an item or one of its parts: it follows the cursor while the item is taken, flies
// between slot, pop-up and scene, and plays the item's use animations on its model.
class InventoryItem {
public:
    enum Motion : LumoraEngine::i32 { MotionStill = 0, MotionFlying = 1, MotionFollowing = 3 };
    enum Animation : LumoraEngine::i32 {
        AnimationNone = 0,
        AnimationVanish = 1,
        AnimationReappear = 2,
        AnimationUse = 3,
        AnimationIntro = 4,
    };
    // Flights cover this many units per second.
    static constexpr LumoraEngine::f32 kFlightUnitsPerSecond = 2000.0f;
    // Positions at or right of this x lie off the working area.
    static constexpr LumoraEngine::f32 kOffArea = 10000.0f;

    // The whole item for an empty part name or the item's own name, else that part's picture.
    InventoryItem(const InventoryItemInfo* info, const std::string& part, GameTools::DataKeeper* keeper);
    InventoryItem(const InventoryItem&) = delete;
    InventoryItem& operator=(const InventoryItem&) = delete;
    virtual ~InventoryItem();

    // Fade, layer, motion and animation of one frame.
    void Update();

    // Straight to the target at 2000 units per second, in the window (layer 200); a flight of length 0
    // ends at its target at the next update.
    void FlyTo(const LumoraEngine::Vector2& start, const LumoraEngine::Vector2& middle,
               const LumoraEngine::Vector2& target, LumoraEngine::GUIWindow* window);
    void FollowCursor(LumoraEngine::GUIWindow* window, const LumoraEngine::Vector2& offset);
    // A picture that follows the pointer goes to this frame's pointer at once, its drawn box with it:
    // the frame's click is judged against it before the item's own update runs.
    void KeepAtPointer();
    // Use puts the mouse pointer back where it was when it started, once it has played.
    void PlayUse();
    void PlayVanish();
    void PlayReappear();
    void PlayIntro();
    void FadeIn(LumoraEngine::f32 speed);
    void FadeOut(LumoraEngine::f32 speed);

    void SetAlpha(LumoraEngine::f32 alpha);
    LumoraEngine::f32 GetAlpha() const;
    void SetVisible(bool visible);
    bool IsVisible() const;
    void AttachToWindow(LumoraEngine::GUIWindow* window, LumoraEngine::i32 layer);
    // A position left of the off-area x is also remembered as the last valid one.
    void SetPosition(const LumoraEngine::Vector2& position);
    // The sprite's position, or the last valid one while the sprite lies off the area.
    LumoraEngine::Vector2 GetPosition() const;

    bool IsFlying() const { return m_motion == MotionFlying; }
    bool IsFollowing() const { return m_motion == MotionFollowing; }
    bool IsFading() const { return m_fading; }
    bool IsFadingIn() const { return m_fadeIn; }
    bool IsVanishing() const { return m_animation == AnimationVanish; }
    bool IsReappearing() const { return m_animation == AnimationReappear; }
    bool IsUsing() const { return m_animation == AnimationUse; }
    bool IsPlayingIntro() const { return m_animation == AnimationIntro; }
    LumoraEngine::i32 GetMotion() const { return m_motion; }
    LumoraEngine::i32 GetAnimation() const { return m_animation; }
    LumoraEngine::f32 GetFlightProgress() const { return m_flightProgress; }
    GameTools::Sprite2D* GetSprite() const { return m_sprite.get(); }
    const InventoryItemInfo* GetInfo() const { return m_info; }

private:
    void PlayRange(LumoraEngine::i32 range, LumoraEngine::f32 speed, Animation animation);

    const InventoryItemInfo* m_info;
    LumoraEngine::i32 m_motion = MotionStill;
    LumoraEngine::i32 m_animation = AnimationNone;
    std::unique_ptr<GameTools::Sprite2D> m_sprite;
    LumoraEngine::Vector2 m_lastValidPosition;
    bool m_fadeIn = false;
    bool m_fading = false;
    LumoraEngine::f32 m_fadeSpeed = 10.0f;
    LumoraEngine::f32 m_flightProgress = 0.0f;
    LumoraEngine::f32 m_flightSpeed = 0.0f;
    LumoraEngine::Vector2 m_flightStart;
    LumoraEngine::Vector2 m_flightMiddle;
    LumoraEngine::Vector2 m_flightTarget;
    LumoraEngine::Vector2 m_useCursor;
    LumoraEngine::Vector2 m_cursorOffset;
};

// The icon of a held item in its slot, with the count label of a multi-part item and the plus
// indicator of an interactive item. Its window fades in while shown and out otherwise.
class InventoryItemIcon {
public:
    static constexpr LumoraEngine::f32 kIconSize = 64.0f;

    // The count label is built from the node only for items of more than one part.
    InventoryItemIcon(const InventoryItemInfo* info, GameTools::DataKeeper* keeper,
                      const GameTools::XMLNode<char>* countLabel);
    InventoryItemIcon(const InventoryItemIcon&) = delete;
    InventoryItemIcon& operator=(const InventoryItemIcon&) = delete;
    virtual ~InventoryItemIcon();

    // Alpha +/- 10 x frame time, as shown or not.
    void UpdateFade();
    void SetShown(bool shown) { m_shown = shown; }
    bool IsShown() const { return m_shown; }
    // Moves the icon window under the slot's window.
    void AttachToSlot(InventorySlotBase* slot);
    // Items of fewer than two parts only hide the label; others show "count/parts" and the icon for
    // the count.
    void UpdateCount(LumoraEngine::i32 count, const SceneTools::SceneVariableManager& variables);
    // The icon for the count, built anew, with the plus sprites kept on it.
    void RefreshIcon(LumoraEngine::i32 count, const SceneTools::SceneVariableManager& variables);
    // Plus-on shown when on, plus-off otherwise (interactive items).
    void SetPartsIndicator(bool on);

    LumoraEngine::GUIWindow* GetWindow() const { return m_window; }
    GameTools::Sprite2D* GetIconSprite() const { return m_icon.get(); }
    GameTools::Sprite2D* GetPlusOn() const { return m_plusOn.get(); }
    GameTools::Sprite2D* GetPlusOff() const { return m_plusOff.get(); }
    LumoraEngine::GUITextLabel* GetCountLabel() const { return m_countLabel; }
    GameTools::Sprite2D* GetCountLabelSprite() const { return m_countLabelSprite.get(); }
    InventorySlotBase* GetSlot() const { return m_slot; }

private:
    void BuildIcon(const std::string& shader);

    LumoraEngine::GUIWindow* m_window = nullptr;
    const InventoryItemInfo* m_info;
    std::unique_ptr<GameTools::Sprite2D> m_icon;
    std::unique_ptr<GameTools::Sprite2D> m_plusOn;
    std::unique_ptr<GameTools::Sprite2D> m_plusOff;
    InventorySlotBase* m_slot = nullptr;
    GameTools::DataKeeper* m_keeper;
    std::unique_ptr<GameTools::Sprite2D> m_countLabelSprite;
    LumoraEngine::GUITextLabel* m_countLabel = nullptr;
    bool m_shown = false;
};

} // namespace QuestEngine

// The inventory strip's motion: sliding into view, page scrolling with settling on a slot boundary,
// slots gliding to new places, and the press that drives the page buttons.

#include <algorithm>
#include <cmath>

#include "engine/core/BoundingBox.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Camera.h"
#include "engine/render/Model.h"
#include "game/play/inventory/Inventory.h"
#include "quest/InventorySlotBase.h"

namespace TheGame {

using namespace LumoraEngine;
using QuestEngine::InventorySlotBase;

namespace {

// Drives the inventory strip's per-frame motion from the timer's frame time and GUI cursor 0.
// UpdateSlide opens or closes the strip from the pointer's height, unless the lock is checked, and
// turns the slide progress into a model frame whose bounding-box corner places the slide parent.
// UpdateScroll moves the scroll parent's x offset through three states: idle, paging toward a
// target set by PageTo, and settling onto the nearest slot boundary. Slots glide separately toward
// their own target positions. UpdatePress turns the raw mouse button into a held flag and a
// one-call started flag, which the scroll states read.
f32 FrameTime()
{
    const TimerManager* timers = TimerManager::Instance();
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

// Cursor 0 of the GUI manager, or the origin when no manager exists.
Vector2 Pointer()
{
    const GUIManager* gui = GUIManager::Instance();
    return gui != nullptr ? gui->GetCursorPosition(0) : Vector2();
}

} // namespace

// The scroll offset is the scroll parent's x. Offset 0 puts slot 0 at the left edge, and more
// negative offsets shift the content left to reveal later slots.
f32 Inventory::GetScrollOffset() const { return m_scrollParent->GetPosition().x; }

void Inventory::SetScrollOffset(f32 x) { m_scrollParent->SetPosition(Vector2(x, m_scrollParent->GetPosition().y)); }

bool Inventory::IsContentWider() const
{
    // The content is wider when the slot count times the step exceeds the clip window's width.
    return static_cast<f32>(m_slots.size()) * m_slotStep.x > m_clipWindow->GetSize().x;
}

f32 Inventory::GetLeftmostOffset() const
{
    // The most negative offset that still fills the window. For example, a 400-wide clip and 10
    // slots of step 64 give 400 - 640 = -240. When the content fits, this is 0, so the result is
    // never positive.
    return IsContentWider() ? m_clipWindow->GetSize().x - static_cast<f32>(m_slots.size()) * m_slotStep.x : 0.0f;
}

// The highest index that can be the first visible slot while m_slotsCount slots show. For example,
// 10 slots with 5 shown gives 5, and fewer slots than shown gives 0.
i32 Inventory::LastFirstSlot() const { return std::max(0, static_cast<i32>(m_slots.size()) - m_slotsCount); }

// A press that drifts kPressTolerance or more from where it began no longer counts as held on a
// button.
bool Inventory::IsPointerNearPress() const { return (Pointer() - m_pressPosition).Length() < kPressTolerance; }

bool Inventory::IsPointedAt(const GUIWindow* button) { return button->IsEnabled() && button->IsHovered(); }

// Distance from the top of the camera's view rect (its max.y) down to y. Without a GUI manager or
// camera, y is returned unchanged.
f32 Inventory::BelowTop(f32 y)
{
    const GUIManager* gui = GUIManager::Instance();
    const Camera* camera = gui != nullptr ? gui->GetCamera() : nullptr;
    return camera != nullptr ? camera->GetViewRect().max.y - y : y;
}

void Inventory::UpdateSlide()
{
    const f32 frameTime = FrameTime();
    // A checked lock forces the strip fully open at once and resets the close countdown every
    // frame.
    if (m_lock->IsChecked()) {
        m_slideTimer = 0.0f;
        m_closeDelay = kCloseDelay;
        m_slideProgress = 1.0f;
        m_slideOpen = true;
    } else if (m_pointerSlideEnabled) {
        const f32 y = BelowTop(Pointer().y);
        if (m_slideOpen) {
            // Closing needs the pointer to stay farther than kCloseAboveY from the top for more
            // than m_closeDelay of accumulated frame time. Any frame back inside restarts the
            // count.
            if (y > kCloseAboveY) {
                m_slideTimer += frameTime;
                if (m_slideTimer > m_closeDelay) {
                    m_slideOpen = false;
                    m_slideTimer = 0.0f;
                    m_closeDelay = kCloseDelay;
                }
            } else {
                m_slideTimer = 0.0f;
            }
        } else if (y < kOpenBelowY) {
            m_closeDelay = kCloseDelay;
            m_slideTimer = 0.0f;
            m_slideOpen = true;
        }
    }
    // Progress moves kSlideSpeed per second toward 1 when open or 0 when closed, clamped to 0..1.
    m_slideProgress = Clamp01(m_slideProgress + (m_slideOpen ? kSlideSpeed : -kSlideSpeed) * frameTime);
    if (m_slideModel == nullptr) {
        return;
    }
    if (AnimationControl* control = m_slideModel->GetAnimationControl()) {
        // Progress scales to a frame index. For example, 0.5 of 40 frames gives frame 20.
        control->SetFrame(m_slideProgress * static_cast<f32>(control->GetFrameCount()));
    }
    // The model is updated before its bounding box is read, so the corner matches the frame just
    // set.
    m_slideModel->Update(false);
    const Vector3& corner = m_slideModel->GetBoundingBox().GetWorldMin();
    m_slideParent->SetPosition(Vector2(corner.x, corner.y));
}

void Inventory::UpdateScroll()
{
    const f32 move = kScrollSpeed * FrameTime();
    // The first visible slot is truncated from the offset. With step 64, an offset of -127.95
    // gives 0.1 + 1.999 = 2.099, so slot 2; without the 0.1 it would be slot 1.
    f32 x = GetScrollOffset();
    // 0.1 keeps an offset a hair short of a boundary on that boundary.
    m_firstVisibleSlot = static_cast<i32>(0.1f - x / m_slotStep.x);
    const i32 slots = static_cast<i32>(m_slots.size());
    m_leftButton->SetEnabled(m_firstVisibleSlot > 0);
    // Right is enabled while slots lie beyond the visible window. For example, 10 slots, 5 shown
    // and first 5 gives 0, so the button is disabled.
    m_rightButton->SetEnabled(slots - m_slotsCount - m_firstVisibleSlot > 0);

    switch (m_scrollState) {
    case ScrollIdle: {
        bool paging = false;
        // While idle, a held, undrifted press on an enabled, hovered button starts paging, unless
        // an item is taken.
        if (m_pressHeld && !IsItemTaken() && IsPointerNearPress()) {
            if (IsPointedAt(m_leftButton)) {
                ScrollPageLeft();
                paging = true;
            } else if (IsPointedAt(m_rightButton)) {
                ScrollPageRight();
                paging = true;
            }
        }
        const f32 leftmost = GetLeftmostOffset();
        // This runs only when no page started this frame. The offset rises by move per frame and
        // snaps onto leftmost once the remaining gap is under move.
        if (!paging && IsContentWider() && x < leftmost) {
            // Slots were removed: no gap may show at the strip's right end.
            SetScrollOffset(leftmost - x < move ? leftmost : x + move);
        }
        break;
    }
    case ScrollPaging: {
        // A fresh press on a button during paging moves the target one more slot (see
        // ScrollPageLeft and ScrollPageRight).
        if (m_pressStarted && IsPointedAt(m_leftButton)) {
            ScrollPageLeft();
            break;
        }
        if (m_pressStarted && IsPointedAt(m_rightButton)) {
            ScrollPageRight();
            break;
        }
        // short_ means the target has not been reached yet. Direction +1 raises x toward the
        // target, and -1 lowers it.
        const bool short_ = m_scrollDirection > 0 ? x < m_scrollTarget : x > m_scrollTarget;
        const GUIWindow* button = m_scrollDirection > 0 ? m_leftButton : m_rightButton;
        // Holding the button that matches the direction (left for +1, right for -1) keeps the
        // strip moving past the target.
        const bool held = IsPointedAt(button) && m_pressHeld && IsPointerNearPress();
        if (short_ || held) {
            SetScrollOffset(x + static_cast<f32>(m_scrollDirection) * move);
            break;
        }
        // The nearest slot boundary inside the allowed offsets.
        f32 target = std::floor(x / m_slotStep.x + 0.5f) * m_slotStep.x;
        // The result is rounded to the nearest boundary and kept between leftmost and 0. For
        // example, step 64 and x -150 give floor(-2.34 + 0.5) = -2, so -128.
        target = std::min(target, 0.0f);
        if (!IsContentWider()) {
            target = 0.0f;
        }
        target = std::max(target, GetLeftmostOffset());
        m_scrollTarget = target;
        // When x already equals the target, the direction is -1, and settling snaps onto the
        // target on the next update.
        m_scrollDirection = x < target ? 1 : -1;
        m_scrollState = ScrollSettling;
        break;
    }
    case ScrollSettling: {
        x += static_cast<f32>(m_scrollDirection) * move;
        // An overshoot in either direction is caught here and snapped, so settling always ends
        // exactly on the target.
        if (m_scrollDirection > 0 ? x >= m_scrollTarget : x <= m_scrollTarget) {
            x = m_scrollTarget;
            m_scrollState = ScrollIdle;
        }
        SetScrollOffset(x);
        break;
    }
    default:
        break;
    }
}

void Inventory::PageTo(i32 slot, i32 direction)
{
    // The slot is clamped to 0..LastFirstSlot and turned into an offset; slot 3 with step 64 gives
    // -192. The direction is stored as given, not derived from the current offset.
    m_scrollTargetSlot = std::clamp(slot, 0, LastFirstSlot());
    m_scrollTarget = -m_slotStep.x * static_cast<f32>(m_scrollTargetSlot);
    m_scrollDirection = direction;
    m_scrollState = ScrollPaging;
}

void Inventory::ScrollPageLeft()
{
    // While paging, each call moves the target one slot; otherwise it jumps a page back from the
    // first visible slot. For example, first 6 with 5 shown gives 1. Direction +1 raises the
    // offset, revealing earlier slots.
    PageTo(m_scrollState == ScrollPaging ? m_scrollTargetSlot - 1 : m_firstVisibleSlot - m_slotsCount, 1);
}

void Inventory::ScrollPageRight()
{
    // The mirror of ScrollPageLeft: one slot further while paging, otherwise a page forward, with
    // direction -1 lowering the offset.
    PageTo(m_scrollState == ScrollPaging ? m_scrollTargetSlot + 1 : m_firstVisibleSlot + m_slotsCount, -1);
}

void Inventory::ScrollToSlot(i32 index, bool immediate)
{
    const i32 target = std::clamp(index, 0, LastFirstSlot());
    m_scrollTargetSlot = target;
    // The scroll is animated only when not immediate and there are more slots than shown.
    // Otherwise the offset jumps to the target and the state returns to idle.
    if (!immediate && static_cast<i32>(m_slots.size()) > m_slotsCount) {
        // This compares the unclamped index. Returning here leaves the scroll state as it is,
        // although m_scrollTargetSlot has already changed.
        if (index == m_firstVisibleSlot) {
            return;
        }
        m_scrollTarget = -m_slotStep.x * static_cast<f32>(target);
        // Direction +1 when the target is at or before the first visible slot, so the offset rises
        // toward it.
        m_scrollDirection = m_firstVisibleSlot >= target ? 1 : -1;
        m_scrollState = ScrollPaging;
        return;
    }
    SetScrollOffset(-m_slotStep.x * static_cast<f32>(target));
    m_scrollState = ScrollIdle;
}

void Inventory::ScrollToItem(const std::string& name)
{
    const InventorySlotBase* slot = FindSlotByItemName(name);
    if (slot == nullptr) {
        return;
    }
    const i32 index = static_cast<i32>(std::find(m_slots.begin(), m_slots.end(), slot) - m_slots.begin());
    // Scrolls only when the slot lies outside the visible window first..first + m_slotsCount - 1.
    if (index < m_firstVisibleSlot || index > m_firstVisibleSlot + m_slotsCount - 1) {
        ScrollToSlot(index, false);
    }
}

Vector2 Inventory::GetSlotScreenPosition(const InventorySlotBase* slot) const
{
    const Vector2 position = slot->GetAbsolutePosition();
    if (m_scrollState == ScrollIdle) {
        return position;
    }
    // While scrolling, this projects where the slot will be once the scroll reaches its target.
    // For example, offset -64 and target -128 shift x by -64.
    const f32 target = std::clamp(m_scrollTarget, GetLeftmostOffset(), 0.0f);
    return Vector2(position.x + target - GetScrollOffset(), position.y);
}

void Inventory::MoveSlotsToTargets()
{
    const f32 move = kScrollSpeed * FrameTime();
    for (InventorySlotBase* slot : m_slots) {
        const Vector2 position = slot->GetPosition();
        const Vector2& target = slot->GetTargetPosition();
        // Each slot's x moves by move per frame toward its target and snaps once within move. A
        // slot that differs only in y has gap 0 and snaps straight to its target.
        if (position.NotEqual(target)) {
            const f32 gap = target.x - position.x;
            slot->SetPosition(std::fabs(gap) <= move ? target
                                                     : Vector2(position.x + (gap > 0.0f ? move : -move), position.y));
        }
    }
}

void Inventory::UpdatePress()
{
    // Cleared on every call, so it is true only on the call where the button goes down.
    m_pressStarted = false;
    const Controls* controls = Controls::Instance();
    // A missing Controls instance counts as the button being up.
    const bool down = controls != nullptr && controls->IsKeyDown("MOUSE1");
    if (!m_pressHeld && down) {
        // The press start is recorded here for IsPointerNearPress.
        m_pressPosition = Pointer();
        m_pressHeld = true;
        m_pressStarted = true;
    } else if (m_pressHeld && !down) {
        m_pressHeld = false;
    }
}

} // namespace TheGame

/*
 * Keeps an integer tick and moves it with three optional buttons: dragging the thumb maps the
 * cursor onto the track between the thumb's first and last positions, and holding a step button
 * adds or removes the button step on a repeat timer. Update handles input and changes only the
 * tick. PrepareRender then turns the tick back into the thumb's position and sets the frames of
 * the buttons and of the slider's own material. Inversion is applied on both sides, so tick and
 * thumb stay paired. The repeat timer is cleared whenever stepping stops or the window or thumb
 * fails to update.
 */
#include "engine/gui/GUISlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TimerManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/Shader.h"

namespace LumoraEngine {

namespace {

// The track length used to turn a cursor offset into a fraction: at least one unit, signed as the
// track runs.
f32 TrackLength(f32 d) { return d >= 0.0f ? std::max(d, 1.0f) : std::min(d, -1.0f); }

} // namespace

GUISlider::GUISlider(GUISoundManager* sounds, Camera* camera, const Vector2& position, const Vector2& size,
                     const Model* model, const ShaderDescriptor* material, GUIWindow* parent)
    : GUIWindow(camera, position, size, model, material, parent), m_sounds(sounds)
{
}

GUISlider::~GUISlider()
{
    // Clears all three links; ForgetButton below clears only those equal to the given window.
    for (GUIButton** link : {&m_thumb, &m_increase, &m_decrease}) {
        Relink<GUIButton>(*link, nullptr);
    }
}

void GUISlider::SetThumbButton(GUIButton* thumb)
{
    Relink(m_thumb, thumb);
    // A null thumb only clears the link, and no sounds are set.
    if (thumb != nullptr) {
        thumb->SetSelectSound("gui_default_slider_toddler_select");
        thumb->SetClickSound("gui_default_slider_toddler_click");
    }
}

void GUISlider::SetIncreaseButton(GUIButton* button)
{
    Relink(m_increase, button);
    if (button != nullptr) {
        button->SetSelectSound("gui_default_scroll_navigation_select");
        button->SetClickSound("gui_default_scroll_navigation_click");
    }
}

void GUISlider::SetDecreaseButton(GUIButton* button)
{
    Relink(m_decrease, button);
    if (button != nullptr) {
        button->SetSelectSound("gui_default_scroll_navigation_select");
        button->SetClickSound("gui_default_scroll_navigation_click");
    }
}

void GUISlider::ForgetButton(const GUIWindow* button)
{
    if (button == nullptr) {
        return;
    }
    // There is no break: a button linked in two roles, say as both step buttons, is cleared from
    // each.
    for (GUIButton** link : {&m_thumb, &m_increase, &m_decrease}) {
        if (*link == button) {
            Relink<GUIButton>(*link, nullptr);
        }
    }
}

void GUISlider::SetTickCount(u32 count)
{
    if (count == m_tickCount) {
        return;
    }
    // Counts 0 and 1 become 2, so count - 1 is at least 1 and the divisions by it in Drag and
    // PrepareRender never divide by zero.
    m_tickCount = std::max<u32>(2, count);
    SetTick(m_tick);
}

void GUISlider::SetTick(u32 tick) { m_tick = std::min(tick, m_tickCount - 1); }

bool GUISlider::IsDragging() const
{
    return (m_thumb != nullptr && m_thumb->IsHeldOver()) || (m_increase != nullptr && m_increase->IsPressed()) ||
           (m_decrease != nullptr && m_decrease->IsPressed());
}

void GUISlider::Drag(const Vector2& cursor)
{
    // Called only from Update with a thumb present, because the thumb's size is read unchecked.
    // The track's end points are taken at the thumb's centre: with thumb size (10, 10), start (0,
    // 0) and end (100, 0), a is (5, 5) and d is (100, 0).
    const Vector2 half = m_thumb->GetSize() * 0.5f;
    const Vector2 a = m_thumbStart + half;
    const Vector2 d = m_thumbEnd + half - a;
    const Vector2 c = cursor - GetAbsolutePosition() - a;
    // The track's longer axis, followed in the direction the track runs.
    f32 t = std::fabs(d.y) < std::fabs(d.x) ? c.x / TrackLength(d.x) : c.y / TrackLength(d.y);
    t = Clamp01(t);
    if (m_inverted) {
        t = 1.0f - t;
    }
    // In double: a float holds tick counts exactly only up to 2^24, and the far end must give the
    // last tick of any count.
    const double f = static_cast<double>(m_tickCount - 1) * t;
    // Rounds half up. With 5 ticks, t = 0.37 gives f = 1.48 and tick 1, t = 0.62 gives f = 2.48
    // and tick 2, and t = 1 gives exactly 4; the min keeps the result at the last tick.
    const double whole = std::floor(f);
    SetTick(static_cast<u32>(std::min(static_cast<double>(m_tickCount - 1), whole + (f - whole >= 0.5 ? 1.0 : 0.0))));
}

bool GUISlider::Update(const Vector2& cursor, bool mouseDown, bool mousePressed)
{
    if (!GUIWindow::Update(cursor, mouseDown, mousePressed)) {
        m_repeatTimer = 0.0f;
        return false;
    }
    if (m_thumb != nullptr && !m_thumb->Update(cursor, mouseDown, mousePressed)) {
        m_repeatTimer = 0.0f;
        return false;
    }
    // Follows the base window's hover state; PrepareRender uses it only while the slider is
    // enabled.
    m_visualState = m_hovered ? 1 : 0;
    if (m_thumb != nullptr && m_thumb->IsPressed()) {
        Drag(cursor);
    }

    // A step button counts only while it is pressed with the cursor still over it; sliding off
    // stops stepping and clears the timer below.
    bool up = m_increase != nullptr && m_increase->IsPressed() && m_increase->IsHovered();
    bool down = m_decrease != nullptr && m_decrease->IsPressed() && m_decrease->IsHovered();
    // After the swap, the increase button always moves the thumb toward its end position, whether
    // or not the slider is inverted.
    if (m_inverted) {
        std::swap(up, down);
    }
    if (!up && !down) {
        m_repeatTimer = 0.0f;
        return true;
    }
    TimerManager* timers = TimerManager::Instance();
    m_repeatTimer += timers != nullptr ? timers->GetFrameTime() : 0.0f;
    // The first held frame steps at once, because the timer starts at 0 and any positive frame
    // time passes the test. Each step then subtracts 0.15 s, so with 0.016 s frames the next step
    // waits nine more frames. With no timer manager the frame time is 0 and no step happens.
    while (m_repeatTimer > 0.0001f) {
        m_repeatTimer -= kRepeatSeconds;
        if (up) {
            SetTick(std::min(m_tick + static_cast<u32>(m_buttonStep), m_tickCount - 1));
        }
        if (down) {
            // Computed in signed numbers, so a step larger than the tick stops at 0 instead of
            // wrapping.
            SetTick(static_cast<u32>(std::max(0, static_cast<i32>(m_tick) - m_buttonStep)));
        }
    }
    return true;
}

bool GUISlider::PrepareRender()
{
    if (!GUIWindow::PrepareRender()) {
        return false;
    }
    // Computed in double for the same reason as in Drag. Tick 1 of 5 gives t = 0.25, a quarter of
    // the way from start to end.
    f32 t = static_cast<f32>(static_cast<double>(m_tick) / static_cast<double>(m_tickCount - 1));
    if (m_inverted) {
        t = 1.0f - t;
    }
    if (m_thumb != nullptr) {
        m_thumb->SetPosition(m_thumbStart + (m_thumbEnd - m_thumbStart) * t);
        m_thumb->ApplyVisualFrame();
    }
    if (m_increase != nullptr) {
        m_increase->ApplyVisualFrame();
    }
    if (m_decrease != nullptr) {
        m_decrease->ApplyVisualFrame();
    }
    Shader* shader = m_model != nullptr ? m_model->GetShaderDescriptor() : nullptr;
    if (AnimationControl* animation = shader != nullptr ? shader->GetStageAnimation(0) : nullptr) {
        // A disabled slider shows frame 2; a material with fewer frames than the chosen one falls
        // back to frame 0.
        i32 frame = m_effectiveEnabled ? m_visualState : 2;
        if (frame >= animation->GetFrameCount()) {
            frame = 0;
        }
        animation->SetFrame(static_cast<u32>(frame));
    }
    return true;
}

void GUISlider::RefreshVisibility()
{
    const bool was = m_effectiveVisible;
    GUIWindow::RefreshVisibility();
    // Only a change from hidden to shown resets the frame, so a hover state from before hiding is
    // not shown until the next Update.
    if (!was && m_effectiveVisible) {
        m_visualState = 0;
    }
}

void GUISlider::RefreshEnabled()
{
    const bool was = m_effectiveEnabled;
    GUIWindow::RefreshEnabled();
    // Any change of the enabled state, either way, resets the frame to normal.
    if (was != m_effectiveEnabled) {
        m_visualState = 0;
    }
}

} // namespace LumoraEngine

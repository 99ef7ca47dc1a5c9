/*
 * Turns GUIWindow's per-frame hit test into button and check box behaviour. Update runs each
 * frame: the base update decides whether the button takes part and sets the hover flag. A press
 * over the button arms it, and its release over the button sets a click flag for that update only,
 * while a visual state is picked and sounds are played. Visibility or enabling changes reset the
 * state. GetFrameAnimation picks which animation shows the state as a frame; the check box flips
 * on clicks and shifts its frames.
 */
#include "engine/gui/GUIButton.h"

#include "engine/gui/GUISoundManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/Shader.h"

namespace LumoraEngine {

GUIButton::GUIButton(GUISoundManager* sounds, Camera* camera, const Vector2& position, const Vector2& size,
                     const Model* model, const ShaderDescriptor* material, GUIWindow* parent)
    : GUIWindow(camera, position, size, model, material, parent), m_sounds(sounds)
{
}

bool GUIButton::Update(const Vector2& cursor, bool mouseDown, bool mousePressed)
{
    // Cleared first, so a click is seen for exactly one update.
    m_clicked = false;
    if (!GUIWindow::Update(cursor, mouseDown, mousePressed)) {
        // Dropping the armed press here means a later release cannot count as a click.
        m_pressed = false;
        return false;
    }
    if (m_linkedWindow != nullptr && (m_model == nullptr || m_model->GetClipper() == nullptr)) {
        m_hovered = m_linkedWindow->IsHovered();
    }
    m_mouseDown = mouseDown;
    // Arms once per press; the click sound plays on the press, not on the release.
    if (m_hovered && mousePressed && !m_pressed) {
        m_pressed = true;
        if (m_sounds != nullptr) {
            m_sounds->Play(m_clickSound);
        }
    }
    if (m_pressed) {
        if (!mouseDown) {
            // A release after dragging off the button cancels the click.
            m_clicked = m_hovered;
            m_pressed = false;
        } else {
            m_visualState = m_hovered ? StatePressed : StateNormal;
        }
    }
    if (!m_pressed) {
        m_visualState = m_hovered ? StateHovered : StateNormal;
        // m_previouslyHovered starts true, so a button hovered on its first update plays no select
        // sound.
        if (m_hovered && !m_previouslyHovered && m_sounds != nullptr) {
            m_sounds->Play(m_selectSound);
        }
    }
    m_previouslyHovered = m_hovered;
    return true;
}

void GUIButton::RefreshVisibility()
{
    const bool was = m_effectiveVisible;
    GUIWindow::RefreshVisibility();
    // Only a change of effective visibility resets the look, so a stale pressed or hovered frame
    // is not shown.
    if (was != m_effectiveVisible) {
        m_visualState = StateNormal;
    }
}

void GUIButton::RefreshEnabled()
{
    const bool was = m_effectiveEnabled;
    GUIWindow::RefreshEnabled();
    if (was != m_effectiveEnabled) {
        m_visualState = StateNormal;
    }
}

i32 GUIButton::GetVisualFrame() const { return m_effectiveEnabled ? m_visualState : StateDisabled; }

AnimationControl* GUIButton::GetFrameAnimation() const
{
    if (m_ownerAnimation != nullptr) {
        return m_ownerAnimation;
    }
    if (m_model == nullptr) {
        return nullptr;
    }
    if (Shader* shader = m_model->GetShaderDescriptor(); shader != nullptr && shader->GetStageCount() > 0) {
        AnimationControl* stage = shader->GetStageAnimation(0);
        if (stage != nullptr && stage->GetFrameCount() > 1) {
            return stage;
        }
    }
    AnimationControl* own = m_model->GetAnimationControl();
    return own != nullptr && own->GetFrameCount() > 1 ? own : nullptr;
}

bool GUIButton::ApplyVisualFrame()
{
    // When drawing preparation fails, the frame is left as it was.
    if (!PrepareRender()) {
        return false;
    }
    SelectVisualFrame();
    return true;
}

void GUIButton::SelectVisualFrame()
{
    if (AnimationControl* animation = GetFrameAnimation()) {
        i32 frame = GetVisualFrame();
        // E.g. a check box's frame 7 on a 4-frame animation shows frame 0.
        if (frame < 0 || frame >= animation->GetFrameCount()) {
            frame = 0;
        }
        animation->SetFrame(static_cast<u32>(frame));
    }
}

GUICheckBox::GUICheckBox(GUISoundManager* sounds, Camera* camera, const Vector2& position, const Vector2& size,
                         const Model* model, const ShaderDescriptor* material, GUIWindow* parent)
    : GUIButton(sounds, camera, position, size, model, material, parent)
{
    m_selectSound = "gui_default_check_box_select";
    m_clickSound = "gui_default_check_box_click";
}

bool GUICheckBox::Update(const Vector2& cursor, bool mouseDown, bool mousePressed)
{
    const bool result = GUIButton::Update(cursor, mouseDown, mousePressed);
    if (result && m_clicked) {
        // Flips only on a completed click in an update the base accepted.
        m_checked = !m_checked;
    }
    return result;
}

i32 GUICheckBox::GetVisualFrame() const
{
    if (!m_effectiveEnabled) {
        return m_checked ? 7 : 6;
    }
    // Checked adds 3: checked and hovered is 1 + 3 = 4.
    return m_visualState + (m_checked ? 3 : 0);
}

} // namespace LumoraEngine

#pragma once

#include <string>

#include "engine/gui/GUIWindow.h"

namespace LumoraEngine {

class AnimationControl;
class GUISoundManager;

// A window that turns the hit test into a click: a MOUSE1 press over it arms it, the release over it
// sets the clicked flag for exactly that update. Its state shows as a frame of its material's (or its
// model's) animation: 0 normal, 1 hovered, 2 pressed, 3 disabled.
class GUIButton : public GUIWindow {
public:
    enum VisualState : i32 { StateNormal = 0, StateHovered = 1, StatePressed = 2, StateDisabled = 3 };

    GUIButton(GUISoundManager* sounds, Camera* camera, const Vector2& position, const Vector2& size,
              const Model* model, const ShaderDescriptor* material, GUIWindow* parent);

    bool Update(const Vector2& cursor, bool mouseDown, bool mousePressed) override;
    void RefreshVisibility() override;
    void RefreshEnabled() override;
    // 3 when not effectively enabled, else the visual state.
    virtual i32 GetVisualFrame() const;

    // The window's draw preparation, then the visual frame on the frame animation.
    bool ApplyVisualFrame();
    // The visual frame on the frame animation alone (a frame beyond its count shows frame 0).
    void SelectVisualFrame();
    // The owner's frame animation when one was given (a texture-pack sprite's own, whose frames are
    // the button's states), else the first material stage's animation when it has more than one
    // frame, else the model's own when it has more than one, else null.
    AnimationControl* GetFrameAnimation() const;
    // Not owned: the owner keeps it alive as long as the button (a sprite and its control go together).
    void SetFrameAnimation(AnimationControl* animation) { m_ownerAnimation = animation; }

    bool WasClicked() const { return m_clicked; }
    bool IsPressed() const { return m_pressed; }
    bool IsHeldOver() const { return m_mouseDown && m_hovered; }
    i32 GetVisualState() const { return m_visualState; }

    void SetSelectSound(const std::string& group) { m_selectSound = group; }
    void SetClickSound(const std::string& group) { m_clickSound = group; }
    const std::string& GetSelectSound() const { return m_selectSound; }
    const std::string& GetClickSound() const { return m_clickSound; }
    // When set, the hovered flag follows that window's (unless the quad is clipped).
    void SetLinkedWindow(GUIWindow* window) { m_linkedWindow = window; }
    GUIWindow* GetLinkedWindow() const { return m_linkedWindow; }

protected:
    GUISoundManager* m_sounds = nullptr;
    GUIWindow* m_linkedWindow = nullptr;
    AnimationControl* m_ownerAnimation = nullptr;
    i32 m_visualState = StateNormal;
    bool m_pressed = false;
    bool m_previouslyHovered = true;
    bool m_mouseDown = false;
    bool m_clicked = false;
    std::string m_selectSound = "gui_default_button_select";
    std::string m_clickSound = "gui_default_button_click";
};

// A button that flips its checked flag on every completed click. Frames: 0-2 unchecked, 3-5
// checked (normal, hovered, pressed), 6 disabled unchecked, 7 disabled checked.
class GUICheckBox : public GUIButton {
public:
    GUICheckBox(GUISoundManager* sounds, Camera* camera, const Vector2& position, const Vector2& size,
                const Model* model, const ShaderDescriptor* material, GUIWindow* parent);

    bool Update(const Vector2& cursor, bool mouseDown, bool mousePressed) override;
    i32 GetVisualFrame() const override;

    bool IsChecked() const { return m_checked; }
    // Plays nothing and changes no other state.
    void SetChecked(bool checked) { m_checked = checked; }

private:
    bool m_checked = false;
};

} // namespace LumoraEngine

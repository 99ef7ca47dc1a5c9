#pragma once

#include "engine/gui/GUIWindow.h"

namespace LumoraEngine {

class GUIButton;
class GUISoundManager;

// An integer tick between 0 and the tick count - 1, changed by dragging a thumb button along a
// straight track or by holding one of two step buttons (one step every 0.15 s). The thumb sits at
// the place of the current tick; the slider's own material frame shows 0 normal, 1 hovered,
// 2 disabled. The thumb and step buttons are ordinary buttons of the GUI manager.
class GUISlider : public GUIWindow {
public:
    static constexpr f32 kRepeatSeconds = 0.15f;

    GUISlider(GUISoundManager* sounds, Camera* camera, const Vector2& position, const Vector2& size,
              const Model* model, const ShaderDescriptor* material, GUIWindow* parent);
    // Lets go of its links to the buttons.
    ~GUISlider() override;

    bool Update(const Vector2& cursor, bool mouseDown, bool mousePressed) override;
    void RefreshVisibility() override;
    void ForgetLinkTo(const GUIWindow* window) override { ForgetButton(window); }
    void RefreshEnabled() override;
    // Gives the button the thumb's sound groups.
    virtual void SetThumbButton(GUIButton* thumb);
    // The thumb is held over or a step button is pressed.
    virtual bool IsDragging() const;

    // The window's draw preparation, the thumb's place for the tick, the buttons' frames and the
    // slider's own frame.
    bool PrepareRender();

    // The buttons get the step buttons' sound groups.
    void SetIncreaseButton(GUIButton* button);
    void SetDecreaseButton(GUIButton* button);
    GUIButton* GetThumbButton() const { return m_thumb; }
    GUIButton* GetIncreaseButton() const { return m_increase; }
    GUIButton* GetDecreaseButton() const { return m_decrease; }

    // Never below 2; the tick is clamped again.
    void SetTickCount(u32 count);
    u32 GetTickCount() const { return m_tickCount; }
    // Clamped to 0..count - 1 as an unsigned number: a negative signed value gives count - 1.
    void SetTick(u32 tick);
    u32 GetTick() const { return m_tick; }
    void SetButtonStep(i32 step) { m_buttonStep = step; }
    i32 GetButtonStep() const { return m_buttonStep; }
    // The thumb's positions (relative to its parent) for the first and the last tick.
    void SetThumbMinPosition(const Vector2& position) { m_thumbStart = position; }
    void SetThumbMaxPosition(const Vector2& position) { m_thumbEnd = position; }
    void SetInverted(bool inverted) { m_inverted = inverted; }
    bool IsInverted() const { return m_inverted; }
    i32 GetVisualState() const { return m_visualState; }

    // Forget a button that is being destroyed.
    void ForgetButton(const GUIWindow* button);

private:
    void Drag(const Vector2& cursor);

    GUISoundManager* m_sounds = nullptr;
    i32 m_visualState = 0;
    Vector2 m_thumbStart;
    Vector2 m_thumbEnd;
    bool m_inverted = false;
    u32 m_tickCount = 2;
    u32 m_tick = 0;
    i32 m_buttonStep = 1;
    f32 m_repeatTimer = 0.0f;
    GUIButton* m_thumb = nullptr;
    GUIButton* m_increase = nullptr;
    GUIButton* m_decrease = nullptr;
};

} // namespace LumoraEngine

#pragma once

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace GameTools {

// A switchable refinement of the GUI's hover state. Enabled, it samples a box around the mouse (50 x
// 50 in steps of 5): an element counts as hovered when any sample point hits it (texture-pack sprites
// on an opaque pixel), and only the hovered element with the greatest click priority above 0 stays
// hovered. It starts disabled; the game never enables it, so the GUI's own hit test decides hover.
class GUIMousePicker : public LumoraEngine::GlobalPointerHolder<GUIMousePicker> {
public:
    GUIMousePicker() = default;

    // After the GUI update; nothing while disabled.
    void Update();

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

private:
    bool m_enabled = false;
    LumoraEngine::Vector2 m_boxSize = LumoraEngine::Vector2(50.0f, 50.0f);
    LumoraEngine::Vector2 m_step = LumoraEngine::Vector2(5.0f, 5.0f);
    LumoraEngine::Vector2 m_origin;
    LumoraEngine::i32 m_samplesX = 0;
    LumoraEngine::i32 m_samplesY = 0;
    bool m_mouseDown = false;
    bool m_mousePressed = false;
};

} // namespace GameTools

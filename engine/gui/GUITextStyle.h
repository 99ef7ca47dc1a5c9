#pragma once

#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class GUIFont;

// How one run of a text label's text is drawn: its font, scale, shift ratio, colour, and the id by
// which code finds the run again.
struct GUITextStyle {
    GUIFont* font = nullptr;
    f32 scale = 1.0f;
    f32 shiftRatio = 1.0f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string id;
};

} // namespace LumoraEngine

#pragma once

#include "engine/core/Types.h"

namespace LumoraEngine {

// RGBA float colour; 1 is full intensity or opaque.
struct Color {
    f32 r = 0.0f;
    f32 g = 0.0f;
    f32 b = 0.0f;
    f32 a = 0.0f;

    Color() = default;
    Color(f32 r_, f32 g_, f32 b_, f32 a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
};

} // namespace LumoraEngine

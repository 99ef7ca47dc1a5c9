#pragma once

#include "engine/core/MathTypes.h"

namespace LumoraEngine {

// The two vertex records of the vertex buffers, byte for byte.

// 32 bytes: position, normal, texture coordinates.
struct PlainVertex {
    Vector3 position;
    Vector3 normal;
    f32 u = 0.0f;
    f32 v = 0.0f;
};

// 36 bytes: position, normal, packed colour (alpha in the top byte, then red, green, blue),
// texture coordinates.
struct ColouredVertex {
    Vector3 position;
    Vector3 normal;
    u32 color = 0;
    f32 u = 0.0f;
    f32 v = 0.0f;
};

static_assert(sizeof(PlainVertex) == 32, "plain vertex record is 32 bytes");
static_assert(sizeof(ColouredVertex) == 36, "coloured vertex record is 36 bytes");

} // namespace LumoraEngine

#pragma once

#include <cstdint>

#include "compat/d3d8/D3D8Test.h"

namespace LumoraEngine {
class Engine;
}

namespace LumoraTest {

// One whole engine frame (update, systems, render, end), then the frame it presented.
D3D8Test::Image RunFrame(LumoraEngine::Engine& engine, IDirect3DDevice8* device);
// How many pixels of the image are exactly this colour.
unsigned CountPixels(const D3D8Test::Image& image, std::uint32_t colour);

} // namespace LumoraTest

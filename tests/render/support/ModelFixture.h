#pragma once

// A 64 x 48 software device with an orthographic camera whose world units are pixels (x to the right,
// y upwards from the bottom row), a shader manager, and helpers for coloured quads and read-back.

#include <string>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "engine/render/Model.h"
#include "render/support/RenderFixture.h"

namespace LumoraEngine {
class CameraManager;
}

namespace RenderTest {

class ModelFixture : public RenderFixture {
protected:
    static constexpr LumoraEngine::u32 kWidth = 64;
    static constexpr LumoraEngine::u32 kHeight = 48;
    static constexpr LumoraEngine::u32 kBlue = 0xFF0000FFu;
    static constexpr LumoraEngine::u32 kRed = 0xFFFF0000u;
    static constexpr LumoraEngine::u32 kGreen = 0xFF00FF00u;

    void SetUp() override;

    // Flags of a drawable flat quad: visible, list, coloured, static.
    static constexpr LumoraEngine::u32 kQuadFlags =
        LumoraEngine::ModelFlags::Visible | LumoraEngine::ModelFlags::TriangleList |
        LumoraEngine::ModelFlags::ColouredVertices | LumoraEngine::ModelFlags::Static;

    // A registered-nowhere quad from (x0, y0) to (x1, y1) at z 0 in one colour, bounds computed.
    LumoraEngine::Model* MakeQuad(float x0, float y0, float x1, float y1, const LumoraEngine::Color& color,
                                  LumoraEngine::u32 flags = kQuadFlags);

    // Clears to blue, draws the models in order, presents and reads the frame back.
    D3D8Test::Image Draw(const std::vector<LumoraEngine::Model*>& models);
    D3D8Test::Image Frame() const;
    // Pixels of one colour inside the rectangle [x0, x1) x [y0, y1) of screen rows from the top,
    // and of that colour in the whole frame.
    static bool Filled(const D3D8Test::Image& frame, LumoraEngine::u32 color, LumoraEngine::u32 x0, LumoraEngine::u32 y0,
                       LumoraEngine::u32 x1, LumoraEngine::u32 y1);
    static LumoraEngine::u32 Count(const D3D8Test::Image& frame, LumoraEngine::u32 color);

    LumoraEngine::CameraManager* cameras = nullptr;
    LumoraEngine::Camera* camera = nullptr;
};

} // namespace RenderTest

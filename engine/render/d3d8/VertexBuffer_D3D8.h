#pragma once

#include "engine/render/IndexBuffer.h"
#include "engine/render/VertexBuffer.h"

namespace LumoraEngine {

class RenderSystem_D3D8;

// Vertices drawn from system memory; Use sets the device's vertex format.
class VertexBuffer_D3D8 : public VertexBuffer {
public:
    static constexpr u32 kFormatPlain = 0x112;    // position, normal, one texture coordinate set
    static constexpr u32 kFormatColoured = 0x152; // the same with a diffuse colour

    VertexBuffer_D3D8(RenderSystem_D3D8* renderSystem, i32 dynamic, i32 coloured, u32 count);

    void Use() override;
    Color UnpackColor(u32 packed) const override;
    // Each channel: 255 at 1 or more, 0 at 0 or less, else trunc(c x 255 + 0.5).
    u32 PackColor(const Color& color) const override;
    u32 SetPackedAlpha(u32 packed, f32 alpha) const override;

private:
    RenderSystem_D3D8* m_renderSystem = nullptr;
};

} // namespace LumoraEngine

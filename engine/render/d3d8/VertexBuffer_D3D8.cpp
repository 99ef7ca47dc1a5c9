/*
 * Packs and unpacks vertex colours as one 32-bit word with alpha in the top byte, then red and
 * green, and blue in the low byte. Use selects the device vertex format with or without a diffuse
 * colour, according to the buffer's colour flag.
 */
#include "engine/render/d3d8/VertexBuffer_D3D8.h"

#include "engine/render/d3d8/RenderSystem_D3D8.h"

namespace LumoraEngine {

namespace {

u32 PackChannel(f32 c)
{
    if (c >= 1.0f) {
        return 255;
    }
    // Written as not-greater-than-zero, so that NaN also packs to 0.
    if (!(c > 0.0f)) {
        return 0;
    }
    // Rounds to the nearest byte: 0.5 gives trunc(128.0) = 128.
    return static_cast<u32>(c * 255.0f + 0.5f);
}

} // namespace

VertexBuffer_D3D8::VertexBuffer_D3D8(RenderSystem_D3D8* renderSystem, i32 dynamic, i32 coloured, u32 count)
    : VertexBuffer(dynamic, coloured, count), m_renderSystem(renderSystem)
{
}

void VertexBuffer_D3D8::Use()
{
    RenderSystem_D3D8::LogResult("VertexBuffer_D3D8::Use",
                                 m_renderSystem->GetDevice()->SetVertexShader(m_colored ? kFormatColoured : kFormatPlain));
}

Color VertexBuffer_D3D8::UnpackColor(u32 packed) const
{
    const f32 k = 1.0f / 255.0f;
    // Each byte is divided by 255, so 255 unpacks to exactly 1 and 128 unpacks to about 0.502.
    return Color(static_cast<f32>((packed >> 16) & 0xFFu) * k, static_cast<f32>((packed >> 8) & 0xFFu) * k,
                 static_cast<f32>(packed & 0xFFu) * k, static_cast<f32>((packed >> 24) & 0xFFu) * k);
}

u32 VertexBuffer_D3D8::PackColor(const Color& color) const
{
    return (PackChannel(color.a) << 24) | (PackChannel(color.r) << 16) | (PackChannel(color.g) << 8) |
           PackChannel(color.b);
}

u32 VertexBuffer_D3D8::SetPackedAlpha(u32 packed, f32 alpha) const
{
    // Red, green and blue are kept; only the top byte is replaced.
    return (packed & 0x00FFFFFFu) | (PackChannel(alpha) << 24);
}

} // namespace LumoraEngine

/*
 * Decodes DXT blocks in software. A colour block's two 5:6:5 end points expand to a four-entry
 * palette, and each pixel picks an entry with two bits. For DXT2 to DXT5 the alpha is then laid
 * over those colours, either as 4-bit explicit values or through an eight-entry interpolated
 * palette with 3-bit indices.
 */
#include "engine/render/Dxt.h"

#include <cstring>

namespace LumoraEngine {

namespace {

u16 Read16(const u8* p)
{
    return static_cast<u16>(p[0] | (p[1] << 8));
}

void ExpandColor(u16 c, u8* out)
{
    const u32 r = (c >> 11) & 31;
    const u32 g = (c >> 5) & 63;
    const u32 b = c & 31;
    // Repeating the top bits into the low ones spreads 5 and 6 bits over 0 to 255: r = 31 gives
    // 248 | 7 = 255, and r = 0 gives 0.
    out[0] = static_cast<u8>((r * 8) | (r / 4));
    out[1] = static_cast<u8>((g * 4) | (g / 16));
    out[2] = static_cast<u8>((b * 8) | (b / 4));
    out[3] = 255;
}

void DecodeColorBlock(const u8* block, u8 rgba[64])
{
    u8 palette[4][4];
    DxtColorPalette(Read16(block), Read16(block + 2), palette);
    for (u32 y = 0; y < 4; ++y) {
        const u8 row = block[4 + y];
        for (u32 x = 0; x < 4; ++x) {
            // Each row byte holds four 2-bit indices, with pixel 0 in the lowest bits.
            const u32 index = (row >> (2 * x)) & 3;
            std::memcpy(rgba + 4 * (4 * y + x), palette[index], 4);
        }
    }
}

} // namespace

void DxtColorPalette(u16 color0, u16 color1, u8 palette[4][4])
{
    ExpandColor(color0, palette[0]);
    ExpandColor(color1, palette[1]);
    for (u32 c = 0; c < 3; ++c) {
        const u32 a = palette[0][c];
        const u32 b = palette[1][c];
        // When color0 is greater, two one-third blends give four opaque colours (a = 255 and b = 0
        // give 170 and 85); otherwise index 2 is the midpoint and index 3 is black with alpha 0.
        if (color0 > color1) {
            palette[2][c] = static_cast<u8>((2 * a + b) / 3);
            palette[3][c] = static_cast<u8>((a + 2 * b) / 3);
        } else {
            palette[2][c] = static_cast<u8>((a + b) / 2);
            palette[3][c] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = color0 > color1 ? 255 : 0;
}

void DxtAlphaPalette(u8 alpha0, u8 alpha1, u8 palette[8])
{
    const u32 a0 = alpha0;
    const u32 a1 = alpha1;
    palette[0] = alpha0;
    palette[1] = alpha1;
    if (a0 > a1) {
        // a0 = 255 and a1 = 0 give 218, 182 and so on down to 36 for indices 2 to 7.
        for (u32 i = 1; i <= 6; ++i) {
            palette[1 + i] = static_cast<u8>(((7 - i) * a0 + i * a1) / 7);
        }
    } else {
        for (u32 i = 1; i <= 4; ++i) {
            palette[1 + i] = static_cast<u8>(((5 - i) * a0 + i * a1) / 5);
        }
        palette[6] = 0;
        palette[7] = 255;
    }
}

u32 DxtBlockBytes(u32 dxtNumber)
{
    return dxtNumber == 1 ? 8 : 16;
}

void DecodeDxtBlock(u32 dxtNumber, const u8* block, u8 rgba[64])
{
    if (dxtNumber == 1) {
        DecodeColorBlock(block, rgba);
        return;
    }
    // DXT2 to DXT5 keep the alpha data in the first 8 bytes and the colour block after them; the
    // colour pass sets alpha first and the alpha pass overwrites it.
    DecodeColorBlock(block + 8, rgba);
    if (dxtNumber == 2 || dxtNumber == 3) {
        for (u32 i = 0; i < 16; ++i) {
            const u8 byte = block[i / 2];
            // Two pixels per byte, low nibble first; multiplying by 17 stretches 15 to 255.
            const u32 nibble = (i & 1) != 0 ? byte >> 4 : byte & 15;
            rgba[4 * i + 3] = static_cast<u8>(nibble * 17);
        }
        return;
    }
    u64 bits = 0;
    for (u32 i = 0; i < 8; ++i) {
        bits |= static_cast<u64>(block[i]) << (8 * i);
    }
    u8 palette[8];
    DxtAlphaPalette(block[0], block[1], palette);
    for (u32 i = 0; i < 16; ++i) {
        // Bits 0 to 15 hold the two end points, so pixel i's 3-bit index starts at bit 16 + 3i.
        rgba[4 * i + 3] = palette[(bits >> (16 + 3 * i)) & 7];
    }
}

} // namespace LumoraEngine

#pragma once

#include "engine/core/Types.h"

namespace LumoraEngine {

// Software decoding of DXT blocks (4 x 4 pixels; DXT1 8 bytes, DXT2 to DXT5 16 bytes).
// Pixel i = 4y + x of a block is written as four bytes R, G, B, A at rgba + 4i. DXT2 and DXT4 are
// decoded as DXT3 and DXT5: their premultiplied colours are not divided back.

// The four colours of a colour block from its two RGB 5:6:5 end points (R, G, B, A each).
void DxtColorPalette(u16 color0, u16 color1, u8 palette[4][4]);
// The eight values of an interpolated alpha block from its two end points.
void DxtAlphaPalette(u8 alpha0, u8 alpha1, u8 palette[8]);
// Decodes one block of format DXT1 to DXT5 (dxtNumber 1 to 5).
void DecodeDxtBlock(u32 dxtNumber, const u8* block, u8 rgba[64]);
// Bytes of one block: 8 for DXT1, 16 for the others.
u32 DxtBlockBytes(u32 dxtNumber);

} // namespace LumoraEngine

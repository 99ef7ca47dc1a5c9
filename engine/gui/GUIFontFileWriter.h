#pragma once

// A writer of "LMFNT" font files from plain data, for the font baker, the demo-data writer, the
// fuzz seeds and the tests. The engine itself only reads these files.

#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

struct FontFileGlyph {
    u16 code = 0;
    f32 u = 0.0f;
    f32 v = 0.0f;
    f32 du = 0.0f;
    f32 dv = 0.0f;
    f32 advanceFactor = 0.0f;
    f32 xOffset = 0.0f;   // 300 and 301
    f32 reserved1 = 0.0f; // 300 and 301
    f32 reserved2 = 0.0f; // 300 and 301
    i32 advanceUnits = 0; // 300 and 301
    u8 drawable = 1;      // 202
};

struct FontFileKerningPair {
    u16 first = 0;  // version 300 keeps the low byte of each code
    u16 second = 0;
    i32 value = 0;
};

struct FontFileContents {
    i32 version = 301;
    std::vector<FontFileGlyph> glyphs;
    std::vector<FontFileKerningPair> kerning; // 300 and 301
    u32 trailing[4] = {0, 0, 0, 0};           // 300 and 301, then the four fields below
    u32 trailingA = 0;
    u32 trailingB = 0;
    f32 trailingC = 0.0f;
    f32 trailingD = 0.0f;
};

// The size of one glyph record of a version.
u32 FontFileGlyphSize(i32 version);
// The bytes of the file; the size field holds the real length. Versions other than 202, 203, 300
// and 301 get the plain glyph records and no further blocks.
std::vector<u8> BuildFontFile(const FontFileContents& contents);

} // namespace LumoraEngine

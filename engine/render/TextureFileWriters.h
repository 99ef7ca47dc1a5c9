#pragma once

// Writers of the engine's texture files, for the fixture and demo-data tools and the tests. The
// engine itself only reads these files.

#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

class Image;

struct TextureTableRecord {
    std::string name;        // texture name without extension, as materials spell it
    std::string extension;   // appended to the name: the picture's file
    std::string alphaSuffix; // appended to the name: the alpha companion's file; empty for none
    i32 width = 0;
    i32 height = 0;
    i32 bits = 0;
    i32 format = 0;
    u8 flag = 0;
};

// The bytes of a "LMTSF" version 100 table. With sort the records are put in byte-wise name order,
// which the reader relies on; without it they are written as given.
std::vector<u8> BuildTextureTable(const std::vector<TextureTableRecord>& records, bool sort = true);

// FourCC codes of the DXT formats, "DXT1" to "DXT5".
u32 DxtFourCC(u32 dxtNumber);

struct DdsLayout {
    u32 width = 0;
    u32 height = 0;
    u32 fourCC = 0;         // DxtFourCC(n), or any other code
    u32 mipCount = 1;
    u32 flags = 0x2 | 0x4;  // height and width valid; 0x20000 adds the mip count
    u32 pixelFlags = 0x4;   // FourCC valid
};

// A DDS file of the engine's variant: the 128-byte header and the snappy-compressed payload.
std::vector<u8> BuildSnappyDds(const DdsLayout& layout, const std::vector<u8>& payload);

// DXT blocks of a 32-bit picture (rows bottom-up, R, G, B, A), block rows in picture row order.
// dxtNumber 1 gives DXT1 blocks (colour only), 3 explicit alpha, 5 interpolated alpha.
std::vector<u8> EncodeDxt(const Image& picture, u32 dxtNumber);

// Writes bytes to a file, creating its folders; false after a logged failure.
bool WriteWholeFile(const std::wstring& path, const std::vector<u8>& bytes);

} // namespace LumoraEngine

#pragma once

// Builders of image files in memory, for the image reader tests and as seeds for fuzzing the
// readers. Each builder writes the picture it is given (rows bottom-up, R, G, B (A) or one grey
// channel) in the stated layout, so a reader's result can be compared with the picture.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class Image;
}

namespace ImageCorpus {

using Bytes = std::vector<LumoraEngine::u8>;

// A deterministic picture with distinct neighbouring pixels (8, 24 or 32 bits).
void MakePicture(LumoraEngine::Image& image, LumoraEngine::u32 width, LumoraEngine::u32 height,
                 LumoraEngine::u32 bits, LumoraEngine::u32 seed = 1);

struct BmpLayout {
    LumoraEngine::u32 bitsPerPixel = 24; // 8 (grey palette), 24 or 32
    LumoraEngine::u32 infoSize = 40;     // 40, 108 or 124
    bool topDown = false;                // negative height, first stored row on top
    LumoraEngine::u32 gap = 0;           // extra bytes between the headers (and palette) and the pixels
    bool bitFields = false;              // 32 bits: compression 3 with the B, G, R, A masks
    LumoraEngine::u32 paletteCount = 0;  // 8 bits: colours used (0 = 256)
    bool dropLastPadding = false;        // the last row without its padding
};
// From an 8-bit picture (8-bit layout; the palette maps index k to grey k) or a picture of the
// layout's depth.
Bytes MakeBmp(const LumoraEngine::Image& picture, const BmpLayout& layout);

struct TgaLayout {
    bool runLength = false;
    bool topLeft = false;    // descriptor bit 5: the first stored row is the top one
    LumoraEngine::u8 idLength = 0;
    bool colourMap = false;  // 8 bits: type 1 with a 256-entry grey map; otherwise type 3 (grey)
};
// From a picture of 8, 24 or 32 bits; bits16 writes a 32-bit picture as 16-bit values (the alpha
// bit from alpha >= 128, each colour's top five bits).
Bytes MakeTga(const LumoraEngine::Image& picture, const TgaLayout& layout, bool bits16 = false);

struct PngLayout {
    int colorType = 2;     // libpng colour types: 0 grey, 2 RGB, 3 palette, 4 grey-alpha, 6 RGBA
    int bitDepth = 8;      // 8 or 16 (grey also 1, 2, 4)
    bool interlaced = false;
    bool transparency = false; // a tRNS chunk (palette: entry 0 half transparent; grey/RGB: colour 0)
};
// Grey and palette layouts take the picture's first channel as the grey level (palette entry k is
// grey k); grey-alpha and RGBA take the alpha of 32-bit pictures (255 otherwise).
Bytes MakePng(const LumoraEngine::Image& picture, const PngLayout& layout);

struct JpegLayout {
    bool progressive = false;
    int quality = 90;
    bool stripEndMarker = false; // the final FF D9 left out
};
// From an 8-bit (grey file) or 24-bit picture.
Bytes MakeJpeg(const LumoraEngine::Image& picture, const JpegLayout& layout);

struct CorpusFile {
    std::string name; // with the extension of its format
    Bytes bytes;
};
// One file of every layout the builders know, each valid.
std::vector<CorpusFile> MakeImageCorpus();
void WriteImageCorpus(const std::filesystem::path& folder);

Bytes ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);

} // namespace ImageCorpus

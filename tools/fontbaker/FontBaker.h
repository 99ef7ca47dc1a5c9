#pragma once

// Bakes a TrueType font with FreeType into a font folder of the data tree: the glyph file
// "font.fnt", the atlas "font.png" (white, coverage in alpha), the material "font.srf" and the
// settings "font.xml". The metrics are chosen so that the text label's layout (cell = size high,
// size x advance factor wide, one unit added to every advance) sets text where FreeType would.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace FontBaker {

struct Options {
    std::filesystem::path fontFile;  // the TrueType file
    std::filesystem::path folder;    // the font folder written (created when missing)
    std::string textureName;         // data-tree name of the atlas without extension, as the material names it
    LumoraEngine::u32 pixelSize = 16; // FreeType's pixel size (em height)
    LumoraEngine::i32 version = 301; // glyph file version: 202, 203, 300 or 301
    std::vector<LumoraEngine::u16> codes; // empty: printable ASCII and 160-255
};

struct Result {
    LumoraEngine::f32 size = 0.0f;        // cell height in units, the font's size
    LumoraEngine::f32 space = 0.0f;       // the space setting of "font.xml"
    LumoraEngine::f32 lineSpacing = 0.0f;
    LumoraEngine::u32 glyphCount = 0;
    LumoraEngine::u32 kerningPairs = 0;
    LumoraEngine::u32 atlasWidth = 0;
    LumoraEngine::u32 atlasHeight = 0;
};

// Throws std::runtime_error with the reason.
Result Bake(const Options& options);

// Writes "fonts.xml" listing (name, folder) pairs.
void WriteFontList(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& fonts);

} // namespace FontBaker

/*
 * Turns a TrueType face into the engine's font files through FreeType. Each wanted character is
 * rendered to a grey bitmap, the cells are packed in shelves into one power-of-two atlas whose
 * alpha holds the coverage, and the glyph table, the kerning pairs, the atlas PNG, an alpha-blend
 * material and an XML with size, space and line spacing are written into the options' folder.
 * Versions 300 and 301 ("extended") change the cell width, where the bitmap is placed, the space
 * formula, and whether kerning is written.
 */
#include "tools/fontbaker/FontBaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "engine/core/TextTools.h"
#include "engine/gui/GUIFontFileWriter.h"
#include "engine/render/Image.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/TextureFileWriters.h"

using namespace LumoraEngine;

namespace FontBaker {

namespace {

// Frees the face before the library that owns it, on every return and on every throw in Bake.
struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face()
    {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

// One character's data: the cell width differs by version, and x and y are the cell's lower-left
// texel in the atlas.
struct Cell {
    u16 code = 0;
    FT_UInt index = 0;
    i32 advance = 0;   // pixels
    i32 left = 0;      // bitmap left bearing
    i32 top = 0;       // bitmap top above the baseline
    u32 width = 0;     // cell width in the atlas
    u32 x = 0;         // atlas position (bottom-up rows)
    u32 y = 0;
    std::vector<u8> coverage; // bitmap rows top-down
    u32 bitmapWidth = 0;
    u32 bitmapRows = 0;
};

bool Extended(i32 version) { return version == 300 || version == 301; }

// %g keeps at most six significant digits and drops trailing zeros: 19 becomes "19".
std::string Number(f32 value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Truncates the file; a failed open or write leaves the stream failed and throws.
void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

Result Bake(const Options& options)
{
    Face ft;
    if (FT_Init_FreeType(&ft.library) != 0) {
        throw std::runtime_error("FreeType cannot start");
    }
    if (FT_New_Face(ft.library, options.fontFile.string().c_str(), 0, &ft.face) != 0) {
        throw std::runtime_error("cannot open the font " + options.fontFile.string());
    }
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(ft.face, 0, options.pixelSize) != 0) {
        throw std::runtime_error("the font has no size " + std::to_string(options.pixelSize));
    }
    const FT_Size_Metrics& metrics = ft.face->size->metrics;
    // Metrics are 26.6 fixed point, so dividing by 64 gives pixels, rounded up: an ascender of 960
    // and a descender of -256 give 15 + 4 = 19 rows.
    const i32 ascent = static_cast<i32>(std::ceil(metrics.ascender / 64.0));
    const i32 descent = static_cast<i32>(std::ceil(-metrics.descender / 64.0));
    // At least one row, so the divisions by height below never divide by zero.
    const u32 height = static_cast<u32>(std::max(1, ascent + descent));
    const bool extended = Extended(options.version);

    std::vector<u16> codes = options.codes;
    if (codes.empty()) {
        // With no codes given, printable ASCII 32 to 126 and 160 to 255 are used: 95 + 96 = 191
        // codes.
        for (u16 c = 32; c < 127; ++c) {
            codes.push_back(c);
        }
        for (u16 c = 160; c < 256; ++c) {
            codes.push_back(c);
        }
    }

    Result result;
    result.size = static_cast<f32>(height);
    result.lineSpacing = static_cast<f32>(metrics.height / 64.0) / static_cast<f32>(height);

    std::vector<Cell> cells;
    // Used only if the space glyph does not load: 16 pixels gives 5.
    i32 spaceAdvance = static_cast<i32>(options.pixelSize / 3);
    for (u16 code : codes) {
        Cell cell;
        cell.code = code;
        cell.index = FT_Get_Char_Index(ft.face, code);
        // Index 0 means the face lacks the character; the space is kept anyway so that its advance
        // is measured.
        if (cell.index == 0 && code != 32) {
            continue; // the face has no such character
        }
        if (FT_Load_Glyph(ft.face, cell.index, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = ft.face->glyph;
        cell.advance = static_cast<i32>(std::lround(slot->advance.x / 64.0));
        if (code == 32) {
            spaceAdvance = cell.advance;
        }
        cell.left = slot->bitmap_left;
        cell.top = slot->bitmap_top;
        cell.bitmapWidth = slot->bitmap.width;
        cell.bitmapRows = slot->bitmap.rows;
        // Only grey bitmaps are copied; any other mode keeps the advance but draws nothing.
        if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            cell.coverage.resize(static_cast<size_t>(cell.bitmapWidth) * cell.bitmapRows);
            for (u32 r = 0; r < cell.bitmapRows; ++r) {
                // Rows are read by pitch, which may be wider than the bitmap.
                const u8* row = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(r) * slot->bitmap.pitch;
                std::copy(row, row + cell.bitmapWidth, cell.coverage.begin() + static_cast<long>(r * cell.bitmapWidth));
            }
        } else {
            cell.bitmapWidth = cell.bitmapRows = 0;
        }
        // Extended fonts place the bitmap at its bearing; older ones draw the advance minus the unit
        // every character adds, bearing inside the cell.
        cell.width = extended ? cell.bitmapWidth : static_cast<u32>(std::max(0, cell.advance - 1));
        cells.push_back(std::move(cell));
    }

    // Shelves of cells with one empty texel around each, from the bottom row up.
    u64 area = 0;
    for (const Cell& cell : cells) {
        // Each cell counts with a one-texel border on every side.
        area += static_cast<u64>(cell.width + 2) * (height + 2);
    }
    u32 width = 64;
    // Doubling until the square is twice the estimated area: 10000 needs 20000, so 64 and 128 are
    // too small and 256 is chosen; 4096 is the upper limit.
    while (static_cast<u64>(width) * width < area * 2 && width < 4096) {
        width *= 2;
    }
    u32 x = 1;
    u32 y = 1;
    for (Cell& cell : cells) {
        // A cell that would pass the right edge starts a new shelf one cell height plus the two
        // border texels higher.
        if (x + cell.width + 1 > width) {
            x = 1;
            y += height + 2;
        }
        cell.x = x;
        cell.y = y;
        x += cell.width + 2;
    }
    u32 atlasHeight = 1;
    // The height is the smallest power of two that still holds the top shelf and its border.
    while (atlasHeight < y + height + 1) {
        atlasHeight *= 2;
    }
    Image atlas;
    atlas.Create(width, atlasHeight, 32, true);
    u8* pixels = atlas.GetData();
    for (u64 i = 0; i < static_cast<u64>(width) * atlasHeight; ++i) {
        // White with zero alpha, so only the coverage written into alpha shows a glyph.
        pixels[4 * i + 0] = pixels[4 * i + 1] = pixels[4 * i + 2] = 255;
        pixels[4 * i + 3] = 0;
    }

    FontFileContents contents;
    contents.version = options.version;
    for (const Cell& cell : cells) {
        // Atlas rows count bottom-up, so the baseline lies descent rows above the cell's bottom.
        const i32 baseline = static_cast<i32>(cell.y) + descent;
        // Older versions shift the bitmap by its bearing inside the cell; extended ones start at
        // column 0 and keep the bearing in xOffset.
        const i32 shift = extended ? 0 : cell.left;
        for (u32 r = 0; r < cell.bitmapRows; ++r) {
            // Bitmap rows run top-down from top rows above the baseline: with a baseline of 5 and
            // a top of 12, row 0 lands at 16 and each next row one lower.
            const i32 row = baseline + cell.top - 1 - static_cast<i32>(r);
            // Rows and columns outside the cell are dropped, so nothing spills into a neighbour.
            if (row < static_cast<i32>(cell.y) || row >= static_cast<i32>(cell.y + height)) {
                continue;
            }
            for (u32 c = 0; c < cell.bitmapWidth; ++c) {
                const i32 column = shift + static_cast<i32>(c);
                if (column < 0 || column >= static_cast<i32>(cell.width)) {
                    continue;
                }
                const u64 at = static_cast<u64>(row) * width + cell.x + static_cast<u32>(column);
                pixels[4 * at + 3] = cell.coverage[static_cast<size_t>(r) * cell.bitmapWidth + c];
            }
        }
        FontFileGlyph glyph;
        glyph.code = cell.code;
        // The cell's lower-left corner and size as fractions of the atlas.
        glyph.u = static_cast<f32>(cell.x) / static_cast<f32>(width);
        glyph.v = static_cast<f32>(cell.y) / static_cast<f32>(atlasHeight);
        glyph.du = static_cast<f32>(cell.width) / static_cast<f32>(width);
        glyph.dv = static_cast<f32>(height) / static_cast<f32>(atlasHeight);
        glyph.advanceFactor = static_cast<f32>(cell.width) / static_cast<f32>(height);
        glyph.xOffset = static_cast<f32>(cell.left);
        glyph.advanceUnits = cell.advance - 1;
        // The space and the no-break space (160) get no drawn quad.
        glyph.drawable = cell.code == 32 || cell.code == 160 ? 0 : 1;
        contents.glyphs.push_back(glyph);
    }

    // Every ordered pair of cells is checked, 191 x 191 = 36481 lookups for the default set.
    if (extended && FT_HAS_KERNING(ft.face)) {
        for (const Cell& a : cells) {
            for (const Cell& b : cells) {
                if (options.version == 300 && (a.code >= 0x80 || b.code >= 0x80)) {
                    continue; // version 300 keeps one byte per code
                }
                FT_Vector delta{};
                if (FT_Get_Kerning(ft.face, a.index, b.index, FT_KERNING_DEFAULT, &delta) != 0) {
                    continue;
                }
                // Rounded to whole pixels; pairs that round to zero are left out.
                const i32 value = static_cast<i32>(std::lround(delta.x / 64.0));
                if (value != 0) {
                    contents.kerning.push_back({a.code, b.code, value});
                }
            }
        }
    }

    // A space advances 2 x space + 1 units in an extended font, size x space + 1 in an older one.
    result.space = extended ? static_cast<f32>(spaceAdvance - 1) * 0.5f
                            : static_cast<f32>(spaceAdvance - 1) / static_cast<f32>(height);
    result.glyphCount = static_cast<u32>(contents.glyphs.size());
    result.kerningPairs = static_cast<u32>(contents.kerning.size());
    result.atlasWidth = width;
    result.atlasHeight = atlasHeight;

    std::filesystem::create_directories(options.folder);
    const std::vector<u8> bytes = BuildFontFile(contents);
    // The files are written in the order fnt, png, srf, xml, each throwing on failure, so a
    // failure leaves the earlier files in place.
    if (!WriteWholeFile((options.folder / "font.fnt").wstring(), bytes)) {
        throw std::runtime_error("cannot write " + (options.folder / "font.fnt").string());
    }
    if (!atlas.SavePNG((options.folder / "font.png").wstring())) {
        throw std::runtime_error("cannot write " + (options.folder / "font.png").string());
    }
    ShaderDescriptor material;
    material.AddTexture(options.textureName, false, true);
    material.SetAlphaBlend();
    if (!material.Save((options.folder / "font.srf").wstring())) {
        throw std::runtime_error("cannot write " + (options.folder / "font.srf").string());
    }
    // shift_ratio is always 1; an extended space advance of 5 gives space 2, and an older one with
    // height 19 gives 4 / 19.
    WriteText(options.folder / "font.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<font size=\"" +
                                               Number(result.size) + "\" space=\"" + Number(result.space) +
                                               "\" shift_ratio=\"1\" line_spacing=\"" +
                                               Number(result.lineSpacing) + "\"/>\n");
    return result;
}

// Names and folders are inserted as given, one line each, and the parent folder is created first.
void WriteFontList(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& fonts)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<fonts>\n";
    for (const auto& [name, folder] : fonts) {
        text += "  <font name=\"" + name + "\" font_folder=\"" + folder + "\"/>\n";
    }
    text += "</fonts>\n";
    std::filesystem::create_directories(path.parent_path());
    WriteText(path, text);
}

} // namespace FontBaker

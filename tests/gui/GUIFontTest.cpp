/*
 * Tests how GUIFont reads font files written through FontFixture. The checks cover which fields
 * each format version reads and how spaces, no-break spaces and kerning pairs are handled. They
 * also cover how malformed files are logged and read only up to the error, and how a multi-frame
 * material splits glyphs into pages. Further tests check that page models are handed out quad by
 * quad and filled by WriteQuad, that GUIFontManager shares fonts by file, and that the fonts in
 * the build's demo data load cleanly. Load builds a font from kPath with the given material, and
 * CountErrors counts logged error lines containing a given text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/MessageManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"
#include "gui/support/FontFixture.h"

using namespace LumoraEngine;
using ::testing::HasSubstr;

namespace {

constexpr const char* kPath = "data\\fonts\\t\\font.fnt";

class GUIFontTest : public GUITest::FontFixture {
protected:
    std::unique_ptr<GUIFont> Load(const ShaderDescriptor& description = ShaderDescriptor())
    {
        return std::make_unique<GUIFont>(camera, kPath, description, false);
    }
    std::unique_ptr<GUIFont> WriteAndLoad(const FontFileContents& contents)
    {
        WriteFont(kPath, contents);
        return Load();
    }
    // Each logged line counts once, however often the text appears in it.
    size_t CountErrors(const std::wstring& part)
    {
        size_t n = 0;
        for (const std::wstring& line : LoggedErrors()) {
            n += line.find(part) != std::wstring::npos ? 1 : 0;
        }
        return n;
    }
};

TEST_F(GUIFontTest, RoundTripsEveryVersion)
{
    struct Case {
        i32 version;
        bool extended;   // x offset, units and kerning read
        bool drawable;   // the file's drawable flags read
        bool kerning;
    };
    // HasExtendedMetrics follows version >= 300 alone, but what is read depends on the exact
    // version. Version 302 reports extended metrics yet reads no x offset, units or kerning, and
    // 250 reads neither drawable flags nor extended fields.
    const Case cases[] = {
        {202, false, true, false}, {203, false, false, false}, {300, true, false, true},
        {301, true, false, true},  {250, false, false, false}, {302, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        FontFileContents contents = MakeContents(c.version, L"BAC");
        contents.kerning = {{'A', 'B', -3}, {'B', 'C', 7}};
        const auto font = WriteAndLoad(contents);
        EXPECT_EQ(font->GetVersion(), c.version);
        EXPECT_EQ(font->HasExtendedMetrics(), c.version >= 300);
        ASSERT_EQ(font->GetGlyphCount(), 3u);
        // File order B, A, C: A is record 1.
        const GUIFontGlyph* a = font->FindGlyph('A');
        ASSERT_NE(a, nullptr);
        // MakeContents places record i at u = i / 16, so A, as record 1, sits at 1/16 (the space
        // test's 'b', at record 3, sits at 3/16).
        EXPECT_FLOAT_EQ(a->u, 1.0f / 16.0f);
        EXPECT_FLOAT_EQ(a->du, 1.0f / 16.0f);
        EXPECT_FLOAT_EQ(a->dv, 1.0f / 8.0f);
        EXPECT_FLOAT_EQ(a->advanceFactor, 0.51f);
        EXPECT_EQ(a->page, 0u);
        EXPECT_EQ(a->drawable, c.drawable ? 1 : 1);
        // B is record 0: when version 202's drawable flags are read its flag is 0, otherwise it
        // reads as drawable.
        EXPECT_EQ(font->FindGlyph('B')->drawable, c.drawable ? 0 : 1);
        EXPECT_FLOAT_EQ(a->xOffset, c.extended ? 1.0f : 0.0f);
        EXPECT_EQ(font->GetGlyphAdvance('A'), c.extended ? 11 : 0);
        // An unknown code gives an advance of 0, and kerning needs the exact ordered pair, so (B,
        // A) gives 0 while (A, B) gives -3.
        EXPECT_EQ(font->GetGlyphAdvance('Z'), 0);
        EXPECT_EQ(font->GetKerning('A', 'B'), c.kerning ? -3 : 0);
        EXPECT_EQ(font->GetKerning('B', 'C'), c.kerning ? 7 : 0);
        EXPECT_EQ(font->GetKerning('B', 'A'), 0);
        EXPECT_EQ(font->FindGlyph('D'), nullptr);
        EXPECT_EQ(font->GetPageCount(), 1u);
        // Only 202 and 203 log one error each (for 203, the deprecation message checked below);
        // messages are cleared after each case so the next count starts from zero.
        EXPECT_TRUE(LoggedErrors().size() == (c.version == 202 || c.version == 203 ? 1u : 0u));
        MessageManager::Instance()->ClearMessages();
    }
}

TEST_F(GUIFontTest, SettingsStartAtTheirDefaults)
{
    const auto font = WriteAndLoad(MakeContents(301, L"a"));
    EXPECT_FLOAT_EQ(font->GetSize(), 1.0f);
    EXPECT_FLOAT_EQ(font->GetSpaceWidth(), 1.0f);
    EXPECT_FLOAT_EQ(font->GetShiftRatio(), 1.0f);
    EXPECT_FLOAT_EQ(font->GetVirtualScale(), 1.0f);
    EXPECT_FLOAT_EQ(font->GetLineSpacing(), 1.2f);
    EXPECT_FALSE(font->GetColor().NotEqual(Color(1.0f, 1.0f, 1.0f, 1.0f)));
}

TEST_F(GUIFontTest, DeprecatedVersionIsLoggedOnce)
{
    const auto font = WriteAndLoad(MakeContents(203, L"ab"));
    EXPECT_EQ(font->GetGlyphCount(), 2u);
    EXPECT_EQ(CountErrors(L"Deprecated 'data\\fonts\\t\\font.fnt' format version, current is 300"), 1u);
}

TEST_F(GUIFontTest, SpaceIsDroppedAndNoBreakSpaceKept)
{
    const auto font = WriteAndLoad(MakeContents(301, L"a \u00a0b"));
    // Four records give three glyphs: the space (32) is dropped while the no-break space (160) is
    // kept, and 'b' keeps the u of its record 3.
    EXPECT_EQ(font->GetGlyphCount(), 3u);
    EXPECT_EQ(font->FindGlyph(32), nullptr);
    ASSERT_NE(font->FindGlyph(160), nullptr);
    EXPECT_FLOAT_EQ(font->FindGlyph('b')->u, 3.0f / 16.0f);
}

TEST_F(GUIFontTest, Version300KerningWidensBytesWithTheirSign)
{
    FontFileContents contents = MakeContents(300, L"AV");
    // In version 300, kerning codes are single bytes widened with their sign: 0xE9 read as a
    // signed byte is -23, which becomes 0xFFE9, so the pair is found under 0xFFE9 and not under
    // 0xE9.
    contents.kerning = {{'A', 'V', -2}, {0xE9, 'x', 4}, {'A', 'V', -5}};
    const auto font = WriteAndLoad(contents);
    EXPECT_EQ(font->GetKerning('A', 'V'), -5); // a repeated pair keeps the later value
    EXPECT_EQ(font->GetKerning(0xFFE9, 'x'), 4);
    EXPECT_EQ(font->GetKerning(0xE9, 'x'), 0);

    contents.version = 301;
    // Version 301 keeps 16-bit codes as they are, and a repeated pair collapses to one entry
    // holding the later value, 1.
    contents.kerning = {{0x4E2D, 0xE9, 9}, {0x4E2D, 0xE9, 1}};
    const auto wide = WriteAndLoad(contents);
    EXPECT_EQ(wide->GetKerning(0x4E2D, 0xE9), 1);
    EXPECT_EQ(wide->GetKerningCount(), 1u);
}

// Files that are refused whole, or read up to the error.
TEST_F(GUIFontTest, BadFilesAreLoggedNeverTrusted)
{
    FontFileContents good300 = MakeContents(300, L"abc");
    good300.kerning = {{'a', 'b', 1}, {'b', 'c', 2}};
    FontFileContents good301 = good300;
    good301.version = 301;
    const std::vector<u8> bytes300 = BuildFontFile(good300);
    const std::vector<u8> bytes301 = BuildFontFile(good301);
    // Glyph records start at byte 17, after the header fields the cases patch (the size at 0, the
    // magic at 4, the glyph count at 13). glyphEnd is where the data after the three glyphs
    // begins, and the kerning cases patch from there.
    const size_t glyphEnd = 17 + 3 * FontFileGlyphSize(300);

    // Writes value little-endian over four bytes starting at at; 9 written at 13, for example,
    // becomes the bytes 9, 0, 0, 0.
    auto patch32 = [](std::vector<u8> bytes, size_t at, u32 value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<u8>(value >> (8 * i));
        }
        return bytes;
    };
    // Rewrites the size field in bytes 0 to 3 with the buffer's new length. A wrong size alone is
    // refused (the first case), so this makes each edited file fail only on the fault it carries.
    auto resize = [](std::vector<u8> bytes) {
        const u32 size = static_cast<u32>(bytes.size());
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<u8>(size >> (8 * i));
        }
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        u32 glyphs;        // glyphs kept
        const wchar_t* message;
    };
    std::vector<u8> shortString = bytes300;
    shortString[glyphEnd + 4] = 2; // first kerning string: one character
    shortString[glyphEnd + 6] = 0;
    shortString.erase(shortString.begin() + static_cast<long>(glyphEnd) + 7);
    std::vector<u8> fewValues = bytes300; // value vector of 1 for 2 pairs
    fewValues = patch32(fewValues, glyphEnd + 4 + 8, 1);
    std::vector<u8> fewCodes = patch32(bytes301, glyphEnd, 3); // 3 codes for 2 pairs
    fewCodes.erase(fewCodes.begin() + static_cast<long>(glyphEnd) + 4 + 12,
                   fewCodes.begin() + static_cast<long>(glyphEnd) + 4 + 16);
    // 30 bytes end 13 bytes into the glyph records.
    const std::vector<u8> truncated(bytes301.begin(), bytes301.begin() + 30);

    const std::wstring incorrect = L"Incorrect 'data\\fonts\\t\\font.fnt' file format";
    // Faults in the header or the glyphs keep no glyph, while faults in the kerning data or the
    // trailing block keep the three glyphs already read. Files cut inside the header or before the
    // trailing block log "Failed to read" instead of the format message.
    const Case cases[] = {
        {"size one byte short", patch32(bytes301, 0, static_cast<u32>(bytes301.size() - 1)), 0, incorrect.c_str()},
        {"wrong magic", [&] { auto b = bytes301; b[4] = 'X'; return b; }(), 0, incorrect.c_str()},
        {"glyph count too large", patch32(bytes301, 13, 9), 0, incorrect.c_str()},
        {"glyph count huge", patch32(bytes301, 13, 0xFFFFFFFFu), 0, incorrect.c_str()},
        {"kerning count huge", patch32(bytes300, glyphEnd, 0x7FFFFFFFu), 3, incorrect.c_str()},
        {"kerning string of one character", resize(shortString), 3, incorrect.c_str()},
        {"fewer values than pairs", fewValues, 3, incorrect.c_str()},
        {"fewer codes than pairs", resize(fewCodes), 3, incorrect.c_str()},
        {"value count huge", patch32(bytes301, glyphEnd + 4 + 16, 0x40000000u), 3, incorrect.c_str()},
        {"cut inside the glyphs", resize(truncated), 0, incorrect.c_str()},
        {"cut inside the header", resize(std::vector<u8>(bytes301.begin(), bytes301.begin() + 11)), 0, L"Failed to read"},
        {"cut before the trailing block", resize(std::vector<u8>(bytes301.begin(), bytes301.end() - 8)), 3,
         L"Failed to read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageManager::Instance()->ClearMessages();
        // The bytes are written as they are, rather than built from contents.
        tree->WriteFile(kPath, c.bytes);
        const auto font = Load();
        EXPECT_EQ(font->GetGlyphCount(), c.glyphs);
        EXPECT_EQ(CountErrors(c.message), 1u);
        // Even a refused file leaves one page.
        EXPECT_EQ(font->GetPageCount(), 1u);
    }

    MessageManager::Instance()->ClearMessages();
    GUIFont missing(camera, "data\\fonts\\none\\font.fnt", ShaderDescriptor(), false);
    EXPECT_EQ(missing.GetGlyphCount(), 0u);
    EXPECT_EQ(LoggedErrors().size(), 1u);
}

TEST_F(GUIFontTest, MultiFrameMaterialPutsGlyphsOnTheirIndexPage)
{
    ShaderDescriptor description;
    // Four numbered frames make four pages, and each glyph's page is its record index in the file.
    // In "ab cdef", 'c' is record 3, counting the dropped space, while 'd', 'e' and 'f' at records
    // 4 to 6 have no frame.
    description.AddNumberedFrames("data\\fonts\\t\\page0", 4, 0.0f, false, true);
    WriteFont(kPath, MakeContents(301, L"ab cdef"));
    GUIFont font(camera, kPath, description, true);
    EXPECT_EQ(font.GetPageCount(), 4u);
    EXPECT_EQ(font.FindGlyph('a')->page, 0u);
    EXPECT_EQ(font.FindGlyph('c')->page, 3u); // the dropped space still counts
    // Glyphs beyond the material's frames have no page to be drawn from: dropped, logged once.
    EXPECT_EQ(font.FindGlyph('d'), nullptr);
    EXPECT_EQ(font.FindGlyph('f'), nullptr);
    EXPECT_EQ(CountErrors(L"has 3 glyphs beyond the material's 4 frames"), 1u);

    // Glyph at file index 1 and 3: two pages, two models.
    font.ResetPages();
    // Counting b, c, b asks for two quads on page 1 and one on page 3. TakePageQuad then gives
    // each page its own model and numbers that page's quads from 0, so the second b gets quad 1 on
    // the same model as the first.
    for (wchar_t c : {L'b', L'c', L'b'}) {
        font.CountPageCharacter(font.FindGlyph(static_cast<u16>(c))->page);
    }
    Model* m[3] = {};
    u32 q[3] = {};
    font.TakePageQuad(1, m[0], q[0]);
    font.TakePageQuad(3, m[1], q[1]);
    font.TakePageQuad(1, m[2], q[2]);
    EXPECT_EQ(m[0], m[2]);
    EXPECT_NE(m[0], m[1]);
    EXPECT_EQ(q[0], 0u);
    EXPECT_EQ(q[2], 1u);
    std::vector<Model*> models;
    font.CollectPageModels(models);
    // One model comes back per used page, in page order, each with its stage animation set to its
    // page (3 here) and four vertices per counted quad: 2 x 4 = 8.
    EXPECT_EQ(models, (std::vector<Model*>{m[0], m[1]}));
    EXPECT_EQ(m[1]->GetShaderDescriptor()->GetStageAnimation(0)->GetFrameIndex(), 3);
    EXPECT_EQ(m[0]->GetVertexBuffer()->GetVertexCount(), 8u);
    for (Model* model : models) {
        ModelManager::Instance()->DestroyModel(model);
    }
}

TEST_F(GUIFontTest, MaterialWithoutStagesHasOnePage)
{
    WriteFont(kPath, MakeContents(301, L"abc"));
    GUIFont font(camera, kPath, ShaderDescriptor(), true);
    EXPECT_EQ(font.GetPageCount(), 1u);
    font.ResetPages();
    font.CountPageCharacter(0);
    Model* model = nullptr;
    // Starts at 7, so the check below shows that TakePageQuad writes the index 0.
    u32 quad = 7;
    font.TakePageQuad(0, model, quad);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(quad, 0u);
    ModelManager::Instance()->DestroyModel(model);
}

TEST_F(GUIFontTest, ThreeCharactersOnOnePageMakeOneModelOfThreeQuads)
{
    const auto font = WriteAndLoad(MakeContents(301, L"abc"));
    font->ResetPages();
    for (int i = 0; i < 3; ++i) {
        font->CountPageCharacter(0);
    }
    Model* models[3] = {};
    u32 quads[3] = {};
    for (int i = 0; i < 3; ++i) {
        font->TakePageQuad(0, models[i], quads[i]);
        EXPECT_EQ(quads[i], static_cast<u32>(i));
    }
    Model* model = models[0];
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(models[1], model);
    // The mask keeps the low 22 bits, which must equal TextModelFlags; higher bits are not
    // compared.
    EXPECT_EQ(model->GetFlags() & 0x3FFFFF, GUIFont::TextModelFlags);
    EXPECT_EQ(model->GetVertexBuffer()->GetVertexCount(), 12u);
    IndexBuffer* indices = model->GetIndexBuffer();
    ASSERT_EQ(indices->GetCapacity(), 18u);
    // Quad q uses the indices 4q + {0, 1, 2, 2, 1, 3}; for quad 1 that gives 4, 5, 6, 6, 5, 7 in
    // index slots 6 to 11.
    const u32 expected[6] = {4, 5, 6, 6, 5, 7};
    for (u32 i = 0; i < 6; ++i) {
        EXPECT_EQ(indices->GetIndex(6 + i), expected[i]);
    }

    // Quad 1 at (10.7, -3.5), 8.6 x 12.2, truncated towards zero.
    const GUIFontGlyph& glyph = *font->FindGlyph('b');
    VertexBuffer* buffer = model->GetVertexBuffer();
    auto* vertices = buffer->LockVertices<ColouredVertex>(0, 12);
    // Positions truncate toward zero: x 10.7 gives 10, top -3.5 gives -3, right 10.7 + 8.6 = 19.3
    // gives 19, and bottom -3.5 + 12.2 = 8.7 gives 8. Quad 1's vertices start at 4 and run
    // left-bottom, left-top, right-bottom, right-top, with v + dv at the bottom.
    GUIFont::WriteQuad(glyph, model, vertices, 1, 10.7f, -3.5f, 8.6f, 12.2f, Color(1.0f, 0.0f, 0.0f, 0.5f));
    // Quad 1 of three leaves the buffer locked for the quads still to come.
    EXPECT_TRUE(buffer->IsLocked());
    const ColouredVertex* v = vertices + 4;
    const f32 want[4][4] = {{10, 8, glyph.u, glyph.v + glyph.dv},
                            {10, -3, glyph.u, glyph.v},
                            {19, 8, glyph.u + glyph.du, glyph.v + glyph.dv},
                            {19, -3, glyph.u + glyph.du, glyph.v}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].position.x, want[i][0]);
        EXPECT_FLOAT_EQ(v[i].position.y, want[i][1]);
        EXPECT_FLOAT_EQ(v[i].position.z, 0.0f);
        EXPECT_FLOAT_EQ(v[i].normal.z, 1.0f);
        EXPECT_FLOAT_EQ(v[i].u, want[i][2]);
        EXPECT_FLOAT_EQ(v[i].v, want[i][3]);
        EXPECT_EQ(v[i].color, buffer->PackColor(Color(1.0f, 0.0f, 0.0f, 0.5f)));
    }
    // The last quad unlocks and bounds the model.
    GUIFont::WriteQuad(glyph, model, vertices, 2, 30.0f, 0.0f, 5.0f, 5.0f, Color(1.0f));
    // Writing quad 2, the last one, unlocked the buffer, and the bound reaches x = 30 + 5 = 35.
    EXPECT_FALSE(buffer->IsLocked());
    EXPECT_FLOAT_EQ(model->GetBoundingBox().GetMax().x, 35.0f);
    ModelManager::Instance()->DestroyModel(model);
}

TEST_F(GUIFontTest, ManagerSharesFontsByFileAndDeletesWithTheLastName)
{
    WriteFont(kPath, MakeContents(301, L"a"));
    {
        GUIFontManager manager(camera);
        GUIFont* first = manager.AddFont("one", kPath, ShaderDescriptor(), false);
        ASSERT_NE(first, nullptr);
        // A name already in use is refused even for another file, while a new name on an already
        // loaded file returns the same font, so only one font is counted.
        EXPECT_EQ(manager.AddFont("one", "data\\other.fnt", ShaderDescriptor(), false), nullptr);
        EXPECT_EQ(manager.AddFont("two", kPath, ShaderDescriptor(), false), first);
        EXPECT_EQ(manager.GetFontCount(), 1u);
        EXPECT_EQ(manager.GetFont("three"), nullptr);
        // Removing a name frees only that name: the font stays under "two" until its last name
        // goes and the count drops to 0.
        EXPECT_TRUE(manager.RemoveFont("one"));
        EXPECT_FALSE(manager.RemoveFont("one"));
        EXPECT_EQ(manager.GetFont("two"), first);
        EXPECT_EQ(manager.GetFontCount(), 1u);
        EXPECT_TRUE(manager.RemoveFont("two"));
        EXPECT_EQ(manager.GetFontCount(), 0u);
        // A new name on the same file loads it anew; the destructor deletes it once.
        GUIFont* again = manager.AddFont("one", kPath, ShaderDescriptor(), false);
        EXPECT_NE(again, nullptr);
        EXPECT_EQ(manager.AddFont("alias", kPath, ShaderDescriptor(), false), again);
    }
}

} // namespace

namespace {

// The demo data tree of the build holds both fonts baked from DejaVu.
TEST_F(GUIFontTest, DemoFontsHaveEveryPrintableAsciiGlyph)
{
    for (const char* folder : {"demo", "console"}) {
        SCOPED_TRACE(folder);
        // The fonts are read from the game data folder under LM_BINARY_DIR.
        const std::string base = std::string(LM_BINARY_DIR) + "/game/data/fonts/" + folder + "/";
        ShaderDescriptor material(base + "font.srf");
        ASSERT_EQ(material.GetStageCount(), 1u);
        EXPECT_TRUE(material.blending);
        GUIFont font(camera, base + "font.fnt", material, false);
        EXPECT_EQ(font.GetVersion(), 301);
        EXPECT_EQ(font.FindGlyph(' '), nullptr);
        // Every printable ASCII code from 33 to 126 must have a glyph with a positive advance and
        // width, while the space has none and the no-break space has one.
        for (u16 code = 33; code < 127; ++code) {
            const GUIFontGlyph* glyph = font.FindGlyph(code);
            ASSERT_NE(glyph, nullptr) << code;
            EXPECT_GT(glyph->advanceUnits, 0) << code;
            EXPECT_GT(glyph->du, 0.0f) << code;
        }
        EXPECT_NE(font.FindGlyph(160), nullptr);
    }
    // Loading both fonts logs no error.
    EXPECT_TRUE(LoggedErrors().empty());
}

} // namespace

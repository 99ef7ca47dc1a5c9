#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontFileWriter.h"
#include "engine/render/ShaderDescriptor.h"
#include "gui/support/LabelFixture.h"

using namespace LumoraEngine;

namespace {

class GUITextLabelLayoutTest : public GUITest::LabelFixture {
protected:
    // x of every character, y of every character.
    static std::vector<f32> Xs(const GUITextLabel& label)
    {
        std::vector<f32> xs;
        for (const auto& c : label.GetCharacters()) {
            xs.push_back(c.x);
        }
        return xs;
    }
    static std::vector<f32> Ys(const GUITextLabel& label)
    {
        std::vector<f32> ys;
        for (const auto& c : label.GetCharacters()) {
            ys.push_back(c.y);
        }
        return ys;
    }
    static void ExpectBounds(const BoundingBox& box, f32 x0, f32 y0, f32 x1, f32 y1)
    {
        EXPECT_FLOAT_EQ(box.GetMin().x, x0);
        EXPECT_FLOAT_EQ(box.GetMin().y, y0);
        EXPECT_FLOAT_EQ(box.GetMax().x, x1);
        EXPECT_FLOAT_EQ(box.GetMax().y, y1);
    }
};

// Older font, size 10: a glyph is 5 wide and advances 6, a blank is 4 wide and advances 5.
TEST_F(GUITextLabelLayoutTest, AlignmentFlags)
{
    struct Case {
        u32 flags;
        f32 dx;
        f32 y; // bottom of the line
    };
    const Case cases[] = {
        {0, 0, 0}, {0x4 | 0x20, 0, 0}, {0x1 | 0x10, 9, 20}, {0x8, 18, 0}, {0x2, 0, 10}, {0x1 | 0x8 | 0x2 | 0x10, 18, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        GUITextLabel* label = MakeLabel(Vector2(40.0f, 30.0f), L"aa a");
        label->SetAlignment(c.flags);
        ExpectBounds(label->PrepareText(), c.dx, c.y, c.dx + 22.0f, c.y + 10.0f);
        EXPECT_EQ(Xs(*label), (std::vector<f32>{c.dx, c.dx + 6, c.dx + 12, c.dx + 17}));
        EXPECT_FLOAT_EQ(label->GetCharacters()[2].width, 4.0f);
        EXPECT_FLOAT_EQ(label->GetRenderRecords()[3].x, c.dx + 17);
        EXPECT_FLOAT_EQ(label->GetRenderRecords()[3].y, c.y);
    }
}

// Extended font: 7 units plus one per glyph, x offset 1, kerning A V -2, a blank advances 2 x 2 + 1.
TEST_F(GUITextLabelLayoutTest, ExtendedMetricsKerningAndOffsets)
{
    GUITextLabel* label = MakeLabel(Vector2(100.0f, 30.0f), L"AV A", "ext");
    ExpectBounds(label->PrepareText(), 1, 0, 26, 10);
    EXPECT_EQ(Xs(*label), (std::vector<f32>{1, 7, 14, 20}));
    EXPECT_FLOAT_EQ(label->GetCharacters()[0].width, 6.0f);
    // Right alignment moves the line by the box width minus its extent (25).
    label->SetAlignment(0x8);
    ExpectBounds(label->PrepareText(), 76, 0, 101, 10);
}

TEST_F(GUITextLabelLayoutTest, LinesAndSpacing)
{
    GUITextLabel* label = MakeLabel(Vector2(100.0f, 60.0f), L"a\na");
    label->SetLineSpacing(1.5f);
    ExpectBounds(label->PrepareText(), 0, 0, 5, 25);
    EXPECT_EQ(Ys(*label)[0], 15.0f);
    EXPECT_EQ(Ys(*label)[2], 0.0f);
    EXPECT_EQ(label->GetLineCount(), 2u);
    // An empty line keeps its height: the text holds a blank there.
    label->SetText(L"a\n\na");
    label->PrepareText();
    EXPECT_EQ(label->GetLineCount(), 3u);
    EXPECT_FLOAT_EQ(label->GetTextBounds().GetMax().y, 40.0f);
    label->SetText(L"");
    EXPECT_EQ(label->GetLineCount(), 0u);
}

TEST_F(GUITextLabelLayoutTest, WordWrap)
{
    struct Case {
        const char* what;
        const wchar_t* text;
        f32 width;
        bool hard;
        const wchar_t* noBreak;
        std::vector<f32> xs;
        u32 lines;
    };
    const Case cases[] = {
        {"at the last blank", L"aa aa", 20, false, L"", {0, 6, 12, 0, 6}, 2},
        {"a long word overflows", L"aaaaaa", 20, false, L"", {0, 6, 12, 18, 24, 30}, 1},
        {"the first two characters never break", L"aa", 1, false, L"", {0, 6}, 1},
        {"hard line break inside a word", L"aaaaaa", 20, true, L"", {0, 6, 12, 0, 6, 12}, 2},
        {"no line starts with a no-break letter", L"aaa!", 20, false, L"!", {0, 6, 0, 6}, 2},
        {"without blanks before any other glyph", L"abab", 20, false, L"!", {0, 6, 12, 0}, 2},
        // With no-break letters set a line still ends at its last blank rather than inside a word.
        {"at the last blank before a break inside a word", L"a aaa", 25, false, L"!", {0, 6, 0, 6, 12}, 2},
        // The candidate before a line's first character is not used: the line overflows instead of
        // ending the same empty line for ever.
        {"hard line break in a box of width 0", L"aaaa", 0, true, L"", {0, 6, 0, 0}, 3},
        {"no-break letters in a box of width 0", L"a!a!a!", 0, false, L"!", {0, 6, 0, 6, 0, 6}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GUITextLabel* label = MakeLabel(Vector2(c.width, 100.0f), c.text);
        label->SetWordWrap(true);
        label->SetHardLineBreak(c.hard);
        label->SetNoBreakLetters(c.noBreak);
        label->PrepareText();
        EXPECT_EQ(Xs(*label), c.xs);
        EXPECT_EQ(label->GetLineCount(), c.lines);
    }
}

// Fonts baked from outline faces carry a glyph for the blank: a line still ends at the last blank,
// never inside a word ("...hides in t" / "he study").
TEST_F(GUITextLabelLayoutTest, WordWrapAtBlanksThatHaveGlyphs)
{
    struct Case {
        i32 version;
        const wchar_t* text;
        std::vector<f32> xs;
    };
    const Case cases[] = {
        {203, L"aa aa", {0, 6, 12, 0, 6}},
        {301, L"AV AV", {1, 7, 14, 1, 7}},
    };
    ShaderDescriptor material;
    material.SetAlphaBlend();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        FontFileContents contents;
        contents.version = c.version;
        for (wchar_t code : std::wstring(L"aAV ")) {
            FontFileGlyph glyph;
            glyph.code = static_cast<u16>(code);
            glyph.du = 0.25f;
            glyph.dv = 0.25f;
            glyph.advanceFactor = code == L' ' ? 0.4f : (c.version == 301 ? 0.6f : 0.5f);
            glyph.xOffset = code == L' ' ? 0.0f : 1.0f;
            glyph.advanceUnits = code == L' ' ? 0 : 7;
            contents.glyphs.push_back(glyph);
        }
        contents.kerning = {{'A', 'V', -2}};
        const std::string name = "blank" + std::to_string(c.version);
        WriteFont("data\\fonts\\" + name + "\\font.fnt", contents);
        GUIFont* font = fonts->AddFont(name, "data\\fonts\\" + name + "\\font.fnt", material, false);
        ASSERT_NE(font, nullptr);
        font->SetSize(10.0f);
        font->SetSpaceWidth(c.version == 301 ? 2.0f : 0.4f);
        GUITextLabel* label = MakeLabel(Vector2(20.0f, 100.0f), c.text, name);
        label->SetWordWrap(true);
        label->PrepareText();
        EXPECT_EQ(Xs(*label), c.xs);
        EXPECT_EQ(label->GetLineCount(), 2u);
    }
}

TEST_F(GUITextLabelLayoutTest, WrappedLinesStackDownwards)
{
    GUITextLabel* label = MakeLabel(Vector2(20.0f, 100.0f), L"aa aa");
    label->SetWordWrap(true);
    // The first line ends at its last glyph, before the blank.
    ExpectBounds(label->PrepareText(), 0, 0, 11, 22);
    EXPECT_EQ(Ys(*label), (std::vector<f32>{12, 12, 12, 0, 0}));
}

TEST_F(GUITextLabelLayoutTest, FixedFontHeight)
{
    oldFont->SetSize(40.0f);
    GUITextLabel* label = MakeLabel(Vector2(100.0f, 100.0f), L"ab");
    label->SetFontSize(20.0f);
    label->PrepareText();
    // Takes effect at the next layout only.
    EXPECT_FLOAT_EQ(label->GetCharacters()[0].height, 20.0f);
    label->SetFontSize(10.0f);
    label->PrepareText();
    EXPECT_FLOAT_EQ(label->GetCharacters()[0].height, 20.0f);
    label->SetLineSpacing(1.0f);
    label->PrepareText();
    EXPECT_FLOAT_EQ(label->GetCharacters()[0].height, 10.0f);
    EXPECT_FLOAT_EQ(label->GetCharacters()[1].x, 5.25f); // 20 x 0.25 + one unit at scale 0.25
}

// Size 100: ten glyphs are 9 x 51 + 50 = 509 wide at scale 1; the floor is 800 / 100 = 8%.
TEST_F(GUITextLabelLayoutTest, AutoFit)
{
    oldFont->SetSize(100.0f);
    struct Case {
        f32 width;
        f32 scale;
    };
    for (const Case& c : {Case{509.0f, 1.0f}, Case{372.0f, 0.73f}, Case{10.0f, 0.08f}}) {
        SCOPED_TRACE(c.width);
        GUITextLabel* label = MakeLabel(Vector2(c.width, 200.0f), L"aaaaaaaaaa");
        label->SetAutoFit(true);
        label->PrepareText();
        EXPECT_FLOAT_EQ(label->GetFittedScale(), c.scale);
    }
}

TEST_F(GUITextLabelLayoutTest, AutoFitWithoutPositiveSizeStartsAtOnePercent)
{
    // 23 units x scale wide, 10 high: in a 1 x 1 box the text fits at 4%.
    for (const wchar_t* text : {L"aaaa{rule scale(0)}{a}", L"aaaa{rule scale(-3)}{a}"}) {
        GUITextLabel* label = MakeLabel(Vector2(1.0f, 1.0f), text);
        label->SetAutoFit(true);
        label->PrepareText();
        EXPECT_FLOAT_EQ(label->GetFittedScale(), 0.04f);
    }
    // A font of size 0 still adds one unit per character.
    oldFont->SetSize(0.0f);
    GUITextLabel* label = MakeLabel(Vector2(1.0f, 1.0f), L"aaaa");
    label->SetAutoFit(true);
    label->PrepareText();
    EXPECT_FLOAT_EQ(label->GetFittedScale(), 0.33f);
}

TEST_F(GUITextLabelLayoutTest, MeasureTextUsesTheLabelsSettingsInACopy)
{
    GUITextLabel* label = MakeLabel(Vector2(100.0f, 30.0f), L"a");
    label->SetAlignment(0x1);
    label->PrepareText();
    const BoundingBox box = label->MeasureText(L"aa a");
    EXPECT_FLOAT_EQ(box.GetMin().x, 39.0f);
    EXPECT_FLOAT_EQ(box.GetMax().x - box.GetMin().x, 22.0f);
    EXPECT_EQ(label->GetText(), L"a");
    EXPECT_EQ(label->GetCharacters().size(), 1u);
}

// Three labels fitting at 100%, 85% and 60% of their own boxes.
TEST_F(GUITextLabelLayoutTest, GroupsShareTheSmallestFittedScale)
{
    oldFont->SetSize(100.0f);
    GUITextLabel* members[3] = {MakeLabel(Vector2(600.0f, 200.0f), L"a"),
                                MakeLabel(Vector2(433.0f, 200.0f), L"aaaaaaaaaa"),
                                MakeLabel(Vector2(305.5f, 200.0f), L"aaaaaaaaaa")};
    for (GUITextLabel* label : members) {
        label->SetGroup("menu");
    }
    EXPECT_EQ(groups.GetGroup("menu").size(), 3u);
    members[0]->PrepareText();
    for (GUITextLabel* label : members) {
        EXPECT_FLOAT_EQ(label->GetFittedScale(), 0.6f);
        EXPECT_FALSE(label->GetAutoFit());
        label->PrepareText();
        EXPECT_FLOAT_EQ(label->GetFittedScale(), 0.6f);
    }
    // Each member lays out at the common scale at its next preparation.
    members[0]->PrepareText();
    EXPECT_FLOAT_EQ(members[0]->GetCharacters()[0].height, 60.0f);

    // Leaving: the others keep their scale until their next pass.
    members[2]->SetGroup("");
    EXPECT_FALSE(members[2]->HasGroup());
    EXPECT_EQ(groups.GetGroup("menu").size(), 2u);
    EXPECT_FLOAT_EQ(members[1]->GetFittedScale(), 0.6f);
    members[1]->SetText(L"aaaaaaaaaa ");
    members[1]->PrepareText();
    EXPECT_FLOAT_EQ(members[1]->GetFittedScale(), 0.78f); // 550 units wide in 433
    EXPECT_FLOAT_EQ(members[2]->GetFittedScale(), 0.6f);
    // The same name again: joined at the end of the list and the group marked.
    members[0]->SetGroup("menu");
    EXPECT_EQ(groups.GetGroup("menu").back(), members[0]);
    EXPECT_EQ(groups.GetGroupName(members[0]), "menu");
    EXPECT_TRUE(groups.GetGroup("").empty());
    EXPECT_TRUE(groups.GetGroup("nothing").empty());
}

} // namespace

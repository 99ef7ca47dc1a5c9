#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/MessageManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"
#include "gui/support/LabelFixture.h"

using namespace LumoraEngine;

namespace {

class GUITextLabelTest : public GUITest::LabelFixture {
protected:
    void SetUp() override
    {
        LabelFixture::SetUp();
        MessageManager::Instance()->ClearMessages();
    }
    static void ExpectColor(const Color& color, const Color& want)
    {
        EXPECT_FALSE(color.NotEqual(want)) << color.r << " " << color.g << " " << color.b << " " << color.a;
    }
};

TEST_F(GUITextLabelTest, MarkupRuns)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* shown;
        size_t runs;
    };
    const Case cases[] = {
        {L"{rule color(1 0 0 1)}{Red} rest", L"Red rest", 1},
        {L"ab {rule scale(2)xyz", L"ab ", 1},   // header without "}": the rest is swallowed
        {L"{rule}{abc", L"ab", 1},              // body without "}": the last character is lost
        {L"{rule}x{abc}", L"{abc", 1},          // the character after the header is skipped, whatever it is
        {L"x{rule}", L"x", 1},                  // a run at the end: start past the end, empty
        {L"{rule}}tail", L"tail", 1},
        {L"{rule", L"", 1},
        {L"a{b}c", L"a{b}c", 0},                // braces outside runs are shown
        {L"{rule}{a}{rule}{b}c", L"abc", 2},
        {L"", L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        GUITextLabel* label = MakeLabel(Vector2(100.0f, 20.0f), c.text);
        label->PrepareText();
        EXPECT_EQ(Shown(*label), c.shown);
        EXPECT_EQ(label->GetRunStyles().size(), c.runs);
        EXPECT_EQ(label->GetRenderRecords().size(), label->GetCharacters().size());
    }
}

TEST_F(GUITextLabelTest, RunOptionsMakeTheirStyles)
{
    GUITextLabel* label = MakeLabel(Vector2(100.0f, 20.0f),
                                    L"{rule color(1 0 0 1)}{ab}b{rule id(n) font(ext) scale(2) color(0,0.5;1)}{A}"
                                    L"{rule font(nofont)}{X}");
    label->SetColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    label->PrepareText();
    ASSERT_EQ(Shown(*label), L"abbAX");
    const auto& chars = label->GetCharacters();
    const auto& render = label->GetRenderRecords();
    ExpectColor(render[0].color, Color(1.0f, 0.0f, 0.0f, 1.0f));
    ExpectColor(render[2].color, Color(0.0f, 1.0f, 0.0f, 1.0f)); // plain text keeps the default style
    ExpectColor(render[3].color, Color(0.0f, 0.5f, 1.0f, 0.0f)); // three numbers: alpha 0
    EXPECT_FLOAT_EQ(render[3].scale, 2.0f);
    EXPECT_EQ(chars[3].style->font, extFont);
    EXPECT_EQ(chars[3].style->id, "n");
    EXPECT_EQ(chars[0].style->font, oldFont); // runs copy the default style
    EXPECT_EQ(chars[4].style->font, nullptr); // unknown font: not drawn, not laid out, not reported
    EXPECT_EQ(chars[4].pageModel, nullptr);
    EXPECT_EQ(label->GetPageModels().size(), 2u);
    EXPECT_TRUE(LoggedErrors().empty());
    // 'R', 'e', 'd' have no glyph in the old font: reported once each, as visible characters.
    label->SetText(L"R b");
    label->PrepareText();
    const auto errors = LoggedErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::HasSubstr(L"GUITextLabel::UpdateCharacters: unknown character 'R' (code: 0x52) "
                                              L"in font:  text: R b"));
}

TEST_F(GUITextLabelTest, TextIsNormalised)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* stored;
    };
    const Case cases[] = {
        {L"a\n", L"a\n "},
        {L"a\r\nb", L"a\nb"},
        {L"a\n\nb", L"a\n \nb"},
        {L"\n\n\n", L"\n \n\n "},
        {L"a\n\n\n\nb", L"a\n \n\n \nb"},
        {L"\r\n\r\n", L"\n \n "},
        {L"\n\nx\n\n\nx", L"\n \nx\n \n\nx"},
        {L"a\r\n", L"a\n "},
        {L"", L""},
    };
    for (const Case& c : cases) {
        GUITextLabel* label = MakeLabel(Vector2(100.0f, 20.0f), c.text);
        EXPECT_EQ(label->GetText(), c.stored);
    }
}

// An option counts only in its run's header; its argument ends at the first ")" behind it, or at the
// next run's "{rule" when that comes first. Colours are read up to their fourth number wherever it
// lies.
TEST_F(GUITextLabelTest, OptionArgumentsEndAtTheNextRun)
{
    struct Case {
        const wchar_t* text;
        const char* id;
        Color color;
        f32 scale;
    };
    const Case cases[] = {
        {L"{rule id(x}{a}{rule}{b})", "x}{a}", Color(1, 1, 1, 1), 1.0f},
        {L"{rule id(x}{a} tail) {rule}{b}", "x}{a} tail", Color(1, 1, 1, 1), 1.0f},
        {L"{rule id(ab}{c}", "ab}{c}", Color(1, 1, 1, 1), 1.0f},
        {L"{rule}{a id(x) scale(2)}", "", Color(1, 1, 1, 1), 1.0f},
        {L"{rule scale(3}{a}{rule}{b})", "", Color(1, 1, 1, 1), 3.0f},
        {L"{rule color(1}{ }{rule 5 6}{y})", "", Color(1, 0, 5, 6), 1.0f},
        {L"{rule color(0.5 0.25}{a}) 1 1 {rule}{b}", "", Color(0.5f, 0.25f, 0, 0), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        GUITextLabel* label = MakeLabel(Vector2(100.0f, 20.0f), c.text, "");
        label->PrepareText();
        ASSERT_FALSE(label->GetRunStyles().empty());
        const GUITextStyle& style = *label->GetRunStyles()[0];
        EXPECT_EQ(style.id, c.id);
        ExpectColor(style.color, c.color);
        EXPECT_FLOAT_EQ(style.scale, c.scale);
    }
}

// Each unknown character's report quotes the whole text; a pass reports the first 16 and counts the
// rest in one line.
TEST_F(GUITextLabelTest, UnknownCharactersBeyondSixteenAreCounted)
{
    GUITextLabel* label = MakeLabel(Vector2(100.0f, 20.0f), std::wstring(20, L'R') + L"ab");
    label->PrepareText();
    const auto errors = LoggedErrors();
    ASSERT_EQ(errors.size(), 17u);
    EXPECT_THAT(errors[15], testing::HasSubstr(L"unknown character 'R' (code: 0x52) in font:  text: RRRR"));
    EXPECT_THAT(errors[16], testing::HasSubstr(L"GUITextLabel::UpdateCharacters: 4 more unknown characters not "
                                               L"reported"));
}

TEST_F(GUITextLabelTest, SameTextTwiceDoesNotParseAgain)
{
    GUITextLabel* label = MakeLabel(Vector2(100.0f, 20.0f), L"ab");
    label->PrepareText();
    label->SetCharacterAlpha(1, 0.25f);
    label->SetText(L"ab");
    label->PrepareText();
    EXPECT_FLOAT_EQ(label->GetRenderRecords()[1].color.a, 0.25f);
    label->SetCharacterAlpha(7, 0.5f); // beyond the characters: ignored
    label->SetText(L"ba");
    label->PrepareText();
    EXPECT_FLOAT_EQ(label->GetRenderRecords()[1].color.a, 1.0f);
}

TEST_F(GUITextLabelTest, StyleById)
{
    GUITextLabel* label = MakeLabel(Vector2(100.0f, 20.0f), L"a{rule font(old) id(name)}{b}");
    label->PrepareText();
    const f32 x = label->GetCharacters()[1].x;
    label->SetStyleColor("name", Color(1.0f, 0.0f, 0.0f, 1.0f));
    ExpectColor(label->GetStyleColor("name"), Color(1.0f, 0.0f, 0.0f, 1.0f));
    ExpectColor(label->GetRenderRecords()[1].color, Color(1.0f, 0.0f, 0.0f, 1.0f));
    ExpectColor(label->GetRenderRecords()[0].color, Color(1.0f, 1.0f, 1.0f, 1.0f));
    // Recolouring lays nothing out again: a moved character stays where it was put.
    const_cast<GUITextCharacter&>(label->GetCharacters()[1]).x = 77.0f;
    label->PrepareText();
    EXPECT_FLOAT_EQ(label->GetCharacters()[1].x, 77.0f);
    label->SetStyleScale("name", 2.0f);
    label->PrepareText();
    EXPECT_FLOAT_EQ(label->GetCharacters()[1].x, x);
    EXPECT_FLOAT_EQ(label->GetCharacters()[1].height, 20.0f);

    ExpectColor(label->GetStyleColor("none"), Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(label->GetStyleScale("none"), 1.0f);
    EXPECT_FLOAT_EQ(label->GetStyleShiftRatio("none"), 1.0f);
    label->SetStyleColor("none", Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(label->FindStyle("none"), nullptr);
}

TEST_F(GUITextLabelTest, QuadsAreWrittenAndAFadeWritesItsLastColours)
{
    GUITextLabel* label = MakeLabel(Vector2(100.0f, 20.0f), L"aba");
    label->SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(label->PrepareRender());
    ASSERT_EQ(label->GetPageModels().size(), 1u);
    Model* page = label->GetPageModels()[0];
    EXPECT_EQ(page->GetVertexBuffer()->GetVertexCount(), 12u);
    EXPECT_TRUE(page->IsVisible());
    EXPECT_FLOAT_EQ(page->GetDepth(), label->GetDepth() - 0.005f);
    const auto* v = reinterpret_cast<const ColouredVertex*>(page->GetVertexBuffer()->GetVertexData());
    // Second character: x 6 .. 11, y 0 .. 10 (the text's lowest point on the box's bottom).
    EXPECT_FLOAT_EQ(v[5].position.x, 6.0f);
    EXPECT_FLOAT_EQ(v[5].position.y, 0.0f);
    EXPECT_FLOAT_EQ(v[6].position.x, 11.0f);
    EXPECT_FLOAT_EQ(v[6].position.y, 10.0f);
    EXPECT_FLOAT_EQ(page->GetVertexBuffer()->GetVertexColor(5).r, 1.0f);
    EXPECT_FLOAT_EQ(page->GetVertexBuffer()->GetVertexAlpha(5), 1.0f);

    label->SetAlpha(0.0f);
    label->RefreshAlpha();
    ASSERT_TRUE(label->PrepareRender());
    EXPECT_FLOAT_EQ(page->GetVertexBuffer()->GetVertexAlpha(5), 0.0f);
    EXPECT_FALSE(page->IsVisible());
    // Written once: a colour set later stays out of the quads while the label is transparent.
    label->SetColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(label->PrepareRender());
    EXPECT_FLOAT_EQ(page->GetVertexBuffer()->GetVertexColor(5).r, 1.0f);
}

// More quads on one page than a 16-bit index counts: every character gets its own quad, in order,
// and the page's vertices are left unlocked for drawing.
TEST_F(GUITextLabelTest, TextBeyondSixtyFiveThousandCharactersDrawsEveryCharacter)
{
    const u32 count = 65536 + 3;
    GUITextLabel* label = MakeLabel(Vector2(1.0e7f, 20.0f), std::wstring(count - 1, L'a') + L"b");
    ASSERT_TRUE(label->PrepareRender());
    ASSERT_EQ(label->GetPageModels().size(), 1u);
    VertexBuffer* buffer = label->GetPageModels()[0]->GetVertexBuffer();
    ASSERT_EQ(buffer->GetVertexCount(), 4 * count);
    EXPECT_FALSE(buffer->IsLocked());
    const auto* v = reinterpret_cast<const ColouredVertex*>(buffer->GetVertexData());
    // Quad corner 1 is the left edge; each character stands one advance right of the one before.
    const f32 advance = v[4 + 1].position.x - v[1].position.x;
    ASSERT_GT(advance, 0.0f);
    for (const u32 quad : {0u, 65535u, 65536u, count - 1}) {
        EXPECT_FLOAT_EQ(v[4 * quad + 1].position.x, static_cast<f32>(quad) * advance) << quad;
    }
    // A new colour writes the quads again through the same single lock.
    label->SetColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(label->PrepareRender());
    EXPECT_FALSE(buffer->IsLocked());
    EXPECT_FLOAT_EQ(buffer->GetVertexColor(4 * (count - 1)).g, 1.0f);
}

TEST_F(GUITextLabelTest, LabelsOutliveTheirFonts)
{
    GUITextLabel* label = MakeLabel(Vector2(100.0f, 20.0f), L"ab");
    label->PrepareRender();
    EXPECT_EQ(label->GetPageModels().size(), 1u);
    fonts.reset(); // the GUI manager deletes its font manager before its labels
    labels.clear();
}

} // namespace

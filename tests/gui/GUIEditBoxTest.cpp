#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUISoundManager.h"
#include "engine/platform/Controls.h"
#include "engine/render/ShaderDescriptor.h"
#include "gui/support/FontFixture.h"
#include "gui/support/RecordingSounds.h"

using namespace LumoraEngine;

namespace {

using Names = std::vector<std::string>;

// A window whose typed keys and characters the test puts in, as the message pump would.
class TypingWindow : public RenderTest::FakeWindow {
public:
    TypingWindow() : FakeWindow(64, 48, 1920, 1080) {}
    void Type(u16 key, u16 character)
    {
        if (key != 0) {
            TypedKeyDown(key);
        }
        if (character != 0) {
            TypedCharacter(character);
        }
    }
};

// Input whose held keys the test sets.
class HoldingControls : public Controls {
public:
    void Hold(const std::string& name, bool down) { m_down[name] = down; }
};

u32 g_clockMs = 0;

// Edit boxes over the font "edit" (version 203, size 10): the letters a-z, the digits, '.', '-' and
// '!', every glyph drawable; and "old" (version 202) with the same glyphs, every second one ('a',
// 'c', ...) not drawable.
class GUIEditBoxTest : public GUITest::FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        typing = new TypingWindow();
        Window::Instance(typing);
        controls = new HoldingControls();
        Controls::Instance(controls);
        g_clockMs = 1000;
        SetTickSource([](bool) { return g_clockMs; });
        TimerManager::Instance(new TimerManager());
        GUITest::InstallRecordingSounds(services);
        sounds = std::make_unique<GUISoundManager>();
        sounds->AddSound("gui_default_edit_box_print", "print", false);

        const std::wstring codes = L"abcdefghijklmnopqrstuvwxyz0123456789.-!";
        WriteFont("data\\fonts\\edit\\font.fnt", MakeContents(203, codes));
        WriteFont("data\\fonts\\old\\font.fnt", MakeContents(202, codes));
        fonts = std::make_unique<GUIFontManager>(camera);
        ShaderDescriptor material;
        material.SetAlphaBlend();
        for (const char* name : {"edit", "old"}) {
            fonts->AddFont(name, std::string("data\\fonts\\") + name + "\\font.fnt", material, false)->SetSize(10.0f);
        }
    }

    void TearDown() override
    {
        boxes.clear();
        fonts.reset();
        sounds.reset();
        SetTickSource(nullptr);
        FontFixture::TearDown();
    }

    GUIEditBox* Make(const std::string& font = "edit")
    {
        boxes.push_back(std::make_unique<GUIEditBox>(sounds.get(), fonts.get(), camera, Vector2(0, 0),
                                                     Vector2(500, 20), nullptr, nullptr, nullptr));
        GUIEditBox* box = boxes.back().get();
        box->SetFont(font);
        return box;
    }

    // One frame with one key (and the character it typed).
    void Press(GUIEditBox* box, u16 key, u16 character = 0)
    {
        typing->Type(key, character);
        box->Update(Vector2(-1, -1), false, false);
        typing->ClearTypedKey();
    }
    // Characters typed without key codes of their own (text input).
    void Type(GUIEditBox* box, const std::wstring& text)
    {
        for (wchar_t c : text) {
            Press(box, 0, static_cast<u16>(c));
        }
    }

    // The view and caret are valid and the caret run is where the caret is.
    static void ExpectValid(const GUIEditBox* box)
    {
        const i32 length = static_cast<i32>(box->GetText().size());
        ASSERT_GE(box->GetViewStart(), 0);
        ASSERT_LE(box->GetViewStart(), box->GetCaret());
        ASSERT_LE(box->GetCaret(), length);
        const std::wstring& shown = box->GetDisplayedText();
        const size_t run = shown.find(L"{rule}{|}");
        ASSERT_NE(run, std::wstring::npos);
        EXPECT_EQ(static_cast<i32>(run), box->GetCaret() - box->GetViewStart());
    }

    TypingWindow* typing = nullptr;
    HoldingControls* controls = nullptr;
    std::unique_ptr<GUISoundManager> sounds;
    std::unique_ptr<GUIFontManager> fonts;
    std::vector<std::unique_ptr<GUIEditBox>> boxes;
};

TEST_F(GUIEditBoxTest, EditingKeys)
{
    struct Step {
        u16 key;
        u16 character;
    };
    struct Case {
        const char* what;
        std::wstring start;
        std::vector<Step> steps;
        std::wstring text;
        i32 caret;
        i32 viewStart;
    } cases[] = {
        {"backspace after b", L"abc", {{GUIEditBox::KeyLeft, 0}, {GUIEditBox::KeyBackspace, 0}}, L"ac", 1, 0},
        {"backspace at the start", L"abc", {{GUIEditBox::KeyHome, 0}, {GUIEditBox::KeyBackspace, 0}}, L"abc", 0, 0},
        {"delete at the end", L"abc", {{GUIEditBox::KeyDelete, 0}}, L"abc", 3, 0},
        {"delete inside", L"abc", {{GUIEditBox::KeyHome, 0}, {GUIEditBox::KeyDelete, 0}}, L"bc", 0, 0},
        {"home then right", L"abcdef", {{GUIEditBox::KeyHome, 0}, {GUIEditBox::KeyRight, 0}}, L"abcdef", 1, 0},
        {"insert in the middle", L"ac", {{GUIEditBox::KeyLeft, 0}, {'B', 'b'}}, L"abc", 2, 0},
        {"enter and tab never enter", L"a", {{13, 13}, {9, 9}, {27, 27}}, L"a", 1, 0},
        {"no glyph", L"a", {{0, 'Z'}, {0, '?'}}, L"a", 1, 0},
        {"space in an unrestricted box", L"a", {{' ', ' '}}, L"a ", 2, 0},
        {"symbols with glyphs", L"", {{0, '.'}, {0, '-'}, {0, '!'}}, L".-!", 3, 0},
    };
    for (const Case& c : cases) {
        GUIEditBox* box = Make();
        box->SetText(c.start);
        for (const Step& step : c.steps) {
            Press(box, step.key, step.character);
            ExpectValid(box);
        }
        EXPECT_EQ(box->GetText(), c.text) << c.what;
        EXPECT_EQ(box->GetCaret(), c.caret) << c.what;
        EXPECT_EQ(box->GetViewStart(), c.viewStart) << c.what;
    }
}

TEST_F(GUIEditBoxTest, FiltersRestrictionsOverwriteAndLetters)
{
    // Restricted: symbols and spaces refused, letters taken.
    GUIEditBox* restricted = Make();
    restricted->SetRestricted(true);
    Type(restricted, L".-! a1");
    EXPECT_EQ(restricted->GetText(), L"a1");

    // The input letters limit insertions, but overwrite inside the text replaces without asking.
    GUIEditBox* letters = Make();
    letters->SetInputLetters(L"xyz");
    letters->SetText(L"xyz");
    Type(letters, L"a");
    EXPECT_EQ(letters->GetText(), L"xyz");
    Press(letters, GUIEditBox::KeyInsert);
    EXPECT_TRUE(letters->IsOverwrite());
    Press(letters, GUIEditBox::KeyLeft);
    Type(letters, L"a");
    EXPECT_EQ(letters->GetText(), L"xya");
    Type(letters, L"b"); // at the end: appended only when the letters allow
    EXPECT_EQ(letters->GetText(), L"xya");

    // The console's box takes any letter, never control characters.
    letters->SetAcceptAnyCharacter(true);
    Type(letters, L"b");
    EXPECT_EQ(letters->GetText(), L"xyab");
    Press(letters, 13, 13);
    Press(letters, 9, 9);
    EXPECT_EQ(letters->GetText(), L"xyab");

    // Nothing is typed while either ALT key is held.
    for (const char* alt : {"LALT", "RALT"}) {
        controls->Hold(alt, true);
        Type(letters, L"c");
        EXPECT_EQ(letters->GetText(), L"xyab") << alt;
        controls->Hold(alt, false);
    }
    Type(letters, L"c");
    EXPECT_EQ(letters->GetText(), L"xyabc");

    // A glyph without the drawable flag is refused.
    GUIEditBox* old = Make("old");
    Type(old, L"abcd");
    EXPECT_EQ(old->GetText(), L"bd");

    // A character refused for what it is is reported for its own update; a full box, a control
    // character and an ALT chord refuse without a report.
    GUIEditBox* report = Make();
    report->SetRestricted(true);
    report->SetInputLetters(L"abc-");
    report->SetMaxTextCharacterCount(3);
    const struct {
        u16 key;
        wchar_t c;
        bool refused;
    } typed[] = {{0, L'-', true}, {0, L'a', false}, {0, L'z', true}, {0, L'.', true}, {0, L'b', false},
                 {0, L'c', false}, {13, 13, false}, {0, 0, false}};
    for (const auto& t : typed) {
        Press(report, t.key, static_cast<u16>(t.c));
        EXPECT_EQ(report->WasCharacterRefused(), t.refused) << static_cast<int>(t.c);
    }
    EXPECT_EQ(report->GetText(), L"ab");
    controls->Hold("LALT", true);
    Type(report, L"z");
    EXPECT_FALSE(report->WasCharacterRefused());
    controls->Hold("LALT", false);
}

TEST_F(GUIEditBoxTest, CountAndWidthLimits)
{
    // 1023 characters at most (below 1024 - 1 before an insertion), width allowing.
    GUIEditBox* box = Make();
    box->SetMaxTextLength(1.0e7f);
    box->SetText(std::wstring(1022, L'a'));
    EXPECT_EQ(box->GetCaret(), 1022);
    Type(box, L"bc");
    EXPECT_EQ(box->GetText().size(), 1023u);
    EXPECT_EQ(box->GetText().back(), L'b');

    // The console's limit: End on a longer text set from code.
    GUIEditBox* console = Make();
    console->SetMaxTextCharacterCount(511);
    console->SetText(std::wstring(600, L'x'));
    EXPECT_EQ(console->GetCaret(), 510);
    Press(console, GUIEditBox::KeyHome);
    Press(console, GUIEditBox::KeyEnd);
    EXPECT_EQ(console->GetCaret(), 510);
    ExpectValid(console);

    // A count below 1 counts as 1: the caret stays at 0 and nothing is taken.
    GUIEditBox* none = Make();
    none->SetMaxTextCharacterCount(0);
    none->SetText(L"abc");
    EXPECT_EQ(none->GetCaret(), 0);
    Type(none, L"d");
    EXPECT_EQ(none->GetText(), L"abc");
    ExpectValid(none);

    // The default width of 1024 units refuses letters once the text would grow wider.
    GUIEditBox* wide = Make();
    wide->SetText(std::wstring(150, L'a'));
    Press(wide, GUIEditBox::KeyEnd);
    std::wstring typed(100, L'a');
    Type(wide, typed);
    EXPECT_LT(wide->GetText().size(), 250u);
    EXPECT_LE(wide->MeasureText(wide->GetText()).GetMax().x - wide->MeasureText(wide->GetText()).GetMin().x, 1024.0f);
}

TEST_F(GUIEditBoxTest, NarrowBoxKeepsAValidViewBothWays)
{
    GUIEditBox* box = Make();
    const f32 five = box->MeasureText(L"aaaaa").GetMax().x - box->MeasureText(L"aaaaa").GetMin().x;
    box->SetMaxVisibleTextLength(five);
    std::wstring typed;
    for (int i = 0; i < 40; ++i) {
        typed += static_cast<wchar_t>(L'a' + i % 26);
    }
    for (wchar_t c : typed) {
        Press(box, 0, static_cast<u16>(c));
        ExpectValid(box);
    }
    EXPECT_EQ(box->GetText(), typed);
    EXPECT_EQ(box->GetCaret(), 40);
    EXPECT_GT(box->GetViewStart(), 30);
    for (int i = 0; i < 45; ++i) {
        Press(box, GUIEditBox::KeyLeft);
        ExpectValid(box);
    }
    EXPECT_EQ(box->GetCaret(), 0);
    EXPECT_EQ(box->GetViewStart(), 0);
    for (int i = 0; i < 45; ++i) {
        Press(box, GUIEditBox::KeyRight);
        ExpectValid(box);
    }
    EXPECT_EQ(box->GetCaret(), 40);
    for (u16 key : {GUIEditBox::KeyBackspace, GUIEditBox::KeyHome, GUIEditBox::KeyDelete, GUIEditBox::KeyEnd,
                    GUIEditBox::KeyBackspace}) {
        Press(box, key);
        ExpectValid(box);
    }
    EXPECT_EQ(box->GetText(), typed.substr(1, 37));

    // Even narrower than one character: the view never passes the caret.
    GUIEditBox* tiny = Make();
    tiny->SetMaxVisibleTextLength(1.0f);
    Type(tiny, L"abcdefgh");
    ExpectValid(tiny);
    Press(tiny, GUIEditBox::KeyLeft);
    Press(tiny, GUIEditBox::KeyLeft);
    Type(tiny, L"x");
    ExpectValid(tiny);
    EXPECT_EQ(tiny->GetText(), L"abcdefxgh");
}

TEST_F(GUIEditBoxTest, CaretBlinksInHalfSecondPhasesAndChangesPlayTheSound)
{
    GUIEditBox* box = Make();
    box->SetColor(Color(0.2f, 0.4f, 0.6f, 1.0f));
    box->SetText(L"ab");
    struct Case {
        u32 ms;
        bool visible;
    } cases[] = {{0, true}, {250, true}, {490, true}, {510, false}, {990, false}, {1010, true}, {1600, false}};
    // The timer takes steps of at most a thirtieth of a second: the clock moves in 10 ms steps (the
    // summed time is a little off whole phases, so the cases keep clear of the phase edges).
    const u32 start = g_clockMs;
    for (const Case& c : cases) {
        while (g_clockMs < start + c.ms) {
            g_clockMs = std::min(g_clockMs + 10, start + c.ms);
            TimerManager::Instance()->GetTime();
        }
        box->Update(Vector2(-1, -1), false, false);
        const GUITextCharacter& caret = box->GetCharacters()[2];
        EXPECT_EQ(caret.code, u16('|'));
        EXPECT_FLOAT_EQ(caret.style->color.a, c.visible ? 1.0f : 0.0f) << c.ms << " ms";
        if (c.visible) {
            EXPECT_FLOAT_EQ(caret.style->color.b, 0.6f);
        }
        // The text's own characters keep their colour.
        EXPECT_FLOAT_EQ(box->GetCharacters()[0].style->color.a, 1.0f);
    }

    GUITest::TakePlayedSounds();
    Type(box, L"c");
    EXPECT_EQ(GUITest::TakePlayedSounds(), (Names{"print"}));
    Press(box, GUIEditBox::KeyLeft);
    Press(box, GUIEditBox::KeyInsert);
    Type(box, L"Z"); // refused
    EXPECT_TRUE(GUITest::TakePlayedSounds().empty());
    Press(box, GUIEditBox::KeyBackspace);
    EXPECT_EQ(GUITest::TakePlayedSounds(), (Names{"print"}));

    // A hidden box takes no keys.
    box->SetVisible(false);
    Type(box, L"d");
    EXPECT_EQ(box->GetText(), L"ac");
}

} // namespace

#include <gtest/gtest.h>

#include <string>

#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "gametools/support/DataFolder.h"
#include "gui/support/GUIFixture.h"
#include "guitools/GUITextTool.h"

using namespace LumoraEngine;
using GUITools::GUITextTool;

namespace {

class GUITextRulesTest : public GUITest::GUIFixture {};

struct Rules {
    std::wstring input;
    std::wstring noBreak;
    bool hard;
};

Rules Of(const GUITextLabel& label, const GUIEditBox& box)
{
    return {box.GetInputLetters(), label.GetNoBreakLetters(), label.GetHardLineBreak()};
}

} // namespace

// The text rules of the files reach the labels and edit boxes made before the text table loads and
// those made after; across several files the last setting in force wins, and a file that leaves a
// rule out (or gives it without its letters) keeps the earlier one.
TEST_F(GUITextRulesTest, LettersAndHardLineBreakReachLabelsAndEditBoxes)
{
    GameToolsTest::DataFolder data("text_rules");
    data.Scratch().Write("data/texts/one.xml", "<t language='english' hard_line_break='1'>"
                                               "<input_letters letters='abc'/>"
                                               "<no_break_lines_letters letters='.,'/></t>");
    data.Scratch().Write("data/texts/two.xml", "<t language='english' hard_line_break='0'>"
                                               "<input_letters letters='xyz'/><no_break_lines_letters/></t>");
    data.Scratch().Write("data/texts/three.xml", "<t language='english'><input_letters/>"
                                                 "<no_break_lines_letters letters='!?'/></t>");

    GUITextLabel* labelBefore = gui->CreateTextLabel(Vector2(), Vector2(50.0f, 20.0f), nullptr, nullptr, nullptr);
    GUIEditBox* boxBefore = gui->CreateEditBox(Vector2(), Vector2(50.0f, 20.0f), nullptr, nullptr, nullptr);
    const Rules defaults = Of(*labelBefore, *boxBefore);

    // One file alone: its rules, on old and new controls alike.
    data.Scratch().Write("data/texts/texts_config.xml", "<files><f file_name='one.xml'/></files>");
    {
        GUITextTool texts;
        EXPECT_TRUE(texts.GetHardLineBreak());
        GUITextLabel* labelAfter = gui->CreateTextLabel(Vector2(), Vector2(50.0f, 20.0f), nullptr, nullptr, nullptr);
        GUIEditBox* boxAfter = gui->CreateEditBox(Vector2(), Vector2(50.0f, 20.0f), nullptr, nullptr, nullptr);
        for (const Rules& r : {Of(*labelBefore, *boxBefore), Of(*labelAfter, *boxAfter)}) {
            EXPECT_EQ(r.input, L"abc");
            EXPECT_EQ(r.noBreak, L".,");
            EXPECT_TRUE(r.hard);
        }
        gui->DestroyTextLabel(labelAfter);
        gui->DestroyEditBox(boxAfter);
    }
    EXPECT_NE(defaults.input, L"abc");

    // Three files: the input letters of two.xml (three.xml has none), the no-break letters of
    // three.xml (two.xml names none), the hard line break of two.xml (three.xml leaves it out).
    data.Scratch().Write("data/texts/texts_config.xml",
                         "<files><f file_name='one.xml'/><f file_name='two.xml'/><f file_name='three.xml'/></files>");
    GUITextTool texts;
    EXPECT_FALSE(texts.GetHardLineBreak());
    GUITextLabel* labelAfter = gui->CreateTextLabel(Vector2(), Vector2(50.0f, 20.0f), nullptr, nullptr, nullptr);
    GUIEditBox* boxAfter = gui->CreateEditBox(Vector2(), Vector2(50.0f, 20.0f), nullptr, nullptr, nullptr);
    for (const Rules& r : {Of(*labelBefore, *boxBefore), Of(*labelAfter, *boxAfter)}) {
        EXPECT_EQ(r.input, L"xyz");
        EXPECT_EQ(r.noBreak, L"!?");
        EXPECT_FALSE(r.hard);
    }
    EXPECT_EQ(gui->GetInputLetters(), L"xyz");
    EXPECT_EQ(gui->GetNoBreakLetters(), L"!?");
    EXPECT_FALSE(gui->GetHardLineBreak());
    gui->DestroyTextLabel(labelAfter);
    gui->DestroyEditBox(boxAfter);
    gui->DestroyTextLabel(labelBefore);
    gui->DestroyEditBox(boxBefore);
}

/*
 * Checks how the engine's message box helpers turn a button-set code and an icon code into Win32
 * style flags, and how a Win32 reply id becomes the engine's answer. It also checks that, with no
 * window shown, the box prints "title: text" to stderr and answers 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "compat/win32/win32.h"
#include "engine/platform/MessageBox.h"

using namespace LumoraEngine;

TEST(MessageBox, ButtonSetsAndRepliesGiveTheEngineAnswers)
{
    struct Case {
        int buttons;
        UINT set;
        int ok, cancel, yes, no;
    };
    // Codes 0 to 3 select OK, OK/Cancel, Yes/No and Yes/No/Cancel, and code 7 falls back to MB_OK.
    // OK and Yes answer 0, No answers 1, and Cancel answers 1 except in the three-button set,
    // where it answers 2.
    const Case cases[] = {
        {0, MB_OK, 0, 1, 0, 1},
        {1, MB_OKCANCEL, 0, 1, 0, 1},
        {2, MB_YESNO, 0, 1, 0, 1},
        {3, MB_YESNOCANCEL, 0, 2, 0, 1},
        {7, MB_OK, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        // Icon -1 adds no icon flag, so the style is the button set alone.
        EXPECT_EQ(MessageBoxStyle(-1, c.buttons), c.set) << c.buttons;
        EXPECT_EQ(MessageBoxAnswer(c.buttons, IDOK), c.ok) << c.buttons;
        EXPECT_EQ(MessageBoxAnswer(c.buttons, IDCANCEL), c.cancel) << c.buttons;
        EXPECT_EQ(MessageBoxAnswer(c.buttons, IDYES), c.yes) << c.buttons;
        EXPECT_EQ(MessageBoxAnswer(c.buttons, IDNO), c.no) << c.buttons;
        EXPECT_EQ(MessageBoxAnswer(c.buttons, 0), 0) << c.buttons;
    }
    // Icon codes 0, 1 and 2 give the information, error and question icons, ORed with the button
    // set.
    EXPECT_EQ(MessageBoxStyle(0, 0), MB_ICONINFORMATION);
    EXPECT_EQ(MessageBoxStyle(1, 1), MB_ICONERROR | MB_OKCANCEL);
    EXPECT_EQ(MessageBoxStyle(2, 2), MB_ICONQUESTION | MB_YESNO);
}

TEST(MessageBox, WithoutADisplayWritesToStderr)
{
    ::testing::internal::CaptureStderr();
    const int answer = ShowMessageBox(L"Caf\u00E9 failed", L"Fatal Error", 1, 3);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, 0);
    // The wide é is written to stderr as its UTF-8 bytes C3 A9.
    EXPECT_EQ(err, "Fatal Error: Caf\xC3\xA9 failed\n");
}

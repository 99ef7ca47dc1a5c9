#include <gtest/gtest.h>

#include <string>

#include "compat/win32/win32.h"
#include "compat/win32/win32_ext.h"

namespace {

TEST(Win32Clipboard, TextThroughTheHookAndTheCallSequence)
{
    win32compat::SetClipboardText("name \xc3\xa9");
    ASSERT_EQ(OpenClipboard(nullptr), TRUE);
    EXPECT_EQ(OpenClipboard(nullptr), FALSE); // already open
    EXPECT_EQ(IsClipboardFormatAvailable(CF_TEXT), TRUE);
    // Only CF_TEXT is offered; any other format number is reported absent.
    EXPECT_EQ(IsClipboardFormatAvailable(13), FALSE);
    HGLOBAL data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    // The UTF-8 bytes come back unchanged, not converted to another code page.
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(data))), "name \xc3\xa9");
    EXPECT_EQ(GlobalUnlock(data), TRUE);
    EXPECT_EQ(GetClipboardData(13), nullptr);
    EXPECT_EQ(CloseClipboard(), TRUE);
    EXPECT_EQ(CloseClipboard(), FALSE);
    EXPECT_EQ(GlobalLock(data), nullptr); // the handle dies with the closing

    // Empty: no text, no data; closed, nothing is handed out.
    win32compat::SetClipboardText(nullptr);
    EXPECT_EQ(IsClipboardFormatAvailable(CF_TEXT), FALSE);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    ASSERT_EQ(OpenClipboard(nullptr), TRUE);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    // Closing again so that later tests find the clipboard closed.
    CloseClipboard();
}

} // namespace

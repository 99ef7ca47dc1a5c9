/*
 * Reads the clipboard's text with Win32 calls: open, check for CF_TEXT, lock the handle, copy the
 * bytes, unlock and close.
 */
#include "engine/platform/Clipboard.h"

#include "compat/win32/win32.h"

namespace LumoraEngine {

bool ReadClipboardText(std::string& text)
{
    if (OpenClipboard(nullptr) == FALSE) {
        return false;
    }
    bool read = false;
    if (IsClipboardFormatAvailable(CF_TEXT) != FALSE) {
        if (HGLOBAL data = GetClipboardData(CF_TEXT)) {
            if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
                text = bytes;
                read = true;
            }
            GlobalUnlock(data);
        }
    }
    // Closed on every path past a successful open.
    CloseClipboard();
    return read;
}

} // namespace LumoraEngine

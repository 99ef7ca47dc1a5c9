// The clipboard over SDL2's: text only (CF_TEXT), UTF-8.

#include <SDL.h>

#include <string>

#include "compat/win32/Win32DisplayLoss.h"
#include "compat/win32/win32.h"
#include "compat/win32/win32_ext.h"

namespace {

// The text member is what GetClipboardData hands out as the HGLOBAL. GlobalLock accepts only that
// address, and only while handedOut is set.
struct Clipboard {
    bool open = false;
    std::string text; // the data handed out by GetClipboardData, until CloseClipboard
    bool handedOut = false;
};

Clipboard& GetClipboard()
{
    static Clipboard clipboard;
    return clipboard;
}

bool VideoReady()
{
    // After display loss nothing touches SDL. When video is not running yet, it is started only if
    // WatchConnectionFromTheStart allows it.
    if (win32compat::detail::DisplayLost()) {
        return false;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return true;
    }
    return win32compat::detail::WatchConnectionFromTheStart() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool HasText() { return VideoReady() && SDL_HasClipboardText() == SDL_TRUE; }

} // namespace

BOOL OpenClipboard(HWND)
{
    Clipboard& clipboard = GetClipboard();
    if (clipboard.open) {
        return FALSE;
    }
    clipboard.open = true;
    return TRUE;
}

BOOL CloseClipboard()
{
    Clipboard& clipboard = GetClipboard();
    if (!clipboard.open) {
        return FALSE;
    }
    clipboard.open = false;
    clipboard.handedOut = false;
    // Closing clears handedOut and the copy, so a handle obtained earlier no longer locks.
    clipboard.text.clear();
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) { return format == CF_TEXT && HasText() ? TRUE : FALSE; }

HGLOBAL GetClipboardData(UINT format)
{
    Clipboard& clipboard = GetClipboard();
    if (!clipboard.open || format != CF_TEXT || !HasText()) {
        return nullptr;
    }
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return nullptr;
    }
    // SDL's buffer is copied and then freed. The std::string keeps a NUL-terminated copy that
    // GlobalLock returns until CloseClipboard.
    clipboard.text = text;
    SDL_free(text);
    clipboard.handedOut = true;
    return &clipboard.text;
}

LPVOID GlobalLock(HGLOBAL memory)
{
    Clipboard& clipboard = GetClipboard();
    if (memory == nullptr || memory != &clipboard.text || !clipboard.handedOut) {
        return nullptr;
    }
    return clipboard.text.data();
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    return memory != nullptr && memory == &GetClipboard().text ? TRUE : FALSE;
}

namespace win32compat {

void SetClipboardText(const char* utf8)
{
    if (VideoReady()) {
        // A null pointer sets empty text. Without video the call does nothing.
        SDL_SetClipboardText(utf8 != nullptr ? utf8 : "");
    }
}

} // namespace win32compat

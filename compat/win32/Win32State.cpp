// The stand-in's shared state and the helpers every part of it uses: window records, their frames,
// SDL's video and text conversion.

#include <SDL.h>

#include <cstdlib>
#include <cstdio>
#include <cwctype>

#include "compat/win32/Win32DisplayLoss.h"
#include "compat/win32/Win32Internal.h"

namespace win32compat::detail {

State& GetState()
{
    static State state;
    return state;
}

bool EnsureVideo()
{
    if (DisplayLost()) {
        return false;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return true;
    }
    const auto unopened = [] {
        static bool said = false;
        if (!said) {
            const char* display = std::getenv("DISPLAY");
            std::fprintf(stderr, "The display \"%s\" could not be opened.\n", display != nullptr ? display : "");
            said = true;
        }
        return false;
    };
    if (!WatchConnectionFromTheStart()) {
        return unopened();
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    // SDL falls back to a driver that shows nothing when the display cannot be opened (the X server
    // gone before the start): a game nobody sees would run for ever, holding the single-copy lock.
    // Only a driver asked for by name may show nothing.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((asked == nullptr || asked[0] == 0) && IsHeadlessDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return unopened();
    }
    WatchConnection();
    return true;
}

HWND ToHandle(std::uint32_t id)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
}

static std::uint32_t IdOf(HWND window)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}

WindowRecord* Find(HWND window)
{
    State& st = GetState();
    auto it = st.windows.find(IdOf(window));
    return it == st.windows.end() ? nullptr : &it->second;
}

RECT FrameMargins(DWORD style, DWORD /*exStyle*/)
{
    // Fixed metrics of a dialog frame with a caption; the real decorations are the desktop's.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        return RECT{3, 26, 3, 3};
    }
    if ((style & WS_BORDER) != 0 || (style & WS_DLGFRAME) != 0) {
        return RECT{1, 1, 1, 1};
    }
    return RECT{};
}

RECT ClientScreenRect(const WindowRecord& record)
{
    RECT m = FrameMargins(record.style, record.exStyle);
    RECT r{record.rect.left + m.left, record.rect.top + m.top, record.rect.right - m.right,
           record.rect.bottom - m.bottom};
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    return r;
}

std::string ToUtf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t wc : text) {
        auto c = static_cast<std::uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring Lower(LPCWSTR text)
{
    std::wstring s = text != nullptr ? text : L"";
    for (wchar_t& c : s) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return s;
}

} // namespace win32compat::detail

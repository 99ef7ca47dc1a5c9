// SDL's events made window messages: the message pump's translation of window, key, text and mouse
// events, and the observers that see every event first.

#include <SDL.h>

#include <algorithm>

#include "compat/win32/Win32DisplayLoss.h"
#include "compat/win32/Win32Internal.h"

using namespace win32compat::detail;

namespace {

// The window SDL names by its id, or else the focus window, which may itself be null; callers
// check the result with Find before posting.
HWND TargetWindow(std::uint32_t sdlWindowId)
{
    HWND h = win32compat::FindWindowBySdlId(sdlWindowId);
    return h != nullptr ? h : GetState().focus;
}

// Decodes the UTF-8 text and posts one WM_CHAR per UTF-16 unit, each with repeat count 1 in
// lParam.
void PostCharacters(HWND window, const char* utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        std::uint32_t c = *p;
        int extra = 0;
        // The lead byte gives the count of continuation bytes to follow and keeps only its payload
        // bits: 0xE2 leaves 0x02 with two more to come.
        if (c >= 0xF0) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if (c >= 0x80) {
            c = 0xFFFD; // stray continuation byte
        }
        // A continuation byte that does not fit stops the sequence without being consumed, so it
        // is read again as the next lead byte; the terminating NUL also fails the test, so a cut
        // sequence never reads past the string.
        ++p;
        for (int i = 0; i < extra; ++i) {
            if ((*p & 0xC0) != 0x80) {
                c = 0xFFFD;
                break;
            }
            // Six payload bits per continuation byte: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 =
            // 0xE9.
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        // Values beyond Unicode's range and lone surrogate values become U+FFFD, so a pair is only
        // ever made below.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        // A surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D (0xF600 >> 10 = 0x3D) and then
        // 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            Post(window, WM_CHAR, 0xD800 + (c >> 10), 1);
            Post(window, WM_CHAR, 0xDC00 + (c & 0x3FF), 1);
        } else {
            Post(window, WM_CHAR, c, 1);
        }
    }
}

// Events for a window that has no record are dropped.
void TranslateWindowEvent(const SDL_WindowEvent& e)
{
    State& st = GetState();
    HWND h = win32compat::FindWindowBySdlId(e.windowID);
    WindowRecord* rec = Find(h);
    if (rec == nullptr) {
        return;
    }
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // A window the desktop gives the focus is shown: a minimise that no window manager carried
        // out (a bare X server) ends here, as a window manager would end it by restoring first.
        if (rec->minimized) {
            rec->minimized = false;
            Post(h, WM_SIZE, SIZE_RESTORED, ClientSizeParam(*rec));
        }
        // Find(old) keeps messages from going to a window already destroyed; the inactive one
        // learns which window took over.
        if (st.foreground != h) {
            HWND old = st.foreground;
            st.foreground = h;
            if (old != nullptr && Find(old) != nullptr) {
                Post(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
            }
            Post(h, WM_ACTIVATE, WA_ACTIVE, 0);
        }
        // WM_SETFOCUS carries the window that had the focus, which may be null.
        if (st.focus != h) {
            HWND old = st.focus;
            st.focus = h;
            if (old != nullptr && Find(old) != nullptr) {
                Post(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
            }
            Post(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The focus went to a window outside the program: the foreground becomes the foreign
        // window and no window of ours keeps the focus.
        if (st.foreground == h) {
            st.foreground = win32compat::ForeignWindow();
            Post(h, WM_ACTIVATE, WA_INACTIVE, 0);
        }
        if (st.focus == h) {
            st.focus = nullptr;
            Post(h, WM_KILLFOCUS, 0, 0);
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // The close button becomes a system command, as on Windows, rather than a direct WM_CLOSE.
        Post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The flags keep repeated SDL events from posting the same WM_SIZE twice.
        if (!rec->minimized) {
            rec->minimized = true;
            rec->maximized = false;
            Post(h, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (!rec->maximized) {
            rec->maximized = true;
            rec->minimized = false;
            Post(h, WM_SIZE, SIZE_MAXIMIZED, ClientSizeParam(*rec));
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (rec->minimized || rec->maximized) {
            rec->minimized = false;
            rec->maximized = false;
            Post(h, WM_SIZE, SIZE_RESTORED, ClientSizeParam(*rec));
        }
        break;
    case SDL_WINDOWEVENT_SHOWN:
        rec->visible = true;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        rec->visible = false;
        break;
    case SDL_WINDOWEVENT_MOVED:
        // SDL reports the client's origin and the rect holds the frame, so the margins are taken
        // off and the size kept: with margins 8 and 31, a client at (100, 200) puts the frame at
        // (92, 169). Moves while minimised or maximised leave the rect untouched.
        if (!rec->minimized && !rec->maximized) {
            RECT m = FrameMargins(rec->style, rec->exStyle);
            LONG w = rec->rect.right - rec->rect.left;
            LONG hgt = rec->rect.bottom - rec->rect.top;
            rec->rect.left = e.data1 - m.left;
            rec->rect.top = e.data2 - m.top;
            rec->rect.right = rec->rect.left + w;
            rec->rect.bottom = rec->rect.top + hgt;
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        RECT c = ClientScreenRect(*rec);
        if (e.data1 == c.right - c.left && e.data2 == c.bottom - c.top) {
            break; // our own change, already announced
        }
        // Sized from outside: ask the window procedure as Windows does before a size change.
        RECT m = FrameMargins(rec->style, rec->exStyle);
        WINDOWPOS wp;
        wp.hwnd = h;
        wp.x = rec->rect.left;
        wp.y = rec->rect.top;
        wp.cx = e.data1 + m.left + m.right;
        wp.cy = e.data2 + m.top + m.bottom;
        // Sent, not posted, so the window procedure can change wp before it is used; the record is
        // looked up again because the procedure may have destroyed the window.
        Send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        rec = Find(h);
        if (rec == nullptr) {
            break;
        }
        // The frame the procedure settled on becomes the window's rect.
        rec->rect = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
        c = ClientScreenRect(*rec);
        // When the procedure changed the size from the one SDL reported, the SDL window is placed
        // again to match the rect.
        if (c.right - c.left != e.data1 || c.bottom - c.top != e.data2) {
            PlaceSdlWindow(*rec);
        }
        if (!rec->maximized) {
            Post(h, WM_SIZE, SIZE_RESTORED, ClientSizeParam(*rec));
        }
        break;
    }
    default:
        break;
    }
}

// Builds the keystroke lParam: repeat count 1, bit 29 for Alt, bit 30 for the key's previous
// state, bit 31 for a release. Keys with no virtual key are dropped.
void TranslateKey(const SDL_KeyboardEvent& e)
{
    HWND h = TargetWindow(e.windowID);
    if (Find(h) == nullptr) {
        return;
    }
    WORD vk = win32compat::VirtualKeyFromSdl(e.keysym.scancode, e.keysym.sym);
    if (vk == 0) {
        return;
    }
    bool down = e.type == SDL_KEYDOWN;
    // The Alt key itself counts as held, so pressing Alt alone gives WM_SYSKEYDOWN; Ctrl together
    // with Alt gives the plain messages.
    bool alt = (e.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
    bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
    // With Alt (and not AltGr's Ctrl+Alt), and for F10, Windows sends the system key messages.
    bool sys = (alt && !ctrl) || vk == VK_F10;
    std::uint32_t lp = 1;
    if (alt) {
        lp |= 1u << 29;
    }
    // A release was down before and is going up; a repeated press was already down.
    if (!down) {
        lp |= (1u << 30) | (1u << 31);
    } else if (e.repeat != 0) {
        lp |= 1u << 30;
    }
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    Post(h, message, vk, static_cast<LPARAM>(lp));
}

// SDL gives coordinates within the client area; the stored cursor position is on the screen, found
// by adding the client's origin.
void TrackMouse(std::uint32_t windowId, int x, int y)
{
    WindowRecord* rec = Find(win32compat::FindWindowBySdlId(windowId));
    if (rec == nullptr) {
        return;
    }
    RECT c = ClientScreenRect(*rec);
    GetState().cursorPos = POINT{c.left + x, c.top + y};
}

void Translate(const SDL_Event& e)
{
    State& st = GetState();
    switch (e.type) {
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(e.key);
        break;
    case SDL_TEXTINPUT: {
        HWND h = TargetWindow(e.text.windowID);
        if (Find(h) != nullptr) {
            PostCharacters(h, e.text.text);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        TrackMouse(e.motion.windowID, e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TrackMouse(e.button.windowID, e.button.x, e.button.y);
        break;
    // A request to quit asks each top-level window to close; child windows are left to their
    // parents.
    case SDL_QUIT:
        for (auto& [id, rec] : st.windows) {
            if (rec.parent == nullptr) {
                Post(ToHandle(id), WM_CLOSE, 0, 0);
            }
        }
        break;
    default:
        break;
    }
}

} // namespace

namespace win32compat::detail {

// Moves every waiting SDL event into the message queue, showing it to the observers first.
void PumpSdl()
{
    // Messages from other processes are taken in even after the display is lost; after the loss no
    // SDL call is made, and the session's end is only handed on.
    State& st = GetState();
    ReceiveFromOtherProcesses();
    if (DisplayLost()) {
        EndSessionOnDisplayLoss();
        return;
    }
    // The flag keeps a nested pump, such as from a window procedure run by Send during
    // translation, from polling SDL's queue again.
    if (st.pumping || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    st.pumping = true;
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        // The observers are called from a copy, so one may add or remove observers while the list
        // is being walked.
        auto observers = st.observers;
        for (auto& entry : observers) {
            entry.second(e);
        }
        Translate(e);
    }
    st.pumping = false;
}

} // namespace win32compat::detail

namespace win32compat {

int AddEventObserver(EventObserver observer)
{
    State& st = GetState();
    // Ids only grow and are never reused; removing an id that is not there changes nothing.
    int id = st.nextObserverId++;
    st.observers.emplace_back(id, std::move(observer));
    return id;
}

void RemoveEventObserver(int id)
{
    auto& obs = GetState().observers;
    obs.erase(std::remove_if(obs.begin(), obs.end(), [id](const auto& e) { return e.first == id; }), obs.end());
}

// Returns 0 for any key with no mapping, which TranslateKey drops.
WORD VirtualKeyFromSdl(int scancode, int keycode)
{
    // Letters follow the layout, as Windows' letter codes do; everything else the key's position.
    if (keycode >= 'a' && keycode <= 'z') {
        return static_cast<WORD>(keycode - 'a' + 'A');
    }
    // A keycode outside a to z (a layout without Latin letters) falls back to the letter key's
    // position.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return static_cast<WORD>('A' + (scancode - SDL_SCANCODE_A));
    }
    // SDL numbers the 0 key after 9 in both the top row and the keypad, so each 0 is mapped in the
    // switch below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return static_cast<WORD>('1' + (scancode - SDL_SCANCODE_1));
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return static_cast<WORD>(VK_F1 + (scancode - SDL_SCANCODE_F1));
    }
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        // F13 to F24 continue the run of function-key codes after F12.
        return static_cast<WORD>(VK_F1 + 12 + (scancode - SDL_SCANCODE_F13));
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        return static_cast<WORD>(VK_NUMPAD0 + 1 + (scancode - SDL_SCANCODE_KP_1));
    }
    switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    // The key beside Enter on non-US boards shares the backslash code.
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    // Keypad Enter gives the same code as the main Enter key.
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    // Left and right Ctrl, Shift and Alt each collapse to one code, while the two Windows keys
    // keep their sides.
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    default: return 0;
    }
}

} // namespace win32compat

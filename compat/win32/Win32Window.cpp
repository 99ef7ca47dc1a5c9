// Windows, classes, their placement and states, activation and focus in the Win32 stand-in.

#include <SDL.h>

#include <algorithm>

#include "compat/win32/Win32DisplayLoss.h"
#include "compat/win32/Win32Internal.h"

namespace win32compat::detail {

// Packs the client size the way WM_SIZE carries it: width in the low word, height in the high
// word. For example, a captioned window whose rect is 0,0,806,629 loses margins 3,26,3,3 and
// reports 800 by 600.
LPARAM ClientSizeParam(const WindowRecord& rec)
{
    RECT c = ClientScreenRect(rec);
    return MAKELPARAM(c.right - c.left, c.bottom - c.top);
}

// Moves and sizes the SDL window to the record's client rectangle.
void PlaceSdlWindow(WindowRecord& rec)
{
    // A record without an SDL window has nothing to move; callers have already updated its rect.
    if (rec.sdl == nullptr) {
        return;
    }
    RECT c = ClientScreenRect(rec);
    SDL_SetWindowPosition(rec.sdl, c.left, c.top);
    // SDL is never given a zero size. When the frame margins eat the whole rect, the client is
    // empty and the window becomes one pixel wide or tall.
    SDL_SetWindowSize(rec.sdl, std::max<LONG>(1, c.right - c.left), std::max<LONG>(1, c.bottom - c.top));
}

// Raises the window, makes it the foreground window and gives it focus. WM_ACTIVATE first goes to
// the old foreground window as inactive, then to this one as active, with the other handle as
// lParam.
void Activate(HWND window)
{
    State& st = GetState();
    WindowRecord* rec = Find(window);
    if (rec == nullptr) {
        return;
    }
    // Only a shown, unminimized window is raised.
    if (rec->visible && !rec->minimized && rec->sdl != nullptr) {
        SDL_RaiseWindow(rec->sdl);
    }
    if (st.foreground != window) {
        HWND old = st.foreground;
        st.foreground = window;
        // The old foreground window may have been destroyed since it was recorded, so it is looked
        // up before it is sent anything.
        if (old != nullptr && Find(old) != nullptr) {
            Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
        }
        Send(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    }
    // The WM_ACTIVATE handler may destroy the window, so it is looked up again before focus moves
    // to it.
    if (Find(window) != nullptr && st.focus != window) {
        SetFocus(window);
    }
}

// The window loses activation and focus to nobody of ours.
void Deactivate(HWND window, HWND newForeground)
{
    // The foreground is switched before WM_ACTIVATE is sent, so the handler already sees the new
    // state. Focus is cleared with WM_KILLFOCUS alone and goes to no window.
    State& st = GetState();
    if (st.foreground == window) {
        st.foreground = newForeground;
        Send(window, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    if (st.focus == window) {
        st.focus = nullptr;
        Send(window, WM_KILLFOCUS, 0, 0);
    }
}

void MinimizeWindow(HWND window)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr || rec->minimized) {
        return;
    }
    // The flags are set before any message is sent, so handlers of WM_SIZE see the window as
    // minimized. A minimized window reports no client size.
    rec->minimized = true;
    rec->maximized = false;
    if (rec->sdl != nullptr) {
        SDL_MinimizeWindow(rec->sdl);
    }
    Send(window, WM_SIZE, SIZE_MINIMIZED, 0);
    Deactivate(window, nullptr);
}

void MaximizeWindow(HWND window)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr || rec->maximized) {
        return;
    }
    // rec->rect is left unchanged, so the WM_SIZE sent here reports the size of the record's
    // rectangle.
    rec->maximized = true;
    rec->minimized = false;
    if (rec->sdl != nullptr) {
        SDL_MaximizeWindow(rec->sdl);
    }
    Send(window, WM_SIZE, SIZE_MAXIMIZED, ClientSizeParam(*rec));
}

void RestoreWindow(HWND window)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr) {
        return;
    }
    // WM_SIZE is sent only when the window leaves the minimized or maximized state. Activation
    // happens in every case, even for a window already in its normal state.
    if (rec->minimized || rec->maximized) {
        rec->minimized = false;
        rec->maximized = false;
        if (rec->sdl != nullptr) {
            SDL_RestoreWindow(rec->sdl);
        }
        Send(window, WM_SIZE, SIZE_RESTORED, ClientSizeParam(*rec));
    }
    Activate(window);
}

} // namespace win32compat::detail

using namespace win32compat::detail;

namespace {

// This is the handle number given out by ForeignWindow. IsWindow accepts it although no record
// exists for it, so every call that uses Find treats it as unknown.
constexpr std::uint32_t kForeignWindowId = 0x7FFE;

} // namespace

// ---- module, classes, windows ----

HMODULE GetModuleHandleW(LPCWSTR /*moduleName*/)
{
    // Returns the same value for any name; the name is not looked up.
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x400000));
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    // The executable carries no resources here; only the system's icons exist.
    if (instance == nullptr && IS_INTRESOURCE(name)) {
        // A system icon's handle is computed from its resource number, so the same number always
        // gives the same handle. Nothing is loaded.
        return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x20000) + LOWORD(name));
    }
    return nullptr;
}

HGDIOBJ GetStockObject(int object)
{
    // The handle is computed from the index; no object is created and nothing needs freeing.
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x1900000 + object));
}

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    // Class names are keyed in lower case, so names that differ only in case clash. An empty name
    // or a name already registered fails with 0.
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) {
        return 0;
    }
    State& st = GetState();
    std::wstring key = Lower(windowClass->lpszClassName);
    if (key.empty() || st.classes.count(key) != 0) {
        return 0; // ERROR_CLASS_ALREADY_EXISTS
    }
    // The structure is copied, then lpszClassName is pointed at the name kept in classNames. The
    // stored class therefore no longer depends on the caller's string.
    st.classes[key] = *windowClass;
    st.classNames[key] = windowClass->lpszClassName;
    st.classes[key].lpszClassName = st.classNames[key].c_str();
    // The atom is 0xC000 plus the number of classes now registered; the first class gets 0xC001.
    return static_cast<ATOM>(0xC000 + st.classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE /*instance*/)
{
    State& st = GetState();
    std::wstring key = Lower(className);
    if (st.classes.count(key) == 0) {
        return FALSE;
    }
    // rec.className holds the lower-case key, so it is compared to the key directly. A class
    // cannot be removed while any window of it exists.
    for (auto& [id, rec] : st.windows) {
        if (rec.className == key) {
            return FALSE; // still in use
        }
    }
    st.classes.erase(key);
    st.classNames.erase(key);
    return TRUE;
}

// Creates the record and a hidden SDL window covering the client area. It then sends WM_CREATE and
// WM_SIZE and shows the window if WS_VISIBLE is set. Because any handler may destroy the window,
// the window is looked up again after each step.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU /*menu*/, HINSTANCE /*instance*/, void* /*param*/)
{
    State& st = GetState();
    auto cls = st.classes.find(Lower(className));
    if (cls == st.classes.end()) {
        return nullptr;
    }
    WindowRecord* parentRec = nullptr;
    if (parent != nullptr) {
        parentRec = Find(parent);
        if (parentRec == nullptr) {
            return nullptr;
        }
    }
    if (!EnsureVideo()) {
        return nullptr;
    }
    WindowRecord rec;
    rec.id = st.nextWindowId;
    rec.className = cls->first;
    rec.proc = cls->second.lpfnWndProc;
    rec.style = style;
    rec.exStyle = exStyle;
    rec.parent = parent;
    rec.title = windowName != nullptr ? windowName : L"";
    rec.topmost = (exStyle & WS_EX_TOPMOST) != 0;
    LONG left = x;
    LONG top = y;
    // Child coordinates are relative to the parent's client area, but records keep screen
    // coordinates. For example, a parent client at 103,126 and x = 10 give left = 113.
    if (parentRec != nullptr && (style & WS_CHILD) != 0) {
        RECT pc = ClientScreenRect(*parentRec);
        left += pc.left;
        top += pc.top;
    }
    // A negative width or height becomes 0.
    rec.rect = RECT{left, top, left + std::max(0, width), top + std::max(0, height)};

    // The window starts hidden, whatever the style, so it appears only after WM_CREATE and WM_SIZE
    // have run.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if ((style & (WS_CAPTION | WS_BORDER | WS_DLGFRAME)) == 0) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if (rec.topmost) {
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    }
    if ((exStyle & WS_EX_TOOLWINDOW) != 0) {
        flags |= SDL_WINDOW_SKIP_TASKBAR;
    }
    // The SDL window covers only the client rectangle; the desktop draws the decorations around
    // it.
    RECT c = ClientScreenRect(rec);
    rec.sdl = SDL_CreateWindow(ToUtf8(rec.title).c_str(), c.left, c.top, std::max<LONG>(1, c.right - c.left),
                               std::max<LONG>(1, c.bottom - c.top), flags);
    if (rec.sdl == nullptr) {
        return nullptr;
    }
    // The SDL window id is kept so FindWindowBySdlId can map SDL events back to a handle.
    rec.sdlId = SDL_GetWindowID(rec.sdl);
    WatchDisplay(rec.sdl);
    // The id advances only once the SDL window exists, so a failed creation uses up no id.
    st.nextWindowId += 2;
    HWND h = ToHandle(rec.id);
    // The record is stored before WM_CREATE, so the handler can already use the handle with every
    // call here.
    st.windows[rec.id] = rec;
    SDL_StartTextInput();

    // A WM_CREATE result of -1 refuses the window: it is destroyed and creation returns null.
    if (Send(h, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    WindowRecord* created = Find(h);
    if (created == nullptr) {
        return nullptr;
    }
    Send(h, WM_SIZE, SIZE_RESTORED, ClientSizeParam(*created));
    if ((style & WS_VISIBLE) != 0) {
        ShowWindow(h, SW_SHOW);
    }
    // The first top-level window makes this process the listener of its registered messages.
    RetryListening();
    // A handler of WM_SIZE or of showing may have destroyed the window, in which case null is
    // returned.
    return Find(h) != nullptr ? h : nullptr;
}

// Destroys children depth first, then sends WM_DESTROY while the record still exists, then frees
// the SDL window and the record.
BOOL DestroyWindow(HWND window)
{
    State& st = GetState();
    if (Find(window) == nullptr) {
        return FALSE;
    }
    // Handles are collected before any is destroyed, because the recursive calls erase entries
    // from st.windows while it would be iterated.
    std::vector<HWND> children;
    for (auto& [id, rec] : st.windows) {
        if (rec.parent == window) {
            children.push_back(ToHandle(id));
        }
    }
    for (HWND child : children) {
        DestroyWindow(child);
    }
    Send(window, WM_DESTROY, 0, 0);
    // The WM_DESTROY handler may have destroyed the window itself; that counts as success.
    WindowRecord* rec = Find(window);
    if (rec == nullptr) {
        return TRUE;
    }
    if (rec->sdl != nullptr) {
        // The presenter is released while the SDL window still exists.
        ReleasePresenter(*rec);
        SDL_DestroyWindow(rec->sdl);
    }
    st.windows.erase(rec->id);
    // Posted messages for this handle are dropped, so the pump never dispatches to a destroyed
    // window.
    st.queue.erase(std::remove_if(st.queue.begin(), st.queue.end(), [&](const MSG& m) { return m.hwnd == window; }),
                   st.queue.end());
    // Foreground and focus are cleared without WM_ACTIVATE or WM_KILLFOCUS.
    if (st.foreground == window) {
        st.foreground = nullptr;
    }
    if (st.focus == window) {
        st.focus = nullptr;
    }
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return (Find(window) != nullptr || window == win32compat::ForeignWindow()) ? TRUE : FALSE;
}

HWND GetParent(HWND window)
{
    WindowRecord* rec = Find(window);
    return rec != nullptr ? rec->parent : nullptr;
}

// The WINDOWPOS carries the current position or size where SWP_NOMOVE or SWP_NOSIZE is set. The
// WM_WINDOWPOSCHANGING handler may rewrite it, and its final values are what get applied.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr) {
        return FALSE;
    }
    // Child coordinates are turned into screen coordinates only when the window moves.
    if (rec->parent != nullptr && (rec->style & WS_CHILD) != 0 && (flags & SWP_NOMOVE) == 0) {
        if (WindowRecord* parentRec = Find(rec->parent)) {
            RECT pc = ClientScreenRect(*parentRec);
            x += pc.left;
            y += pc.top;
        }
    }
    WINDOWPOS wp;
    wp.hwnd = window;
    wp.hwndInsertAfter = insertAfter;
    wp.x = (flags & SWP_NOMOVE) != 0 ? rec->rect.left : x;
    wp.y = (flags & SWP_NOMOVE) != 0 ? rec->rect.top : y;
    wp.cx = (flags & SWP_NOSIZE) != 0 ? rec->rect.right - rec->rect.left : cx;
    wp.cy = (flags & SWP_NOSIZE) != 0 ? rec->rect.bottom - rec->rect.top : cy;
    wp.flags = flags;
    Send(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    rec = Find(window);
    if (rec == nullptr) {
        return FALSE;
    }
    // The client size is taken before the change, so WM_SIZE follows only a real change. A pure
    // move sends none.
    RECT before = ClientScreenRect(*rec);
    // Any other insertAfter value leaves topmost as it was, but the SDL window is still set to
    // match it.
    if ((wp.flags & SWP_NOZORDER) == 0) {
        if (wp.hwndInsertAfter == HWND_TOPMOST) {
            rec->topmost = true;
        } else if (wp.hwndInsertAfter == HWND_NOTOPMOST) {
            rec->topmost = false;
        }
        if (rec->sdl != nullptr) {
            SDL_SetWindowAlwaysOnTop(rec->sdl, rec->topmost ? SDL_TRUE : SDL_FALSE);
        }
    }
    // A style stored by SetWindowLongW reaches the SDL border only here.
    if ((wp.flags & SWP_FRAMECHANGED) != 0 && rec->sdl != nullptr) {
        bool bordered = (rec->style & (WS_CAPTION | WS_BORDER | WS_DLGFRAME)) != 0;
        SDL_SetWindowBordered(rec->sdl, bordered ? SDL_TRUE : SDL_FALSE);
    }
    rec->rect = RECT{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
    // An explicit rectangle ends the maximized state, and SDL is restored before the placement
    // that follows.
    if (rec->maximized && rec->sdl != nullptr) {
        rec->maximized = false;
        SDL_RestoreWindow(rec->sdl);
    }
    PlaceSdlWindow(*rec);
    if ((wp.flags & SWP_SHOWWINDOW) != 0) {
        ShowWindow(window, SW_SHOW);
    } else if ((wp.flags & SWP_HIDEWINDOW) != 0) {
        ShowWindow(window, SW_HIDE);
    }
    rec = Find(window);
    if (rec == nullptr) {
        return TRUE;
    }
    RECT after = ClientScreenRect(*rec);
    if (after.right - after.left != before.right - before.left ||
        after.bottom - after.top != before.bottom - before.top) {
        Send(window, WM_SIZE, SIZE_RESTORED, ClientSizeParam(*rec));
    }
    rec = Find(window);
    // Only visible top-level windows are activated, and only without SWP_NOACTIVATE.
    if (rec != nullptr && (wp.flags & SWP_NOACTIVATE) == 0 && rec->visible && rec->parent == nullptr) {
        Activate(window);
    }
    return TRUE;
}

LONG SetWindowLongW(HWND window, int index, LONG value)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr) {
        return 0;
    }
    // Only the style and extended style are stored; any other index returns 0 and changes nothing.
    DWORD* field = index == GWL_STYLE ? &rec->style : index == GWL_EXSTYLE ? &rec->exStyle : nullptr;
    if (field == nullptr) {
        return 0;
    }
    auto old = static_cast<LONG>(*field);
    // The frame takes the new style at the next SetWindowPos with SWP_FRAMECHANGED, as on Windows;
    // the outer rectangle stays, so the client rectangle follows the style.
    *field = static_cast<DWORD>(value);
    return old;
}

LONG GetWindowLongW(HWND window, int index)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr) {
        return 0;
    }
    if (index == GWL_STYLE) {
        // Visibility, minimized and maximized state live in their own fields and are merged into
        // the style on each read.
        DWORD style = rec->style | (rec->visible ? WS_VISIBLE : 0) | (rec->minimized ? WS_MINIMIZE : 0) |
                      (rec->maximized ? WS_MAXIMIZE : 0);
        return static_cast<LONG>(style);
    }
    if (index == GWL_EXSTYLE) {
        return static_cast<LONG>(rec->exStyle | (rec->topmost ? WS_EX_TOPMOST : 0));
    }
    return 0;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = rec->rect;
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr || rect == nullptr) {
        return FALSE;
    }
    // The client rectangle always starts at 0,0; its size comes from the frame margins.
    RECT c = ClientScreenRect(*rec);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL /*menu*/, DWORD exStyle)
{
    if (rect == nullptr) {
        return FALSE;
    }
    // This is the inverse of ClientScreenRect. With WS_CAPTION, 0,0,800,600 becomes
    // -3,-26,803,603; the menu flag is not used.
    RECT m = FrameMargins(style, exStyle);
    rect->left -= m.left;
    rect->top -= m.top;
    rect->right += m.right;
    rect->bottom += m.bottom;
    return TRUE;
}

// Returns whether the window was visible before the call. Commands not listed change nothing.
BOOL ShowWindow(HWND window, int command)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr) {
        return FALSE;
    }
    BOOL wasVisible = rec->visible ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        rec->visible = false;
        if (rec->sdl != nullptr) {
            SDL_HideWindow(rec->sdl);
        }
        break;
    case SW_SHOWNORMAL:
    case SW_SHOW:
        rec->visible = true;
        if (rec->sdl != nullptr) {
            SDL_ShowWindow(rec->sdl);
        }
        // RestoreWindow also activates, so SW_SHOWNORMAL activates the window while SW_SHOW does
        // not.
        if (command == SW_SHOWNORMAL) {
            RestoreWindow(window);
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        rec->visible = true;
        if (rec->sdl != nullptr) {
            SDL_ShowWindow(rec->sdl);
        }
        // visible stays true while minimized; IsIconic reads the minimized flag.
        MinimizeWindow(window);
        break;
    case SW_MAXIMIZE:
        rec->visible = true;
        if (rec->sdl != nullptr) {
            SDL_ShowWindow(rec->sdl);
        }
        MaximizeWindow(window);
        break;
    case SW_RESTORE:
        rec->visible = true;
        if (rec->sdl != nullptr) {
            SDL_ShowWindow(rec->sdl);
        }
        RestoreWindow(window);
        break;
    default:
        break;
    }
    return wasVisible;
}

BOOL IsIconic(HWND window)
{
    WindowRecord* rec = Find(window);
    return (rec != nullptr && rec->minimized) ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr) {
        return FALSE;
    }
    rec->title = text != nullptr ? text : L"";
    if (rec->sdl != nullptr) {
        SDL_SetWindowTitle(rec->sdl, ToUtf8(rec->title).c_str());
    }
    return TRUE;
}

int GetWindowTextW(HWND window, wchar_t* text, int maxCount)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr || text == nullptr || maxCount <= 0) {
        return 0;
    }
    // At most maxCount - 1 characters are copied, then a terminator. For example, the title "Game"
    // with maxCount 3 gives "Ga" and returns 2.
    int n = static_cast<int>(std::min<std::size_t>(rec->title.size(), static_cast<std::size_t>(maxCount - 1)));
    std::copy_n(rec->title.begin(), n, text);
    text[n] = L'\0';
    return n;
}

HDC GetDC(HWND window)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr) {
        return nullptr;
    }
    // The device context is a number derived from the window id, not a drawing context. ReleaseDC
    // only checks that the window exists and the DC is not null.
    return reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x1000000 + rec->id));
}

int ReleaseDC(HWND window, HDC dc)
{
    return (Find(window) != nullptr && dc != nullptr) ? 1 : 0;
}

// ---- activation and focus ----

BOOL SetForegroundWindow(HWND window)
{
    if (Find(window) == nullptr) {
        return FALSE;
    }
    Activate(window);
    return TRUE;
}

HWND GetForegroundWindow()
{
    return GetState().foreground;
}

// Null clears focus. An unknown window returns null and changes nothing. State changes before the
// messages: WM_KILLFOCUS goes to the old window with the new handle, then WM_SETFOCUS goes to the
// new one with the old handle.
HWND SetFocus(HWND window)
{
    State& st = GetState();
    HWND old = st.focus;
    if (window != nullptr && Find(window) == nullptr) {
        return nullptr;
    }
    if (old == window) {
        return old;
    }
    st.focus = window;
    if (old != nullptr && Find(old) != nullptr) {
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    }
    if (window != nullptr) {
        Send(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus()
{
    return GetState().focus;
}

// ---- extensions ----

namespace win32compat {

SDL_Window* GetSdlWindow(HWND window)
{
    WindowRecord* rec = Find(window);
    // After display loss no SDL window is handed out, even though the record still holds one.
    return rec != nullptr && !DisplayLost() ? rec->sdl : nullptr;
}

HWND FindWindowBySdlId(std::uint32_t windowId)
{
    // Id 0 is never looked up, so a record whose sdlId is 0 is never returned.
    if (windowId == 0) {
        return nullptr;
    }
    for (auto& [id, rec] : GetState().windows) {
        if (rec.sdlId == windowId) {
            return ToHandle(id);
        }
    }
    return nullptr;
}

HWND ForeignWindow()
{
    return ToHandle(kForeignWindowId);
}

} // namespace win32compat

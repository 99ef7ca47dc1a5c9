// Display settings, system parameters and the cursor of the Win32 stand-in.

#include <SDL.h>

#include "compat/win32/Win32DisplayLoss.h"
#include "compat/win32/Win32Internal.h"

using namespace win32compat::detail;

namespace {

constexpr std::uintptr_t kArrowCursor = 0x10003;

// A display override wins. Otherwise the mode falls back to 1024×768, 32 bits, 60 Hz when video
// cannot start or the query fails.
win32compat::DisplayMode DesktopMode()
{
    State& st = GetState();
    if (st.displayOverride) {
        return st.overrideDesktop;
    }
    win32compat::DisplayMode mode{1024, 768, 32, 60};
    SDL_DisplayMode sdl;
    if (EnsureVideo() && SDL_GetDesktopDisplayMode(0, &sdl) == 0) {
        mode.width = sdl.w;
        mode.height = sdl.h;
        mode.bits = static_cast<int>(SDL_BITSPERPIXEL(sdl.format));
        // Formats with 24 colour bits stored in four bytes, such as RGB888, are reported as 32
        // bits.
        if (mode.bits == 24 && SDL_BYTESPERPIXEL(sdl.format) == 4) {
            mode.bits = 32;
        }
        mode.refresh = sdl.refresh_rate;
    }
    return mode;
}

// Modes come from display 0. The list is never empty: the desktop mode is used when SDL lists
// none.
std::vector<win32compat::DisplayMode> DisplayModes()
{
    State& st = GetState();
    if (st.displayOverride) {
        return st.overrideModes;
    }
    std::vector<win32compat::DisplayMode> modes;
    if (EnsureVideo()) {
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode sdl;
            if (SDL_GetDisplayMode(0, i, &sdl) == 0) {
                int bits = static_cast<int>(SDL_BITSPERPIXEL(sdl.format));
                if (bits == 24 && SDL_BYTESPERPIXEL(sdl.format) == 4) {
                    bits = 32;
                }
                modes.push_back({sdl.w, sdl.h, bits, sdl.refresh_rate});
            }
        }
    }
    if (modes.empty()) {
        modes.push_back(DesktopMode());
    }
    return modes;
}

win32compat::DisplayMode CurrentMode()
{
    State& st = GetState();
    // This is the mode recorded by ChangeDisplaySettingsW until it is reset with a null mode or by
    // an override change.
    return st.modeChanged ? st.currentMode : DesktopMode();
}

void FillDevMode(DEVMODEW* out, const win32compat::DisplayMode& mode)
{
    out->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    out->dmBitsPerPel = static_cast<DWORD>(mode.bits);
    out->dmPelsWidth = static_cast<DWORD>(mode.width);
    out->dmPelsHeight = static_cast<DWORD>(mode.height);
    out->dmDisplayFrequency = static_cast<DWORD>(mode.refresh);
}

} // namespace

namespace win32compat::detail {

void ApplyCursor()
{
    State& st = GetState();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || DisplayLost()) {
        return;
    }
    // The cursor shows while the counter is 0 or more and a cursor is set. Only the arrow handle
    // changes the SDL cursor; it is created once and cached in the state. Any other handle just
    // shows or hides whatever cursor SDL has.
    bool shown = st.cursorCounter >= 0 && st.cursor != nullptr;
    if (shown && reinterpret_cast<std::uintptr_t>(st.cursor) == kArrowCursor) {
        if (st.arrowCursor == nullptr) {
            st.arrowCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        }
        if (st.arrowCursor != nullptr) {
            SDL_SetCursor(st.arrowCursor);
        }
    }
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace win32compat::detail

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    // The executable carries no cursor resources here; every system cursor is the arrow.
    if (instance == nullptr && IS_INTRESOURCE(name)) {
        return reinterpret_cast<HCURSOR>(kArrowCursor);
    }
    return nullptr;
}

BOOL SystemParametersInfoW(UINT action, UINT /*uiParam*/, void* pvParam, UINT /*winIni*/)
{
    State& st = GetState();
    switch (action) {
    case SPI_GETWORKAREA: {
        if (pvParam == nullptr) {
            return FALSE;
        }
        // The override area comes first. Otherwise SDL's usable bounds are turned from x, y, w, h
        // into edges, so {0, 32, 1920, 1048} becomes {0, 32, 1920, 1080}. When that fails, the
        // area falls back to the desktop size.
        RECT area{0, 0, 0, 0};
        if (st.displayOverride) {
            area = st.overrideWorkArea;
        } else {
            SDL_Rect r;
            if (EnsureVideo() && SDL_GetDisplayUsableBounds(0, &r) == 0) {
                area = RECT{r.x, r.y, r.x + r.w, r.y + r.h};
            } else {
                win32compat::DisplayMode d = DesktopMode();
                area = RECT{0, 0, d.width, d.height};
            }
        }
        *static_cast<RECT*>(pvParam) = area;
        return TRUE;
    }
    case SPI_SETDESKWALLPAPER:
        // A Linux desktop has no common wallpaper interface: nothing changes, so the call fails. The
        // path is kept for the tests' hook.
        st.wallpaper = pvParam != nullptr ? static_cast<const wchar_t*>(pvParam) : L"";
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL EnumDisplaySettingsW(LPCWSTR /*deviceName*/, DWORD modeNum, DEVMODEW* mode)
{
    if (mode == nullptr) {
        return FALSE;
    }
    // Registry settings give the desktop mode and current settings give the recorded mode. Other
    // numbers index DisplayModes, and the first number past the end returns FALSE, which ends a
    // caller's enumeration loop.
    if (modeNum == ENUM_REGISTRY_SETTINGS) {
        FillDevMode(mode, DesktopMode());
        return TRUE;
    }
    if (modeNum == ENUM_CURRENT_SETTINGS) {
        FillDevMode(mode, CurrentMode());
        return TRUE;
    }
    std::vector<win32compat::DisplayMode> modes = DisplayModes();
    if (modeNum >= modes.size()) {
        return FALSE;
    }
    FillDevMode(mode, modes[modeNum]);
    return TRUE;
}

LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD flags)
{
    State& st = GetState();
    if (mode == nullptr) {
        st.modeChanged = false; // back to the desktop's own mode
        return DISP_CHANGE_SUCCESSFUL;
    }
    // The search starts from the current mode, so fields the caller left unset keep their current
    // values. For example, setting only the width to 800 from 1024×768×32 looks for 800×768×32.
    win32compat::DisplayMode wanted = CurrentMode();
    if ((mode->dmFields & DM_PELSWIDTH) != 0) {
        wanted.width = static_cast<int>(mode->dmPelsWidth);
    }
    if ((mode->dmFields & DM_PELSHEIGHT) != 0) {
        wanted.height = static_cast<int>(mode->dmPelsHeight);
    }
    if ((mode->dmFields & DM_BITSPERPEL) != 0) {
        wanted.bits = static_cast<int>(mode->dmBitsPerPel);
    }
    // A frequency of 0 or 1 is not compared, so any refresh rate matches it.
    bool checkRefresh = (mode->dmFields & DM_DISPLAYFREQUENCY) != 0 && mode->dmDisplayFrequency > 1;
    for (const win32compat::DisplayMode& m : DisplayModes()) {
        if (m.width == wanted.width && m.height == wanted.height && m.bits == wanted.bits &&
            (!checkRefresh || m.refresh == static_cast<int>(mode->dmDisplayFrequency))) {
            // With CDS_TEST the mode is only checked and nothing is recorded.
            if ((flags & CDS_TEST) == 0) {
                // The mode is recorded, not put on the monitor: the engine draws full screen into a
                // desktop-sized window, and a Linux desktop keeps its own mode.
                st.currentMode = m;
                st.modeChanged = true;
            }
            return DISP_CHANGE_SUCCESSFUL;
        }
    }
    return DISP_CHANGE_BADMODE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        return CurrentMode().width;
    case SM_CYSCREEN:
        return CurrentMode().height;
    case SM_SWAPBUTTON:
        return GetState().swapButtons ? 1 : 0;
    default:
        return 0;
    }
}

int ShowCursor(BOOL show)
{
    State& st = GetState();
    // Each call moves the counter by one, and the new value is returned.
    st.cursorCounter += show != FALSE ? 1 : -1;
    ApplyCursor();
    return st.cursorCounter;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    State& st = GetState();
    HCURSOR old = st.cursor;
    st.cursor = cursor;
    ApplyCursor();
    return old;
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr) {
        return FALSE;
    }
    *point = GetState().cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    State& st = GetState();
    // The position is always recorded. The pointer is moved only when the point lies in the
    // focused window's client area, translated into client coordinates.
    st.cursorPos = POINT{x, y};
    WindowRecord* rec = Find(st.focus);
    if (rec != nullptr && rec->sdl != nullptr) {
        RECT c = ClientScreenRect(*rec);
        if (x >= c.left && y >= c.top && x < c.right && y < c.bottom) {
            SDL_WarpMouseInWindow(rec->sdl, x - c.left, y - c.top);
        }
    }
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr || point == nullptr) {
        return FALSE;
    }
    // The point is shifted by the client area's top-left corner on screen.
    RECT c = ClientScreenRect(*rec);
    point->x += c.left;
    point->y += c.top;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr || point == nullptr) {
        return FALSE;
    }
    // The opposite shift to ClientToScreen, using the same client rectangle.
    RECT c = ClientScreenRect(*rec);
    point->x -= c.left;
    point->y -= c.top;
    return TRUE;
}

namespace win32compat {

int GetWindowRefreshRate(HWND window)
{
    State& st = GetState();
    if (st.displayOverride) {
        return CurrentMode().refresh;
    }
    if (!EnsureVideo()) {
        return 0;
    }
    // The display the window lies on now: it may have been moved to another since the last frame.
    WindowRecord* rec = Find(window);
    // A missing window, or a negative index from SDL, falls back to display 0.
    int display = rec != nullptr && rec->sdl != nullptr ? SDL_GetWindowDisplayIndex(rec->sdl) : 0;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) {
        return 0;
    }
    return mode.refresh_rate;
}

// From here on, the given values replace the SDL queries. An empty mode list gets the desktop
// mode, and clearing modeChanged makes the new desktop the current mode.
void SetDisplayOverride(const DisplayMode& desktop, const std::vector<DisplayMode>& modes, const RECT& workArea)
{
    State& st = GetState();
    st.displayOverride = true;
    st.overrideDesktop = desktop;
    st.overrideModes = modes;
    if (st.overrideModes.empty()) {
        st.overrideModes.push_back(desktop);
    }
    st.overrideWorkArea = workArea;
    st.modeChanged = false;
}

std::wstring GetRequestedWallpaper()
{
    return GetState().wallpaper;
}

// Display queries go back to SDL, and any recorded mode is dropped.
void ClearDisplayOverride()
{
    State& st = GetState();
    st.displayOverride = false;
    st.overrideModes.clear();
    st.modeChanged = false;
}

void SetSwapMouseButtons(bool swapped)
{
    GetState().swapButtons = swapped;
}

int GetCursorCounter()
{
    return GetState().cursorCounter;
}

} // namespace win32compat

/*
 * Win32 back end of Window. The constructor registers the window class, counted across live
 * objects, computes the frame, creates a top-level or child window and takes its device context,
 * undoing the finished steps before each fatal log. The static WindowProc hands every message to
 * the object with the matching handle, or to the one being built, and HandleMessage turns messages
 * into engine state (minimised, suspended, typed keys), full-screen switches and console commands
 * such as "exit" and "focus_lost". ComputeFrame fills the outer rectangle used both to place the
 * window and, in WM_WINDOWPOSCHANGING, to keep its size.
 */
#include "engine/platform/Window_WinOS.h"

#include <algorithm>

#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/platform/Controls.h"


namespace LumoraEngine {

namespace {

// One class name for every Window_WinOS; g_classUsers counts the objects using it.
const wchar_t* const kClassName = L"Lumora Engine window class";

// The window procedure finds its object by handle; messages sent while a window is being created,
// before its handle is known, go to the object under construction. There is one window in a run,
// but an engine built again in the same process (tests) creates the next one before the holder
// deletes the previous, so the class is shared by the live objects.
std::vector<Window_WinOS*> g_windows;
// Non-null only inside the constructor, until the new handle is in g_windows.
Window_WinOS* g_creating = nullptr;
// The first user registers the class; ReleaseClass unregisters it when the count returns to zero.
int g_classUsers = 0;

// Drops every reference to the object from the routing globals, so WindowProc never calls an
// object that failed or was destroyed.
void Forget(Window_WinOS* window)
{
    g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), window), g_windows.end());
    if (g_creating == window) {
        g_creating = nullptr;
    }
}

void Log(const wchar_t* text)
{
    if (MessageManager* log = MessageManager::Instance()) {
        log->Log(text);
    }
}

// Focus loss clears the key states; the system cursor shows over other windows.
void ClearInputState()
{
    if (Controls* controls = Controls::Instance()) {
        controls->ClearAll();
    }
}

void ShowSystemCursor()
{
    if (Controls* controls = Controls::Instance()) {
        controls->SetCursorVisible(true);
    }
}

} // namespace

Window_WinOS::Window_WinOS(const std::wstring& title, i32 width, i32 height, bool fullScreen, bool centre, i32 x,
                           i32 y, HWND parentWindow, i32 iconResource, u32 restoreMessage)
    : Window(title, width, height, fullScreen, centre, x, y), m_restoreMessage(restoreMessage)
{
    // Set before CreateWindowExW, because creation messages arrive inside that call, before
    // m_handle is assigned.
    g_creating = this;
    m_parent = parentWindow;
    Log(L" ");
    Log(L"Window creation:");

    // The executable's module: the source of the icon and cursor resources and the instance the
    // class is registered and unregistered under.
    m_instance = GetModuleHandleW(nullptr);
    m_currentCursor = LoadCursorW(nullptr, IDC_ARROW);

    WNDCLASSW wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &Window_WinOS::WindowProc;
    wc.hInstance = m_instance;
    wc.hIcon = iconResource != 0 ? LoadIconW(m_instance, MAKEINTRESOURCEW(iconResource))
                                 : LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = m_currentCursor;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kClassName;
    Log(L"...Registering the window class...");
    // Only the first user registers; later objects reuse the class. On failure the object is taken
    // out of routing before the fatal log.
    if (g_classUsers == 0 && RegisterClassW(&wc) == 0) {
        Forget(this);
        LogFatalText(L"Failed to register the window class");
    }
    ++g_classUsers;

    DWORD style = 0;
    DWORD exStyle = 0;
    // A child is never full screen, whatever was asked.
    if (m_parent != nullptr) {
        m_fullScreen = false;
    }
    ComputeFrame(style, exStyle, m_fullScreen);

    // The clip styles keep child and sibling windows out of this window's painting.
    m_handle = CreateWindowExW(exStyle, kClassName, m_title.c_str(), style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                               m_outerX, m_outerY, m_outerWidth, m_outerHeight, m_parent, nullptr, m_instance,
                               nullptr);
    if (m_handle == nullptr) {
        // Undone in reverse order: the class use, then the routing entry.
        ReleaseClass();
        Forget(this);
        LogFatalText(L"Failed to create window");
    }
    // From here WindowProc finds the object by its handle, so the creation fallback is cleared.
    g_windows.push_back(this);
    g_creating = nullptr;
    // Topmost only in full screen; SWP_NOMOVE and SWP_NOSIZE keep the created rectangle.
    SetWindowPos(m_handle, m_fullScreen ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    Log(L"...Creating a device context...");
    m_dc = GetDC(m_handle);
    if (m_dc == nullptr) {
        DestroyWindow(m_handle);
        ReleaseClass();
        Forget(this);
        LogFatalText(L"Failed to create a device context");
    }

    // ChangeDisplayMode returns early for a child, so a child is shown here.
    if (m_parent != nullptr) {
        ShowWindow(m_handle, SW_SHOW);
    }
    SetForegroundWindow(m_handle);
    // A child's focus is judged through its ancestors in HasFocus, so only a top-level window
    // takes keyboard focus.
    if (m_parent == nullptr) {
        SetFocus(m_handle);
    }

    // Ancestors are cached once, the nearest parent first.
    for (HWND up = GetParent(m_handle); up != nullptr; up = GetParent(up)) {
        m_ancestors.push_back(up);
    }
    m_windowsKeyDown = false;
    m_leavingByWinTab = false;
    // A top-level window is shown by the render system's first display-mode change.
}

Window_WinOS::~Window_WinOS()
{
    Log(L"\nWindow destroying:");
    Log(L"...Releasing device context...");
    // The context belongs to the window, so it is released before the window is destroyed.
    if (m_dc != nullptr) {
        ReleaseDC(m_handle, m_dc);
        m_dc = nullptr;
    }
    Log(L"...Releasing window...");
    if (m_handle != nullptr) {
        DestroyWindow(m_handle);
        m_handle = nullptr;
    }
    Log(L"...Unregistering class...");
    // Released after DestroyWindow: a class cannot be unregistered while a window of it exists.
    ReleaseClass();
    Forget(this);
}

void Window_WinOS::ReleaseClass()
{
    // The guard keeps a second release from taking the count below zero.
    if (g_classUsers > 0 && --g_classUsers == 0) {
        UnregisterClassW(kClassName, m_instance);
    }
}

void Window_WinOS::ComputeFrame(DWORD& style, DWORD& exStyle, bool fullScreen)
{
    // Three frames: a child tool window, a full-screen popup, or a captioned window with a system
    // menu and minimise box but no resize border or maximise box.
    if (m_parent != nullptr) {
        exStyle = WS_EX_TOOLWINDOW;
        style = WS_CHILD;
    } else if (fullScreen) {
        exStyle = WS_EX_APPWINDOW;
        style = WS_POPUP | WS_SYSMENU;
    } else {
        exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    }

    RECT work{};
    // A failed query leaves the work area all zero for the centring below.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        work = RECT{};
    }
    DEVMODEW desktop;
    // The desktop size comes from the registry-stored settings, not the current mode; a failed
    // call keeps the previous values.
    if (EnumDisplaySettingsW(nullptr, ENUM_REGISTRY_SETTINGS, &desktop)) {
        m_desktopWidth = desktop.dmPelsWidth;
        m_desktopHeight = desktop.dmPelsHeight;
    }

    i32 originX = 0;
    i32 originY = 0;
    if (m_parent != nullptr) {
        RECT parentRect;
        // A child takes its parent's outer size as its client size, at origin 0,0 relative to the
        // parent.
        if (GetWindowRect(m_parent, &parentRect)) {
            m_width = parentRect.right - parentRect.left;
            m_height = parentRect.bottom - parentRect.top;
        }
    } else if (!fullScreen) {
        // For example, a work area 1920 wide from 0 and a window 1280 wide give originX = (1920 -
        // 1280) / 2 = 320; full screen keeps origin 0,0.
        if (m_centre) {
            // Signed: a window larger than the work area starts left of or above it.
            originX = work.left + ((work.right - work.left) - m_width) / 2;
            originY = work.top + ((work.bottom - work.top) - m_height) / 2;
        } else {
            originX = m_x;
            originY = m_y;
        }
    }
    RECT rect{originX, originY, originX + m_width, originY + m_height};
    // Grows the client rectangle by the frame of these styles (no menu), so a windowed outer
    // rectangle is larger than m_width by m_height.
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    m_outerX = rect.left;
    m_outerY = rect.top;
    m_outerWidth = rect.right - rect.left;
    m_outerHeight = rect.bottom - rect.top;
}

// Without a config the command is dropped.
void Window_WinOS::ExecuteCommand(const char* name)
{
    if (Config* config = Config::Instance()) {
        config->Execute(name);
    }
}

void Window_WinOS::Update()
{
    MSG msg;
    // Drains the whole queue each frame; every message is handled inside DispatchMessageW through
    // WindowProc.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    bool fullScreen = FullScreenVariable();
    // A full-screen window that loses the foreground to another window minimises itself; a null
    // foreground does not count.
    if (fullScreen && !m_minimized) {
        HWND foreground = GetForegroundWindow();
        if (foreground != m_handle && foreground != nullptr) {
            Minimize();
        }
    }
    // In windowed mode the system cursor is shown whenever the window lacks focus.
    if (!fullScreen && !HasFocus()) {
        ShowSystemCursor();
    }
    if (m_parent != nullptr) {
        // A child ends the run once its host window no longer exists.
        if (!IsWindow(m_parent)) {
            ExecuteCommand("exit");
        }
    } else {
        // Only a top-level window carries out a full-screen toggle request.
        Window::Update();
    }
}

void Window_WinOS::SetWallpaper(const std::wstring& path)
{
    // SystemParametersInfoW takes a writable buffer, so it gets a copy of the path.
    std::wstring copy = path;
    if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, copy.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) &&
        !m_wallpaperRefusalLogged) {
        // Said once: every wallpaper the extras screen sets would repeat it.
        m_wallpaperRefusalLogged = true;
        LogErrorText(L"Setting the desktop wallpaper '" + path + L"' is not supported on this platform");
    }
}

void Window_WinOS::SetTitle(const std::wstring& title)
{
    Window::SetTitle(title);
    if (m_handle != nullptr) {
        SetWindowTextW(m_handle, m_title.c_str());
    }
}

void Window_WinOS::SetCursorById(u16 cursorResource)
{
    // Recorded before loading, so GetCursorResource reports the request even when the arrow is
    // used instead.
    m_cursorResource = cursorResource;
    auto it = m_cursors.find(cursorResource);
    if (it == m_cursors.end()) {
        // A cursor that does not load gives the arrow: a null cursor would leave no pointer at all.
        HCURSOR cursor = LoadCursorW(m_instance, MAKEINTRESOURCEW(cursorResource));
        if (cursor == nullptr) {
            cursor = LoadCursorW(nullptr, IDC_ARROW);
        }
        // Each id is cached with its result, the arrow fallback included, so a failed load is not
        // tried again.
        it = m_cursors.emplace(cursorResource, cursor).first;
    }
    m_currentCursor = it->second;
    ::SetCursor(m_currentCursor);
}

void Window_WinOS::Minimize()
{
    Window::Minimize();
    // The flag is set at once; the minimise itself is posted and runs on a later pump.
    PostMessageW(m_handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void Window_WinOS::Restore()
{
    // m_minimized is cleared when the posted SC_RESTORE reaches HandleSysCommand; the posted
    // WM_SETFOCUS follows it.
    PostMessageW(m_handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    PostMessageW(m_handle, WM_SETFOCUS, 0, 0);
}

void Window_WinOS::ChangeDisplayMode(i32 width, i32 height, bool fullScreen, bool activate)
{
    // A child's size follows its parent, so mode changes are ignored for it.
    if (m_parent != nullptr) {
        return;
    }
    Window::ChangeDisplayMode(width, height, fullScreen, activate);
    HWND order = fullScreen ? HWND_TOPMOST : HWND_NOTOPMOST;
    UINT noActivate = activate ? 0 : SWP_NOACTIVATE;
    // The z-order and frame change are applied first; the final position and size come with the
    // second call after the styles are replaced.
    SetWindowPos(m_handle, order, 0, 0, 50, 50, SWP_FRAMECHANGED | noActivate);

    DWORD style = 0;
    DWORD exStyle = 0;
    // Styles and outer rectangle are recomputed from the m_width and m_height just set by the base
    // class.
    ComputeFrame(style, exStyle, fullScreen);
    SetWindowLongW(m_handle, GWL_EXSTYLE, static_cast<LONG>(exStyle));
    SetWindowLongW(m_handle, GWL_STYLE, static_cast<LONG>(style));
    // SWP_SHOWWINDOW makes a top-level window visible, which the constructor leaves hidden.
    SetWindowPos(m_handle, order, m_outerX, m_outerY, m_outerWidth, m_outerHeight,
                 SWP_SHOWWINDOW | SWP_FRAMECHANGED | noActivate);
    if (activate) {
        SetForegroundWindow(m_handle);
        PostMessageW(m_handle, WM_SETFOCUS, 0, 0);
    }
    if (!fullScreen) {
        ChangeDisplaySettingsW(nullptr, 0); // the desktop's own mode back
    }
    // The title is sent again to the window after its styles were replaced.
    SetTitle(m_title);
    // After a mode change the window counts as not minimised, whatever earlier WM_SIZE messages
    // said.
    m_minimized = false;
}

void Window_WinOS::GetDesktopSize(u32& width, u32& height)
{
    width = m_desktopWidth;
    height = m_desktopHeight;
}

bool Window_WinOS::HasFocus()
{
    // A top-level window has focus only when it is the focus window itself; a child has focus when
    // any of its cached ancestors does.
    HWND focus = GetFocus();
    if (m_parent == nullptr) {
        return focus != nullptr && focus == m_handle;
    }
    for (HWND ancestor : m_ancestors) {
        if (focus == ancestor) {
            return true;
        }
    }
    return false;
}

LRESULT Window_WinOS::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Objects are searched by handle first, then the object under construction takes messages for
    // a handle not yet known.
    for (Window_WinOS* object : g_windows) {
        if (object->m_handle == window) {
            return object->HandleMessage(window, message, wParam, lParam);
        }
    }
    if (g_creating != nullptr) {
        return g_creating->HandleMessage(window, message, wParam, lParam);
    }
    // Messages for a handle with no live object go to the default procedure.
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Window_WinOS::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The registered restore message (when non-zero) restores and raises only this window.
    if (m_restoreMessage != 0 && message == m_restoreMessage && window == m_handle) {
        Restore();
        SetForegroundWindow(m_handle);
        return 0;
    }
    switch (message) {
    // Returning 1 keeps the default processing from resetting the class cursor.
    case WM_SETCURSOR:
        ::SetCursor(m_currentCursor);
        return 1;
    case WM_SIZE:
        // Ignored during creation, before m_handle is set; a maximise switches to full screen
        // unless the setting is already on.
        if (m_handle != nullptr) {
            m_minimized = wParam == SIZE_MINIMIZED;
            if (wParam == SIZE_MAXIMIZED && !FullScreenVariable()) {
                SwitchFullScreen(true);
            }
        }
        return 0;
    case WM_ACTIVATE:
        // Deactivation runs "focus_lost" and still reaches the default procedure.
        if (wParam == WA_INACTIVE) {
            ExecuteCommand("focus_lost");
        }
        break;
    case WM_SETFOCUS:
        // After Win+Tab left full screen, the second WM_SETFOCUS since then switches full screen
        // back on; m_focusCount is reset when Win+Tab is seen.
        if (m_leavingByWinTab) {
            ++m_focusCount;
            if (m_focusCount == 2) {
                m_leavingByWinTab = false;
                if (!FullScreenVariable()) {
                    SwitchFullScreen(true);
                }
            }
        }
        break;
    case WM_KILLFOCUS:
        // Input state is kept while closing.
        if (!m_closing) {
            ClearInputState();
        }
        break;
    case WM_CLOSE:
    // Not passed on, so the default procedure never destroys the window; the destructor does.
    case WM_QUIT:
        ExecuteCommand("exit");
        return 0;
    case WM_ENDSESSION:
        // The session ends under the program (the display went away): it ends as on quit, saving
        // what a quit saves.
        if (wParam != 0) {
            if (MessageManager* log = MessageManager::Instance()) {
                log->LogWarning(L"Window: the session ended (the display went away), ending the run");
            }
            ExecuteCommand("exit");
        }
        // Returned whether or not the session ends.
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // Any size change is replaced by the stored outer rectangle, position included; a move at
        // the same size passes unchanged.
        if (pos != nullptr && (pos->cx != m_outerWidth || pos->cy != m_outerHeight)) {
            pos->x = m_outerX;
            pos->y = m_outerY;
            pos->cx = m_outerWidth;
            pos->cy = m_outerHeight;
        }
        break;
    }
    case WM_KEYDOWN:
        // The Windows key is tracked from its key-down to its key-up for the Win+Tab check.
        if (wParam == VK_LWIN || wParam == VK_RWIN) {
            m_windowsKeyDown = true;
        }
        // Win+Tab in full screen leaves full screen and arms the return on focus.
        if (wParam == VK_TAB && m_windowsKeyDown && FullScreenVariable()) {
            m_windowsKeyDown = false;
            m_leavingByWinTab = true;
            m_focusCount = 0;
            SwitchFullScreen(false);
        }
        // Every key-down, the Windows key and Tab included, enters the typed queue.
        TypedKeyDown(static_cast<u16>(wParam));
        break;
    case WM_KEYUP:
        if (wParam == VK_LWIN || wParam == VK_RWIN) {
            m_windowsKeyDown = false;
        }
        // A key-up ends any wait for a key-down's character.
        TypedOtherKey();
        break;
    case WM_CHAR:
        TypedCharacter(static_cast<u16>(wParam));
        break;
    case WM_SYSKEYDOWN:
        TypedOtherKey();
        // Every other system key-down is swallowed without reaching the default procedure.
        if (wParam == VK_F4) {
            break; // Alt+F4 comes back as SC_CLOSE
        }
        return 0;
    case WM_SYSKEYUP:
        TypedOtherKey();
        return 0;
    case WM_SYSCHAR:
        // System characters are neither queued nor passed on.
        return 0;
    case WM_SYSCOMMAND:
        return HandleSysCommand(window, wParam, lParam);
    case WM_POWERBROADCAST:
        // TRUE grants the suspend; IsSuspended reports it until a resume notification.
        if (wParam == PBT_APMSUSPEND) {
            m_suspended = true;
            return TRUE;
        }
        if (wParam == PBT_APMRESUMECRITICAL || wParam == PBT_APMRESUMESUSPEND || wParam == PBT_APMRESUMEAUTOMATIC) {
            m_suspended = false;
            return TRUE;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Window_WinOS::HandleSysCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    // Compared exactly: the low four bits are not masked.
    switch (wParam) {
    // Sizing from the system menu is refused.
    case SC_SIZE:
        return 0;
    case SC_MINIMIZE:
        // A child refuses minimise and maximise.
        if (m_parent != nullptr) {
            return 0;
        }
        m_minimized = true;
        break;
    case SC_MAXIMIZE:
        if (m_parent != nullptr) {
            return 0;
        }
        // A maximise while minimised goes to the default procedure instead of switching full
        // screen.
        if (m_minimized) {
            break;
        }
        if (!FullScreenVariable()) {
            SwitchFullScreen(true);
        }
        return 0;
    case SC_MAXIMIZE + 2: // the maximise by double-clicking the caption
        return 0;
    case SC_CLOSE:
        ExecuteCommand("exit");
        return 0;
    case SC_RESTORE:
        // As in WM_SIZE, the flag changes only once the handle exists.
        if (m_handle != nullptr) {
            m_minimized = false;
        }
        break;
    case SC_TASKLIST:
    // The task list, hot keys and monitor power-off are swallowed.
    case SC_HOTKEY:
    case SC_MONITORPOWER:
        return 0;
    case SC_SCREENSAVE:
        // The screen saver is blocked only in full screen.
        if (FullScreenVariable()) {
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, WM_SYSCOMMAND, wParam, lParam);
}

} // namespace LumoraEngine

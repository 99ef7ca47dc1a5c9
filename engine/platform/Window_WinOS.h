#pragma once

#include <map>
#include <string>
#include <vector>

#include "compat/win32/win32.h"
#include "engine/platform/Window.h"

namespace LumoraEngine {

// The window over the Win32 interface: registers the class, creates the window, pumps its messages
// once per frame and turns them into engine state and console commands.
class Window_WinOS : public Window {
public:
    Window_WinOS(const std::wstring& title, i32 width, i32 height, bool fullScreen, bool centre, i32 x, i32 y,
                 HWND parentWindow, i32 iconResource, u32 restoreMessage);
    ~Window_WinOS() override;

    void Update() override;
    void SetWallpaper(const std::wstring& path) override;
    void SetTitle(const std::wstring& title) override;
    void SetCursorById(u16 cursorResource) override;
    void Minimize() override;
    void Restore() override;
    void ChangeDisplayMode(i32 width, i32 height, bool fullScreen, bool activate) override;
    void GetDesktopSize(u32& width, u32& height) override;
    bool HasFocus() override;

    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE GetInstance() const { return m_instance; }
    // The resource id last asked for by SetCursorById (-1 before any), whether or not it loaded.
    i32 GetCursorResource() const { return m_cursorResource; }
    HCURSOR GetCurrentCursor() const { return m_currentCursor; }

private:
    LRESULT HandleSysCommand(HWND window, WPARAM wParam, LPARAM lParam);
    // Styles for full screen or windowed, the work area, and the outer rectangle for the current size.
    void ComputeFrame(DWORD& style, DWORD& exStyle, bool fullScreen);
    void ExecuteCommand(const char* name);
    // Unregisters the window class when no other window object uses it.
    void ReleaseClass();

    u32 m_restoreMessage = 0;
    std::vector<HWND> m_ancestors;
    HINSTANCE m_instance = nullptr;
    HDC m_dc = nullptr;
    HCURSOR m_currentCursor = nullptr;
    std::map<i32, HCURSOR> m_cursors;
    i32 m_cursorResource = -1;
    u32 m_desktopWidth = 0;
    u32 m_desktopHeight = 0;
    i32 m_outerX = 0;
    i32 m_outerY = 0;
    i32 m_outerWidth = 0;
    i32 m_outerHeight = 0;
    bool m_windowsKeyDown = false;
    bool m_leavingByWinTab = false;
    i32 m_focusCount = 0;
    bool m_wallpaperRefusalLogged = false;
};

} // namespace LumoraEngine

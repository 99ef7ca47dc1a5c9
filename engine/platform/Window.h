#pragma once

#include <deque>
#include <string>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/Types.h"

// The window handle's type, declared as the Win32 interface declares it; only the back end
// (Window_WinOS) needs the interface itself.
struct HWND__;
typedef HWND__* HWND;

namespace LumoraEngine {

struct VideoVariables;

// The game's one window: title, display-mode size, client size, the full-screen, minimised,
// suspended and closing states, and what the rest of the engine asks of it.
class Window : public GlobalPointerHolder<Window> {
public:
    Window(const std::wstring& title, i32 width, i32 height, bool fullScreen, bool centre, i32 x, i32 y);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    // Handles a full-screen toggle request.
    virtual void Update();
    virtual void SetWallpaper(const std::wstring& path);
    virtual void SetTitle(const std::wstring& title);
    // Makes the program's cursor resource with this id the window's cursor (loaded once, then kept).
    virtual void SetCursorById(u16 cursorResource) = 0;
    virtual void Minimize();
    virtual void Restore();
    virtual void ChangeDisplayMode(i32 width, i32 height, bool fullScreen, bool activate);
    virtual void GetDesktopSize(u32& width, u32& height);
    virtual bool HasFocus();

    bool IsMinimized() const { return m_minimized; }
    bool IsFullScreen() const { return m_fullScreen; }
    bool IsSuspended() const { return m_suspended; }
    bool IsClosing() const { return m_closing; }
    i32 GetWidth() const { return m_width; }
    i32 GetHeight() const { return m_height; }
    i32 GetModeWidth() const { return m_modeWidth; }
    i32 GetModeHeight() const { return m_modeHeight; }
    const std::wstring& GetTitle() const { return m_title; }
    f32 GetModeAspect() const;
    f32 GetDesktopAspect();
    bool IsDesktopWider();
    bool IsDesktopNarrower();

    void RequestFullScreenToggle() { m_toggleRequested = true; }
    void SetClosing() { m_closing = true; }
    HWND GetHandle() const { return m_handle; }
    HWND GetParentWindow() const { return m_parent; }

    // The typed key and character of the frame. Keys typed faster than frames are kept in order and
    // handed out one per frame, so none is lost: each key-down is one entry (with the character it
    // produced, else 0), and a character without a key-down is an entry with key 0.
    bool GetLastKey(u16& key) const;
    bool GetLastChar(u16& character) const;
    // Drops the frame's entry (called by the input part at the end of each frame).
    void ClearTypedKey();

protected:
    // Full-screen switch: "v_fullscreen" set, the settings saved, a display-mode change requested.
    void SwitchFullScreen(bool fullScreen);
    // "v_fullscreen", read through the registry's storage slots.
    bool FullScreenVariable() const;
    void TypedKeyDown(u16 key);
    void TypedCharacter(u16 character);
    // Any other key message: a character that follows is not the key-down's.
    void TypedOtherKey() { m_charExpected = false; }

    std::wstring m_title;
    i32 m_modeWidth = 0;
    i32 m_modeHeight = 0;
    bool m_centre = false;
    i32 m_x = 0;
    i32 m_y = 0;
    i32 m_width = 0;
    i32 m_height = 0;
    bool m_fullScreen = false;
    bool m_toggleRequested = false;
    bool m_minimized = false;
    bool m_suspended = false;
    bool m_closing = false;
    HWND m_handle = nullptr;
    HWND m_parent = nullptr;
    VideoVariables* m_video = nullptr;

private:
    struct Typed {
        u16 key = 0;
        u16 character = 0;
    };
    static constexpr std::size_t kMaxTyped = 64;
    std::deque<Typed> m_typed;
    bool m_charExpected = false; // the last key message was a key-down still waiting for its character
};

} // namespace LumoraEngine

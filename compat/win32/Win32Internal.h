#pragma once

// State shared by the stand-in's source files. Not for users of the stand-in.

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "compat/win32/win32.h"
#include "compat/win32/win32_ext.h"

struct SDL_Cursor;
struct SDL_Renderer;
struct SDL_Texture;

namespace win32compat::detail {

struct WindowRecord {
    std::uint32_t id = 0;
    std::uint32_t sdlId = 0;
    std::wstring className;
    WNDPROC proc = nullptr;
    SDL_Window* sdl = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};       // outer rectangle in screen coordinates, frame included
    HWND parent = nullptr;
    std::wstring title;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool topmost = false;
    // What shows the frames presented to the window (Win32Present.cpp).
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;
    int frameWidth = 0;
    int frameHeight = 0;
    bool rendererVsync = false;
    bool noRenderer = false; // no accelerated renderer: frames go onto the window's surface
};

struct State {
    std::map<std::wstring, WNDCLASSW> classes; // by lower-cased name
    std::map<std::wstring, std::wstring> classNames;
    std::map<std::uint32_t, WindowRecord> windows;
    std::uint32_t nextWindowId = 0x10010;
    std::deque<MSG> queue;
    HWND foreground = nullptr;
    HWND focus = nullptr;
    std::map<std::wstring, UINT> registeredMessages;
    std::map<UINT, int> messageSockets; // registered messages this process receives from others
    std::set<UINT> pendingListens;      // registered messages not bound yet (no window, or taken)
    std::vector<std::pair<int, EventObserver>> observers;
    int nextObserverId = 1;
    bool pumping = false;
    bool displayLossHandled = false; // the windows were told the session ended

    // Display and cursor.
    bool displayOverride = false;
    DisplayMode overrideDesktop;
    std::vector<DisplayMode> overrideModes;
    RECT overrideWorkArea{};
    bool modeChanged = false;
    DisplayMode currentMode;
    bool swapButtons = false;
    int cursorCounter = 0;
    HCURSOR cursor = nullptr;
    SDL_Cursor* arrowCursor = nullptr;
    POINT cursorPos;
    std::wstring wallpaper; // the last path asked for as the desktop wallpaper
};

State& GetState();
// SDL's video is up (started here when needed) and its display connection has not gone away.
bool EnsureVideo();
WindowRecord* Find(HWND window);
HWND ToHandle(std::uint32_t id);
// Frame thickness on each side for a style (left, top, right, bottom).
RECT FrameMargins(DWORD style, DWORD exStyle);
RECT ClientScreenRect(const WindowRecord& record);
void ApplyCursor();
// SDL's drivers that show nothing ("dummy", "offscreen").
bool IsHeadlessDriver(const char* name);
// Frees what shows the window's frames, before its SDL window goes.
void ReleasePresenter(WindowRecord& record);
std::string ToUtf8(const std::wstring& text);
// Class and registered-message names compare without case.
std::wstring Lower(LPCWSTR text);

// The message queue (Win32Messages.cpp): Post queues for the pump, Send calls the window procedure.
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Moves every waiting SDL event into the message queue, showing it to the observers first
// (Win32Events.cpp).
void PumpSdl();

// Window states (Win32Window.cpp).
LPARAM ClientSizeParam(const WindowRecord& rec);
// Moves and sizes the SDL window to the record's client rectangle.
void PlaceSdlWindow(WindowRecord& rec);
void Activate(HWND window);
// The window loses activation and focus to nobody of ours.
void Deactivate(HWND window, HWND newForeground);
void MinimizeWindow(HWND window);
void MaximizeWindow(HWND window);
void RestoreWindow(HWND window);

// The windows hear once that the session ends, after the display went away (Win32EndSession.cpp).
void EndSessionOnDisplayLoss();

// Registered messages between processes (Win32RemoteMessages.cpp).
// This process listens for the number once it has a top-level window.
void ListenForMessage(UINT number);
// Binds the registered numbers not yet listened for, once this process has a top-level window.
void RetryListening();
void SendToOtherProcess(UINT number, WPARAM wParam, LPARAM lParam);
// Sends to the listening process and waits for its pump to take the message: true only when it
// answered within the time.
bool SendToOtherProcessAndWait(UINT number, WPARAM wParam, LPARAM lParam, UINT timeoutMs);
// Posts what other processes sent to this process's top-level windows.
void ReceiveFromOtherProcesses();

} // namespace win32compat::detail

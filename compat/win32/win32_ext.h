#pragma once

// What the stand-in offers beyond the Win32 interface: the SDL side of its windows for the other
// stand-ins (the input devices read the pump's SDL events, the device presents into the window), and
// hooks for tests (injected events, a scripted desktop).

#include <functional>
#include <string>
#include <vector>

#include "compat/win32/win32.h"

union SDL_Event;
struct SDL_Surface;
struct SDL_Window;

namespace win32compat {

// The SDL window behind a handle; null for an unknown handle.
SDL_Window* GetSdlWindow(HWND window);
// The handle of the window with this SDL window id; null when none of ours has it.
HWND FindWindowBySdlId(std::uint32_t windowId);

// Every SDL event the message pump takes from SDL is shown to the observers first, in order, before
// it becomes window messages. Observers must not pump SDL themselves. Answers an id for removal.
using EventObserver = std::function<void(const SDL_Event&)>;
int AddEventObserver(EventObserver observer);
void RemoveEventObserver(int id);

// The Windows virtual-key code of an SDL key (0 when it has none).
WORD VirtualKeyFromSdl(int scancode, int keycode);

// Whether windows are shown at all: false under SDL's headless drivers ("dummy", "offscreen").
bool DisplayShowsWindows();
// The refresh rate in Hz of the display mode of the display the window lies on now (under a display
// override, the override's current mode); 0 when unknown.
int GetWindowRefreshRate(HWND window);

// Shows an X8R8G8B8 frame (rows from the top) in the window's client area, scaled (nearest) when the
// sizes differ. Through an accelerated SDL renderer and a streaming texture, which scales on the GPU
// and, with vsync, waits for the display's refresh where it can; without one, copied onto the
// window's surface. False when nothing was shown (headless driver, unknown window, no frame).
struct FrameShown {
    bool shown = false;
    bool rendererWaits = false; // the renderer was asked to wait for the refresh and took it
};
FrameShown PresentFrame(HWND window, const std::uint32_t* pixels, int width, int height, bool vsync);
// Copies an X8R8G8B8 frame onto an SDL surface of any format, scaled (nearest) when the sizes
// differ. False when nothing was copied.
bool CopyFrameToSurface(const std::uint32_t* pixels, int width, int height, SDL_Surface* target);

// The handle that stands for a window of another program (after focus went elsewhere it is the
// foreground window).
HWND ForeignWindow();

// Test hooks. Injected events go through SDL's own queue, so they reach the pump and the observers
// exactly like events of a real display. mods are SDL key modifiers (KMOD_LALT, ...).
void InjectEvent(const SDL_Event& event);
void InjectKey(HWND window, int scancode, bool down, unsigned mods = 0, bool repeat = false);
void InjectText(HWND window, const char* utf8);
void InjectWindowEvent(HWND window, int windowEvent, int data1 = 0, int data2 = 0);
void InjectMouseMotion(HWND window, int x, int y);
void InjectMouseButton(HWND window, int button, bool down, int x, int y);
void InjectQuit();
// The display connection breaks as when the X server goes away (true), or a test's next window may
// use the display again (false).
void SimulateDisplayLoss(bool lost);

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bits = 32;
    int refresh = 60;
};
// Replaces what SDL reports of the display: the desktop mode, the list of modes and the work area.
void SetDisplayOverride(const DisplayMode& desktop, const std::vector<DisplayMode>& modes, const RECT& workArea);
void ClearDisplayOverride();
// The path last handed to SystemParametersInfoW as the desktop wallpaper (which it does not change).
std::wstring GetRequestedWallpaper();
void SetSwapMouseButtons(bool swapped);
// The ShowCursor display counter.
int GetCursorCounter();
// Puts UTF-8 text on the clipboard (SDL2's, which keeps it without a desktop); null empties it.
void SetClipboardText(const char* utf8);

} // namespace win32compat

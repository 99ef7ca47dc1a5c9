// Test hooks that inject events: they go through SDL's own queue, so they reach the pump and the
// observers exactly like events of a real display.

#include <SDL.h>

#include "compat/win32/Win32Internal.h"

using namespace win32compat::detail;

namespace win32compat {

// Every injector funnels through here: when EnsureVideo fails, the event is dropped without any
// report.
void InjectEvent(const SDL_Event& event)
{
    if (EnsureVideo()) {
        // SDL_PushEvent takes a non-const pointer, hence the local copy of the caller's event.
        SDL_Event copy = event;
        SDL_PushEvent(&copy);
    }
}

void InjectKey(HWND window, int scancode, bool down, unsigned mods, bool repeat)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // A handle with no SDL window gives window ID 0, an event tied to no window.
    e.key.windowID = GetSdlWindow(window) != nullptr ? SDL_GetWindowID(GetSdlWindow(window)) : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    // The key code is looked up from the scancode through SDL's current keyboard layout, so it
    // matches what a real key press would carry.
    e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    e.key.keysym.mod = static_cast<Uint16>(mods);
    InjectEvent(e);
}

void InjectText(HWND window, const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = GetSdlWindow(window) != nullptr ? SDL_GetWindowID(GetSdlWindow(window)) : 0;
    // SDL_strlcpy cuts text that is too long for the event's fixed buffer and always ends it with
    // a zero.
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    InjectEvent(e);
}

void InjectWindowEvent(HWND window, int windowEvent, int data1, int data2)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = GetSdlWindow(window) != nullptr ? SDL_GetWindowID(GetSdlWindow(window)) : 0;
    // The window event code is narrowed to Uint8; what data1 and data2 mean depends on that code.
    e.window.event = static_cast<Uint8>(windowEvent);
    e.window.data1 = data1;
    e.window.data2 = data2;
    InjectEvent(e);
}

void InjectMouseMotion(HWND window, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = GetSdlWindow(window) != nullptr ? SDL_GetWindowID(GetSdlWindow(window)) : 0;
    e.motion.x = x;
    e.motion.y = y;
    InjectEvent(e);
}

void InjectMouseButton(HWND window, int button, bool down, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = GetSdlWindow(window) != nullptr ? SDL_GetWindowID(GetSdlWindow(window)) : 0;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Every injected press counts as a single click, so no double click is ever produced here.
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    InjectEvent(e);
}

void InjectQuit()
{
    SDL_Event e{};
    // SDL_QUIT carries no window ID.
    e.type = SDL_QUIT;
    InjectEvent(e);
}

} // namespace win32compat

// The display connection going away. Xlib answers a broken connection by calling its I/O error
// handler and then exit() from inside whatever call noticed it; exit runs the program's exit-time
// destructors on the dead connection, where the video driver waits for window events that never
// come, at full speed and for ever (the single-copy lock stays held). Here both handlers only note the
// loss and return, Xlib marks the connection broken, and the message pump turns the note into the end
// of the session (Win32EndSession.cpp). A protocol error (a server shutting down refuses a drawable it
// already dropped) is reported and passed over instead of Xlib's exit() likewise. The Xlib entry
// points are taken from the copy SDL loaded.

#include "compat/win32/Win32DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace win32compat::detail {

namespace {

std::atomic<bool> g_lost{false};
std::atomic<bool> g_exitHandled{false};
bool g_watching = false;

// Seconds the shutdown after a loss may take before the watchdog ends the process.
constexpr unsigned kWatchdogSeconds = 10;

void Say(const char* text)
{
    std::size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    (void)!write(STDERR_FILENO, text, n);
}

#if defined(SDL_VIDEO_DRIVER_X11)
using IOErrorHandler = int (*)(Display*);
using IOErrorExitHandler = void (*)(Display*, void*);
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
using SetIOErrorExitHandler = void (*)(Display*, IOErrorExitHandler, void*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

int OnProtocolError(Display*, XErrorEvent* error)
{
    std::fprintf(stderr, "X error %u of request %u.%u, passed over\n", static_cast<unsigned>(error->error_code),
                 static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code));
    return 0;
}

int OnIOError(Display*)
{
    g_lost = true;
    if (!g_exitHandled) {
        // An Xlib without an exit handler calls exit() next: end here instead, before the exit-time
        // destructors meet the dead connection. The kernel releases the lock; the log is on disk.
        Say("The display connection was lost.\n");
        _exit(1);
    }
    return 0;
}

void OnIOErrorExit(Display*, void*)
{
    g_lost = true;
    ArmDisplayLossWatchdog();
}
#endif

void OnWatchdog(int)
{
    Say("The display connection was lost and the program did not end in time.\n");
    _exit(1);
}

} // namespace

void WatchDisplay(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (g_watching || window == nullptr) {
        return;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr) {
        return;
    }
    g_watching = true;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return;
    }
    auto setHandler = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    auto setExitHandler = reinterpret_cast<SetIOErrorExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"));
    auto setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (setExitHandler != nullptr) {
        setExitHandler(info.info.x11.display, &OnIOErrorExit, nullptr);
        g_exitHandled = true;
    }
    if (setHandler != nullptr) {
        setHandler(&OnIOError);
    }
    if (setErrorHandler != nullptr) {
        setErrorHandler(&OnProtocolError);
    }
    dlclose(xlib); // SDL keeps its own reference
#else
    (void)window;
#endif
}

bool DisplayLost() { return g_lost; }

void SetDisplayLost(bool lost) { g_lost = lost; }

void ArmDisplayLossWatchdog()
{
    struct sigaction action {};
    action.sa_handler = &OnWatchdog;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(kWatchdogSeconds);
}

} // namespace win32compat::detail

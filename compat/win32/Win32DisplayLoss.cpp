// The display connection going away. Xlib answers a broken connection by calling its I/O error
// handler and then exit() from inside whatever call noticed it; exit runs the program's exit-time
// destructors on the dead connection, where the video driver waits for window events that never
// come, at full speed and for ever (the single-copy lock stays held). Here both handlers only note the
// loss and return, Xlib marks the connection broken, and the message pump turns the note into the end
// of the session (Win32EndSession.cpp). A protocol error (a server shutting down refuses a drawable it
// already dropped) is reported and passed over instead of Xlib's exit() likewise. The stand-in loads
// Xlib itself before SDL's video starts and keeps it, so the handlers are in place before SDL opens
// the display and SDL's own load finds the same copy; otherwise a loss while SDL opens and queries the
// display met Xlib's default handlers, which print their own words and call exit().
//
// A loss inside a long call into the video driver (the first frame's GL renderer: a context made and
// the window made again for it) cannot be carried through by returning: the GL library reads replies
// that never came and faults, Xlib faults on its own request buffer, or SDL waits for an event in a
// loop. Such calls go through CallVideoDriver, which the handlers and a fault on the broken
// connection leave at once, so the run ends as on any later loss.

#include "compat/win32/Win32DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win32compat::detail {

namespace {

std::atomic<bool> g_lost{false};
std::atomic<bool> g_exitHandled{false};
bool g_handlersSet = false; // Xlib's handlers of every connection are ours
bool g_watching = false;     // and the window's connection has our exit handler
int g_connection = -1; // the display connection's socket

// The call into the video driver under way, and the thread that makes it.
sigjmp_buf* g_videoCall = nullptr;
pid_t g_videoCallThread = 0;
struct sigaction g_previousSegv;
struct sigaction g_previousBus;

// Whether the video call under way on this thread may be left: async-signal-safe.
bool InVideoCall() { return g_videoCall != nullptr && gettid() == g_videoCallThread; }

// The connection is gone: noted by Xlib, or the server's end of the socket closed (a driver talking
// through libxcb meets that before Xlib does). Async-signal-safe.
bool ConnectionBroken()
{
    if (g_lost) {
        return true;
    }
    if (g_connection < 0) {
        return false;
    }
    pollfd socket{g_connection, POLLRDHUP, 0};
    return poll(&socket, 1, 0) > 0 && (socket.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void LeaveVideoCall()
{
    g_lost = true;
    siglongjmp(*g_videoCall, 1);
}

void EndVideoCall()
{
    g_videoCall = nullptr;
    sigaction(SIGSEGV, &g_previousSegv, nullptr);
    sigaction(SIGBUS, &g_previousBus, nullptr);
}

void OnDriverFault(int signal, siginfo_t*, void*)
{
    if (InVideoCall() && ConnectionBroken()) {
        LeaveVideoCall();
    }
    // Not the display's loss: the handler there was before takes the fault when it comes again.
    sigaction(signal, signal == SIGSEGV ? &g_previousSegv : &g_previousBus, nullptr);
}

// Seconds the shutdown after a loss may take before the watchdog ends the process.
constexpr unsigned kWatchdogSeconds = 10;

int g_say = STDERR_FILENO; // the program's stderr, also while Xlib's is silenced

void Say(const char* text)
{
    std::size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    (void)!write(g_say, text, n);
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
    if (InVideoCall()) {
        LeaveVideoCall();
    }
}
#endif

void OnWatchdog(int)
{
    Say("The display connection was lost and the program did not end in time.\n");
    _exit(1);
}

#if defined(SDL_VIDEO_DRIVER_X11)
void* g_xlib = nullptr; // the stand-in's own reference to Xlib, kept for the process's life

// Xlib's handlers of every connection become ours.
void SetHandlers(void* xlib)
{
    auto setHandler = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    auto setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (setHandler != nullptr) {
        setHandler(&OnIOError);
    }
    if (setErrorHandler != nullptr) {
        setErrorHandler(&OnProtocolError);
    }
}
#endif

} // namespace

bool WatchConnectionFromTheStart()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    static bool opens = true;
    const char* display = std::getenv("DISPLAY");
    if (g_xlib != nullptr || display == nullptr || display[0] == 0) {
        return opens;
    }
    // The flags SDL loads it with: the same copy either way.
    g_xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (g_xlib == nullptr) {
        return opens;
    }
    SetHandlers(g_xlib);
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked != nullptr && asked[0] != 0 && std::strcmp(asked, "x11") != 0) {
        return opens; // another driver draws
    }
    // Xlib writes the server's refusal ("Authorization required, ...") on stderr at every attempt to
    // open the display, and SDL attempts it several times: one attempt here, with Xlib's stderr
    // silenced, answers for the run. A loss meanwhile is still said on the program's stderr.
    using OpenDisplay = Display* (*)(const char*);
    using CloseDisplay = int (*)(Display*);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(g_xlib, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseDisplay>(dlsym(g_xlib, "XCloseDisplay"));
    const int silent = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (open == nullptr || close == nullptr || silent < 0 || saved < 0) {
        ::close(silent);
        ::close(saved);
        return opens;
    }
    std::fflush(stderr);
    g_say = saved;
    dup2(silent, STDERR_FILENO);
    Display* probe = open(nullptr);
    dup2(saved, STDERR_FILENO);
    g_say = STDERR_FILENO;
    ::close(saved);
    ::close(silent);
    opens = probe != nullptr;
    if (probe != nullptr) {
        close(probe);
    }
    return opens;
#else
    return true;
#endif
}

void WatchConnection()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (g_handlersSet || driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return;
    }
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return;
    }
    g_handlersSet = true;
    SetHandlers(xlib);
    dlclose(xlib); // SDL keeps its own reference
#endif
}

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
    WatchConnection();
    g_watching = true;
    g_connection = ConnectionNumber(info.info.x11.display);
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return;
    }
    auto setExitHandler = reinterpret_cast<SetIOErrorExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"));
    if (setExitHandler != nullptr) {
        setExitHandler(info.info.x11.display, &OnIOErrorExit, nullptr);
        g_exitHandled = true;
    }
    dlclose(xlib);
#else
    (void)window;
#endif
}

bool DisplayLost() { return g_lost; }

void SetDisplayLost(bool lost) { g_lost = lost; }

bool CallVideoDriver(void (*call)(void* context), void* context)
{
    if (g_lost) {
        return false;
    }
    if (!g_watching || g_videoCall != nullptr) {
        call(context); // no X11 connection; or within a call that is left as a whole
        return !g_lost;
    }
    struct sigaction action {};
    action.sa_sigaction = &OnDriverFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &g_previousSegv);
    sigaction(SIGBUS, &action, &g_previousBus);
    sigjmp_buf here;
    if (sigsetjmp(here, 1) == 0) {
        g_videoCallThread = gettid();
        g_videoCall = &here;
        call(context);
        EndVideoCall();
        return !g_lost;
    }
    EndVideoCall();
    ArmDisplayLossWatchdog();
    return false;
}

void ArmDisplayLossWatchdog()
{
    struct sigaction action {};
    action.sa_handler = &OnWatchdog;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(kWatchdogSeconds);
}

} // namespace win32compat::detail

// Windows, classes, activation and the message queue of the Win32 stand-in.

#include <SDL.h>

#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "compat/win32/Win32DisplayLoss.h"
#include "compat/win32/Win32Internal.h"

namespace win32compat::detail {

State& GetState()
{
    static State state;
    return state;
}

bool EnsureVideo()
{
    if (DisplayLost()) {
        return false;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    // SDL falls back to a driver that shows nothing when the display cannot be opened (the X server
    // gone before the start): a game nobody sees would run for ever, holding the single-copy lock.
    // Only a driver asked for by name may show nothing.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((asked == nullptr || asked[0] == 0) && IsHeadlessDriver(SDL_GetCurrentVideoDriver())) {
        static bool said = false;
        if (!said) {
            const char* display = std::getenv("DISPLAY");
            std::fprintf(stderr, "The display \"%s\" could not be opened.\n", display != nullptr ? display : "");
            said = true;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

HWND ToHandle(std::uint32_t id)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
}

static std::uint32_t IdOf(HWND window)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}

WindowRecord* Find(HWND window)
{
    State& st = GetState();
    auto it = st.windows.find(IdOf(window));
    return it == st.windows.end() ? nullptr : &it->second;
}

RECT FrameMargins(DWORD style, DWORD /*exStyle*/)
{
    // Fixed metrics of a dialog frame with a caption; the real decorations are the desktop's.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        return RECT{3, 26, 3, 3};
    }
    if ((style & WS_BORDER) != 0 || (style & WS_DLGFRAME) != 0) {
        return RECT{1, 1, 1, 1};
    }
    return RECT{};
}

RECT ClientScreenRect(const WindowRecord& record)
{
    RECT m = FrameMargins(record.style, record.exStyle);
    RECT r{record.rect.left + m.left, record.rect.top + m.top, record.rect.right - m.right,
           record.rect.bottom - m.bottom};
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    return r;
}

std::string ToUtf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t wc : text) {
        auto c = static_cast<std::uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace win32compat::detail

using namespace win32compat::detail;

namespace {

constexpr std::uint32_t kForeignWindowId = 0x7FFE;

std::wstring Lower(LPCWSTR text)
{
    std::wstring s = text != nullptr ? text : L"";
    for (wchar_t& c : s) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return s;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    State& st = GetState();
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetTicks() : 0;
    msg.pt = st.cursorPos;
    st.queue.push_back(msg);
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr || rec->proc == nullptr) {
        return 0;
    }
    WNDPROC proc = rec->proc;
    return proc(window, message, wParam, lParam);
}

LPARAM ClientSizeParam(const WindowRecord& rec)
{
    RECT c = ClientScreenRect(rec);
    return MAKELPARAM(c.right - c.left, c.bottom - c.top);
}

// Moves and sizes the SDL window to the record's client rectangle.
void PlaceSdlWindow(WindowRecord& rec)
{
    if (rec.sdl == nullptr) {
        return;
    }
    RECT c = ClientScreenRect(rec);
    SDL_SetWindowPosition(rec.sdl, c.left, c.top);
    SDL_SetWindowSize(rec.sdl, std::max<LONG>(1, c.right - c.left), std::max<LONG>(1, c.bottom - c.top));
}

void Activate(HWND window)
{
    State& st = GetState();
    WindowRecord* rec = Find(window);
    if (rec == nullptr) {
        return;
    }
    if (rec->visible && !rec->minimized && rec->sdl != nullptr) {
        SDL_RaiseWindow(rec->sdl);
    }
    if (st.foreground != window) {
        HWND old = st.foreground;
        st.foreground = window;
        if (old != nullptr && Find(old) != nullptr) {
            Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
        }
        Send(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    }
    if (Find(window) != nullptr && st.focus != window) {
        SetFocus(window);
    }
}

// The window loses activation and focus to nobody of ours.
void Deactivate(HWND window, HWND newForeground)
{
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

HWND TargetWindow(std::uint32_t sdlWindowId)
{
    HWND h = win32compat::FindWindowBySdlId(sdlWindowId);
    return h != nullptr ? h : GetState().focus;
}

void PostCharacters(HWND window, const char* utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        std::uint32_t c = *p;
        int extra = 0;
        if (c >= 0xF0) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if (c >= 0x80) {
            c = 0xFFFD; // stray continuation byte
        }
        ++p;
        for (int i = 0; i < extra; ++i) {
            if ((*p & 0xC0) != 0x80) {
                c = 0xFFFD;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            Post(window, WM_CHAR, 0xD800 + (c >> 10), 1);
            Post(window, WM_CHAR, 0xDC00 + (c & 0x3FF), 1);
        } else {
            Post(window, WM_CHAR, c, 1);
        }
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& e)
{
    State& st = GetState();
    HWND h = win32compat::FindWindowBySdlId(e.windowID);
    WindowRecord* rec = Find(h);
    if (rec == nullptr) {
        return;
    }
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // A window the desktop gives the focus is shown: a minimise that no window manager carried
        // out (a bare X server) ends here, as a window manager would end it by restoring first.
        if (rec->minimized) {
            rec->minimized = false;
            Post(h, WM_SIZE, SIZE_RESTORED, ClientSizeParam(*rec));
        }
        if (st.foreground != h) {
            HWND old = st.foreground;
            st.foreground = h;
            if (old != nullptr && Find(old) != nullptr) {
                Post(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
            }
            Post(h, WM_ACTIVATE, WA_ACTIVE, 0);
        }
        if (st.focus != h) {
            HWND old = st.focus;
            st.focus = h;
            if (old != nullptr && Find(old) != nullptr) {
                Post(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
            }
            Post(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (st.foreground == h) {
            st.foreground = win32compat::ForeignWindow();
            Post(h, WM_ACTIVATE, WA_INACTIVE, 0);
        }
        if (st.focus == h) {
            st.focus = nullptr;
            Post(h, WM_KILLFOCUS, 0, 0);
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (!rec->minimized) {
            rec->minimized = true;
            rec->maximized = false;
            Post(h, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (!rec->maximized) {
            rec->maximized = true;
            rec->minimized = false;
            Post(h, WM_SIZE, SIZE_MAXIMIZED, ClientSizeParam(*rec));
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (rec->minimized || rec->maximized) {
            rec->minimized = false;
            rec->maximized = false;
            Post(h, WM_SIZE, SIZE_RESTORED, ClientSizeParam(*rec));
        }
        break;
    case SDL_WINDOWEVENT_SHOWN:
        rec->visible = true;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        rec->visible = false;
        break;
    case SDL_WINDOWEVENT_MOVED:
        if (!rec->minimized && !rec->maximized) {
            RECT m = FrameMargins(rec->style, rec->exStyle);
            LONG w = rec->rect.right - rec->rect.left;
            LONG hgt = rec->rect.bottom - rec->rect.top;
            rec->rect.left = e.data1 - m.left;
            rec->rect.top = e.data2 - m.top;
            rec->rect.right = rec->rect.left + w;
            rec->rect.bottom = rec->rect.top + hgt;
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        RECT c = ClientScreenRect(*rec);
        if (e.data1 == c.right - c.left && e.data2 == c.bottom - c.top) {
            break; // our own change, already announced
        }
        // Sized from outside: ask the window procedure as Windows does before a size change.
        RECT m = FrameMargins(rec->style, rec->exStyle);
        WINDOWPOS wp;
        wp.hwnd = h;
        wp.x = rec->rect.left;
        wp.y = rec->rect.top;
        wp.cx = e.data1 + m.left + m.right;
        wp.cy = e.data2 + m.top + m.bottom;
        Send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        rec = Find(h);
        if (rec == nullptr) {
            break;
        }
        rec->rect = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
        c = ClientScreenRect(*rec);
        if (c.right - c.left != e.data1 || c.bottom - c.top != e.data2) {
            PlaceSdlWindow(*rec);
        }
        if (!rec->maximized) {
            Post(h, WM_SIZE, SIZE_RESTORED, ClientSizeParam(*rec));
        }
        break;
    }
    default:
        break;
    }
}

void TranslateKey(const SDL_KeyboardEvent& e)
{
    HWND h = TargetWindow(e.windowID);
    if (Find(h) == nullptr) {
        return;
    }
    WORD vk = win32compat::VirtualKeyFromSdl(e.keysym.scancode, e.keysym.sym);
    if (vk == 0) {
        return;
    }
    bool down = e.type == SDL_KEYDOWN;
    bool alt = (e.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
    bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
    // With Alt (and not AltGr's Ctrl+Alt), and for F10, Windows sends the system key messages.
    bool sys = (alt && !ctrl) || vk == VK_F10;
    std::uint32_t lp = 1;
    if (alt) {
        lp |= 1u << 29;
    }
    if (!down) {
        lp |= (1u << 30) | (1u << 31);
    } else if (e.repeat != 0) {
        lp |= 1u << 30;
    }
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    Post(h, message, vk, static_cast<LPARAM>(lp));
}

void TrackMouse(std::uint32_t windowId, int x, int y)
{
    WindowRecord* rec = Find(win32compat::FindWindowBySdlId(windowId));
    if (rec == nullptr) {
        return;
    }
    RECT c = ClientScreenRect(*rec);
    GetState().cursorPos = POINT{c.left + x, c.top + y};
}

void Translate(const SDL_Event& e)
{
    State& st = GetState();
    switch (e.type) {
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(e.key);
        break;
    case SDL_TEXTINPUT: {
        HWND h = TargetWindow(e.text.windowID);
        if (Find(h) != nullptr) {
            PostCharacters(h, e.text.text);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        TrackMouse(e.motion.windowID, e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TrackMouse(e.button.windowID, e.button.x, e.button.y);
        break;
    case SDL_QUIT:
        for (auto& [id, rec] : st.windows) {
            if (rec.parent == nullptr) {
                Post(ToHandle(id), WM_CLOSE, 0, 0);
            }
        }
        break;
    default:
        break;
    }
}

// Registered messages reach the windows of other processes as on Windows, where a second copy of a
// program broadcasts to the first: a process that registered a message number and has a top-level
// window listens on an abstract local socket named by the user and the number; a broadcast of that
// number from any process not listening is sent there. A process without a window (a second copy
// that only broadcasts and ends) never takes the socket, and a process that found it taken (by a
// short-lived copy) binds again at its next pump once it is free.
struct RemoteMessage {
    std::uint32_t message;
    std::uint32_t reserved;
    std::uint64_t wParam;
    std::int64_t lParam;
};

sockaddr_un MessageAddress(UINT number, socklen_t& length)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Per user and session: the runtime folder (where the single-instance lock lives) is part of the
    // name, so copies with other runtime folders (tests side by side) never meet.
    std::uint32_t session = 2166136261u;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        for (const char* c = runtime; *c != 0; ++c) {
            session = (session ^ static_cast<unsigned char>(*c)) * 16777619u;
        }
    }
    std::string name = "lumora-win32-" + std::to_string(getuid()) + "-" + std::to_string(session) + "-" +
                       std::to_string(number);
    std::memcpy(addr.sun_path + 1, name.data(), name.size()); // leading 0: abstract name
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return addr;
}

bool HasTopLevelWindow()
{
    for (auto& [id, rec] : GetState().windows) {
        if (rec.parent == nullptr) {
            return true;
        }
    }
    return false;
}

bool BindMessageSocket(UINT number)
{
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    socklen_t length = 0;
    sockaddr_un addr = MessageAddress(number, length);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0) {
        close(fd); // another process listens
        return false;
    }
    GetState().messageSockets[number] = fd;
    return true;
}

// Binds the registered numbers not yet listened for, once this process has a top-level window.
void RetryListening()
{
    State& st = GetState();
    if (st.pendingListens.empty() || !HasTopLevelWindow()) {
        return;
    }
    for (auto it = st.pendingListens.begin(); it != st.pendingListens.end();) {
        if (st.messageSockets.count(*it) != 0 || BindMessageSocket(*it)) {
            it = st.pendingListens.erase(it);
        } else {
            ++it;
        }
    }
}

void ListenForMessage(UINT number)
{
    GetState().pendingListens.insert(number);
    RetryListening();
}

// The reserved field of a remote message: a sender that waits for the pump of the other process to
// take its message asks for an answer, which comes back as a message of that number marked answered.
constexpr std::uint32_t kAnswerWanted = 1;
constexpr std::uint32_t kAnswer = 2;

void SendToOtherProcess(UINT number, WPARAM wParam, LPARAM lParam)
{
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    socklen_t length = 0;
    sockaddr_un addr = MessageAddress(number, length);
    RemoteMessage payload{number, 0, static_cast<std::uint64_t>(wParam), static_cast<std::int64_t>(lParam)};
    // Nobody listening is not an error: the broadcast simply reaches no other window.
    (void)sendto(fd, &payload, sizeof(payload), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), length);
    close(fd);
}

// Sends to the listening process and waits for its pump to take the message: true only when it
// answered within the time. While nobody listens the message is sent again every 20 ms (a process
// still starting listens once it has its window); a process that listens but does not read its queue
// never answers.
bool SendToOtherProcessAndWait(UINT number, WPARAM wParam, LPARAM lParam, UINT timeoutMs)
{
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // An address of its own (the kernel picks an abstract one), for the answer to come back to.
    sockaddr_un own{};
    own.sun_family = AF_UNIX;
    if (bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof(sa_family_t)) != 0) {
        close(fd);
        return false;
    }
    socklen_t length = 0;
    sockaddr_un addr = MessageAddress(number, length);
    RemoteMessage payload{number, kAnswerWanted, static_cast<std::uint64_t>(wParam),
                          static_cast<std::int64_t>(lParam)};
    constexpr auto kResend = std::chrono::milliseconds(20);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool sent = false;
    bool answered = false;
    while (!answered) {
        if (!sent) {
            // A full queue is a listener that does not read: it is there, the answer decides.
            sent = sendto(fd, &payload, sizeof(payload), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), length) >= 0 ||
                   errno == EAGAIN || errno == EWOULDBLOCK;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1);
        if (!sent) {
            left = std::min<std::chrono::milliseconds>(left, kResend);
        }
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
        RemoteMessage reply{};
        while (recv(fd, &reply, sizeof(reply), MSG_DONTWAIT) == static_cast<ssize_t>(sizeof(reply))) {
            answered = answered || (reply.message == number && reply.reserved == kAnswer);
        }
    }
    close(fd);
    return answered;
}

void ReceiveFromOtherProcesses()
{
    RetryListening();
    State& st = GetState();
    for (auto& [number, fd] : st.messageSockets) {
        RemoteMessage payload{};
        for (int i = 0; i < 64; ++i) {
            sockaddr_un from{};
            socklen_t fromLength = sizeof(from);
            ssize_t got = recvfrom(fd, &payload, sizeof(payload), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                                   &fromLength);
            if (got < 0) {
                break;
            }
            if (got != static_cast<ssize_t>(sizeof(payload)) || payload.message != number) {
                continue; // not ours: ignored
            }
            if (payload.reserved == kAnswerWanted && fromLength > static_cast<socklen_t>(sizeof(sa_family_t))) {
                // Taken by this process's pump: the sender may stop waiting.
                const RemoteMessage answer{number, kAnswer, 0, 0};
                (void)sendto(fd, &answer, sizeof(answer), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&from), fromLength);
            }
            for (auto& [id, rec] : st.windows) {
                if (rec.parent == nullptr) {
                    Post(ToHandle(id), number, static_cast<WPARAM>(payload.wParam),
                         static_cast<LPARAM>(payload.lParam));
                }
            }
        }
    }
}

// The display went away: the windows forget their SDL windows (no video call may reach the dead
// connection again, their destruction included) and hear that the session ends, once, as on Windows
// when the user's session ends; the program then ends as on quit.
void EndSessionOnDisplayLoss()
{
    State& st = GetState();
    if (st.displayLossHandled) {
        return;
    }
    st.displayLossHandled = true;
    for (auto& [id, rec] : st.windows) {
        rec.sdl = nullptr;
    }
    for (auto& [id, rec] : st.windows) {
        if (rec.parent == nullptr) {
            Post(ToHandle(id), WM_ENDSESSION, TRUE, 0);
        }
    }
}

// Moves every waiting SDL event into the message queue, showing it to the observers first.
void PumpSdl()
{
    State& st = GetState();
    ReceiveFromOtherProcesses();
    if (DisplayLost()) {
        EndSessionOnDisplayLoss();
        return;
    }
    if (st.pumping || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    st.pumping = true;
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        auto observers = st.observers;
        for (auto& entry : observers) {
            entry.second(e);
        }
        Translate(e);
    }
    st.pumping = false;
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (window != nullptr && msg.hwnd != window) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return msg.message >= filterMin && msg.message <= filterMax;
}

} // namespace

// ---- module, classes, windows ----

HMODULE GetModuleHandleW(LPCWSTR /*moduleName*/)
{
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x400000));
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    // The executable carries no resources here; only the system's icons exist.
    if (instance == nullptr && IS_INTRESOURCE(name)) {
        return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x20000) + LOWORD(name));
    }
    return nullptr;
}

HGDIOBJ GetStockObject(int object)
{
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x1900000 + object));
}

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) {
        return 0;
    }
    State& st = GetState();
    std::wstring key = Lower(windowClass->lpszClassName);
    if (key.empty() || st.classes.count(key) != 0) {
        return 0; // ERROR_CLASS_ALREADY_EXISTS
    }
    st.classes[key] = *windowClass;
    st.classNames[key] = windowClass->lpszClassName;
    st.classes[key].lpszClassName = st.classNames[key].c_str();
    return static_cast<ATOM>(0xC000 + st.classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE /*instance*/)
{
    State& st = GetState();
    std::wstring key = Lower(className);
    if (st.classes.count(key) == 0) {
        return FALSE;
    }
    for (auto& [id, rec] : st.windows) {
        if (rec.className == key) {
            return FALSE; // still in use
        }
    }
    st.classes.erase(key);
    st.classNames.erase(key);
    return TRUE;
}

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
    if (parentRec != nullptr && (style & WS_CHILD) != 0) {
        RECT pc = ClientScreenRect(*parentRec);
        left += pc.left;
        top += pc.top;
    }
    rec.rect = RECT{left, top, left + std::max(0, width), top + std::max(0, height)};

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
    RECT c = ClientScreenRect(rec);
    rec.sdl = SDL_CreateWindow(ToUtf8(rec.title).c_str(), c.left, c.top, std::max<LONG>(1, c.right - c.left),
                               std::max<LONG>(1, c.bottom - c.top), flags);
    if (rec.sdl == nullptr) {
        return nullptr;
    }
    rec.sdlId = SDL_GetWindowID(rec.sdl);
    WatchDisplay(rec.sdl);
    st.nextWindowId += 2;
    HWND h = ToHandle(rec.id);
    st.windows[rec.id] = rec;
    SDL_StartTextInput();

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
    return Find(h) != nullptr ? h : nullptr;
}

BOOL DestroyWindow(HWND window)
{
    State& st = GetState();
    if (Find(window) == nullptr) {
        return FALSE;
    }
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
    WindowRecord* rec = Find(window);
    if (rec == nullptr) {
        return TRUE;
    }
    if (rec->sdl != nullptr) {
        ReleasePresenter(*rec);
        SDL_DestroyWindow(rec->sdl);
    }
    st.windows.erase(rec->id);
    st.queue.erase(std::remove_if(st.queue.begin(), st.queue.end(), [&](const MSG& m) { return m.hwnd == window; }),
                   st.queue.end());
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

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WindowRecord* rec = Find(window);
    if (rec == nullptr) {
        return FALSE;
    }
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
    RECT before = ClientScreenRect(*rec);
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
    if ((wp.flags & SWP_FRAMECHANGED) != 0 && rec->sdl != nullptr) {
        bool bordered = (rec->style & (WS_CAPTION | WS_BORDER | WS_DLGFRAME)) != 0;
        SDL_SetWindowBordered(rec->sdl, bordered ? SDL_TRUE : SDL_FALSE);
    }
    rec->rect = RECT{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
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
    RECT c = ClientScreenRect(*rec);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL /*menu*/, DWORD exStyle)
{
    if (rect == nullptr) {
        return FALSE;
    }
    RECT m = FrameMargins(style, exStyle);
    rect->left -= m.left;
    rect->top -= m.top;
    rect->right += m.right;
    rect->bottom += m.bottom;
    return TRUE;
}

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

// ---- messages ----

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    State& st = GetState();
    PumpSdl();
    for (auto it = st.queue.begin(); it != st.queue.end(); ++it) {
        if (Matches(*it, window, filterMin, filterMax)) {
            if (msg != nullptr) {
                *msg = *it;
            }
            if ((removeFlags & PM_REMOVE) != 0) {
                st.queue.erase(it);
            }
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WaitMessage()
{
    State& st = GetState();
    PumpSdl();
    if (!st.queue.empty() || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return TRUE;
    }
    if (DisplayLost()) {
        usleep(10000); // no display to wait on: a short rest keeps a polling caller from spinning
        return TRUE;
    }
    // A bounded wait, so that a caller polling for other work (or a display without events) never
    // hangs for good.
    SDL_WaitEventTimeout(nullptr, 100);
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr || msg->message != WM_KEYDOWN) {
        return FALSE;
    }
    // Keys whose characters SDL's text input does not report; Windows makes them characters.
    WPARAM ch = 0;
    switch (msg->wParam) {
    case VK_BACK:
        ch = 8;
        break;
    case VK_TAB:
        ch = 9;
        break;
    case VK_RETURN:
        ch = 13;
        break;
    case VK_ESCAPE:
        ch = 27;
        break;
    default:
        return FALSE;
    }
    MSG charMsg = *msg;
    charMsg.message = WM_CHAR;
    charMsg.wParam = ch;
    GetState().queue.push_front(charMsg); // taken before any later input
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (msg == nullptr || msg->hwnd == nullptr) {
        return 0;
    }
    return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (static_cast<std::uint32_t>(lParam) & (1u << 29)) != 0) {
            Post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            Send(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            MinimizeWindow(window);
            break;
        case SC_MAXIMIZE:
            MaximizeWindow(window);
            break;
        case SC_RESTORE:
            RestoreWindow(window);
            break;
        default:
            break; // no menus, no screen saver, no task list here
        }
        return 0;
    case WM_SETCURSOR:
        return 0;
    case WM_POWERBROADCAST:
        return TRUE;
    default:
        return 0;
    }
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    State& st = GetState();
    if (window == HWND_BROADCAST) {
        for (auto& [id, rec] : st.windows) {
            if (rec.parent == nullptr) {
                Post(ToHandle(id), message, wParam, lParam);
            }
        }
        if (message >= 0xC000 && message <= 0xFFFF && st.messageSockets.count(message) == 0) {
            SendToOtherProcess(message, wParam, lParam);
        }
        return TRUE;
    }
    if (window != nullptr && Find(window) == nullptr) {
        return FALSE;
    }
    Post(window, message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT /*flags*/, UINT timeout,
                            PDWORD_PTR result)
{
    // This process's own windows answer at once (they run on this thread); only the other process
    // can keep the sender waiting.
    const LRESULT answer = SendMessageW(window, message, wParam, lParam);
    if (result != nullptr) {
        *result = static_cast<DWORD_PTR>(answer);
    }
    if (window == HWND_BROADCAST && message >= 0xC000 && message <= 0xFFFF &&
        GetState().messageSockets.count(message) == 0) {
        return SendToOtherProcessAndWait(message, wParam, lParam, timeout) ? 1 : 0;
    }
    return window == HWND_BROADCAST || Find(window) != nullptr ? 1 : 0;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == HWND_BROADCAST) {
        std::vector<HWND> targets;
        for (auto& [id, rec] : GetState().windows) {
            if (rec.parent == nullptr) {
                targets.push_back(ToHandle(id));
            }
        }
        for (HWND h : targets) {
            Send(h, message, wParam, lParam);
        }
        return 0;
    }
    return Send(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

UINT RegisterClipboardFormatW(LPCWSTR name)
{
    std::wstring key = Lower(name);
    if (key.empty()) {
        return 0;
    }
    State& st = GetState();
    auto it = st.registeredMessages.find(key);
    if (it != st.registeredMessages.end()) {
        return it->second;
    }
    // Derived from the name, so that separate processes agree on the number of a name.
    std::uint32_t hash = 2166136261u;
    for (wchar_t c : key) {
        hash = (hash ^ static_cast<std::uint32_t>(c)) * 16777619u;
    }
    UINT number = 0xC000 + (hash % 0x4000);
    auto taken = [&](UINT n) {
        for (auto& [k, v] : st.registeredMessages) {
            if (v == n) {
                return true;
            }
        }
        return false;
    };
    while (taken(number)) {
        number = number == 0xFFFF ? 0xC000 : number + 1;
    }
    st.registeredMessages[key] = number;
    ListenForMessage(number);
    return number;
}

// ---- extensions ----

namespace win32compat {

SDL_Window* GetSdlWindow(HWND window)
{
    WindowRecord* rec = Find(window);
    return rec != nullptr && !DisplayLost() ? rec->sdl : nullptr;
}

HWND FindWindowBySdlId(std::uint32_t windowId)
{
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

int AddEventObserver(EventObserver observer)
{
    State& st = GetState();
    int id = st.nextObserverId++;
    st.observers.emplace_back(id, std::move(observer));
    return id;
}

void RemoveEventObserver(int id)
{
    auto& obs = GetState().observers;
    obs.erase(std::remove_if(obs.begin(), obs.end(), [id](const auto& e) { return e.first == id; }), obs.end());
}

HWND ForeignWindow()
{
    return ToHandle(kForeignWindowId);
}

WORD VirtualKeyFromSdl(int scancode, int keycode)
{
    // Letters follow the layout, as Windows' letter codes do; everything else the key's position.
    if (keycode >= 'a' && keycode <= 'z') {
        return static_cast<WORD>(keycode - 'a' + 'A');
    }
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return static_cast<WORD>('A' + (scancode - SDL_SCANCODE_A));
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return static_cast<WORD>('1' + (scancode - SDL_SCANCODE_1));
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return static_cast<WORD>(VK_F1 + (scancode - SDL_SCANCODE_F1));
    }
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        return static_cast<WORD>(VK_F1 + 12 + (scancode - SDL_SCANCODE_F13));
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        return static_cast<WORD>(VK_NUMPAD0 + 1 + (scancode - SDL_SCANCODE_KP_1));
    }
    switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    default: return 0;
    }
}

void InjectEvent(const SDL_Event& event)
{
    if (EnsureVideo()) {
        SDL_Event copy = event;
        SDL_PushEvent(&copy);
    }
}

void InjectKey(HWND window, int scancode, bool down, unsigned mods, bool repeat)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = GetSdlWindow(window) != nullptr ? SDL_GetWindowID(GetSdlWindow(window)) : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    e.key.keysym.mod = static_cast<Uint16>(mods);
    InjectEvent(e);
}

void InjectText(HWND window, const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = GetSdlWindow(window) != nullptr ? SDL_GetWindowID(GetSdlWindow(window)) : 0;
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    InjectEvent(e);
}

void InjectWindowEvent(HWND window, int windowEvent, int data1, int data2)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = GetSdlWindow(window) != nullptr ? SDL_GetWindowID(GetSdlWindow(window)) : 0;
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
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    InjectEvent(e);
}

void InjectQuit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    InjectEvent(e);
}

void SimulateDisplayLoss(bool lost)
{
    SetDisplayLost(lost);
    if (!lost) {
        GetState().displayLossHandled = false;
    }
}

} // namespace win32compat

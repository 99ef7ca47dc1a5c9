#include <gtest/gtest.h>

#include <SDL.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <cwctype>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "compat/win32/win32.h"
#include "compat/win32/win32_ext.h"
#include "compat/win32/Win32RemoteMessages.h"
#include "support/TestFiles.h"
#include "compat/d3d8/d3d8.h" // after the Win32 header: the shared base types meet once

namespace {

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Received> g_received;
bool g_shrinkNextPosChange = false;

LRESULT CALLBACK_Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_received.push_back({hwnd, message, wParam, lParam});
    if (message == WM_WINDOWPOSCHANGING && g_shrinkNextPosChange) {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        wp->cx = 100;
        wp->cy = 80;
        g_shrinkNextPosChange = false;
    }
    if (message == WM_CLOSE) {
        return 0; // keep the window; the test looks at the message only
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Win32Test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        WNDCLASSW wc;
        wc.lpfnWndProc = CALLBACK_Record;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Win32Test class";
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    static void TearDownTestSuite() { UnregisterClassW(L"Win32Test class", GetModuleHandleW(nullptr)); }

    void SetUp() override
    {
        window = Create(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 100, 50, 640, 480);
        ASSERT_NE(window, nullptr);
        SetForegroundWindow(window);
        Pump();
        g_received.clear();
    }
    void TearDown() override
    {
        DestroyWindow(window);
        win32compat::ClearDisplayOverride();
        Pump();
    }

    static HWND Create(DWORD style, int x, int y, int w, int h, HWND parent = nullptr)
    {
        return CreateWindowExW(WS_EX_APPWINDOW, L"Win32Test class", L"test", style, x, y, w, h, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }

    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    static std::vector<Received> Of(UINT message)
    {
        std::vector<Received> out;
        for (const Received& r : g_received) {
            if (r.message == message) {
                out.push_back(r);
            }
        }
        return out;
    }

    HWND window = nullptr;
};

TEST_F(Win32Test, WindowGeometryFollowsStyleAndStaleHandlesAreRefused)
{
    RECT outer;
    RECT client;
    ASSERT_TRUE(GetWindowRect(window, &outer));
    ASSERT_TRUE(GetClientRect(window, &client));
    // CreateWindowExW takes the outer size; the client is what the frame leaves.
    EXPECT_EQ(outer.right - outer.left, 640);
    RECT grown = client;
    AdjustWindowRectEx(&grown, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE, WS_EX_APPWINDOW);
    EXPECT_EQ(grown.right - grown.left, 640);
    EXPECT_EQ(grown.bottom - grown.top, 480);
    RECT adjusted{0, 0, 640, 480};
    AdjustWindowRectEx(&adjusted, WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_APPWINDOW);
    EXPECT_GT(adjusted.right - adjusted.left, 640);
    EXPECT_GT(adjusted.bottom - adjusted.top, 480);
    RECT popup{0, 0, 640, 480};
    AdjustWindowRectEx(&popup, WS_POPUP | WS_SYSMENU, FALSE, WS_EX_APPWINDOW);
    EXPECT_EQ(popup.right - popup.left, 640);
    EXPECT_NE(win32compat::GetSdlWindow(window), nullptr);

    // Switching the style to a popup keeps the outer rectangle: the client grows to it.
    SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_SYSMENU));
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 800, 600, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST), 0);
    EXPECT_FALSE(Of(WM_SIZE).empty());

    HWND other = Create(WS_POPUP, 0, 0, 10, 10);
    ASSERT_TRUE(DestroyWindow(other));
    EXPECT_FALSE(IsWindow(other));
    EXPECT_FALSE(PostMessageW(other, WM_USER, 0, 0));
    EXPECT_FALSE(SetWindowPos(other, HWND_TOP, 0, 0, 1, 1, 0));
    EXPECT_EQ(win32compat::GetSdlWindow(other), nullptr);
}

TEST_F(Win32Test, WindowPosChangingMayCorrectTheRectangle)
{
    g_shrinkNextPosChange = true;
    SetWindowPos(window, HWND_NOTOPMOST, 10, 20, 50, 50, SWP_NOACTIVATE);
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 10);
    EXPECT_EQ(outer.right - outer.left, 100);
    EXPECT_EQ(outer.bottom - outer.top, 80);
    ASSERT_EQ(Of(WM_WINDOWPOSCHANGING).size(), 1u);
}

TEST_F(Win32Test, KeysBecomeVirtualKeyAndCharacterMessages)
{
    struct Case {
        SDL_Scancode scancode;
        const char* text;
        WORD vk;
        std::vector<WPARAM> chars;
    };
    const std::vector<Case> cases = {
        {SDL_SCANCODE_A, "a", 'A', {L'a'}},
        {SDL_SCANCODE_7, "7", '7', {L'7'}},
        {SDL_SCANCODE_LEFT, nullptr, VK_LEFT, {}},
        {SDL_SCANCODE_F5, nullptr, VK_F1 + 4, {}},
        {SDL_SCANCODE_RETURN, nullptr, VK_RETURN, {13}},
        {SDL_SCANCODE_BACKSPACE, nullptr, VK_BACK, {8}},
        {SDL_SCANCODE_ESCAPE, nullptr, VK_ESCAPE, {27}},
        {SDL_SCANCODE_GRAVE, "`", VK_OEM_3, {L'`'}},
        {SDL_SCANCODE_KP_3, "3", VK_NUMPAD0 + 3, {L'3'}},
        {SDL_SCANCODE_E, "\xC3\xA9", 'E', {0xE9}},           // é
        {SDL_SCANCODE_Z, "\xF0\x9F\x98\x80", 'Z', {0xD83D, 0xDE00}}, // outside the BMP: a surrogate pair
    };
    for (const Case& c : cases) {
        g_received.clear();
        win32compat::InjectKey(window, c.scancode, true);
        if (c.text != nullptr) {
            win32compat::InjectText(window, c.text);
        }
        win32compat::InjectKey(window, c.scancode, false);
        Pump();
        auto downs = Of(WM_KEYDOWN);
        ASSERT_EQ(downs.size(), 1u) << c.scancode;
        EXPECT_EQ(downs[0].wParam, c.vk) << c.scancode;
        auto chars = Of(WM_CHAR);
        ASSERT_EQ(chars.size(), c.chars.size()) << c.scancode;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            EXPECT_EQ(chars[i].wParam, c.chars[i]) << c.scancode;
        }
        auto ups = Of(WM_KEYUP);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_NE(static_cast<std::uint32_t>(ups[0].lParam) & (1u << 31), 0u);
        // The key-down comes before its characters.
        EXPECT_EQ(g_received.front().message, static_cast<UINT>(WM_KEYDOWN));
    }
}

TEST_F(Win32Test, AltKeysAreSystemKeysAndAltF4Closes)
{
    win32compat::InjectKey(window, SDL_SCANCODE_LALT, true, KMOD_LALT);
    win32compat::InjectKey(window, SDL_SCANCODE_X, true, KMOD_LALT);
    win32compat::InjectKey(window, SDL_SCANCODE_X, false, KMOD_LALT);
    Pump();
    EXPECT_TRUE(Of(WM_KEYDOWN).empty());
    ASSERT_EQ(Of(WM_SYSKEYDOWN).size(), 2u);
    EXPECT_EQ(Of(WM_SYSKEYDOWN)[0].wParam, VK_MENU);
    EXPECT_TRUE(Of(WM_CLOSE).empty());

    g_received.clear();
    win32compat::InjectKey(window, SDL_SCANCODE_F4, true, KMOD_LALT);
    Pump();
    ASSERT_EQ(Of(WM_SYSCOMMAND).size(), 1u);
    EXPECT_EQ(Of(WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
    EXPECT_EQ(Of(WM_CLOSE).size(), 1u);

    // AltGr (Ctrl+Alt) keys stay ordinary keys.
    g_received.clear();
    win32compat::InjectKey(window, SDL_SCANCODE_Q, true, KMOD_LALT | KMOD_LCTRL);
    Pump();
    EXPECT_EQ(Of(WM_KEYDOWN).size(), 1u);
}

TEST_F(Win32Test, FocusActivationCloseAndQuitEvents)
{
    ASSERT_EQ(GetForegroundWindow(), window);
    ASSERT_EQ(GetFocus(), window);
    win32compat::InjectWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    ASSERT_EQ(Of(WM_ACTIVATE).size(), 1u);
    EXPECT_EQ(Of(WM_ACTIVATE)[0].wParam, WA_INACTIVE);
    EXPECT_EQ(Of(WM_KILLFOCUS).size(), 1u);
    EXPECT_EQ(GetForegroundWindow(), win32compat::ForeignWindow());
    EXPECT_EQ(GetFocus(), nullptr);

    g_received.clear();
    win32compat::InjectWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    win32compat::InjectWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED); // no second activation
    Pump();
    ASSERT_EQ(Of(WM_ACTIVATE).size(), 1u);
    EXPECT_EQ(Of(WM_ACTIVATE)[0].wParam, WA_ACTIVE);
    EXPECT_EQ(Of(WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(GetForegroundWindow(), window);

    g_received.clear();
    win32compat::InjectWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    win32compat::InjectQuit();
    Pump();
    auto sys = Of(WM_SYSCOMMAND);
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].wParam, SC_CLOSE);
    EXPECT_EQ(Of(WM_CLOSE).size(), 2u); // the close command's default, then the quit
}

TEST_F(Win32Test, MinimiseRestoreAndMaximise)
{
    PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_TRUE(IsIconic(window));
    auto sizes = Of(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_MINIMIZED);
    EXPECT_NE(GetFocus(), window);

    g_received.clear();
    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(IsIconic(window));
    sizes = Of(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_EQ(GetFocus(), window);

    // A minimise that no window manager carried out (a bare X server): the window still shows and
    // the focus given to it restores it.
    PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    ASSERT_TRUE(IsIconic(window));
    g_received.clear();
    win32compat::InjectWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();
    EXPECT_FALSE(IsIconic(window));
    sizes = Of(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(GetFocus(), window);

    // A maximise by the desktop arrives as a maximised size.
    g_received.clear();
    win32compat::InjectWindowEvent(window, SDL_WINDOWEVENT_MAXIMIZED);
    Pump();
    sizes = Of(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_MAXIMIZED);
}

TEST_F(Win32Test, RegisteredMessagesAndBroadcast)
{
    UINT restore = RegisterClipboardFormatW(L"my gameRestore");
    EXPECT_GE(restore, 0xC000u);
    EXPECT_LE(restore, 0xFFFFu);
    EXPECT_EQ(RegisterClipboardFormatW(L"My GameRESTORE"), restore);
    EXPECT_NE(RegisterClipboardFormatW(L"other gameRestore"), restore);
    EXPECT_EQ(RegisterClipboardFormatW(L""), 0u);

    HWND second = Create(WS_POPUP, 0, 0, 20, 20);
    HWND child = Create(WS_CHILD, 1, 1, 5, 5, second);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), second);
    g_received.clear();
    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, restore, 0, 0));
    PostMessageW(window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    Pump();
    auto got = Of(restore);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, window);
    EXPECT_EQ(got[1].hwnd, second);
    ASSERT_EQ(Of(WM_POWERBROADCAST).size(), 1u);
    EXPECT_EQ(Of(WM_POWERBROADCAST)[0].wParam, PBT_APMSUSPEND);
    DestroyWindow(second);
    EXPECT_FALSE(IsWindow(child)); // children go with their parent
}

namespace {

// Runs a helper of this program (Win32SecondCopy, below) in a fresh process, quietly, with
// LM_TEST_RESTORE_NAME = tag, and waits for its end, taking this copy's messages meanwhile when
// pumping. Its exit status; -1 when it did not end. With whenSending, the helper waits 5 s instead
// of a fifth of one and tells through a pipe that it is about to send, and whenSending runs then.
int RunSecondCopy(const char* helper, const std::string& tag, bool pumping,
                  const std::function<void()>& whenSending = {})
{
    setenv("LM_TEST_RESTORE_NAME", tag.c_str(), 1);
    const std::string filter = std::string("--gtest_filter=Win32SecondCopy.") + helper;
    int sending[2] = {-1, -1};
    if (whenSending && pipe2(sending, O_NONBLOCK) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
        }
        if (sending[1] >= 0) {
            setenv("LM_TEST_SENDING_FD", std::to_string(sending[1]).c_str(), 1);
        }
        execl("/proc/self/exe", "test_compat", "--gtest_also_run_disabled_tests", filter.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (sending[1] >= 0) {
        close(sending[1]);
    }
    int status = 0;
    for (int i = 0; i < 20000; ++i) {
        char byte = 0;
        if (sending[0] >= 0 && read(sending[0], &byte, 1) == 1) {
            close(sending[0]);
            sending[0] = -1;
            whenSending();
        }
        if (pumping) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&msg);
            }
        }
        if (waitpid(child, &status, pumping ? WNOHANG : 0) == child) {
            if (sending[0] >= 0) {
                close(sending[0]);
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(500);
    }
    if (sending[0] >= 0) {
        close(sending[0]);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

// A second copy registers "crossprocess testRestore " + the given tag and broadcasts it with (7, 9).
void BroadcastFromAnotherProcess(const std::string& tag)
{
    EXPECT_EQ(0, RunSecondCopy("DISABLED_BroadcastsRestore", tag, false));
}

// The number the stand-in derives from a name (no other name of this process may share it).
UINT NumberOf(const std::wstring& name)
{
    std::uint32_t hash = 2166136261u;
    for (wchar_t c : name) {
        hash = (hash ^ static_cast<std::uint32_t>(std::towlower(c))) * 16777619u;
    }
    return 0xC000 + (hash % 0x4000);
}


// The address a process listening for the number binds.
sockaddr_un ListenerAddress(UINT number, socklen_t& length)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string name = "lumora-win32-" + std::to_string(getuid()) + "-" +
                             std::to_string(win32compat::detail::MessageSession()) + "-" +
                             std::to_string(number);
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return addr;
}

// A socket on the listener's address, as a short-lived copy that took it first would hold it.
int TakeListenerAddress(UINT number)
{
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un addr = ListenerAddress(number, length);
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A tag of the calling run's own for "crossprocess testRestore " + tag, whose number no earlier name of
// this process had and whose address nobody on the machine holds now: the listener a registered name
// binds stays with its process, so a case run again takes a new name.
std::string FreshTag(const char* kind)
{
    static std::set<UINT> taken;
    static int runs = 0;
    for (int tries = 0;; ++tries) {
        const std::string tag = std::to_string(getpid()) + kind + std::to_string(runs++);
        const UINT number = NumberOf(L"crossprocess testRestore " + std::wstring(tag.begin(), tag.end()));
        if (!taken.insert(number).second) {
            continue;
        }
        const int probe = TakeListenerAddress(number);
        if (probe >= 0 || tries >= 1000) { // the case itself reports an address it cannot take
            if (probe >= 0) {
                close(probe);
            }
            return tag;
        }
    }
}

} // namespace

// A second copy reaches the first only where both compute one session: every spelling of one runtime
// folder is one session, and so is every variable that names no usable folder; another folder is
// another session.
TEST(Win32RemoteMessages, OneRuntimeFolderInAnySpellingIsOneSession)
{
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old != nullptr ? old : "";
    LumoraTest::ScratchFolder scratch{"session"};
    const std::string folder = scratch.Path().string() + "/runtime";
    const std::string other = scratch.Path().string() + "/other";
    mkdir(folder.c_str(), 0700);
    mkdir(other.c_str(), 0700);
    const auto session = [](const char* runtime) {
        if (runtime != nullptr) {
            setenv("XDG_RUNTIME_DIR", runtime, 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        return win32compat::detail::MessageSession();
    };
    const std::uint32_t none = session(nullptr);
    EXPECT_EQ(session((folder + "/").c_str()), session(folder.c_str()));
    EXPECT_EQ(session((folder + "//.").c_str()), session(folder.c_str()));
    EXPECT_NE(session(other.c_str()), session(folder.c_str()));
    EXPECT_NE(session(folder.c_str()), none);
    for (const char* unusable : {"", "relative/runtime", "/nowhere/at/all", "/dev/null"}) {
        EXPECT_EQ(session(unusable), none) << unusable;
    }
    if (old != nullptr) {
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

TEST_F(Win32Test, RegisteredBroadcastReachesTheFirstProcess)
{
    // The running copy registered the message first; a second copy broadcasts it and ends. The name
    // is this process's own, so test runs side by side on one machine do not take each other's.
    const std::string tag = FreshTag("b");
    const std::wstring name = L"crossprocess testRestore " + std::wstring(tag.begin(), tag.end());
    UINT restore = RegisterClipboardFormatW(name.c_str());
    EXPECT_EQ(0, RunSecondCopy("DISABLED_BroadcastsRestore", tag, false));
    Pump();
    auto got = Of(restore);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, window);
    EXPECT_EQ(got[0].wParam, 7u);
    EXPECT_EQ(got[0].lParam, 9);
}

TEST_F(Win32Test, RestoreListenerBindsAgainOnceAShortLivedCopyLetsGo)
{
    const std::string tag = FreshTag("r");
    const std::wstring name = L"crossprocess testRestore " + std::wstring(tag.begin(), tag.end());
    const UINT number = NumberOf(name);
    // A short-lived copy holds the address when this copy registers.
    const int squatter = TakeListenerAddress(number);
    ASSERT_GE(squatter, 0);
    const UINT restore = RegisterClipboardFormatW(name.c_str());
    ASSERT_EQ(number, restore);
    BroadcastFromAnotherProcess(tag);
    Pump();
    EXPECT_TRUE(Of(restore).empty()); // it went to the holder
    char buffer[64];
    EXPECT_GT(recv(squatter, buffer, sizeof buffer, MSG_DONTWAIT), 0);

    // The holder ends: the next pump binds again, and the next broadcast arrives once.
    close(squatter);
    Pump();
    EXPECT_LT(TakeListenerAddress(number), 0); // this copy listens now
    BroadcastFromAnotherProcess(tag);
    Pump();
    ASSERT_EQ(Of(restore).size(), 1u);
    EXPECT_EQ(Of(restore)[0].wParam, 7u);

    // Its own broadcast reaches its windows directly, not through the socket a second time.
    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, restore, 1, 2));
    Pump();
    EXPECT_EQ(Of(restore).size(), 2u);
}

// Any process of the user may send to the listener's address: only whole messages of its number
// reach the windows; a datagram that is cut short, too long or of another number is passed over.
TEST_F(Win32Test, ListenerPassesOverDatagramsThatAreNoMessageOfItsNumber)
{
    const std::string tag = FreshTag("d");
    const std::wstring name = L"crossprocess testRestore " + std::wstring(tag.begin(), tag.end());
    const UINT restore = RegisterClipboardFormatW(name.c_str());
    Pump();
    const win32compat::detail::RemoteMessage whole{restore, 0, 7, 9};
    const win32compat::detail::RemoteMessage other{restore + 1, 0, 7, 9};
    unsigned char longer[sizeof(whole) + 8] = {};
    std::memcpy(longer, &whole, sizeof(whole));
    const struct {
        const char* what;
        const void* bytes;
        std::size_t size;
        std::size_t posted;
    } cases[] = {
        {"cut short", &whole, sizeof(whole) - 1, 0},
        {"too long", longer, sizeof(longer), 0},
        {"another number", &other, sizeof(other), 0},
        {"empty", &whole, 0, 0},
        {"a whole message", &whole, sizeof(whole), 1},
    };
    for (const auto& c : cases) {
        g_received.clear();
        // To the listener's address, from another socket of this process.
        const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        socklen_t length = 0;
        const sockaddr_un addr = ListenerAddress(restore, length);
        EXPECT_EQ(sendto(fd, c.bytes, c.size, 0, reinterpret_cast<const sockaddr*>(&addr), length),
                  static_cast<ssize_t>(c.size))
            << c.what;
        close(fd);
        Pump();
        EXPECT_EQ(Of(restore).size(), c.posted) << c.what;
    }
}

// A second copy that waits a fifth of a second for the running copy to take its message (the start's
// hand-over; its exit status 0 answered, 3 not): a copy whose pump runs answers; one that holds the
// address but never reads it does not, nor does nobody.
TEST_F(Win32Test, WaitedBroadcastIsAnsweredOnlyByACopyThatPumps)
{
    const std::string tag = FreshTag("w");
    const std::wstring name = L"crossprocess testRestore " + std::wstring(tag.begin(), tag.end());
    EXPECT_EQ(3, RunSecondCopy("DISABLED_SendsRestoreAndWaits", tag, false)) << "nobody listens";
    const int squatter = TakeListenerAddress(NumberOf(name));
    ASSERT_GE(squatter, 0);
    EXPECT_EQ(3, RunSecondCopy("DISABLED_SendsRestoreAndWaits", tag, false)) << "a listener that never reads";
    close(squatter);
    const UINT restore = RegisterClipboardFormatW(name.c_str());
    EXPECT_EQ(3, RunSecondCopy("DISABLED_SendsRestoreAndWaits", tag, false)) << "this copy, not pumping";
    Pump();
    EXPECT_EQ(0, RunSecondCopy("DISABLED_SendsRestoreAndWaits", tag, true)) << "this copy, pumping";
    ASSERT_EQ(Of(restore).size(), 2u);
    EXPECT_EQ(Of(restore)[1].hwnd, window);
    EXPECT_EQ(Of(restore)[1].wParam, 7u);
}

// A copy that begins to listen while the second one waits (a first copy still starting, whose window
// comes after the second start sent) takes the message and answers.
TEST_F(Win32Test, WaitedBroadcastReachesACopyThatBeginsToListenMeanwhile)
{
    const std::string tag = FreshTag("l");
    const std::wstring name = L"crossprocess testRestore " + std::wstring(tag.begin(), tag.end());
    UINT restore = 0;
    EXPECT_EQ(0, RunSecondCopy("DISABLED_SendsRestoreAndWaits", tag, true,
                               [&] { restore = RegisterClipboardFormatW(name.c_str()); }));
    Pump();
    ASSERT_EQ(Of(restore).size(), 1u);
    EXPECT_EQ(Of(restore)[0].wParam, 7u);
}

// A start whose display cannot be opened (the X server gone) makes no window, instead of one on a
// driver that shows nothing, which would run unseen for ever. Only a driver asked for by name (the
// tests' dummy) shows nothing.
TEST_F(Win32Test, NoWindowWhenTheDisplayCannotBeOpened)
{
    setenv("LM_TEST_UNREACHABLE_DISPLAY", ":lumora-none", 1);
    const int status = RunSecondCopy("DISABLED_CreatesAWindowWithoutADriverNamed", "", false);
    unsetenv("LM_TEST_UNREACHABLE_DISPLAY");
    if (status == 4) {
        GTEST_SKIP() << "this machine has a display of another kind";
    }
    EXPECT_EQ(0, status);
}

// The display going away: each top-level window hears once that the session ends, and no window
// reaches the display again (destroying one touches nothing of it).
TEST_F(Win32Test, DisplayLossEndsTheSessionOnce)
{
    HWND second = Create(WS_CAPTION, 0, 0, 100, 100);
    HWND child = Create(WS_CHILD, 0, 0, 10, 10, window);
    ASSERT_NE(win32compat::GetSdlWindow(window), nullptr);
    win32compat::SimulateDisplayLoss(true);
    Pump();
    Pump();
    const auto ended = Of(WM_ENDSESSION);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].hwnd, window);
    EXPECT_EQ(ended[1].hwnd, second);
    EXPECT_EQ(ended[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(win32compat::GetSdlWindow(window), nullptr);
    EXPECT_TRUE(DestroyWindow(child));
    EXPECT_TRUE(DestroyWindow(second));
    win32compat::SimulateDisplayLoss(false);
}

TEST_F(Win32Test, DisplaySettingsFollowTheDesktop)
{
    win32compat::SetDisplayOverride({1920, 1080, 32, 60}, {{1920, 1080, 32, 60}, {1280, 720, 32, 60}},
                                    RECT{0, 0, 1920, 1040});
    DEVMODEW mode;
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_REGISTRY_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1920u);
    EXPECT_EQ(mode.dmPelsHeight, 1080u);
    EXPECT_EQ(mode.dmBitsPerPel, 32u);
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, 1, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    EXPECT_FALSE(EnumDisplaySettingsW(nullptr, 2, &mode));

    DEVMODEW wanted;
    wanted.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    wanted.dmPelsWidth = 1000;
    wanted.dmPelsHeight = 700;
    wanted.dmBitsPerPel = 32;
    EXPECT_EQ(ChangeDisplaySettingsW(&wanted, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
    wanted.dmPelsWidth = 1280;
    wanted.dmPelsHeight = 720;
    EXPECT_EQ(ChangeDisplaySettingsW(&wanted, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(ChangeDisplaySettingsW(&wanted, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
    EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);

    RECT area;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.bottom, 1040);
    std::wstring paper = L"/tmp/paper.bmp";
    EXPECT_FALSE(SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, paper.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE));
    EXPECT_EQ(win32compat::GetRequestedWallpaper(), paper);
}

TEST_F(Win32Test, CursorCounterAndPosition)
{
    int start = win32compat::GetCursorCounter();
    EXPECT_EQ(ShowCursor(FALSE), start - 1);
    EXPECT_EQ(ShowCursor(TRUE), start);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    EXPECT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(200)), nullptr); // no resources
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(nullptr), arrow);

    win32compat::InjectMouseMotion(window, 30, 40);
    Pump();
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    ScreenToClient(window, &p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
    POINT q{5, 6};
    ClientToScreen(window, &q);
    ScreenToClient(window, &q);
    EXPECT_EQ(q.x, 5);
    EXPECT_EQ(q.y, 6);
}

TEST_F(Win32Test, ObserversSeeEveryEventBeforeTheMessages)
{
    std::vector<Uint32> seen;
    int id = win32compat::AddEventObserver([&](const SDL_Event& e) {
        seen.push_back(e.type);
        EXPECT_TRUE(Of(WM_KEYDOWN).empty() || e.type != SDL_KEYDOWN);
    });
    win32compat::InjectKey(window, SDL_SCANCODE_B, true);
    win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, 3, 3);
    Pump();
    win32compat::RemoveEventObserver(id);
    win32compat::InjectKey(window, SDL_SCANCODE_B, false);
    Pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], static_cast<Uint32>(SDL_KEYDOWN));
    EXPECT_EQ(seen[1], static_cast<Uint32>(SDL_MOUSEBUTTONDOWN));
}

TEST_F(Win32Test, TitleRoundTrip)
{
    ASSERT_TRUE(SetWindowTextW(window, L"Game v1.05 \u00e9"));
    wchar_t buffer[64];
    EXPECT_EQ(GetWindowTextW(window, buffer, 64), 12);
    EXPECT_EQ(std::wstring(buffer), L"Game v1.05 \u00e9");
    EXPECT_EQ(GetWindowTextW(window, buffer, 5), 4);
    EXPECT_EQ(std::wstring(buffer), L"Game");
}

// The second copies of the restore tests, each in a process of its own (RunSecondCopy): the message
// named "crossprocess testRestore " + LM_TEST_RESTORE_NAME, registered.
UINT SecondCopyRestore()
{
    const char* parent = getenv("LM_TEST_RESTORE_NAME");
    std::wstring name = L"crossprocess testRestore ";
    for (const char* c = parent != nullptr ? parent : ""; *c != 0; ++c) {
        name += static_cast<wchar_t>(*c);
    }
    return RegisterClipboardFormatW(name.c_str());
}

// Broadcasts it with (7, 9) and ends.
TEST(Win32SecondCopy, DISABLED_BroadcastsRestore)
{
    UINT restore = SecondCopyRestore();
    ASSERT_NE(restore, 0u);
    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, restore, 7, 9));
}

// With no driver named and the display LM_TEST_UNREACHABLE_DISPLAY: 0 when no window is made, 3 when
// one is made that shows nothing, 4 when another kind of display took it.
TEST(Win32SecondCopy, DISABLED_CreatesAWindowWithoutADriverNamed)
{
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", getenv("LM_TEST_UNREACHABLE_DISPLAY"), 1);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Win32SecondCopy class";
    RegisterClassW(&wc);
    HWND made = CreateWindowExW(0, L"Win32SecondCopy class", L"unseen", WS_CAPTION, 0, 0, 64, 64, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    _exit(made == nullptr ? 0 : win32compat::DisplayShowsWindows() ? 4 : 3);
}

// Sends it with (7, 9) and waits a fifth of a second for the running copy to take it (5 s when it
// tells LM_TEST_SENDING_FD, written first, that it sends).
TEST(Win32SecondCopy, DISABLED_SendsRestoreAndWaits)
{
    const UINT restore = SecondCopyRestore();
    UINT wait = 200;
    if (const char* fd = getenv("LM_TEST_SENDING_FD")) {
        const char byte = 1;
        (void)!write(std::atoi(fd), &byte, 1);
        wait = 5000;
    }
    DWORD_PTR result = 0;
    const bool answered = SendMessageTimeoutW(HWND_BROADCAST, restore, 7, 9, SMTO_ABORTIFHUNG, wait, &result) != 0;
    _exit(answered ? 0 : 3);
}

} // namespace

// The refresh rate a window's frames are paced at comes from the mode of the display it lies on now:
// a mode change (or a move to another display) shows at the next question. Headless, no frame is shown.
TEST_F(Win32Test, RefreshRateOfTheWindowsDisplay)
{
    win32compat::SetDisplayOverride({1920, 1080, 32, 75}, {{1920, 1080, 32, 75}, {1280, 720, 32, 50}},
                                    RECT{0, 0, 1920, 1040});
    EXPECT_EQ(win32compat::GetWindowRefreshRate(window), 75);
    DEVMODEW wanted;
    wanted.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    wanted.dmPelsWidth = 1280;
    wanted.dmPelsHeight = 720;
    wanted.dmBitsPerPel = 32;
    ASSERT_EQ(ChangeDisplaySettingsW(&wanted, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(win32compat::GetWindowRefreshRate(window), 50);
    // A display that reports no rate.
    win32compat::SetDisplayOverride({1920, 1080, 32, 0}, {}, RECT{0, 0, 1920, 1040});
    EXPECT_EQ(win32compat::GetWindowRefreshRate(window), 0);

    EXPECT_FALSE(win32compat::DisplayShowsWindows());
    const std::uint32_t frame[4] = {1, 2, 3, 4};
    EXPECT_FALSE(win32compat::PresentFrame(window, frame, 2, 2, true).shown);
}

// The display connection breaking while SDL's video opens and queries the display, at every moment of
// that conversation: an X server of its own (Xvfb) behind a relay that cuts the connection once a
// given number of the server's bytes have passed. The copy of this program that starts the video
// says the game's line, never Xlib's own words.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "compat/win32/win32.h"
#include "support/TestFiles.h"

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";

sockaddr_un DisplaySocket(int number, bool abstract, socklen_t& length)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(addr.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + path.size());
    return addr;
}

// Xvfb on a display it chooses, ended with the object.
struct Server {
    pid_t pid = -1;
    int number = -1;

    // auth: the server's authorization file (-auth), which the clients here do not hold.
    explicit Server(const char* auth = nullptr)
    {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM); // goes with the test, however that ends
            close(ready[0]);
            const int quiet = open("/dev/null", O_RDWR);
            dup2(quiet, 0);
            dup2(quiet, 1);
            dup2(quiet, 2);
            const std::string fd = std::to_string(ready[1]);
            if (auth != nullptr) {
                execl(kXvfb, kXvfb, "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24", "-auth",
                      auth, static_cast<char*>(nullptr));
            }
            execl(kXvfb, kXvfb, "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string text;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n') {
            text.push_back(c);
        }
        close(ready[0]);
        number = text.empty() ? -1 : std::atoi(text.c_str());
    }
    ~Server()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Listens as display `number` (abstract socket) and relays each connection to the server; once
// `limit` bytes of the server's have passed (of all connections), the rest is not sent and every
// connection is closed, as a server that dies does. Counts the server's bytes it relayed.
class Relay {
public:
    Relay(int server, size_t limit) : m_server(server), m_limit(limit)
    {
        for (number = 7000 + getpid() % 2000; number < 9999; ++number) {
            m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            socklen_t length = 0;
            const sockaddr_un addr = DisplaySocket(number, true, length);
            if (bind(m_listen, reinterpret_cast<const sockaddr*>(&addr), length) == 0 && listen(m_listen, 8) == 0) {
                break;
            }
            close(m_listen);
            m_listen = -1;
        }
        if (m_listen >= 0 && pipe2(m_stop, O_CLOEXEC) == 0) {
            m_thread = std::thread([this] { Run(); });
        }
    }
    ~Relay()
    {
        if (m_thread.joinable()) {
            (void)!write(m_stop[1], "x", 1);
            m_thread.join();
            close(m_stop[0]);
            close(m_stop[1]);
        }
        if (m_listen >= 0) {
            close(m_listen);
        }
    }
    bool Listening() const { return m_thread.joinable(); }
    size_t Relayed() const { return m_relayed; }

    int number = -1;

private:
    void Run()
    {
        struct Pair {
            int client, server;
        };
        std::vector<Pair> pairs;
        bool cut = false;
        for (;;) {
            std::vector<pollfd> wait{{m_stop[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
            for (const Pair& p : pairs) {
                wait.push_back({p.client, POLLIN, 0});
                wait.push_back({p.server, POLLIN, 0});
            }
            if (poll(wait.data(), wait.size(), -1) <= 0) {
                continue;
            }
            if (wait[0].revents != 0) {
                break;
            }
            const size_t polled = pairs.size();
            std::vector<bool> closed(polled, false); // by the client, which the display outlives
            if ((wait[1].revents & POLLIN) != 0) {
                const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                socklen_t length = 0;
                const sockaddr_un addr = DisplaySocket(m_server, false, length);
                if (cut || connect(server, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
                    close(client);
                    close(server);
                } else {
                    pairs.push_back({client, server});
                }
            }
            for (size_t i = 0; i < polled && !cut; ++i) {
                char buffer[4096];
                for (const bool fromServer : {false, true}) {
                    if (wait[2 + 2 * i + (fromServer ? 1 : 0)].revents == 0) {
                        continue;
                    }
                    const int from = fromServer ? pairs[i].server : pairs[i].client;
                    const int to = fromServer ? pairs[i].client : pairs[i].server;
                    ssize_t got = read(from, buffer, sizeof buffer);
                    if (got <= 0 && !fromServer) {
                        closed[i] = true;
                        break;
                    }
                    if (got <= 0) {
                        cut = true; // the server's side went: the whole display goes, as with a server
                        break;
                    }
                    if (fromServer && m_relayed + static_cast<size_t>(got) >= m_limit) {
                        got = static_cast<ssize_t>(m_limit - m_relayed);
                        cut = true;
                    }
                    if (fromServer) {
                        m_relayed += static_cast<size_t>(got);
                    }
                    (void)!write(to, buffer, static_cast<size_t>(got));
                    if (cut) {
                        break;
                    }
                }
            }
            for (size_t i = polled; i-- > 0;) {
                if (closed[i] || cut) {
                    close(pairs[i].client);
                    close(pairs[i].server);
                    pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
        for (const Pair& p : pairs) {
            close(p.client);
            close(p.server);
        }
    }

    int m_server;
    size_t m_limit;
    size_t m_relayed = 0;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

// A fresh copy of this program that starts SDL's video on the display and asks for the desktop's
// mode; its exit status, its standard error in errors.
int StartVideo(int display, const LumoraTest::ScratchFolder& scratch, std::string& errors,
               const char* helper = "DISABLED_StartsVideo")
{
    const std::string err = (scratch.Path() / "stderr.txt").string();
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(quiet, 1);
        dup2(e, 2);
        unsetenv("WAYLAND_DISPLAY");
        setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
        setenv("XAUTHORITY", (scratch.Path() / "no_authority").c_str(), 1);
        const std::string filter = std::string("--gtest_filter=Win32DisplayLossHelper.") + helper;
        execl("/proc/self/exe", "test_compat", filter.c_str(), "--gtest_also_run_disabled_tests",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    errors = LumoraTest::ReadFileText(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

// Run only as the copy of the test below, from a fresh process of this program.
TEST(Win32DisplayLossHelper, DISABLED_StartsVideo)
{
    unsetenv("SDL_VIDEODRIVER"); // the test main names the dummy driver
    DEVMODEW mode{};
    EnumDisplaySettingsW(nullptr, ENUM_REGISTRY_SETTINGS, &mode); // the desktop's mode, from SDL
    _exit(0);
}

// Run only as the copy of the refusing server's test: starts the video as the game does, and where
// there is none, tells it in a message box as the game tells its fatal error.
TEST(Win32DisplayLossHelper, DISABLED_StartsVideoAndTells)
{
    unsetenv("SDL_VIDEODRIVER");
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Win32DisplayLossHelper class";
    RegisterClassW(&wc);
    if (CreateWindowExW(0, L"Win32DisplayLossHelper class", L"unseen", WS_CAPTION, 0, 0, 64, 64, nullptr, nullptr,
                        GetModuleHandleW(nullptr), nullptr) == nullptr) {
        MessageBoxW(nullptr, L"No window", L"Fatal Error", MB_OK | MB_ICONERROR);
        _exit(1);
    }
    _exit(0);
}

// A server that refuses the connection (no authorization): the start says the display could not be
// opened, once, and nothing of Xlib's; Xlib wrote the server's reason at each of SDL's attempts and
// at the message box's.
TEST(Win32DisplayLoss, AServerThatRefusesIsToldInTheGamesWordsOnly)
{
    if (access(kXvfb, X_OK) != 0) {
        GTEST_SKIP() << "no Xvfb";
    }
    LumoraTest::ScratchFolder scratch("display_refused");
    // One MIT-MAGIC-COOKIE-1 entry for any address and display (family 0xFFFF), in the file's
    // big-endian length-prefixed fields.
    std::string entry = std::string("\xff\xff", 2) + std::string(2, '\0') + std::string(2, '\0');
    const std::string kind = "MIT-MAGIC-COOKIE-1";
    entry += std::string(1, '\0') + static_cast<char>(kind.size()) + kind;
    entry += std::string(1, '\0') + static_cast<char>(16) + std::string(16, '\x5a');
    const std::string auth = scratch.Write("server_authority", entry).string();
    Server server(auth.c_str());
    ASSERT_GE(server.number, 0) << "Xvfb did not start";
    std::string errors;
    EXPECT_EQ(1, StartVideo(server.number, scratch, errors, "DISABLED_StartsVideoAndTells")) << errors;
    EXPECT_EQ(errors, "The display \":" + std::to_string(server.number) + "\" could not be opened.\n");
}

TEST(Win32DisplayLoss, ALossWhileTheVideoStartsIsToldInTheGamesWords)
{
    if (access(kXvfb, X_OK) != 0) {
        GTEST_SKIP() << "no Xvfb";
    }
    Server server;
    ASSERT_GE(server.number, 0) << "Xvfb did not start";
    LumoraTest::ScratchFolder scratch("display_loss");
    std::string errors;
    size_t whole = 0;
    {
        Relay relay(server.number, static_cast<size_t>(-1));
        ASSERT_TRUE(relay.Listening());
        ASSERT_EQ(0, StartVideo(relay.number, scratch, errors)) << errors;
        whole = relay.Relayed();
    }
    ASSERT_GT(whole, 0u) << errors;
    // Cuts at every point of the conversation, from the connection's set-up to its last reply.
    constexpr size_t kCuts = 24;
    int lost = 0;
    for (size_t k = 0; k < kCuts; ++k) {
        const size_t limit = whole * k / kCuts;
        SCOPED_TRACE("cut after " + std::to_string(limit) + " of " + std::to_string(whole) + " bytes");
        Relay relay(server.number, limit);
        ASSERT_TRUE(relay.Listening());
        const int status = StartVideo(relay.number, scratch, errors);
        EXPECT_EQ(errors.find("X connection to"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("XIO:"), std::string::npos) << errors;
        if (errors.find("The display connection was lost.\n") != std::string::npos) {
            EXPECT_EQ(1, status);
            ++lost;
        } else {
            EXPECT_EQ(0, status) << errors;
        }
    }
    // The cuts met the connection while it was up, not only before it was made.
    EXPECT_GT(lost, 0);
}

// Registered messages reach the windows of other processes as on Windows, where a second copy of a
// program broadcasts to the first: a process that registered a message number and has a top-level
// window listens on an abstract local socket named by the user and the number; a broadcast of that
// number from any process not listening is sent there. A process without a window (a second copy
// that only broadcasts and ends) never takes the socket, and a process that found it taken (by a
// short-lived copy) binds again at its next pump once it is free.

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compat/win32/Win32Internal.h"
#include "compat/win32/Win32RemoteMessages.h"

namespace win32compat::detail {

bool ReadRemoteMessage(const void* data, std::size_t size, std::uint32_t number, RemoteMessage& message)
{
    if (data == nullptr || size != sizeof(RemoteMessage)) {
        return false;
    }
    std::memcpy(&message, data, sizeof(message));
    return message.message == number;
}

namespace {

// One byte more than a message: a longer datagram shows as too long instead of being cut to size.
using DatagramBuffer = unsigned char[sizeof(RemoteMessage) + 1];

} // namespace

std::uint32_t MessageSession()
{
    std::uint32_t session = 2166136261u;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    char folder[PATH_MAX];
    struct stat info {};
    if (runtime == nullptr || runtime[0] != '/' || realpath(runtime, folder) == nullptr || stat(folder, &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
        return session;
    }
    for (const char* c = folder; *c != 0; ++c) {
        session = (session ^ static_cast<unsigned char>(*c)) * 16777619u;
    }
    return session;
}

namespace {

sockaddr_un MessageAddress(UINT number, socklen_t& length)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string name = "lumora-win32-" + std::to_string(getuid()) + "-" + std::to_string(MessageSession()) + "-" +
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

} // namespace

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
        DatagramBuffer datagram;
        for (ssize_t got = 0; (got = recv(fd, datagram, sizeof(datagram), MSG_DONTWAIT)) >= 0;) {
            RemoteMessage reply{};
            answered = answered || (ReadRemoteMessage(datagram, static_cast<std::size_t>(got), number, reply) &&
                                    reply.reserved == kAnswer);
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
        for (int i = 0; i < 64; ++i) {
            DatagramBuffer datagram;
            sockaddr_un from{};
            socklen_t fromLength = sizeof(from);
            ssize_t got = recvfrom(fd, datagram, sizeof(datagram), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                                   &fromLength);
            if (got < 0) {
                break;
            }
            RemoteMessage payload{};
            if (!ReadRemoteMessage(datagram, static_cast<std::size_t>(got), number, payload)) {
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

} // namespace win32compat::detail

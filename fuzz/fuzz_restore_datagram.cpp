// Datagrams of registered messages, which any process of the user may send to the game's socket. The
// game listens for its restore message as the program does; the input is sent as one datagram to that
// socket from a socket with an address of its own (so one that asks for an answer gets it), and the
// next frame's pump receives it: a datagram that is exactly one restore message restores the window,
// which was minimised first; anything else is passed over.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "compat/win32/Win32Internal.h"
#include "engine/platform/Window.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"

namespace {

// A datagram socket with an address of its own (an abstract one the kernel picks); -1 when none.
int Sender()
{
    static const int sender = [] {
        const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un own{};
        own.sun_family = AF_UNIX;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof(sa_family_t)) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }();
    return sender;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint32_t number = FuzzSupport::RestoreMessage();
    auto& sockets = win32compat::detail::GetState().messageSockets;
    // The window's pump starts listening.
    for (int frame = 0; frame < 3 && sockets.count(number) == 0; ++frame) {
        FuzzSupport::GameFrame(nullptr, false);
    }
    const auto listener = sockets.find(number);
    if (listener == sockets.end() || Sender() < 0) {
        return 0;
    }
    sockaddr_un address{};
    socklen_t length = sizeof(address);
    if (getsockname(listener->second, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    HWND window = LumoraEngine::Window::Instance()->GetHandle();
    ShowWindow(window, SW_MINIMIZE);
    if (sendto(Sender(), data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), length) < 0) {
        return 0;
    }
    FuzzSupport::Run([] { FuzzSupport::GameFrame(nullptr, false); });
    // The answers to datagrams that asked for one.
    unsigned char answer[64];
    while (recv(Sender(), answer, sizeof(answer), MSG_DONTWAIT) >= 0) {
    }
    return 0;
}

#pragma once

// The datagram that carries a registered message from one process to another
// (Win32RemoteMessages.cpp). Every process of the user may send one: its reader trusts nothing in it.

#include <cstddef>
#include <cstdint>

namespace win32compat::detail {

struct RemoteMessage {
    std::uint32_t message;
    std::uint32_t reserved; // kAnswerWanted, kAnswer or 0
    std::uint64_t wParam;
    std::int64_t lParam;
};

// A sender that waits for the pump of the other process to take its message asks for an answer,
// which comes back as a message of that number marked answered.
constexpr std::uint32_t kAnswerWanted = 1;
constexpr std::uint32_t kAnswer = 2;

// The session part of a listener's address: the runtime folder ($XDG_RUNTIME_DIR, where the
// single-instance lock lives) as it resolves, so copies with other runtime folders (tests side by side)
// never meet, while copies naming one folder in any spelling meet, and so do copies without a usable
// one (unset, relative, missing, not a folder).
std::uint32_t MessageSession();

// Reads a datagram received for the registered message `number`: false, and the datagram is passed
// over, unless it is exactly one message of that number.
bool ReadRemoteMessage(const void* data, std::size_t size, std::uint32_t number, RemoteMessage& message);

} // namespace win32compat::detail

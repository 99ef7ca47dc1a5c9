// The message queue of the Win32 stand-in: posting, sending, peeking, dispatching, the default window
// procedure and registered message numbers.

#include <SDL.h>

#include <unistd.h>

#include <algorithm>

#include "compat/win32/Win32DisplayLoss.h"
#include "compat/win32/Win32Internal.h"

namespace win32compat::detail {

// The message goes to the back of the queue, stamped with SDL ticks (0 while video is down) and
// the last known cursor position. A null window, as PostQuitMessage uses, makes a thread message.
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
    // Unknown handles and windows without a procedure answer 0 and call nothing.
    WindowRecord* rec = Find(window);
    if (rec == nullptr || rec->proc == nullptr) {
        return 0;
    }
    // The procedure is copied out first, so nothing of the record is read once the procedure runs,
    // even if it destroys the window.
    WNDPROC proc = rec->proc;
    return proc(window, message, wParam, lParam);
}

} // namespace win32compat::detail

using namespace win32compat::detail;

namespace {

// A null window matches every window. Min and max both 0 means no message filter; otherwise the
// range is inclusive, so min 5 and max 5 keep only message 5.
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

// ---- messages ----

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    State& st = GetState();
    // New SDL events are moved into the queue first so that the peek sees them. The first matching
    // message in queue order wins.
    PumpSdl();
    for (auto it = st.queue.begin(); it != st.queue.end(); ++it) {
        if (Matches(*it, window, filterMin, filterMax)) {
            if (msg != nullptr) {
                *msg = *it;
            }
            if ((removeFlags & PM_REMOVE) != 0) {
                // Erasing invalidates the iterator, but the function returns at once.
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
    // There is nothing to wait for when messages are already waiting or video was never started.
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
    // Only these four keys produce WM_CHAR here; every other key returns FALSE and relies on SDL's
    // text input.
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
    // The character message keeps the key message's window, time and cursor position.
    MSG charMsg = *msg;
    charMsg.message = WM_CHAR;
    charMsg.wParam = ch;
    GetState().queue.push_front(charMsg); // taken before any later input
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    // Thread messages with a null window, such as WM_QUIT, are never dispatched.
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
        // Bit 29 of lParam is set while Alt is held. Alt+F4 posts SC_CLOSE, which later reaches
        // the SC_CLOSE case below and becomes WM_CLOSE, and by default a window destroy.
        if (wParam == VK_F4 && (static_cast<std::uint32_t>(lParam) & (1u << 29)) != 0) {
            Post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off before comparing.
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
    // A broadcast reaches only top-level windows. A registered number (0xC000 to 0xFFFF) that this
    // process does not listen for itself goes on to the other process.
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
    // A null window posts a thread message; a handle that names no window fails.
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
    // For a broadcast, result holds 0, since SendMessageW returns 0 then. The return value reports
    // only whether the other process took the message in time.
    if (window == HWND_BROADCAST && message >= 0xC000 && message <= 0xFFFF &&
        GetState().messageSockets.count(message) == 0) {
        return SendToOtherProcessAndWait(message, wParam, lParam, timeout) ? 1 : 0;
    }
    return window == HWND_BROADCAST || Find(window) != nullptr ? 1 : 0;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == HWND_BROADCAST) {
        // The targets are gathered first because a procedure may create or destroy windows, which
        // would break iteration over the map.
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
    // An empty name gives 0, the failure value.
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
    // A number already held by another name here is probed upward, wrapping from 0xFFFF to 0xC000.
    // Two processes that register colliding names in different orders can therefore disagree.
    while (taken(number)) {
        number = number == 0xFFFF ? 0xC000 : number + 1;
    }
    st.registeredMessages[key] = number;
    // Each new number is also listened for, so that other processes can send it here.
    ListenForMessage(number);
    return number;
}

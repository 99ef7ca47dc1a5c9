// Message boxes through SDL and the shell's "open" through xdg-open.

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "compat/win32/Win32DisplayLoss.h"
#include "compat/win32/Win32Internal.h"

extern char** environ;

using namespace win32compat::detail;

namespace {

// A desktop to show things on: none under SDL's headless drivers or without an X11 or Wayland display.
bool HasDesktop()
{
    if (DisplayLost()) {
        return false;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return !IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    }
    if (IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER"))) {
        return false;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

HINSTANCE ShellAnswer(int code) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code)); }

} // namespace

int MessageBoxW(HWND /*owner*/, LPCWSTR text, LPCWSTR caption, UINT type)
{
    if (!HasDesktop()) {
        return 0;
    }
    struct Button {
        const char* label;
        int answer;
        Uint32 flags;
    };
    const Uint32 ret = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const Uint32 esc = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    std::vector<Button> buttons;
    switch (type & 0x0F) {
    case MB_OKCANCEL: buttons = {{"OK", IDOK, ret}, {"Cancel", IDCANCEL, esc}}; break;
    case MB_YESNO: buttons = {{"Yes", IDYES, ret}, {"No", IDNO, 0}}; break;
    case MB_YESNOCANCEL: buttons = {{"Yes", IDYES, ret}, {"No", IDNO, 0}, {"Cancel", IDCANCEL, esc}}; break;
    default: buttons = {{"OK", IDOK, ret | esc}}; break;
    }
    std::vector<SDL_MessageBoxButtonData> data;
    for (const Button& b : buttons) {
        data.push_back({b.flags, b.answer, b.label});
    }
    // SDL has no question icon.
    const UINT icon = type & 0xF0;
    const Uint32 iconFlags = icon == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
                             : icon == 0          ? 0
                                                  : SDL_MESSAGEBOX_INFORMATION;
    const std::string message = ToUtf8(text != nullptr ? text : L"");
    const std::string title = ToUtf8(caption != nullptr ? caption : L"");
    SDL_MessageBoxData box{};
    box.flags = iconFlags | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = title.c_str();
    box.message = message.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int pressed = -1;
    // The box may open a display connection of its own.
    if (!WatchConnectionFromTheStart() || SDL_ShowMessageBox(&box, &pressed) != 0) {
        return 0;
    }
    if (pressed < 0) {
        // Closed without a button: Cancel where the box has one, else its first button.
        const bool hasCancel = (type & 0x0F) == MB_OKCANCEL || (type & 0x0F) == MB_YESNOCANCEL;
        return hasCancel ? IDCANCEL : buttons.front().answer;
    }
    return pressed;
}

HINSTANCE ShellExecuteW(HWND /*owner*/, LPCWSTR /*operation*/, LPCWSTR file, LPCWSTR /*parameters*/,
                        LPCWSTR /*directory*/, INT /*showCommand*/)
{
    if (file == nullptr || !HasDesktop()) {
        return ShellAnswer(SE_ERR_NOASSOC);
    }
    std::string target = ToUtf8(file);
    char program[] = "xdg-open";
    char* argv[] = {program, target.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) {
        return ShellAnswer(SE_ERR_FNF);
    }
    // Reaped in the background: the handler may run for as long as the document stays open.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return ShellAnswer(42);
}

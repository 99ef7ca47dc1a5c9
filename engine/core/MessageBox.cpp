/*
 * Shows a modal message box through SDL when a desktop is available, and otherwise prints "title:
 * message" to stderr. MessageBoxButtons turns a button-set code into labelled buttons with their
 * answers and Return/Escape defaults, and ShowMessageBox turns those into SDL button data.
 * MessageBoxClosedAnswer gives the answer when the box closes without a button. When there is no
 * display, or SDL fails to show the box, the answer is 0.
 */
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/MessageBoxButtons.h"
#include "engine/core/TextTools.h"

namespace LumoraEngine {

// Return always picks the first button; Escape picks Cancel where the set has one, and the single
// OK takes both keys.
std::vector<MessageBoxButton> MessageBoxButtons(int buttons)
{
    switch (buttons) {
    case 1:
        return {{"OK", 0, true, false}, {"Cancel", 1, false, true}};
    case 2:
        return {{"Yes", 0, true, false}, {"No", 1, false, false}};
    case 3:
        return {{"Yes", 0, true, false}, {"No", 1, false, false}, {"Cancel", 2, false, true}};
    default:
        return {{"OK", 0, true, true}};
    }
}

// Set 2 has no Cancel, so closing it gives 0, the answer of its first button.
int MessageBoxClosedAnswer(int buttons)
{
    switch (buttons) {
    case 1:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

namespace {

bool IsHeadlessDriver(const char* name)
{
    return name != nullptr && (std::strcmp(name, "dummy") == 0 || std::strcmp(name, "offscreen") == 0);
}

// A box needs a desktop: none under SDL's headless drivers or without an X11 or Wayland display.
bool HasDisplay()
{
    // Once video is initialised, the running driver decides and the environment is not consulted.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return !IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    }
    if (IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER"))) {
        return false;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

Uint32 IconFlags(int icon)
{
    switch (icon) {
    case 0:
    case 2: // SDL has no question icon
        return SDL_MESSAGEBOX_INFORMATION;
    case 1:
        return SDL_MESSAGEBOX_ERROR;
    default:
        return 0;
    }
}

} // namespace

int ShowMessageBox(const std::wstring& text, const std::wstring& caption, int icon, int buttons)
{
    const std::string message = WideToString(text);
    const std::string title = WideToString(caption);
    if (HasDisplay()) {
        const std::vector<MessageBoxButton> set = MessageBoxButtons(buttons);
        std::vector<SDL_MessageBoxButtonData> data;
        for (const MessageBoxButton& b : set) {
            Uint32 flags = 0;
            if (b.returnKey) {
                flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            }
            if (b.escapeKey) {
                flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            }
            data.push_back({flags, b.answer, b.label});
        }
        SDL_MessageBoxData box{};
        box.flags = IconFlags(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        box.window = nullptr;
        box.title = title.c_str();
        box.message = message.c_str();
        box.numbuttons = static_cast<int>(data.size());
        box.buttons = data.data();
        int pressed = -1;
        // If SDL_ShowMessageBox fails, control falls through to the stderr output.
        if (SDL_ShowMessageBox(&box, &pressed) == 0) {
            // A negative pressed value means no button was chosen, e.g. for set 3 this yields 2.
            return pressed < 0 ? MessageBoxClosedAnswer(buttons) : pressed;
        }
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    std::fflush(stderr);
    return 0;
}

} // namespace LumoraEngine

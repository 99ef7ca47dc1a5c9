// The developer console of the running game (cheat mode), driven through the window as a player
// types: the input is cut at its first zero byte into the clipboard's text, pasted with Ctrl+V, and
// lines (at most 8, cut at line ends) typed into the edit box, each completed with Tab and run with
// Enter; then the history and the output are walked with the arrow and page keys, and the console
// closes again. Lines set console variables and mark commands pending as the settings file and the
// console do; the game's frame loop, which would serve the commands, does not run.

#include <SDL.h>

#include <string>

#include "compat/win32/win32_ext.h"
#include "engine/engine/Console.h"
#include "engine/platform/Window.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr int kMaxLines = 8;

void Key(int scancode)
{
    FuzzSupport::InjectKey(scancode, true);
    FuzzSupport::GameFrame(nullptr, false);
    FuzzSupport::InjectKey(scancode, false);
    FuzzSupport::GameFrame(nullptr, false);
}

// Frames until the console has slid open or shut (at most a second of the fake clock).
void Settle(LumoraEngine::Console& console)
{
    for (int frame = 0; frame < 30 && (console.GetState() == LumoraEngine::Console::StateOpening ||
                                       console.GetState() == LumoraEngine::Console::StateClosing);
         ++frame) {
        FuzzSupport::GameFrame(nullptr, false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::StartGame();
    LumoraEngine::Console* console = LumoraEngine::Console::Instance();
    if (console == nullptr || size == 0) {
        return 0;
    }
    const FuzzSupport::Halves halves = FuzzSupport::CutAtZero(data, size);
    FuzzSupport::Run([&] {
        console->SetEnabled(true);
        console->Open();
        Settle(*console);

        SDL_SetClipboardText(std::string(reinterpret_cast<const char*>(halves.first), halves.firstSize).c_str());
        FuzzSupport::InjectKey(SDL_SCANCODE_LCTRL, true);
        Key(SDL_SCANCODE_V);
        FuzzSupport::InjectKey(SDL_SCANCODE_LCTRL, false);
        Key(SDL_SCANCODE_RETURN);

        const std::string lines(reinterpret_cast<const char*>(halves.second), halves.secondSize);
        HWND window = LumoraEngine::Window::Instance()->GetHandle();
        std::size_t start = 0;
        for (int line = 0; line < kMaxLines && start < lines.size(); ++line) {
            std::size_t end = lines.find('\n', start);
            end = end == std::string::npos ? lines.size() : end;
            win32compat::InjectText(window, lines.substr(start, end - start).c_str());
            FuzzSupport::GameFrame(nullptr, false);
            Key(SDL_SCANCODE_TAB);
            Key(SDL_SCANCODE_RETURN);
            start = end + 1;
        }
        for (int scancode : {SDL_SCANCODE_UP, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_PAGEUP,
                             SDL_SCANCODE_PAGEUP, SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_ESCAPE}) {
            Key(scancode);
        }
        FuzzSupport::GameFrame(nullptr, true);
        console->Close();
        Settle(*console);
    });
    return 0;
}

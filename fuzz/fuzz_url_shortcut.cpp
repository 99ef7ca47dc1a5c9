// Internet shortcut files ("website.url" beside the program, the more-games links of the data tree):
// the input is the file, its address looked for and handed to the shell, which with no desktop (SDL's
// dummy video driver) logs the skipped opening and starts nothing.

#include <cstdlib>

#include "engine/core/TextTools.h"
#include "fuzz/FuzzSupport.h"
#include "game/app/UrlShortcut.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        FuzzSupport::Init();
        FuzzSupport::InstallFileManager();
        return true;
    }();
    (void)ready;
    FuzzSupport::WriteInput("website.url", data, size);
    FuzzSupport::Run([] { TheGame::OpenUrlShortcut(L"website.url"); });
    return 0;
}

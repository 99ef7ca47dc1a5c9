// Registry text file: the input is the current user's registry file. The loader's key is opened
// and its values read as the game reads them (a string value, at most 8192 bytes), with a few other
// names and key spellings; then the loader itself starts over it.

#include <string>

#include "framework/GameLoaderBase.h"
#include "fuzz/FuzzSupport.h"
#include "game/app/GameLoader.h"
#include "gametools/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    static bool ready = false;
    if (!ready) {
        // The local machine's file is absent; the current user's is the input.
        setenv("XDG_CONFIG_DIRS", (FuzzSupport::WorkFolder() + "/machine").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (FuzzSupport::WorkFolder() + "/user").c_str(), 1);
        ready = true;
    }
    FuzzSupport::WriteInput("user/lumora/registry.reg", data, size);
    FuzzSupport::Run([] {
        const std::wstring key = L"SOFTWARE\\Tavrin Games\\Larkmoor 8 Survey";
        std::wstring text;
        for (const wchar_t* path : {key.c_str(), L"HKEY_CURRENT_USER\\SOFTWARE\\Tavrin Games\\Larkmoor 8 Survey\\",
                                    L"software\\tavrin games", L"", L"\\"}) {
            for (const wchar_t* value : {L"InstallPath", L"Version", L"", L"count", L"installpath"}) {
                GameTools::ReadRegistryString(path, value, text);
                GameTools::ReadRegistryString(4, path, value, text);
            }
        }
        TheGame::GameLoader loader(nullptr, nullptr, "", 1);
        loader.GetUserFolder();
    });
    return 0;
}

// "data\distributor.xml": the input is the file of the install folder the registry names. The
// game's loader starts: it reads the distributor's name and the user folder is named after it.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/app/GameLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    static bool ready = false;
    if (!ready) {
        const std::string work = FuzzSupport::WorkFolder();
        setenv("XDG_CONFIG_DIRS", (work + "/machine").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (work + "/user").c_str(), 1);
        setenv("XDG_DATA_HOME", (work + "/home").c_str(), 1);
        const std::string registry = "[HKEY_CURRENT_USER\\SOFTWARE\\Tavrin Games\\Larkmoor 8 Survey]\n\"InstallPath\"=\"" +
                                     work + "/install\"\n";
        FuzzSupport::WriteInput("user/lumora/registry.reg", reinterpret_cast<const std::uint8_t*>(registry.data()),
                                registry.size());
        ready = true;
    }
    FuzzSupport::WriteInput("install/data/distributor.xml", data, size);
    FuzzSupport::Run([] {
        TheGame::GameLoader loader(nullptr, nullptr, "", 1);
        loader.GetDistributor();
        loader.GetUserFolder();
    });
    return 0;
}

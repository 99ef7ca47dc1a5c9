// The user's folders as the environment and "user-dirs.dirs" name them: the input is cut at zero
// bytes into the values of HOME, XDG_DATA_HOME and XDG_DATA_DIRS and the text of "user-dirs.dirs",
// which lies in the working folder, XDG_CONFIG_HOME. Every special folder's path is asked for; none
// is made (the getters create the folder a path names, which an input must not choose).

#include <cstdlib>
#include <string>

#include "engine/files/FileSystem.h"
#include "fuzz/FuzzSupport.h"

namespace {

void SetOrUnset(const char* name, const std::uint8_t* value, std::size_t size)
{
    if (size == 0) {
        unsetenv(name);
    } else {
        setenv(name, std::string(reinterpret_cast<const char*>(value), size).c_str(), 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    setenv("XDG_CONFIG_HOME", FuzzSupport::WorkFolder().c_str(), 1);
    const char* const variables[] = {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
    for (const char* variable : variables) {
        const FuzzSupport::Halves halves = FuzzSupport::CutAtZero(data, size);
        SetOrUnset(variable, halves.first, halves.firstSize);
        data = halves.second;
        size = halves.secondSize;
    }
    FuzzSupport::WriteInput("user-dirs.dirs", data, size);
    FuzzSupport::Run([] {
        for (const LumoraEngine::SpecialFolder folder :
             {LumoraEngine::SpecialFolder::AppData, LumoraEngine::SpecialFolder::CommonAppData,
              LumoraEngine::SpecialFolder::Pictures, LumoraEngine::SpecialFolder::Documents,
              LumoraEngine::SpecialFolder::Desktop}) {
            LumoraEngine::SpecialFolderPath(folder);
        }
    });
    return 0;
}

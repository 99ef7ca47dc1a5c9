// Scene variables file ("SVMSF"): read through the header, then applied to a store.

#include "engine/files/FileManager.h"
#include "fuzz/FuzzSupport.h"
#include "scene/SceneVariableManager.h"

// Reads the input as v.kts into a variable-manager state, loads that into a store, and saves the
// store back into the same state.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    // The file manager is made on the first input only and is then kept for the process.
    static bool files = false;
    if (!files) {
        files = true;
        LumoraEngine::FileManager::Instance(new LumoraEngine::FileManager(L"", L"", false));
    }
    const std::string path = FuzzSupport::WriteInput("v.kts", data, size);
    FuzzSupport::Run([&] {
        SceneTools::SceneVariableManagerState state;
        // Each byte of the narrow path becomes one wide character, which holds for ASCII paths.
        state.LoadFromFile(std::wstring(path.begin(), path.end()));
        SceneTools::SceneVariableManager store;
        store.LoadState(state);
        store.SaveState(state);
    });
    return 0;
}

// Scene timer record: read, applied to a timer manager and saved again.

#include "engine/files/FileBinary.h"
#include "fuzz/FuzzSupport.h"
#include "scene/SceneTimerManager.h"

// Reads the input file into a timer-manager state, loads it into a fresh manager, updates all
// timers and drops finished ones.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    const std::string path = FuzzSupport::WriteInput("t.bin", data, size);
    FuzzSupport::Run([&] {
        LumoraEngine::FileBinary file(path, 0, 1 << 20);
        SceneTools::SceneTimerManagerState state;
        state.Read(file);
        SceneTools::SceneTimerManager timers;
        timers.LoadState(state);
        timers.UpdateAll();
        timers.RemoveFinished();
        // SaveState writes over the state that was read, so one record serves both directions.
        timers.SaveState(state);
    });
    return 0;
}

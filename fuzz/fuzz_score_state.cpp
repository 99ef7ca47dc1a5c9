// Score block of the profile file: read, carried through the queue and the manager's names, saved again.

#include "engine/files/FileBinary.h"
#include "fuzz/FuzzSupport.h"
#include "game/play/score/ScoreQueue.h"
#include "game/session/ScoreState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    const std::string path = FuzzSupport::WriteInput("s.bin", data, size);
    const std::string out = FuzzSupport::WorkFolder() + "/s.out";
    FuzzSupport::Run([&] {
        TheGame::ScoreState state;
        {
            LumoraEngine::FileBinary file(path, 0, 1 << 20);
            state.Load(file);
        }
        TheGame::ScoreQueue queue;
        queue.LoadFromState(state);
        queue.SaveToState(state);
        LumoraEngine::FileBinary file(out, 1, 0);
        state.Save(file);
        file.Close();
    });
    return 0;
}

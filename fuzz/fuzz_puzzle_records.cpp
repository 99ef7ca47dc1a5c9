// The extras puzzle's two profile records, read one after the other from one input (the collected
// pieces, then the assembled puzzle), carried through a collected-pieces set and saved again.

#include "engine/files/FileBinary.h"
#include "fuzz/FuzzSupport.h"
#include "game/play/extras/CollectedPiecesSet.h"
#include "game/session/ExtrasPuzzleState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    const std::string path = FuzzSupport::WriteInput("p.bin", data, size);
    const std::string out = FuzzSupport::WorkFolder() + "/p.out";
    FuzzSupport::Run([&] {
        TheGame::ExtrasPuzzle::CollectorState collector;
        TheGame::ExtrasPuzzle::State puzzle;
        {
            LumoraEngine::FileBinary file(path, 0, 1 << 20);
            collector.Load(file);
            puzzle.Load(file);
        }
        TheGame::CollectedPiecesSet set;
        set.LoadState(collector);
        set.SaveState(collector);
        LumoraEngine::FileBinary file(out, 1, 0);
        collector.Save(file);
        puzzle.Save(file);
        file.Close();
    });
    return 0;
}

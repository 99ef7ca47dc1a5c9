// The hidden-object jigsaw's state file, read through its reader and written again.

#include "engine/files/FileBinary.h"
#include "fuzz/FuzzSupport.h"
#include "game/play/puzzle/HoPuzzleState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    const std::string path = FuzzSupport::WriteInput("s.hst", data, size);
    const std::string out = FuzzSupport::WorkFolder() + "/s.out";
    FuzzSupport::Run([&] {
        TheGame::HoPuzzleState state;
        {
            LumoraEngine::FileBinary file(path, 0, 1 << 20);
            state.Read(file);
        }
        // The state goes to a separate "s.out", so the input file "s.hst" is left as read.
        LumoraEngine::FileBinary file(out, 1, 0);
        state.Write(file);
        // Closing inside Run keeps the write's end within the same run.
        file.Close();
    });
    return 0;
}

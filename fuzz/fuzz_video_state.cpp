// The level's full-screen video state (".fvs"): read, saved again, read back.

#include "engine/files/FileBinary.h"
#include "fuzz/FuzzSupport.h"
#include "game/session/VideoManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    // WriteInput's returned path is read; the saved copy goes to a separate file in the same work
    // folder.
    const std::string path = FuzzSupport::WriteInput("v.fvs", data, size);
    const std::string out = FuzzSupport::WorkFolder() + "/v.out";
    FuzzSupport::Run([&] {
        TheGame::VideoManagerState state;
        {
            LumoraEngine::FileBinary file(path, 0, 1 << 20);
            state.Load(file);
        }
        {
            LumoraEngine::FileBinary file(out, 1, 0);
            state.Save(file);
            // The output is closed inside its own block before "again" opens the same path, so the
            // reader sees the complete saved state.
            file.Close();
        }
        // A fresh state reads the saved copy, so a save its own loader cannot read is exercised.
        TheGame::VideoManagerState again;
        LumoraEngine::FileBinary file(out, 0, 1 << 20);
        again.Load(file);
    });
    return 0;
}

// Resource lists: read into a data keeper (queued), stepped through its temporary-texture pass and
// its shares without a render device (the managers are absent, so nothing is created).

#include "engine/core/Error.h"
#include "fuzz/FuzzSupport.h"
#include "gametools/DataKeeper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::InstallFileManager();
    FuzzSupport::WriteInput("data/lists/res.xml", data, size);
    FuzzSupport::Run([] {
        GameTools::DataKeeper keeper;
        keeper.SetContinueWithinFrame(true);
        keeper.LoadResourcesFile("data\\lists\\res.xml", false);
        for (int i = 0; i < 4 && !keeper.LoadStep(); ++i) {
        }
    });
    return 0;
}

// "LMMVF" sprite movement tracks: read for a three-frame material and for one without stages.

#include "engine/core/Error.h"
#include "fuzz/FuzzSupport.h"
#include "gametools/SpriteMovement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::InstallFileManager();
    FuzzSupport::WriteInput("data/m.mvf", data, size);
    for (long long frames : {3LL, 0LL, -1LL}) {
        FuzzSupport::Run([frames] {
            const GameTools::SpriteMovementTrack track = GameTools::ReadMovementTrack("data\\m.mvf", frames);
            (void)track.positions.size();
        });
    }
    return 0;
}

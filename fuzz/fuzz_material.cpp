// Material (LMSRF): loaded, its frame names asked for, saved and loaded again.

#include <string>

#include "engine/render/ShaderDescriptor.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    // The descriptor is loaded by path, so the input goes to a file first; Load names it with
    // backslashes.
    FuzzSupport::WriteInput("data/fx/m.srf", data, size);
    FuzzSupport::Run([] {
        ShaderDescriptor material;
        material.Load("data\\fx\\m.srf");
        for (u32 i = 0; i < material.GetStageCount(); ++i) {
            const ShaderTextureStage* stage = material.GetStage(i);
            // The frames asked per stage are capped at 4, and the loop runs to it inclusively: a
            // frameCount of 100000 costs five calls, and a count of 0 still asks frame 0.
            const u32 frames = stage->frameCount < 4 ? stage->frameCount : 4;
            for (u32 f = 0; f <= frames; ++f) {
                material.GetFrameFileName(i, f);
            }
            // 65535 is asked on every stage, whatever that stage's frame count is.
            material.GetFrameFileName(i, 65535);
        }
        // The reload runs only when Save reports success, and it builds a second descriptor from
        // the saved path.
        if (material.Save(L"data\\fx\\again.srf")) {
            ShaderDescriptor again("data\\fx\\again.srf");
        }
    });
    return 0;
}

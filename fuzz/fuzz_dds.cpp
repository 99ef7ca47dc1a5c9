// DDS: opened, its levels sized and decoded into pixels (no render system).

#include "engine/render/FileDDS.h"
#include "engine/render/Image.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    // FileDDS opens by path, so the input is first written to a file in the work folder.
    FuzzSupport::WriteInput("t.dds", data, size);
    FuzzSupport::Run([] {
        FileDDS dds("t.dds");
        // The header's mip count is capped at 16, so a huge claimed count still ends the walk
        // after at most 17 passes.
        const u32 levels = dds.GetMipCount() < 16 ? dds.GetMipCount() : 16;
        for (u32 level = 0; level <= levels; ++level) {
            dds.GetLevelSize(level);
            dds.GetLevelOffset(0, level);
            // Each level decodes into an Image of its own.
            Image image;
            dds.LoadLevel(level, image);
        }
    });
    return 0;
}

// "GFTPF" texture packs: read (any version), then every layer's frames asked for.

#include "engine/core/Error.h"
#include "fuzz/FuzzSupport.h"
#include "gametools/TexturePack.h"

// Writes the input as data/p.tpf, opens it as a texture pack, and checks four layer names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::InstallFileManager();
    FuzzSupport::WriteInput("data/p.tpf", data, size);
    FuzzSupport::Run([] {
        GameTools::TexturePack pack("data\\p.tpf", true);
        for (const char* name : {"default", "a", "walk", ""}) {
            // GetLayer is reached only after HasLayer, so absent names never reach it.
            if (pack.HasLayer(name)) {
                const GameTools::TexturePackLayer& layer = pack.GetLayer(name);
                (void)layer.frames.size();
            }
        }
    });
    return 0;
}

// Texture table (LMTSF): read as "data\textures.tsf", then looked up.

#include <string>

#include "engine/render/TextureInfoBox.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

// Writes the input as data/textures.tsf, builds a texture info box, and looks up six names. For
// each entry found, it reads the size, bits, format and flag.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::WriteInput("data/textures.tsf", data, size);
    FuzzSupport::Run([] {
        TextureInfoBox box;
        // The names cover empty, short, path-like, absent and high-byte lookups.
        static const char* const names[] = {"", "a", "data\\a", "data\\fx\\b", "zzzz", "\xff"};
        for (const char* name : names) {
            std::string image;
            std::string alpha;
            if (const TextureInfoEntry* entry = box.FindTexture(name, image, alpha)) {
                entry->GetWidth();
                entry->GetHeight();
                entry->GetBits();
                entry->GetFormat();
                entry->GetFlag();
            }
        }
    });
    return 0;
}

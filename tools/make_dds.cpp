// Writes a DDS texture of the engine's variant (DXT blocks, snappy-compressed level 0) from a BMP,
// TGA, JPEG or PNG picture.
//
//   make_dds <picture> <output.dds> [1|3|5]     (DXT number, default 5)

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/render/Image.h"
#include "engine/render/TextureFileWriters.h"

using namespace LumoraEngine;

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <picture> <output.dds> [1|3|5]\n", argv[0]);
        return 2;
    }
    // std::atoi gives 0 for text that is not a number, so "x" fails the check below; a negative
    // number wraps to a large u32 and is rejected too.
    const u32 dxt = argc == 4 ? static_cast<u32>(std::atoi(argv[3])) : 5;
    if (dxt != 1 && dxt != 3 && dxt != 5) {
        std::fprintf(stderr, "DXT number must be 1, 3 or 5\n");
        return 2;
    }
    MessageManager::Instance(new MessageManager(L"make_dds", false, false, L"", L""));
    Image picture;
    if (!picture.LoadWide(StringToWide(argv[1])) || picture.IsEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // EncodeDxt is always handed a 32-bit picture; the conversion runs only when the loaded depth
    // differs.
    if (picture.GetBits() != 32) {
        picture.ConvertBits(32);
    }
    // Only width, height and the FourCC are set; every other layout field keeps its default. The
    // file is assembled in memory and written in one call.
    DdsLayout layout;
    layout.width = picture.GetWidth();
    layout.height = picture.GetHeight();
    layout.fourCC = DxtFourCC(dxt);
    if (!WriteWholeFile(StringToWide(argv[2]), BuildSnappyDds(layout, EncodeDxt(picture, dxt)))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

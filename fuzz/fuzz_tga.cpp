// TGA picture: header only, then with the pixels.

#include "engine/render/Image.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

// Loads the same TGA twice, each time into a fresh Image, first with the flag false and then true.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::WriteInput("p.tga", data, size);
    FuzzSupport::Run([] {
        Image header;
        header.LoadTGA(std::string("p.tga"), false);
        // A separate object keeps the second load from starting on the first one's state.
        Image image;
        image.LoadTGA(std::string("p.tga"), true);
    });
    return 0;
}

// PNG picture: header only, then with the pixels.

#include "engine/render/Image.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    // LoadPNG takes a path, so the input bytes are written to a file first.
    FuzzSupport::WriteInput("p.png", data, size);
    FuzzSupport::Run([] {
        Image header;
        header.LoadPNG(std::string("p.png"), false);
        // A fresh Image for the full decode, so nothing the header pass left behind carries into
        // the pixel pass.
        Image image;
        image.LoadPNG(std::string("p.png"), true);
    });
    return 0;
}

// BMP picture: header only, then with the pixels.

#include "engine/render/Image.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

// Saves the input as a file, then loads it twice inside the fuzz support's runner, each load into
// its own fresh image, and always returns zero.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::WriteInput("p.bmp", data, size);
    FuzzSupport::Run([] {
        Image header;
        header.LoadBMP(std::string("p.bmp"), false);
        Image image;
        image.LoadBMP(std::string("p.bmp"), true);
    });
    return 0;
}

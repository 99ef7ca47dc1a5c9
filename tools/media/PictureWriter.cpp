/*
 * Renders a pixel callback into a 32-bit engine image and saves it, creating the parent folders
 * first.
 */
#include "tools/media/PictureWriter.h"

#include <stdexcept>

#include "engine/render/Image.h"

namespace LumoraTools {

void WritePicture(const std::filesystem::path& path, unsigned width, unsigned height,
                  const std::function<std::uint32_t(unsigned x, unsigned y)>& pixel)
{
    std::filesystem::create_directories(path.parent_path());
    LumoraEngine::Image image;
    image.Create(width, height, 32, true);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            // The callback is called once for each pixel, top row first.
            const std::uint32_t c = pixel(x, y);
            // Rows are stored bottom-up.
            std::uint8_t* p = image.GetData() + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
            // 0xAARRGGBB is split into R, G, B, A byte order, so 0x80FF0000 becomes 255, 0, 0,
            // 128.
            p[0] = static_cast<std::uint8_t>(c >> 16);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
            p[3] = static_cast<std::uint8_t>(c >> 24);
        }
    }
    if (!image.Save(path.wstring())) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace LumoraTools

#pragma once

// Writes RGBA pictures (the format by the file's extension, as the engine's images save) for the
// demo data, the tests and the fuzz seeds.

#include <cstdint>
#include <filesystem>
#include <functional>

namespace LumoraTools {

// The pixel function gets x from the left and y from the top and answers 0xAARRGGBB. Missing folders
// are made; throws std::runtime_error when the file cannot be written.
void WritePicture(const std::filesystem::path& path, unsigned width, unsigned height,
                  const std::function<std::uint32_t(unsigned x, unsigned y)>& pixel);

} // namespace LumoraTools

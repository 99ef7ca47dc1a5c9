#pragma once

// Writes a file of bytes for the demo data, the tests and the fuzz seeds.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace LumoraTools {

// Missing folders are made; throws std::runtime_error when the file cannot be written.
void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace LumoraTools

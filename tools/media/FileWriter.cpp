/*
 * Creates the parent folders of the path, then writes the bytes in binary mode, replacing any file
 * already there.
 */
#include "tools/media/FileWriter.h"

#include <fstream>
#include <stdexcept>

namespace LumoraTools {

void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check covers both a failed open and a failed write.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace LumoraTools

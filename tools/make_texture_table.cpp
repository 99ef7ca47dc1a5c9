// Builds "data\textures.tsf" for a data tree: every picture under <base>/data (DDS, JPEG, TGA, PNG,
// BMP; "_alpha" companions excluded) with its extension, alpha companion, size, depth and format.
//
//   make_texture_table <base folder>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/render/Image.h"
#include "engine/render/TextureFileWriters.h"

using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

// The first 128 bytes are read as 32 words of the DDS layout. Word 2 holds the header flags, word
// 3 the height, word 4 the width, word 20 the pixel-format flags and word 21 the FourCC. A file
// shorter than 128 bytes returns false.
bool ReadDdsInfo(const fs::path& path, TextureTableRecord& record)
{
    std::ifstream in(path, std::ios::binary);
    u32 header[32] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof(header))) {
        return false;
    }
    // When the width flag (0x4) or the height flag (0x2) is clear, that side is recorded as 1.
    record.width = static_cast<i32>((header[2] & 0x4) != 0 ? header[4] : 1);
    record.height = static_cast<i32>((header[2] & 0x2) != 0 ? header[3] : 1);
    record.bits = 32;
    // These values stay when the FourCC flag is clear or no DXT number matches. A match for n
    // gives format 6 + n, so DXT1 gives 7 and DXT5 gives 11.
    record.format = 3;
    for (u32 n = 1; n <= 5; ++n) {
        if ((header[20] & 0x4) != 0 && header[21] == DxtFourCC(n)) {
            record.format = static_cast<i32>(6 + n);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <base folder>\n", argv[0]);
        return 2;
    }
    MessageManager::Instance(new MessageManager(L"make_texture_table", false, false, L"", L""));
    const fs::path base = argv[1];
    const fs::path data = base / "data";
    if (!fs::is_directory(data)) {
        std::fprintf(stderr, "no data folder under %s\n", argv[1]);
        return 1;
    }
    std::vector<TextureTableRecord> records;
    // Every sub-folder of data is walked. Records keep the iterator's order, which is not sorted.
    for (const auto& item : fs::recursive_directory_iterator(data)) {
        if (!item.is_regular_file()) {
            continue;
        }
        std::string extension = item.path().extension().string();
        // The record keeps the extension in its original case, and only the matching uses the
        // lowered copy. ".jpeg" is not among the accepted extensions.
        std::string lowerExtension = ToLowerCopy(extension);
        const std::string stem = item.path().stem().string();
        if (lowerExtension != ".dds" && lowerExtension != ".jpg" && lowerExtension != ".tga" &&
            lowerExtension != ".png" && lowerExtension != ".bmp") {
            continue;
        }
        // Alpha companions such as "crate_alpha.tga" are skipped here. Their bases point to them
        // through alphaSuffix instead.
        if (stem.size() >= 6 && stem.compare(stem.size() - 6, 6, "_alpha") == 0) {
            continue;
        }
        // For base/data/fonts/a.png the name is "data\fonts\a": relative to base, with no
        // extension and with backslashes.
        std::string name = fs::relative(item.path(), base).replace_extension().generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        // A name of 244 characters passes (244 + 10 = 254), while one of 245 is skipped.
        if (name.size() + 10 > 254) {
            std::fprintf(stderr, "skipped (name too long): %s\n", name.c_str());
            continue;
        }
        TextureTableRecord record;
        record.name = name;
        record.extension = extension;
        if (lowerExtension == ".dds") {
            if (!ReadDdsInfo(item.path(), record)) {
                std::fprintf(stderr, "skipped (unreadable): %s\n", item.path().c_str());
                continue;
            }
        } else {
            Image header;
            if (!header.LoadWide(StringToWide(item.path().string()), false)) {
                std::fprintf(stderr, "skipped (unreadable): %s\n", item.path().c_str());
                continue;
            }
            record.width = static_cast<i32>(header.GetWidth());
            record.height = static_cast<i32>(header.GetHeight());
            // Any depth other than 32 is recorded as 24 with format 1; an 8-bit BMP, for example,
            // gives 24.
            record.bits = header.GetBits() == 32 ? 32 : 24;
            record.format = record.bits == 32 ? 3 : 1;
            // Only JPEG and BMP look for a companion beside them. The first one found in the order
            // tga, jpg, bmp wins, and the stored suffix includes its extension.
            if (lowerExtension == ".jpg" || lowerExtension == ".bmp") {
                for (const char* companion : {"_alpha.tga", "_alpha.jpg", "_alpha.bmp"}) {
                    if (fs::is_regular_file(item.path().parent_path() / (stem + companion))) {
                        record.alphaSuffix = companion;
                        break;
                    }
                }
            }
        }
        records.push_back(record);
    }
    // The table is written even when no records were found.
    const std::vector<u8> table = BuildTextureTable(records);
    const fs::path out = data / "textures.tsf";
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%zu textures written to %s\n", records.size(), out.c_str());
    return 0;
}

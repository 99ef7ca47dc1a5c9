// make_texture_pack <frames folder> <output folder> <data folder> <name> [--version N] [--speed S]
// Packs every picture of the frames folder (sorted by name; its sub-folders become layers, the
// folder's own pictures the layer "default") into "<name>.tpf", "<name>.srf" and the pages
// "<name>_pNN.png" in the output folder; <data folder> is the output folder's name in the data tree.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/render/Image.h"
#include "tools/media/TexturePackWriter.h"

namespace fs = std::filesystem;

namespace {

// The extension is lowered before comparing, so "A.PNG" and "b.Jpeg" both count, while a file with
// no extension gives "" and is rejected. Each char goes through unsigned char first, because
// std::tolower needs a non-negative value.
bool IsPicture(const fs::path& p)
{
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e == ".png" || e == ".tga" || e == ".bmp" || e == ".jpg" || e == ".jpeg";
}

// Only the folder's direct regular files are read, never its sub-folders. Frames follow the sorted
// path order, which is plain text order, so "f10.png" comes before "f2.png". One unreadable
// picture throws and stops the whole pack. A folder with no pictures gives a layer with no frames.
LumoraTools::PackLayer ReadLayer(const fs::path& folder, const std::string& name, float speed)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && IsPicture(entry.path())) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    LumoraTools::PackLayer layer{name, speed, {}};
    for (const fs::path& file : files) {
        LumoraEngine::Image image;
        if (!image.LoadWide(file.wstring()) || image.IsEmpty()) {
            throw std::runtime_error("cannot read '" + file.string() + "'");
        }
        image.ConvertBits(32);
        LumoraTools::PackFrame frame;
        frame.width = image.GetWidth();
        frame.height = image.GetHeight();
        // The width is widened to size_t before multiplying so that large pictures do not overflow
        // u32. For example, 64 x 32 pixels gives 8192 bytes.
        frame.rgba.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            for (std::uint32_t x = 0; x < frame.width; ++x) {
                std::uint8_t r = 0, g = 0, b = 0, a = 255;
                image.GetPixelRGBA(x, y, r, g, b, a);
                // The bytes are row-major RGBA. In a frame 64 wide, pixel (3, 1) starts at byte (1
                // * 64 + 3) * 4 = 268.
                std::uint8_t* p = &frame.rgba[(static_cast<std::size_t>(y) * frame.width + x) * 4];
                p[0] = r;
                p[1] = g;
                p[2] = b;
                p[3] = a;
            }
        }
        layer.frames.push_back(std::move(frame));
    }
    return layer;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: make_texture_pack <frames folder> <output folder> <data folder> <name> "
                     "[--version N] [--speed S]\n");
        return 2;
    }
    LumoraTools::PackSpec spec;
    float speed = 10.0f;
    // Options are read in name/value pairs from argv[5]. An unknown name is skipped along with its
    // value, and a trailing name with no value is ignored. Non-numeric values parse as 0, and
    // spec.version keeps its default unless it is given.
    for (int i = 5; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--version") == 0) {
            spec.version = static_cast<std::uint32_t>(std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--speed") == 0) {
            speed = static_cast<float>(std::atof(argv[i + 1]));
        }
    }
    LumoraEngine::MessageManager::Instance(new LumoraEngine::MessageManager(L"make_texture_pack", false, false, L"", L""));
    try {
        const fs::path frames = argv[1];
        // The folder's own pictures become the "default" layer and come first, and the sub-folders
        // follow in sorted order. Empty layers are dropped, so a folder that holds only
        // sub-folders has no "default" layer.
        LumoraTools::PackLayer own = ReadLayer(frames, "default", speed);
        if (!own.frames.empty()) {
            spec.layers.push_back(std::move(own));
        }
        std::vector<fs::path> folders;
        // Only one level of sub-folders becomes layers. Folders nested deeper are never read,
        // because ReadLayer takes regular files only.
        for (const auto& entry : fs::directory_iterator(frames)) {
            if (entry.is_directory()) {
                folders.push_back(entry.path());
            }
        }
        std::sort(folders.begin(), folders.end());
        for (const fs::path& folder : folders) {
            LumoraTools::PackLayer layer = ReadLayer(folder, folder.filename().string(), speed);
            if (!layer.frames.empty()) {
                spec.layers.push_back(std::move(layer));
            }
        }
        // If no layer has a frame, the tool exits with 1 before anything is written.
        if (spec.layers.empty()) {
            std::fprintf(stderr, "make_texture_pack: no pictures in '%s'\n", argv[1]);
            return 1;
        }
        LumoraTools::WriteTexturePack(argv[2], argv[3], argv[4], spec);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_texture_pack: %s\n", e.what());
        return 1;
    }
    return 0;
}

#pragma once

// Writes "GFTPF" texture packs (versions 101 to 104) with their ".srf" material and texture pages
// for the tests, the fuzz seeds, the demo data and tools/make_texture_pack.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace LumoraTools {

struct PackFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba; // R, G, B, A; rows bottom-up, as the engine's images
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    bool rotated = false;   // stored turned a quarter turn on its page (version 103 and later)
    bool noTexture = false; // texture page -1
};

struct PackLayer {
    std::string name;
    float speed = 0.0f;
    std::vector<PackFrame> frames;
};

struct PackSpec {
    std::uint32_t version = 103;
    std::uint32_t pageSize = 256;
    std::vector<PackLayer> layers;
};

// Where each frame went: its page and texture-coordinate corners, as the pack file holds them.
struct PackFramePlace {
    std::int32_t page = -1;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// A frame of one colour.
PackFrame SolidFrame(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                     std::uint8_t a = 255);

// The mask bits of a frame as shown: bit k = y x width + x set where alpha is at least 128.
std::vector<std::uint8_t> FrameMask(const PackFrame& frame);

// The pack file's bytes for frames placed as given (one place per frame, layer after layer).
std::vector<std::uint8_t> EncodeTexturePack(const PackSpec& spec, const std::vector<PackFramePlace>& places);

// Writes <folder>/<base><packExtension>, <folder>/<base>.srf and the pages <folder>/<base>_pNN.png.
// dataFolder is the folder's name in the data tree ("data\packs"), which the material's stage
// names. Answers the frames' places. Throws std::runtime_error when a frame does not fit a page or
// a file cannot be written.
std::vector<PackFramePlace> WriteTexturePack(const std::filesystem::path& folder, const std::string& dataFolder,
                                             const std::string& base, const PackSpec& spec,
                                             const std::string& packExtension = ".tpf");

} // namespace LumoraTools

#pragma once

// Writes "LMMVF" sprite movement files (per frame a position and a size) for the tests, the fuzz
// seeds and the demo data.

#include <cstdint>
#include <vector>

namespace LumoraTools {

struct MovementFrame {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The file's bytes: header (size, "LMMVF", version), the positions, then the sizes. sizeFieldDelta
// is added to the header's size field (a damaged file); extraSizes appends sizes past the frames.
std::vector<std::uint8_t> EncodeMovementFile(const std::vector<MovementFrame>& frames, std::uint32_t version = 100,
                                             std::int32_t sizeFieldDelta = 0, std::uint32_t extraSizes = 0);

} // namespace LumoraTools

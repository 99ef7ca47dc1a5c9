#pragma once

#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace GameTools {

// A sprite's movement track: per frame of its material a position (added to the track base) and a
// size, in pixels.
struct SpriteMovementTrack {
    std::vector<LumoraEngine::Vector2> positions;
    std::vector<LumoraEngine::Vector2> sizes;
};

// Reads an "LMMVF" file (u32 total size, "LMMVF", u32 version 100, then the positions and the sizes,
// each a u32 count and that many f32 pairs) through the file manager, disk before packs. Both counts
// must equal frameCount, the frame count of the material's first stage; a negative frameCount (a
// material without stages) refuses every file. Throws FileError with the file's message.
SpriteMovementTrack ReadMovementTrack(const std::string& path, LumoraEngine::i64 frameCount);

} // namespace GameTools

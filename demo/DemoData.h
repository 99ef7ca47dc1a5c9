#pragma once

#include <filesystem>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace Demo {

using LumoraEngine::f32;
using LumoraEngine::i32;
using LumoraEngine::u32;

// Data-tree names of the demo.
extern const char* const kCrateModel;    // "data\demo\crate.mdl", loose
extern const char* const kCrateMaterial; // "data\demo\crate.srf", in "data\pack0.pak"
extern const char* const kCrateTexture;  // "data\demo\crate" (".dds"), in "data\pack0.pak"
extern const char* const kSparkleEffect; // "data\scenes\common\particles\sparkle.pyro", loose

// The crate texture's picture: a light frame around a checker of two colours. Colours are exact in
// the DDS file's 16-bit block colours, so a test can look for them on screen.
constexpr u32 kCrateTextureSize = 128;
constexpr u32 kCrateFrame = 16;     // width of the frame in texels
constexpr u32 kCrateCells = 4;      // checker cells across the inner square
extern const LumoraEngine::Color kCrateFrameColor;
extern const LumoraEngine::Color kCrateCellColors[2];
// The colour the demo clears the screen to.
extern const LumoraEngine::Color kBackgroundColor;

// Writes the demo data tree under a folder: "data/pack0.pak" (the crate's material and texture, and
// the texture table "data\textures.tsf"), the loose model "data/demo/crate.mdl" and the particle
// effect "data/scenes/common/particles/sparkle.pyro". The material is written through the file manager; when
// none is installed, one without packs is. Throws LumoraEngine::Error.
void WriteDemoData(const std::filesystem::path& baseFolder);

} // namespace Demo

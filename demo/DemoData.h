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
// The demo GUI's pictures, loose PNG files: the panel ("data\demo\gui_panel") and the button's three
// frames, normal, hovered and pressed ("data\demo\gui_button00" to "gui_button02").
extern const char* const kGuiPanelTexture;
// The text table "data\texts\texts.xml": the letters edit boxes accept, and the button's label
// under "demo/play_button".
extern const char* const kInputLetters;
extern const char* const kGuiButtonFrames;
// The developer console's material ("srf" beside its texture), as the framework names it.
extern const char* const kConsoleMaterial;
extern const LumoraEngine::Color kConsoleColor;
// The panel's picture: a title band across its top quarter over the body colour. Each button frame is
// one colour inside a white border.
extern const LumoraEngine::Color kGuiPanelBandColor;
extern const LumoraEngine::Color kGuiPanelColor;
extern const LumoraEngine::Color kGuiButtonColors[3];

// The crate texture's picture: a light frame around a checker of two colours. Colours are exact in
// the DDS file's 16-bit block colours, so a test can look for them on screen.
constexpr u32 kCrateTextureSize = 128;
constexpr u32 kCrateFrame = 16;     // width of the frame in texels
constexpr u32 kCrateCells = 4;      // checker cells across the inner square
extern const LumoraEngine::Color kCrateFrameColor;
extern const LumoraEngine::Color kCrateCellColors[2];
// The animated sprite beside the crate: the texture pack "data\demo\sprite.tpf" (its material
// "sprite.srf" and pages beside it), declared as "demo/sprite" by the resource list
// "data\demo\resources.xml". Its layer "spin" has four frames of kSpriteFrameSize pixels at
// kSpriteSpeed frames a second, each a disc of one colour whose corners are transparent.
extern const char* const kSpriteResources;
extern const char* const kSpritePackName;
extern const char* const kSpriteLayer;
constexpr u32 kSpriteFrameCount = 4;
constexpr u32 kSpriteFrameSize = 32;
constexpr f32 kSpriteSpeed = 5.0f;
extern const LumoraEngine::Color kSpriteColors[kSpriteFrameCount];
// The colour the demo clears the screen to.
extern const LumoraEngine::Color kBackgroundColor;

// Writes the demo data tree under a folder: "data/pack0.pak" (the crate's material and texture, and
// the texture table "data\textures.tsf"), the loose model "data/demo/crate.mdl", the particle
// effect "data/scenes/common/particles/sparkle.pyro", the GUI pictures, the sprite's texture pack and
// resource list, and the text table. The material is written through the file manager; when
// none is installed, one without packs is. Throws LumoraEngine::Error.
void WriteDemoData(const std::filesystem::path& baseFolder);

} // namespace Demo

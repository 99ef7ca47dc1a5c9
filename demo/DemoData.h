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

// The music: two sine tones, "music/low" and "music/high" in the sound list "data\audio\audio.xml"
// (group "music"), played in turn by the looping playlist "demo" of "data\audio\playlists.xml".
extern const char* const kAudioList;
extern const char* const kPlaylists;
extern const char* const kDemoPlaylist;
extern const char* const kLowTone;
extern const char* const kHighTone;
constexpr f32 kLowToneHz = 440.0f;
constexpr f32 kHighToneHz = 880.0f;
constexpr f32 kToneSeconds = 4.0f;
constexpr f32 kToneAmplitude = 0.25f;

// The media resource list "data\demo\media.xml", in "data\pack0.pak": the material "demo/panel", the
// model "crate", the particle system "glow" ("data\demo\glow.psf") and the texture pack "tiles"
// ("data\demo\packs\tiles.tpf" with its material and page, packed too). The pack's layer "tiles" holds
// kTileFrameCount frames of kTileWidth x kTileHeight; frame 1 is stored turned on its page.
extern const char* const kResourceList;
extern const char* const kTilePack;
constexpr u32 kTileFrameCount = 2;
constexpr u32 kTileWidth = 32;
constexpr u32 kTileHeight = 24;
// A tile frame's pixel as shown, x from the left and y from the top, as 0xAARRGGBB: four quarters
// of distinct colours (another four in each frame), so a turned or mirrored frame is seen at once.
u32 TilePixel(u32 frame, u32 x, u32 y);

// The looping video "data\demo\loop.ogv" with its seek file: the build makes it with tools/make_video
// beside the program (a white square moving over a dark ground), not WriteDemoData.
extern const char* const kDemoVideo;

// Writes the demo data tree under a folder: "data/pack0.pak" (the crate's material and texture, and
// the texture table "data\textures.tsf"), the loose model "data/demo/crate.mdl", the particle
// effect "data/scenes/common/particles/sparkle.pyro", the GUI pictures, the sprite's texture pack and
// resource list, the text table, the music and the media resource list with what it names. The
// material is written through the file manager; when
// none is installed, one without packs is. Throws LumoraEngine::Error.
void WriteDemoData(const std::filesystem::path& baseFolder);

// What the game's start-up reads beyond the demo tree: the levels file "data/levels/levels.xml" (one
// stage of one level, place "demo_room"), the main menu's empty scene and resource lists under
// "data/ui" and "data/scenes/common", and the picture logo "logos/0_logo_big.jpg" (1366 x 768: a
// ring on a dark blue ground, kLogoRingColor inside a band of its radius). Throws LumoraEngine::Error.
void WriteStartUpData(const std::filesystem::path& baseFolder);
extern const LumoraEngine::Color kLogoGroundColor;
extern const LumoraEngine::Color kLogoRingColor;

} // namespace Demo

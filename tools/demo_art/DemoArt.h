#pragma once

// The demo game's pictures: the rooms "hall", "study", "garden" and "attic", every object the player
// clicks, the inventory icons, the map and diary pictures, drawn at build time with shaded shapes,
// outlines and simple textures. Every clickable object holds a patch of its own key colour, a colour a
// few levels off the art around the patch (a player does not see it) that nothing else in the
// object's picture or in the room behind its place comes within a few levels of, so a test finds the
// object on a read-back frame by that exact colour. A key colour is picked from the art at its patch:
// a channel or two moved by about 5 levels, where no other pixel lies (the data test checks both).
//
// kDemoObjects is the one table of the objects: the scene, the layer path, the picture, the place
// (GUI units of the 1366 x 768 screen, lower-left corner, y up, as the scene files hold them) and
// the key colour. The scene files under demo/data/scenes use the same places; the data test checks it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace LumoraTools {

struct DemoObject {
    const char* scene; // the scene file's folder and root: "hall", "study", "garden", "attic", "ui", "icons"
    const char* layer; // the layer path in the scene (the icon's item name for "icons")
    const char* picture; // the PNG under data/scenes/<scene>/ (icons: data/inventory/icons/)
    float x, y, w, h;  // GUI place: lower-left corner and size
    std::uint32_t key; // 0xRRGGBB
};

inline constexpr float kScreenWidth = 1366.0f;
inline constexpr float kScreenHeight = 768.0f;

inline constexpr DemoObject kDemoObjects[] = {
    // The hall: the key on the table, the doors to the study and the garden.
    {"hall", "key", "key", 905.0f, 318.0f, 96.0f, 48.0f, 0x5C686F},
    {"hall", "go_study", "arrow_left", 150.0f, 300.0f, 120.0f, 120.0f, 0xEED9A5},
    {"hall", "go_garden", "arrow_right", 1096.0f, 300.0f, 120.0f, 120.0f, 0xE4D9A7},
    // The study: three coins, the feather and the lamp to find; the way back.
    {"study", "coin_1", "coin", 260.0f, 160.0f, 56.0f, 56.0f, 0x8B6932},
    {"study", "coin_2", "coin", 690.0f, 520.0f, 56.0f, 56.0f, 0x8B6E2D},
    {"study", "coin_3", "coin", 1010.0f, 230.0f, 56.0f, 56.0f, 0x8B632D},
    {"study", "feather", "feather", 470.0f, 330.0f, 64.0f, 128.0f, 0xA6988A},
    {"study", "lamp", "lamp", 840.0f, 380.0f, 96.0f, 128.0f, 0xD68916},
    {"study", "go_hall", "arrow_down", 623.0f, 76.0f, 120.0f, 120.0f, 0xE8DCA0},
    // The study's button that offers the jigsaw instead of the search.
    {"study", "jigsaw_place/jigsaw", "jigsaw_button", 1240.0f, 650.0f, 96.0f, 96.0f, 0xC29253},
    // The garden: the gate that takes the key, the niche that takes the lamp, the rune lock behind
    // the niche with its three runes, the way back.
    {"garden", "gate", "gate", 560.0f, 180.0f, 256.0f, 320.0f, 0x715B30},
    {"garden", "niche", "niche", 180.0f, 260.0f, 160.0f, 200.0f, 0x27273C},
    {"garden", "rune_lock/rune_1", "rune", 1000.0f, 300.0f, 64.0f, 64.0f, 0x636566},
    {"garden", "rune_lock/rune_2", "rune", 1080.0f, 300.0f, 64.0f, 64.0f, 0x655E6B},
    {"garden", "rune_lock/rune_3", "rune", 1160.0f, 300.0f, 64.0f, 64.0f, 0x5E626E},
    {"garden", "go_hall", "arrow_down", 623.0f, 40.0f, 120.0f, 120.0f, 0xE9D3A5},
    // The attic of the bonus part: the old chest.
    {"attic", "chest", "chest", 560.0f, 200.0f, 240.0f, 180.0f, 0xB99240},
    // The inventory icons of the two items.
    {"icons", "key", "key", 0.0f, 0.0f, 64.0f, 64.0f, 0x606776},
    {"icons", "lamp", "lamp", 0.0f, 0.0f, 64.0f, 64.0f, 0xB87F19},
    // The UI bar's diary and map buttons.
    {"ui", "left_part_parent/diary_ui_parent/book_selection", "diary_button", 50.0f, 10.0f, 80.0f, 80.0f, 0x752227},
    {"ui", "right_part_parent/map_button_parent/map_button", "map_button", 1146.0f, 10.0f, 80.0f, 80.0f, 0xC9B88F},
};

// The object of a scene and layer; null when the table has none.
const DemoObject* FindDemoObject(const std::string& scene, const std::string& layer);

// The study's room picture (no objects, no key colours): its colour 0xRRGGBB at a GUI point of the
// 1366 x 768 screen (x right, y up). The study's jigsaw is cut from it.
std::function<std::uint32_t(float x, float y)> StudyPicture();

// Writes every picture under base/data. Throws std::runtime_error when a file cannot be written.
void WriteDemoArt(const std::filesystem::path& base);

// Writes the game's sound effects and the two room tunes (tones) under base/data/audio/game, the
// files "data/audio/audio.xml" names, and the rapid-click penalty's videos under data/ingame_ui/video.
void WriteDemoSounds(const std::filesystem::path& base);

// Writes the second start-up logo, the video "logos/1_logo_big.ogv" with its seek file: two and a half
// seconds of a lantern's glow waking on a night-blue ground; its brightness rises once and never
// flashes. A smaller size draws the same picture scaled down.
void WriteDemoLogoVideo(const std::filesystem::path& base, std::uint32_t width = 1366, std::uint32_t height = 768);

// A morph-animated quad model file of the size whose frames move it by step from startY.
std::vector<std::uint8_t> MovingQuadModel(std::uint32_t frames, float width, float height, float startY, float step);
// The models: the inventory items' big picture, the map's title scroll and the inventory strip's slide.
void WriteDemoModels(const std::filesystem::path& base);

} // namespace LumoraTools

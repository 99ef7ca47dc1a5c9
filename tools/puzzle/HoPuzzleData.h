#pragma once

// Writes the hidden-object jigsaw's data under a base folder: the scene "data/ho_puzzle/ho_puzzle.xml"
// (veil, panel, picture, lamp and firefly rows, the instruction strip with its line, the close button),
// "config.xml", the
// layout "layouts/<layout>.xml", the texture pack "<layout>" cut from the extras puzzle's generated
// picture, the lamp and firefly pictures and the resource list "resources.xml" naming them
// "ho_puzzle/...". Used by the demo tree's generator and the tests.

#include <filesystem>
#include <functional>
#include <string>

#include "tools/puzzle/ExtrasPuzzleData.h"

namespace LumoraTools {

struct HoPuzzleSpec {
    // The picture's grid, the configuration and the layout; its picture and panel fields place them.
    ExtrasPuzzleSpec picture = DemoPicture();
    std::string layout = "test";
    // The scene on a 1366 x 768 screen (y up).
    float screenWidth = 1366.0f, screenHeight = 768.0f;
    float lightsX = 240.0f, lightsY = 500.0f, lightsWidth = 576.0f;
    // All inside the middle 1024 (171 to 1195) that a 4:3 screen shows: the close button beside the
    // panel's top, clear of the room's own buttons; the instruction strip over the bottom of the
    // screen, between the UI bar's two ends (which follow the view's edges: 427 to 939 on 4:3).
    float closeX = 1147.0f, closeY = 592.0f;
    float instructionX = 427.0f, instructionY = 70.0f, instructionWidth = 512.0f, instructionHeight = 64.0f;
    // The line on the instruction strip: a text id and its font ("" leaves the strip without a line).
    std::string instructionText;
    std::string instructionFont;

    static ExtrasPuzzleSpec DemoPicture();
};

// Throws std::runtime_error when a file cannot be written.
void WriteHoPuzzleData(const std::filesystem::path& base, const HoPuzzleSpec& spec);

// The demo game's study offers the jigsaw of this layout (its level's "ho_puzzle_layout").
inline constexpr const char* kDemoHoPuzzleLayout = "study";
// The demo tree's jigsaw: the default spec under that layout, with its instruction line, cut from the
// middle of the room's picture (its colour at a point of the 1366 x 768 screen, y up).
void WriteDemoHoPuzzleData(const std::filesystem::path& base, std::function<std::uint32_t(float x, float y)> room);

} // namespace LumoraTools

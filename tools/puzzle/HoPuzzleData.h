#pragma once

// Writes the hidden-object jigsaw's data under a base folder: the scene "data/ho_puzzle/ho_puzzle.xml"
// (veil, panel, picture, lamp and firefly rows, instruction and close buttons), "config.xml", the
// layout "layouts/<layout>.xml", the texture pack "<layout>" cut from the extras puzzle's generated
// picture, the lamp and firefly pictures and the resource list "resources.xml" naming them
// "ho_puzzle/...". Used by the demo tree's generator and the tests.

#include <filesystem>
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
    float closeX = 1290.0f, closeY = 690.0f;
    float instructionX = 240.0f, instructionY = 60.0f;

    static ExtrasPuzzleSpec DemoPicture();
};

// Throws std::runtime_error when a file cannot be written.
void WriteHoPuzzleData(const std::filesystem::path& base, const HoPuzzleSpec& spec);

// The demo game's study offers the jigsaw of this layout (its level's "ho_puzzle_layout").
inline constexpr const char* kDemoHoPuzzleLayout = "study";
// The demo tree's jigsaw: the default spec under that layout.
void WriteDemoHoPuzzleData(const std::filesystem::path& base);

} // namespace LumoraTools

#pragma once

// Writes the extras puzzle's data under a base folder: the scene "data/extras_puzzle/ho_puzzle.xml"
// with its script, "config.xml", the layout "layouts/ce_01.xml", the texture pack "ce_01" (frames
// "image", "smooth" and "piece_<n>", cut from one generated picture; a piece frame's offset is its
// place in the picture) and the resource list "resources.xml" that names it "extras_puzzle/ce_01".
// Used by the demo tree's generator and the tests.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace LumoraTools {

struct ExtrasPuzzleSpec {
    // The picture is a grid of columns x rows rectangular pieces.
    std::uint32_t columns = 9;
    std::uint32_t rows = 5;
    std::uint32_t pieceWidth = 64;
    std::uint32_t pieceHeight = 64;
    // Child elements of the layout (the pieces the puzzle makes); frames exist for every grid cell.
    std::uint32_t layoutPieces = 45;
    // The configuration's children; a negative slot count leaves "panel" out.
    std::int32_t slots = 6;
    float radius = 24.0f;
    std::uint32_t piecesForItem = 1;
    // The layout's colours ("" leaves the attribute out).
    std::string backgroundColor = "1 1 1 0.3";
    std::string smoothColor = "1 1 1 0.25";
    // Scene placement on an 800 x 600 screen (y up).
    float pictureX = 40.0f, pictureY = 140.0f;
    float panelX = 690.0f, panelY = 40.0f, panelWidth = 60.0f, panelHeight = 480.0f;
    // The script's "ON_PUZZLE_COMPLETE" counts its calls in the global "completions".
    bool script = true;
    // The picture's colour at a pixel (x right, y up), 0xRRGGBB; unset: the generated ramp.
    std::function<std::uint32_t(std::uint32_t x, std::uint32_t y)> picture;
};

// The picture's colour at a pixel (x right, y up from the picture's lower left corner), 0xRRGGBB.
std::uint32_t ExtrasPuzzlePixel(const ExtrasPuzzleSpec& spec, std::uint32_t x, std::uint32_t y);

// The files of one jigsaw picture under a puzzle folder: "config.xml", "layouts/<name>.xml" (root
// element <name>) and the texture pack "<name>.tpf" whose material names dataFolder ("data\ho_puzzle").
// Throws std::runtime_error when a file cannot be written.
void WritePuzzlePicture(const std::filesystem::path& folder, const std::string& dataFolder, const std::string& name,
                        const ExtrasPuzzleSpec& spec);
// A text file, its folders made.
void WritePuzzleText(const std::filesystem::path& path, const std::string& text);
// The scene attributes "position='x y' size='w h'".
std::string PuzzlePlace(float x, float y, float width, float height);

// Throws std::runtime_error when a file cannot be written.
void WriteExtrasPuzzleData(const std::filesystem::path& base, const ExtrasPuzzleSpec& spec);

} // namespace LumoraTools

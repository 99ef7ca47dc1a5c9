/*
 * Generates the extras puzzle's files from a spec. WriteExtrasPuzzleData builds the scene XML, and
 * the Lua script when asked for, by string concatenation. It then calls WritePuzzlePicture for the
 * configuration, layout and texture pack, and writes the resource list last. Every file goes
 * through WritePuzzleText, which makes the folders and throws on failure. Colours come from
 * ExtrasPuzzlePixel, which uses the spec's callback or a generated ramp. Cut samples it into pack
 * frames, so the whole image and each piece frame read the same pixels at the same picture
 * coordinates.
 */
#include "tools/puzzle/ExtrasPuzzleData.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/media/TexturePackWriter.h"

namespace LumoraTools {

namespace fs = std::filesystem;

namespace {

// Default stream formatting gives up to six significant digits and no trailing zeros, so 40.0f is
// written "40" and 0.7f "0.7" in the attributes.
std::string Num(float v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

// Rows bottom-up, as the pack writer takes them.
PackFrame Cut(const ExtrasPuzzleSpec& spec, std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h)
{
    PackFrame frame;
    frame.width = w;
    frame.height = h;
    frame.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Frame row y is picture row y0 + y, and the picture's y runs up from its lower left,
            // so frame row 0 is the bottom row; alpha is always 255.
            const std::uint32_t c = ExtrasPuzzlePixel(spec, x0 + x, y0 + y);
            std::uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * w + x) * 4];
            // The casts keep one byte each, so any bits above 0xFFFFFF in the callback's result
            // are dropped.
            p[0] = static_cast<std::uint8_t>(c >> 16);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
            p[3] = 255;
        }
    }
    // The offset is the frame's place in the picture: in the default 9-column grid of 64-pixel
    // pieces, piece_7 (row 0, column 7) gets offsetX 448 and offsetY 0.
    frame.offsetX = static_cast<float>(x0);
    frame.offsetY = static_cast<float>(y0);
    return frame;
}

} // namespace

void WritePuzzleText(const fs::path& path, const std::string& text)
{
    // Folders that already exist are not an error, so repeated writes into one folder work.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    // The state is checked only after writing, so a file that fails to open and a write that fails
    // end in the same exception.
    if (!out) {
        throw std::runtime_error("puzzle data: cannot write " + path.string());
    }
}

std::string PuzzlePlace(float x, float y, float w, float h)
{
    // Example: PuzzlePlace(40, 140, 576, 320) gives "position='40 140' size='576 320'".
    return "position='" + Num(x) + " " + Num(y) + "' size='" + Num(w) + " " + Num(h) + "'";
}

std::uint32_t ExtrasPuzzlePixel(const ExtrasPuzzleSpec& spec, std::uint32_t x, std::uint32_t y)
{
    // A set callback replaces the generated picture entirely; the ramp, the checkerboard and the
    // edges below are then unused.
    if (spec.picture) {
        return spec.picture(x, y);
    }
    // Default 9 x 5 grid of 64-pixel pieces gives 576 x 320; at x = 288 the red is 40 + 288 * 200
    // / 576 = 140, and inside the picture red and green stay within 40..239.
    const std::uint32_t width = spec.columns * spec.pieceWidth;
    const std::uint32_t height = spec.rows * spec.pieceHeight;
    // A red-green ramp over the picture, blue by piece in a checkerboard, a dark line at the edges.
    const std::uint32_t r = 40 + x * 200 / (width == 0 ? 1 : width);
    const std::uint32_t g = 40 + y * 200 / (height == 0 ? 1 : height);
    // pieceWidth and pieceHeight are divisors here, so they must be non-zero.
    const std::uint32_t column = x / spec.pieceWidth;
    const std::uint32_t row = y / spec.pieceHeight;
    // Pieces whose column + row is even (piece (0,0) among them) get blue 60, the others 200.
    const std::uint32_t b = (column + row) % 2 == 0 ? 60 : 200;
    // Only the first column and first row of each piece count as edge, so each piece is darkened
    // on its left and bottom sides only.
    const bool edge = x % spec.pieceWidth == 0 || y % spec.pieceHeight == 0;
    if (edge) {
        // Each channel is divided by 3: (140, 100, 200) becomes (46, 33, 66).
        return (r / 3) << 16 | (g / 3) << 8 | b / 3;
    }
    return r << 16 | g << 8 | b;
}

void WritePuzzlePicture(const fs::path& folder, const std::string& dataFolder, const std::string& name,
                        const ExtrasPuzzleSpec& spec)
{
    fs::create_directories(folder / "layouts");
    std::string config = "<config>";
    // The default of 6 gives <panel size='6'/>.
    if (spec.slots >= 0) {
        config += "<panel size='" + std::to_string(spec.slots) + "'/>";
    }
    config += "<neighbors order='2'/><radius value='" + Num(spec.radius) + "'/><pieces_for_item value='" +
              std::to_string(spec.piecesForItem) + "'/></config>\n";
    WritePuzzleText(folder / "config.xml", config);

    std::string layout = "<" + name;
    if (!spec.backgroundColor.empty()) {
        layout += " background_color='" + spec.backgroundColor + "'";
    }
    if (!spec.smoothColor.empty()) {
        layout += " smooth_color='" + spec.smoothColor + "'";
    }
    layout += ">";
    // layoutPieces is independent of the grid, while the pack below still gets one frame per grid
    // cell.
    for (std::uint32_t i = 0; i < spec.layoutPieces; ++i) {
        layout += "<piece/>";
    }
    layout += "</" + name + ">\n";
    WritePuzzleText(folder / "layouts" / (name + ".xml"), layout);

    // The pack: the whole picture, a white overlay, then the pieces row by row from the lower left.
    PackSpec pack;
    pack.pageSize = 1024;
    // "image" is the whole picture and "smooth" a white frame of the same size, both before the
    // pieces.
    PackLayer image{"image", 0.0f, {Cut(spec, 0, 0, spec.columns * spec.pieceWidth, spec.rows * spec.pieceHeight)}};
    pack.layers.push_back(image);
    PackLayer smooth{"smooth", 0.0f, {SolidFrame(spec.columns * spec.pieceWidth, spec.rows * spec.pieceHeight, 255, 255, 255)}};
    pack.layers.push_back(smooth);
    for (std::uint32_t row = 0; row < spec.rows; ++row) {
        for (std::uint32_t column = 0; column < spec.columns; ++column) {
            // Pieces are numbered row-major from the bottom row: in a 9-column grid, row 1 column
            // 0 is piece_9.
            const std::uint32_t n = row * spec.columns + column;
            pack.layers.push_back(PackLayer{"piece_" + std::to_string(n), 0.0f,
                                            {Cut(spec, column * spec.pieceWidth, row * spec.pieceHeight,
                                                 spec.pieceWidth, spec.pieceHeight)}});
        }
    }
    WriteTexturePack(folder, dataFolder, name, pack);
}

void WriteExtrasPuzzleData(const fs::path& base, const ExtrasPuzzleSpec& spec)
{
    const fs::path folder = base / "data" / "extras_puzzle";
    const float width = static_cast<float>(spec.columns * spec.pieceWidth);
    const float height = static_cast<float>(spec.rows * spec.pieceHeight);

    // The scene: veil behind everything, the panel, the picture's parent, two buttons.
    std::string scene = "<ho_puzzle><layers>";
    // The veil and the close button use fixed places on an 800 x 600 screen; only the panel and
    // the picture follow the spec.
    scene += "<nightveil " + PuzzlePlace(0, 0, 800, 600) + " shader='extras_puzzle/veil' color='0 0 0 0.7'/>";
    scene += "<parent_panel " + PuzzlePlace(spec.panelX, spec.panelY, spec.panelWidth, spec.panelHeight) +
             " shader='extras_puzzle/plain' color='0.3 0.2 0.1 1'/>";
    scene += "<parent_image " + PuzzlePlace(spec.pictureX, spec.pictureY, width, height) +
             " shader='extras_puzzle/plain' color='0.1 0.1 0.15 1'/>";
    // The instruction button shares the picture's left edge but sits at a fixed height of 40.
    scene += "<button_instruction type='button' " + PuzzlePlace(spec.pictureX, 40, 160, 40) +
             " shader='extras_puzzle/plain' color='0.2 0.6 0.2 1'/>";
    scene += "<close_button type='button' " + PuzzlePlace(740, 550, 40, 40) +
             " shader='extras_puzzle/plain' color='0.7 0.1 0.1 1'/>";
    scene += "</layers><maps/>";
    if (spec.script) {
        scene += "<scripts><puzzle file_name='ho_puzzle.lua'/></scripts>";
        WritePuzzleText(folder / "ho_puzzle.lua", "completions = 0\n"
                                                  "function ON_PUZZLE_COMPLETE(s)\n"
                                                  "  completions = completions + 1\n"
                                                  "end\n");
    }
    scene += "</ho_puzzle>\n";
    WritePuzzleText(folder / "ho_puzzle.xml", scene);

    // The pack name "ce_01" must match the texture_pack entry written into resources.xml next.
    WritePuzzlePicture(folder, "data\\extras_puzzle", "ce_01", spec);
    WritePuzzleText(folder / "resources.xml",
                    "<resources><extras_puzzle>"
                    "<texture_pack name='ce_01' file_name='ce_01.tpf'/>"
                    "<shader name='plain'/><shader name='veil' alpha_blend='1'/>"
                    "</extras_puzzle></resources>\n");
}

} // namespace LumoraTools

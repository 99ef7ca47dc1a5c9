#include "tools/puzzle/HoPuzzleData.h"

#include <algorithm>
#include <cmath>

#include "tools/media/PictureWriter.h"

namespace LumoraTools {

namespace fs = std::filesystem;

namespace {

std::uint32_t Argb(float alpha, std::uint32_t rgb)
{
    const auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    return a << 24 | rgb;
}

// A glow: full at the centre, gone at the ellipse's edge.
float Glow(float x, float y, float cx, float cy, float rx, float ry)
{
    const float d = std::hypot((x - cx) / rx, (y - cy) / ry);
    return std::pow(std::max(0.0f, 1.0f - d), 1.5f);
}

} // namespace

ExtrasPuzzleSpec HoPuzzleSpec::DemoPicture()
{
    ExtrasPuzzleSpec picture;
    picture.columns = 5;
    picture.rows = 4;
    picture.pieceWidth = 96;
    picture.pieceHeight = 80;
    picture.layoutPieces = 20;
    picture.slots = 5;
    picture.radius = 30.0f;
    picture.piecesForItem = 3;
    picture.backgroundColor = "1 1 1 0.25";
    picture.smoothColor = "1 1 1 0.15";
    picture.pictureX = 240.0f;
    picture.pictureY = 150.0f;
    // The pieces' panel above the HUD's right panel (128 high), inside the middle 1024 of the screen
    // that a 4:3 or 5:4 screen shows of the 1366 wide picture.
    picture.panelX = 1030.0f;
    picture.panelY = 130.0f;
    picture.panelWidth = 110.0f;
    picture.panelHeight = 510.0f;
    picture.script = false;
    return picture;
}

void WriteHoPuzzleData(const fs::path& base, const HoPuzzleSpec& spec)
{
    const fs::path folder = base / "data" / "ho_puzzle";
    const ExtrasPuzzleSpec& p = spec.picture;
    const float width = static_cast<float>(p.columns * p.pieceWidth);
    const float height = static_cast<float>(p.rows * p.pieceHeight);

    // The veil behind everything; the lamp and firefly rows are windows without a picture.
    std::string scene = "<ho_puzzle><layers>";
    scene += "<nightveil " + PuzzlePlace(0, 0, spec.screenWidth, spec.screenHeight) +
             " shader='ho_puzzle/veil' color='0 0 0.05 0.75'/>";
    scene += "<parent_panel " + PuzzlePlace(p.panelX, p.panelY, p.panelWidth, p.panelHeight) +
             " shader='ho_puzzle/plain' color='0.25 0.18 0.1 1'/>";
    scene += "<parent_image " + PuzzlePlace(p.pictureX, p.pictureY, width, height) +
             " shader='ho_puzzle/plain' color='0.08 0.08 0.12 1'/>";
    scene += "<parent_lights " + PuzzlePlace(spec.lightsX, spec.lightsY, spec.lightsWidth, 1) + "/>";
    scene += "<parent_fireflies " + PuzzlePlace(spec.lightsX, spec.lightsY, spec.lightsWidth, 1) + "/>";
    scene += "<button_instruction type='button' " +
             PuzzlePlace(spec.instructionX, spec.instructionY, spec.instructionWidth, spec.instructionHeight) +
             " shader='ho_puzzle/plain' color='0.88 0.8 0.63 1'>";
    if (!spec.instructionText.empty()) {
        // A margin each side: the line wraps (and shrinks only if it must) to fit inside it, clear of
        // the strip's edges.
        scene += "<line type='text_label' " + PuzzlePlace(16, 0, spec.instructionWidth - 32, spec.instructionHeight) +
                 " font='" + spec.instructionFont + "' multilined='1' text='" + spec.instructionText +
                 "' alignment_h='center' alignment_v='center' inscribable_in_bounds='1' text_color='0.2 0.15 0.1 1'/>";
    }
    scene += "</button_instruction>";
    scene += "<close_button type='button' " + PuzzlePlace(spec.closeX, spec.closeY, 48, 48) +
             " shader='ho_puzzle/close'/>";
    scene += "</layers><maps/></ho_puzzle>\n";
    WritePuzzleText(folder / "ho_puzzle.xml", scene);

    WritePuzzlePicture(folder, "data\\ho_puzzle", spec.layout, p);

    // A warm lamp glow and a green-white spark.
    WritePicture(folder / "lamp_light.png", 128, 256, [](unsigned x, unsigned y) {
        return Argb(Glow(static_cast<float>(x), static_cast<float>(y), 64.0f, 128.0f, 64.0f, 128.0f), 0xFFDC78);
    });
    WritePicture(folder / "lamp_firefly.png", 128, 128, [](unsigned x, unsigned y) {
        return Argb(Glow(static_cast<float>(x), static_cast<float>(y), 64.0f, 64.0f, 40.0f, 40.0f), 0xC8FF96);
    });
    // The close button: a red disc with a white cross.
    WritePicture(folder / "close.png", 64, 64, [](unsigned x, unsigned y) {
        const float dx = static_cast<float>(x) + 0.5f - 32.0f;
        const float dy = static_cast<float>(y) + 0.5f - 32.0f;
        const float r = std::hypot(dx, dy);
        if (r > 30.0f) {
            return Argb(0.0f, 0);
        }
        const bool cross = std::fabs(std::fabs(dx) - std::fabs(dy)) < 5.0f && r < 19.0f;
        return Argb(1.0f, cross ? 0xF0E8DC : r > 28.0f ? 0x301010 : 0xA82D23);
    });

    WritePuzzleText(folder / "resources.xml",
                    "<resources><ho_puzzle>"
                    "<texture_pack name='" + spec.layout + "' file_name='" + spec.layout + ".tpf'/>"
                    "<shader name='plain'/><shader name='veil' alpha_blend='1'/>"
                    "<shader name='lamp_light' texture_name='lamp_light' alpha_blend='1'/>"
                    "<shader name='lamp_firefly' texture_name='lamp_firefly' alpha_blend='1'/>"
                    "<shader name='close' texture_name='close' alpha_blend='1'/>"
                    "</ho_puzzle></resources>\n");
}

void WriteDemoHoPuzzleData(const fs::path& base, std::function<std::uint32_t(float x, float y)> room)
{
    HoPuzzleSpec spec;
    spec.layout = kDemoHoPuzzleLayout;
    // The picture shows the room's middle at its own aspect: 1152 x 768 of the screen, each picture
    // pixel the mean of four points of it.
    const ExtrasPuzzleSpec& p = spec.picture;
    const float scale = 768.0f / static_cast<float>(p.rows * p.pieceHeight);
    const float left = (spec.screenWidth - scale * static_cast<float>(p.columns * p.pieceWidth)) * 0.5f;
    spec.picture.picture = [room, scale, left](std::uint32_t x, std::uint32_t y) {
        std::uint32_t sum[3] = {0, 0, 0};
        for (const float dx : {0.25f, 0.75f}) {
            for (const float dy : {0.25f, 0.75f}) {
                const std::uint32_t c = room(left + (static_cast<float>(x) + dx) * scale, (static_cast<float>(y) + dy) * scale);
                sum[0] += c >> 16 & 0xFF;
                sum[1] += c >> 8 & 0xFF;
                sum[2] += c & 0xFF;
            }
        }
        return (sum[0] / 4) << 16 | (sum[1] / 4) << 8 | sum[2] / 4;
    };
    spec.instructionText = "gameplay/mini_games/ho_puzzle/instruction";
    spec.instructionFont = "hud";
    WriteHoPuzzleData(base, spec);
}

} // namespace LumoraTools

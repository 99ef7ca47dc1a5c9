#include "tools/menu/MenuDemoData.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/render/Image.h"
#include "tools/fontbaker/DemoFonts.h"
#include "tools/fontbaker/FontBaker.h"
#include "tools/media/FileWriter.h"
#include "tools/media/TexturePackWriter.h"
#include "tools/media/ToneWriter.h"

namespace LumoraTools {

namespace fs = std::filesystem;
using LumoraEngine::Color;

const Color kMenuBackColor(0.12f, 0.16f, 0.28f, 1.0f);
const Color kDialogBackColor(0.2f, 0.12f, 0.08f, 1.0f);
const Color kCreditsBackColor(0.05f, 0.05f, 0.08f, 1.0f);
const Color kCursorColor(1.0f, 0.9f, 0.3f, 1.0f);
const Color kHandColor(0.97f, 0.96f, 0.93f, 1.0f);
const Color kMenuButtonColors[3] = {Color(0.45f, 0.25f, 0.1f, 1.0f), Color(0.7f, 0.45f, 0.15f, 1.0f),
                                    Color(0.3f, 0.15f, 0.05f, 1.0f)};
const Color kSliderThumbColor(0.35f, 0.8f, 0.95f, 1.0f);
const Color kSliderTrackColor(0.08f, 0.06f, 0.05f, 1.0f);
const Color kCheckMarkColor(0.35f, 0.8f, 0.35f, 1.0f);

fs::path MenuDemoTextFolder()
{
    return fs::path(LM_DEMO_TEXT_DATA);
}

namespace {

std::uint8_t Byte(float v)
{
    return static_cast<std::uint8_t>(std::fmin(255.0f, std::fmax(0.0f, v * 255.0f + 0.5f)));
}

// An RGBA picture; the pixel function gets x from the left and y from the top.
template <typename Pixel>
void WritePng(const fs::path& path, unsigned width, unsigned height, Pixel pixel)
{
    fs::create_directories(path.parent_path());
    LumoraEngine::Image image;
    image.Create(width, height, 32, true);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const Color c = pixel(x, y);
            // Rows are stored bottom-up.
            std::uint8_t* p = image.GetData() + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = Byte(c.a);
        }
    }
    if (!image.Save(path.wstring())) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// One button frame: its colour inside a light border.
PackFrame ButtonFrame(const Color& colour)
{
    const unsigned width = static_cast<unsigned>(kMenuButtonSize[0]);
    const unsigned height = static_cast<unsigned>(kMenuButtonSize[1]);
    PackFrame frame;
    frame.width = width;
    frame.height = height;
    frame.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const bool border = x < 3 || y < 3 || x >= width - 3 || y >= height - 3;
            const Color c = border ? Color(0.95f, 0.85f, 0.6f, 1.0f) : colour;
            std::uint8_t* p = frame.rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = 255;
        }
    }
    return frame;
}

void WriteFonts(const fs::path& base)
{
    const fs::path fonts = base / "data" / "fonts";
    struct Font {
        const char* name;
        const char* file;
        unsigned size;
    } const list[] = {{"button", FontBaker::kDejaVuSans, 24},
                      {"credits_title", FontBaker::kDejaVuSans, 30},
                      {"credits_line", FontBaker::kDejaVuSans, 22},
                      {"menu", FontBaker::kDejaVuSans, 56}};
    // The HUD's texts ("hud": the player's and the place's names, the dialog, the diary, the mini-game
    // description and the pop-up), its comment box, item list titles and inventory item names are set
    // in the credits' line font, large enough to read at arm's length; the map's titles, which the map
    // draws at 0.6 of their size, in the credits' title font.
    std::vector<std::pair<std::string, std::string>> names = {{"demo", "demo"},
                                                              {"console", "console"},
                                                              {"hud", "credits_line"},
                                                              {"comment_box", "credits_line"},
                                                              {"ho_item_title", "credits_line"},
                                                              {"inventory_item_name", "credits_line"},
                                                              {"map_location_title", "credits_title"}};
    for (const Font& font : list) {
        FontBaker::Options options;
        options.fontFile = font.file;
        options.folder = fonts / font.name;
        options.textureName = std::string("data\\fonts\\") + font.name + "\\font";
        options.pixelSize = font.size;
        FontBaker::Bake(options);
        names.emplace_back(font.name, font.name);
    }
    FontBaker::WriteFontList(fonts / "fonts.xml", names);
}

} // namespace

void WriteMenuDemoData(const fs::path& base)
{
    // The text tree first: it may replace files the older writers made (levels, audio lists).
    fs::create_directories(base / "data");
    fs::copy(MenuDemoTextFolder(), base / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    WriteFonts(base);

    const fs::path ui = base / "data" / "ui";
    // The menu's panel: a vertical shade of its colour with a lighter band behind the title.
    WritePng(ui / "menu_back.png", 256, 256, [](unsigned, unsigned y) {
        const float shade = 0.75f + 0.5f * static_cast<float>(y) / 255.0f;
        const float band = (y > 30 && y < 70) ? 1.4f : 1.0f;
        return Color(kMenuBackColor.r * shade * band, kMenuBackColor.g * shade * band, kMenuBackColor.b * shade * band,
                     1.0f);
    });
    // The profile windows' panel inside a light border, and the darker field behind an edit box.
    WritePng(ui / "dialog_back.png", 128, 128, [](unsigned x, unsigned y) {
        const bool border = x < 3 || y < 3 || x >= 125 || y >= 125;
        return border ? Color(0.95f, 0.85f, 0.6f, 1.0f) : kDialogBackColor;
    });
    WritePng(ui / "edit_back.png", 64, 16, [](unsigned x, unsigned y) {
        const bool border = x == 0 || y == 0 || x == 63 || y == 15;
        return border ? Color(0.6f, 0.5f, 0.35f, 1.0f) : Color(0.05f, 0.04f, 0.03f, 1.0f);
    });
    WritePng(ui / "credits_back.png", 64, 64, [](unsigned, unsigned) { return kCreditsBackColor; });

    // The cursors: the yellow arrow pointing to the upper left corner and its look a shade darker
    // while the button is held ("click"); over what answers a click a white gloved hand pointing up
    // ("hand"), over what can be picked up the same hand open ("finger"). The hands' finger tip is 6
    // pixels right of the picture's left edge (the cursors file's hot spot offset).
    const fs::path cursors = base / "data" / "cursors";
    for (const bool held : {false, true}) {
        const float dim = held ? 0.6f : 1.0f;
        WritePng(cursors / (held ? "click.png" : "default.png"), 32, 32, [dim](unsigned x, unsigned y) {
            const bool inside = x <= y && x + y / 2 < 24 && y < 24;
            const bool edge = inside && (x == 0 || x == y || x + y / 2 >= 22 || y == 23);
            if (!inside) {
                return Color(0.0f, 0.0f, 0.0f, 0.0f);
            }
            return edge ? Color(0.1f, 0.1f, 0.1f, 1.0f)
                        : Color(kCursorColor.r * dim, kCursorColor.g * dim, kCursorColor.b * dim, 1.0f);
        });
    }
    for (const bool open : {false, true}) {
        const auto inside = [open](int x, int y) {
            const auto in = [x, y](int x0, int y0, int x1, int y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
            const bool index = in(4, 1, 8, 14) || in(5, 0, 7, 0);
            const bool fingers = open ? in(10, 3, 13, 14) || in(15, 5, 18, 14) || in(20, 8, 22, 15)
                                      : in(9, 9, 21, 14);
            const bool palm = in(4, 13, 21, 26) || in(6, 27, 19, 28);
            const bool thumb = in(0, 13, 4, 19) || in(1, 20, 4, 21);
            return index || fingers || palm || thumb;
        };
        WritePng(cursors / (open ? "finger.png" : "hand.png"), 32, 32, [&](unsigned ux, unsigned uy) {
            const int x = static_cast<int>(ux);
            const int y = static_cast<int>(uy);
            if (!inside(x, y)) {
                return Color(0.0f, 0.0f, 0.0f, 0.0f);
            }
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            // The folded fingers' knuckles, one line a finger.
            const bool crease = !open && y >= 9 && y <= 14 && (x == 12 || x == 15 || x == 18);
            return edge || crease ? Color(0.1f, 0.1f, 0.1f, 1.0f) : kHandColor;
        });
    }

    PackSpec buttons;
    buttons.pageSize = 256;
    buttons.layers.push_back(PackLayer{"menu_button", 0.0f,
                                       {ButtonFrame(kMenuButtonColors[0]), ButtonFrame(kMenuButtonColors[1]),
                                        ButtonFrame(kMenuButtonColors[2])}});
    WriteTexturePack(ui, "data\\ui", "buttons", buttons);
    // The options windows: the check box's frame and its mark (a child layer the scripts show while
    // the box is checked), the sliders' track and thumb.
    WritePng(ui / "check_box.png", 32, 32, [](unsigned x, unsigned y) {
        const bool border = x < 3 || y < 3 || x >= 29 || y >= 29;
        return border ? Color(0.95f, 0.85f, 0.6f, 1.0f) : Color(0.1f, 0.08f, 0.06f, 1.0f);
    });
    WritePng(ui / "check_mark.png", 16, 16, [](unsigned, unsigned) { return kCheckMarkColor; });
    WritePng(ui / "slider_track.png", 64, 8, [](unsigned x, unsigned y) {
        const bool border = x == 0 || y == 0 || x == 63 || y == 7;
        return border ? Color(0.6f, 0.5f, 0.35f, 1.0f) : kSliderTrackColor;
    });
    WritePng(ui / "slider_thumb.png", 32, 32, [](unsigned x, unsigned y) {
        const bool border = x < 2 || y < 2 || x >= 30 || y >= 30;
        return border ? Color(0.1f, 0.2f, 0.3f, 1.0f) : kSliderThumbColor;
    });

    WriteFileBytes(base / "data" / "audio" / "gui" / "click.wav", WriteToneWav(1320.0f, 0.06f, 0.3f));
    WriteFileBytes(base / "data" / "audio" / "gui" / "select.wav", WriteToneWav(990.0f, 0.04f, 0.2f));
}

} // namespace LumoraTools

/*
 * Writes the demo's data files under a base folder, building pictures, materials, a model, text
 * tables, audio, levels and a logo in memory with the engine's and tools' writers. WriteDemoData
 * first gathers the crate texture, its material, a texture table, a resource list, a particle
 * system and a tile texture pack into one archive, data\pack0.pak, using a scratch folder that it
 * deletes before writing the archive. It then writes the remaining files loose under data.
 * WriteStartUpData writes the level list, empty menu lists and the logo picture. Picture rows run
 * bottom-up, so each pixel loop numbers rows from the bottom edge.
 */
#include "demo/DemoData.h"

#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/files/PackWriter.h"
#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/TextureFileWriters.h"
#include "engine/render/ParticleSystemFile.h"
#include "tools/media/TexturePackWriter.h"
#include "tools/media/ToneWriter.h"
#include "tools/pyro/PyroWriter.h"

using namespace LumoraEngine;

namespace Demo {

// Paths use backslash separators, while the writers below build disk paths with std::filesystem;
// kCrateTexture has no extension, and the texture table record adds ".dds".
const char* const kCrateModel = "data\\demo\\crate.mdl";
const char* const kCrateMaterial = "data\\demo\\crate.srf";
const char* const kCrateTexture = "data\\demo\\crate";
const char* const kSparkleEffect = "data\\scenes\\common\\particles\\sparkle.pyro";
const char* const kGuiPanelTexture = "data\\demo\\gui_panel";
// Spliced into the text table's input_letters rule in WriteDemoData.
const char* const kInputLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_.";
const char* const kGuiButtonFrames = "data\\demo\\gui_button00";
const char* const kConsoleMaterial = "data\\console\\console";
const char* const kAudioList = "data\\audio\\audio.xml";
const char* const kPlaylists = "data\\audio\\playlists.xml";
const char* const kDemoPlaylist = "demo";
const char* const kLowTone = "music/low";
const char* const kHighTone = "music/high";
const char* const kResourceList = "data\\demo\\media.xml";
const char* const kTilePack = "tiles";
const char* const kDemoVideo = "data\\demo\\loop.ogv";

// Channels of 0, 0x84 (5 bits: 16, 6 bits: 33) and 0xFF survive the 5:6:5 block colours unchanged.
const Color kCrateFrameColor(1.0f, 1.0f, 1.0f, 1.0f);
// 132.0f / 255.0f passes through Byte as 132 (0x84), one of the channel values the comment above
// keeps exact.
const Color kCrateCellColors[2] = {Color(1.0f, 132.0f / 255.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 1.0f, 1.0f)};
const Color kBackgroundColor(0.0f, 0.0f, 0.0f, 1.0f);
const Color kGuiPanelBandColor(0.2f, 0.4f, 0.8f, 1.0f);
const Color kGuiPanelColor(0.85f, 0.85f, 0.7f, 1.0f);
const Color kConsoleColor(0.1f, 0.15f, 0.3f, 1.0f);
const char* const kSpriteResources = "data\\demo\\resources.xml";
const char* const kSpritePackName = "demo/sprite";
const char* const kSpriteLayer = "spin";
// One colour per sprite frame; WriteDemoData draws one disc for each.
const Color kSpriteColors[kSpriteFrameCount] = {Color(1.0f, 0.0f, 1.0f, 1.0f), Color(0.0f, 1.0f, 1.0f, 1.0f),
                                                Color(1.0f, 1.0f, 0.0f, 1.0f), Color(0.0f, 1.0f, 0.0f, 1.0f)};
// One colour for each of the three button pictures, gui_button00 to gui_button02.
const Color kGuiButtonColors[3] = {Color(0.6f, 0.1f, 0.1f, 1.0f), Color(0.1f, 0.7f, 0.1f, 1.0f),
                                   Color(0.9f, 0.8f, 0.1f, 1.0f)};

// Returns the 0xAARRGGBB colour of texel (x, y) of a tile frame, with y counted from the top; each
// frame is four solid quarters. A frame number past the table wraps around through the modulo.
u32 TilePixel(u32 frame, u32 x, u32 y)
{
    static const u32 kQuarters[kTileFrameCount][4] = {
        {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}, // top left, top right, bottom left, bottom right
        {0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu, 0xFFFF8000u},
    };
    // Index 0 to 3 in the table's order: the bottom half adds 2 and the right half adds 1. For
    // example, frame 1 with x and y both in their second halves gives index 3, which is
    // 0xFFFF8000.
    const u32 quarter = (y < kTileHeight / 2 ? 0u : 2u) + (x < kTileWidth / 2 ? 0u : 1u);
    return kQuarters[frame % kTileFrameCount][quarter];
}

namespace {

// Rounds a channel in 0..1 to the nearest byte. For example, 132/255 gives 132.0 + 0.5, which
// truncates to 132.
u8 Byte(f32 channel) { return static_cast<u8>(channel * 255.0f + 0.5f); }

// A square picture kCrateTextureSize wide: a frame kCrateFrame texels wide in the frame colour
// around a checkerboard of kCrateCells by kCrateCells cells.
void MakeCratePicture(Image& picture)
{
    const u32 size = kCrateTextureSize;
    picture.Create(size, size, 32, true);
    u8* data = picture.GetData();
    // Integer division; when the inner width does not divide evenly, the leftover texels continue
    // the checkerboard as a narrower last cell.
    const u32 cell = (size - 2 * kCrateFrame) / kCrateCells;
    for (u32 y = 0; y < size; ++y) {
        for (u32 x = 0; x < size; ++x) {
            Color c = kCrateFrameColor;
            if (x >= kCrateFrame && x < size - kCrateFrame && y >= kCrateFrame && y < size - kCrateFrame) {
                // The parity of cell column plus cell row picks the colour, so neighbouring cells
                // alternate.
                c = kCrateCellColors[((x - kCrateFrame) / cell + (y - kCrateFrame) / cell) % 2];
            }
            // Four bytes per texel in R, G, B, A order, row after row, all opaque.
            u8* p = data + (static_cast<std::size_t>(y) * size + x) * 4;
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = 255;
        }
    }
}

// A picture of one colour, with a border of another colour border texels wide (none for 0) and, when
// bandRows is not 0, its top bandRows rows (rows run bottom-up) in a third colour.
void MakeFlatPicture(Image& picture, u32 width, u32 height, const Color& fill, u32 border, const Color& edge,
                     u32 bandRows, const Color& band)
{
    picture.Create(width, height, 32, true);
    for (u32 y = 0; y < height; ++y) {
        for (u32 x = 0; x < width; ++x) {
            Color c = fill;
            // With bandRows 0 no row qualifies, since y never reaches height. The panel (height
            // 32, bandRows 8) gets rows 24 to 31, the top eight.
            if (y >= height - bandRows) {
                c = band;
            }
            // Tested after the band, so the border wins where the two overlap. With border 0 no
            // texel matches, because the coordinates are unsigned. A button (32 x 16, border 2)
            // has edge texels where x < 2, x >= 30, y < 2 or y >= 14.
            if (x < border || y < border || x >= width - border || y >= height - border) {
                c = edge;
            }
            u8* p = picture.GetData() + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = 255;
        }
    }
}

// Reads the whole file as bytes. If the file cannot be opened it throws Error naming the path,
// which stops the generation.
std::vector<u8> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Error(L"Demo data: cannot read " + path.wstring());
    }
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Any write that WriteWholeFile reports as failed throws, so no later file is written.
void Write(const std::filesystem::path& path, const std::vector<u8>& bytes)
{
    if (!WriteWholeFile(path.wstring(), bytes)) {
        throw Error(L"Demo data: cannot write " + path.wstring());
    }
}

// The resource list and what it names that is not loose already: the particle system and the texture
// pack (pack file, material, pages), all for "data\\pack0.pak".
void AddKeeperResources(const std::filesystem::path& staging, std::vector<PackSource>& packed)
{
    // Names the resources the archive holds. The tile pack's name comes from kTilePack, the same
    // name the layer below is given.
    const std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<resources>\n"
                             "  <demo><shader name=\"panel\" texture_name=\"gui_panel\"/></demo>\n"
                             "  <model name=\"crate\" file_name=\"crate.mdl\"/>\n"
                             "  <particles name=\"glow\" file_name=\"glow.psf\"/>\n"
                             "  <texture_pack name=\"" + std::string(kTilePack) + "\" file_name=\"packs\\tiles.tpf\"/>\n"
                             "</resources>\n";
    packed.push_back({"demo\\media.xml", std::vector<u8>(list.begin(), list.end())});

    ParticleFileData glow;
    // Capacity is the only field set; everything else keeps its default.
    glow.capacity = 8;
    packed.push_back({"demo\\glow.psf", EncodeParticleFile(glow)});

    LumoraTools::PackSpec spec;
    spec.version = 103;
    spec.pageSize = 128;
    // The second field is the same one kSpriteSpeed fills for the sprite's layer.
    LumoraTools::PackLayer layer{kTilePack, 4.0f, {}};
    for (u32 f = 0; f < kTileFrameCount; ++f) {
        LumoraTools::PackFrame frame;
        frame.width = kTileWidth;
        frame.height = kTileHeight;
        // Only frame 1 is marked rotated.
        frame.rotated = f == 1;
        frame.rgba.resize(static_cast<std::size_t>(kTileWidth) * kTileHeight * 4);
        for (u32 row = 0; row < kTileHeight; ++row) { // rows bottom-up
            for (u32 x = 0; x < kTileWidth; ++x) {
                // The row index is flipped because the frame's rows run bottom-up while TilePixel
                // counts y from the top. Row 0 therefore takes y = kTileHeight - 1, which lies in
                // the bottom quarters.
                const u32 argb = TilePixel(f, x, kTileHeight - 1 - row);
                u8* p = &frame.rgba[(static_cast<std::size_t>(row) * kTileWidth + x) * 4];
                // Splits ARGB into R, G, B, A bytes. For example, 0xFFFF8000 becomes 255, 128, 0,
                // 255.
                p[0] = static_cast<u8>(argb >> 16);
                p[1] = static_cast<u8>(argb >> 8);
                p[2] = static_cast<u8>(argb);
                p[3] = static_cast<u8>(argb >> 24);
            }
        }
        layer.frames.push_back(std::move(frame));
    }
    spec.layers.push_back(std::move(layer));
    const std::filesystem::path folder = staging / "demo" / "packs";
    try {
        LumoraTools::WriteTexturePack(folder, "data\\demo\\packs", "tiles", spec);
    } catch (const std::exception& e) {
        throw Error(L"Demo data: " + StringToWide(e.what()));
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        packed.push_back({"demo\\packs\\" + entry.path().filename().string(), ReadFileBytes(entry.path())});
    }
}

} // namespace

// Builds the whole demo data set under baseFolder, throwing Error at the first failed step.
void WriteDemoData(const std::filesystem::path& baseFolder)
{
    namespace fs = std::filesystem;
    // The writers below save through the file layer: one for the writing when none is installed.
    SingletonScope files;
    // Only installs a file manager when none exists; one that is already installed is used as it
    // is.
    if (FileManager::Instance() == nullptr) {
        files.Install<FileManager>(new FileManager(baseFolder.wstring(), L"", false));
    }
    const fs::path data = baseFolder / "data";
    const fs::path staging = baseFolder / ".pack0";
    // Clears the scratch folder so that files left from an earlier run are not swept into the
    // archive by the directory loop in AddKeeperResources.
    fs::remove_all(staging);
    fs::create_directories(staging / "demo");

    // Packed: the texture (DXT1) and the material naming it.
    Image picture;
    MakeCratePicture(picture);
    DdsLayout layout;
    layout.width = picture.GetWidth();
    layout.height = picture.GetHeight();
    layout.fourCC = DxtFourCC(1);
    // The crate picture encoded as DXT1 and wrapped with a DDS header built from the layout.
    const std::vector<u8> dds = BuildSnappyDds(layout, EncodeDxt(picture, 1));

    ShaderDescriptor material;
    material.AddTexture(kCrateTexture, true, false);
    const fs::path materialFile = staging / "demo" / "crate.srf";
    // Save only writes to a file, so the material is saved into the scratch folder and read back
    // as bytes for the archive.
    if (!material.Save(materialFile.wstring())) {
        throw Error(L"Demo data: cannot write " + materialFile.wstring());
    }
    // The texture table names the crate's picture, so it is found without probing.
    TextureTableRecord crate;
    crate.name = kCrateTexture;
    crate.extension = ".dds";
    crate.width = static_cast<i32>(layout.width);
    crate.height = static_cast<i32>(layout.height);
    crate.bits = 32;
    crate.format = 7; // DXT1
    // Archive entry names are relative paths; the texture table sits at the archive's root.
    std::vector<PackSource> packed = {
        {"demo\\crate.dds", dds},
        {"demo\\crate.srf", ReadFileBytes(materialFile)},
        {"textures.tsf", BuildTextureTable({crate})},
    };
    AddKeeperResources(staging, packed);
    // Everything has been read into memory by now, so the scratch folder can go before the archive
    // is written.
    fs::remove_all(staging);
    fs::create_directories(data / "demo");
    WritePackFile((data / "pack0.pak").wstring(), BuildPackArchive(packed));

    // Loose: the model, a lit box from (-1, -1, -1) to (1, 1, 1) with its back faces culled.
    const u32 flags = ModelFlags::Visible | ModelFlags::DepthTest | ModelFlags::Lighting | ModelFlags::SecondList |
                      ModelFlags::CullClockwise;
    Write(data / "demo" / "crate.mdl", BuildModelFile(BoxModelContents(flags, Vector3(-1.0f), Vector3(1.0f))));

    // Loose: the GUI pictures.
    Image panel;
    // 64 x 32 with no border; its top eight rows are in the band colour.
    MakeFlatPicture(panel, 64, 32, kGuiPanelColor, 0, kGuiPanelColor, 8, kGuiPanelBandColor);
    if (!panel.Save((data / "demo" / "gui_panel.png").wstring())) {
        throw Error(L"Demo data: cannot write the GUI panel picture");
    }
    // Three button frames; the names keep their two-digit form only while the frame number stays
    // below 10.
    for (u32 frame = 0; frame < 3; ++frame) {
        Image button;
        // A 2-texel white border around each button's colour; no band.
        MakeFlatPicture(button, 32, 16, kGuiButtonColors[frame], 2, Color(1.0f, 1.0f, 1.0f, 1.0f), 0, Color());
        const std::string name = "gui_button0" + std::to_string(frame) + ".png";
        if (!button.Save((data / "demo" / name).wstring())) {
            throw Error(L"Demo data: cannot write the GUI button pictures");
        }
    }

    // Loose: the console's picture and its material, blended by the console's alpha.
    fs::create_directories(data / "console");
    Image console;
    // A single flat colour, with no border and no band.
    MakeFlatPicture(console, 32, 32, kConsoleColor, 0, kConsoleColor, 0, Color());
    if (!console.Save((data / "console" / "console.png").wstring())) {
        throw Error(L"Demo data: cannot write the console picture");
    }
    ShaderDescriptor consoleMaterial;
    consoleMaterial.AddTexture(kConsoleMaterial, false, true);
    consoleMaterial.SetAlphaBlend();
    if (!consoleMaterial.Save((data / "console" / "console.srf").wstring())) {
        throw Error(L"Demo data: cannot write the console material");
    }

    // Loose: the sprite's texture pack, four discs of one colour each, and the resource list naming it.
    LumoraTools::PackSpec sprite;
    sprite.pageSize = 128;
    LumoraTools::PackLayer spin{kSpriteLayer, kSpriteSpeed, {}};
    // For example, a frame size of 16 gives a radius of 8.
    const f32 radius = static_cast<f32>(kSpriteFrameSize) / 2.0f;
    for (const Color& colour : kSpriteColors) {
        LumoraTools::PackFrame frame =
            LumoraTools::SolidFrame(kSpriteFrameSize, kSpriteFrameSize, Byte(colour.r), Byte(colour.g), Byte(colour.b));
        for (u32 y = 0; y < kSpriteFrameSize; ++y) {
            for (u32 x = 0; x < kSpriteFrameSize; ++x) {
                // Each texel is measured from its centre. With size 16, corner texel (0, 0) has dx
                // = dy = -7.5 and 112.5 > 64, so it becomes transparent; texel (7, 7) has dx = dy
                // = -0.5 and stays opaque.
                const f32 dx = static_cast<f32>(x) + 0.5f - radius;
                const f32 dy = static_cast<f32>(y) + 0.5f - radius;
                if (dx * dx + dy * dy > radius * radius) {
                    // Offset 3 is the alpha byte of the RGBA texel; the colour bytes stay as they
                    // are.
                    frame.rgba[(static_cast<std::size_t>(y) * kSpriteFrameSize + x) * 4 + 3] = 0;
                }
            }
        }
        spin.frames.push_back(frame);
    }
    sprite.layers.push_back(spin);
    try {
        LumoraTools::WriteTexturePack(data / "demo", "data\\demo", "sprite", sprite);
    } catch (const std::exception&) {
        // The tool's message is dropped here, unlike the tile pack's error.
        throw Error(L"Demo data: cannot write the sprite's texture pack");
    }
    // The resource list points at sprite.tpf, which sits in the same data\demo folder.
    const std::string resources = "<resources><demo><texture_pack name=\"sprite\" file_name=\"sprite.tpf\"/></demo>"
                                  "</resources>\n";
    Write(data / "demo" / "resources.xml", std::vector<u8>(resources.begin(), resources.end()));

    // Loose: the text table with the text rules of the GUI and the button's label.
    fs::create_directories(data / "texts");
    // The text table: the input letters, the characters that must not start a line, the title, the
    // button label and the menu texts.
    const std::string texts = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<texts language=\"english\" hard_line_break=\"0\">\n"
                              "  <input_letters letters=\"" + std::string(kInputLetters) + "\"/>\n"
                              "  <no_break_lines_letters letters=\".,:;!?)]}\"/>\n"
                              "  <game_title text=\"Larkmoor 8 Survey\"/>\n"
                              "  <demo>\n"
                              "    <play_button text=\"Play\"/>\n"
                              "  </demo>\n"
                              "  <gameplay><ui><profile_name text=\"Player: %PROFILE_NAME%\"/></ui></gameplay>\n"
                              "  <main_menu>\n"
                              "    <extras_menu><puzzle text=\"Puzzle \"/>"
                              "<puzzle_second_part text=\"%CURRENT_PIECES% / %TOTAL_PIECES%\"/></extras_menu>\n"
                              "    <bonus_content><music><track_0 text=\"Low tone\"/><track_1 text=\"High tone\"/>"
                              "</music></bonus_content>\n"
                              "  </main_menu>\n"
                              "</texts>\n";
    Write(data / "texts" / "texts.xml", std::vector<u8>(texts.begin(), texts.end()));

    // Loose: the music, two tones the looping playlist plays in turn.
    fs::create_directories(data / "audio");
    // Two tones that share a duration and amplitude and differ only in frequency.
    Write(data / "audio" / "low.wav", LumoraTools::WriteToneWav(kLowToneHz, kToneSeconds, kToneAmplitude));
    Write(data / "audio" / "high.wav", LumoraTools::WriteToneWav(kHighToneHz, kToneSeconds, kToneAmplitude));
    const std::string audio = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<sounds>\n"
                              "  <music>\n"
                              "    <low file_name=\"low.wav\" track=\"music\"/>\n"
                              "    <high file_name=\"high.wav\" track=\"music\"/>\n"
                              "  </music>\n"
                              "</sounds>\n";
    Write(data / "audio" / "audio.xml", std::vector<u8>(audio.begin(), audio.end()));
    // One looping playlist that plays the low tone, then the high tone, by their music names.
    const std::string playlists = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<playlists>\n"
                                  "  <playlist name=\"" + std::string(kDemoPlaylist) + "\" play_mode=\"loop\">\n"
                                  "    <track music=\"" + std::string(kLowTone) + "\"/>\n"
                                  "    <track music=\"" + std::string(kHighTone) + "\"/>\n"
                                  "  </playlist>\n"
                                  "</playlists>\n";
    Write(data / "audio" / "playlists.xml", std::vector<u8>(playlists.begin(), playlists.end()));

    // Loose: the particle effect of the scenes.
    fs::create_directories(data / "scenes" / "common" / "particles");
    // The sample effect from the Pyro writer, saved where kSparkleEffect points.
    Write(data / "scenes" / "common" / "particles" / "sparkle.pyro",
          PyroWriter::WriteEffect(PyroWriter::MakeSampleEffect()));
}

// Channels are whole byte values over 255, so the byte conversion gives back exactly 16, 24 and
// 64.
const Color kLogoGroundColor(16.0f / 255.0f, 24.0f / 255.0f, 64.0f / 255.0f, 1.0f);
const Color kLogoRingColor(240.0f / 255.0f, 176.0f / 255.0f, 32.0f / 255.0f, 1.0f);

// Writes the files needed at start-up: one stage holding demo_room, empty menu and scene lists,
// and the logo picture.
void WriteStartUpData(const std::filesystem::path& baseFolder)
{
    namespace fs = std::filesystem;
    fs::create_directories(baseFolder / "data" / "levels");
    const std::string levels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<levels>\n"
                               "  <stage start_place=\"demo_room\">\n"
                               "    <level place=\"demo_room\"/>\n"
                               "  </stage>\n"
                               "</levels>\n";
    Write(baseFolder / "data" / "levels" / "levels.xml", std::vector<u8>(levels.begin(), levels.end()));

    // The main menu's scene and resource lists, empty until the menus have content.
    fs::create_directories(baseFolder / "data" / "ui");
    fs::create_directories(baseFolder / "data" / "scenes" / "common");
    auto text = [](const std::string& content) { return std::vector<u8>(content.begin(), content.end()); };
    Write(baseFolder / "data" / "ui" / "main_menu_resources_loaded.xml", text("<resources/>\n"));
    Write(baseFolder / "data" / "scenes" / "common" / "resources.xml", text("<resources/>\n"));
    Write(baseFolder / "data" / "ui" / "main_menu_loaded.xml", text("<main_menu><layers/><maps/></main_menu>\n"));

    fs::create_directories(baseFolder / "logos");
    // The 1366 x 768 picture in the corner of a texture of a power-of-two size, where the logo screen
    // takes it from (a picture of the screen's size would be padded to it on every start, with a
    // warning in the log).
    constexpr u32 width = 1366;
    constexpr u32 height = 768;
    constexpr u32 textureWidth = 2048;
    constexpr u32 textureHeight = 1024;
    Image logo;
    // Three bytes per texel, R, G, B, without alpha.
    logo.Create(textureWidth, textureHeight, 24, true);
    auto byte = [](f32 v) { return static_cast<u8>(v * 255.0f + 0.5f); };
    for (u32 y = 0; y < textureHeight; ++y) {
        for (u32 x = 0; x < textureWidth; ++x) {
            // The ring is centred on the visible picture at (683, 384). For example, texel (683,
            // 184) has dy = -200 and a distance of 200, so it is part of the ring.
            const f32 dx = static_cast<f32>(x) - width / 2.0f;
            const f32 dy = static_cast<f32>(y) - height / 2.0f;
            const f32 distance = std::sqrt(dx * dx + dy * dy);
            // Ring texels lie strictly between distances 150 and 230 and only within the 1366 x
            // 768 corner; every other texel of the texture is ground colour.
            const bool ring = x < width && y < height && distance > 150.0f && distance < 230.0f;
            const Color& c = ring ? kLogoRingColor : kLogoGroundColor;
            u8* p = logo.GetData() + (static_cast<std::size_t>(y) * textureWidth + x) * 3;
            p[0] = byte(c.r);
            p[1] = byte(c.g);
            p[2] = byte(c.b);
        }
    }
    // Saved as a JPEG at quality 95.
    if (!logo.SaveJPEG((baseFolder / "logos" / "0_logo_big.jpg").wstring(), 95)) {
        throw Error(L"Demo data: cannot write the picture logo");
    }
}

} // namespace Demo

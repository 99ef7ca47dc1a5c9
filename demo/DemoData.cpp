#include "demo/DemoData.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/files/FileManager.h"
#include "engine/files/PackWriter.h"
#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/TextureFileWriters.h"
#include "tools/media/TexturePackWriter.h"
#include "tools/pyro/PyroWriter.h"

using namespace LumoraEngine;

namespace Demo {

const char* const kCrateModel = "data\\demo\\crate.mdl";
const char* const kCrateMaterial = "data\\demo\\crate.srf";
const char* const kCrateTexture = "data\\demo\\crate";
const char* const kSparkleEffect = "data\\scenes\\common\\particles\\sparkle.pyro";
const char* const kGuiPanelTexture = "data\\demo\\gui_panel";
const char* const kInputLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_.";
const char* const kGuiButtonFrames = "data\\demo\\gui_button00";
const char* const kConsoleMaterial = "data\\console\\console";

// Channels of 0, 0x84 (5 bits: 16, 6 bits: 33) and 0xFF survive the 5:6:5 block colours unchanged.
const Color kCrateFrameColor(1.0f, 1.0f, 1.0f, 1.0f);
const Color kCrateCellColors[2] = {Color(1.0f, 132.0f / 255.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 1.0f, 1.0f)};
const Color kBackgroundColor(0.0f, 0.0f, 0.0f, 1.0f);
const Color kGuiPanelBandColor(0.2f, 0.4f, 0.8f, 1.0f);
const Color kGuiPanelColor(0.85f, 0.85f, 0.7f, 1.0f);
const Color kConsoleColor(0.1f, 0.15f, 0.3f, 1.0f);
const char* const kSpriteResources = "data\\demo\\resources.xml";
const char* const kSpritePackName = "demo/sprite";
const char* const kSpriteLayer = "spin";
const Color kSpriteColors[kSpriteFrameCount] = {Color(1.0f, 0.0f, 1.0f, 1.0f), Color(0.0f, 1.0f, 1.0f, 1.0f),
                                                Color(1.0f, 1.0f, 0.0f, 1.0f), Color(0.0f, 1.0f, 0.0f, 1.0f)};
const Color kGuiButtonColors[3] = {Color(0.6f, 0.1f, 0.1f, 1.0f), Color(0.1f, 0.7f, 0.1f, 1.0f),
                                   Color(0.9f, 0.8f, 0.1f, 1.0f)};

namespace {

u8 Byte(f32 channel) { return static_cast<u8>(channel * 255.0f + 0.5f); }

void MakeCratePicture(Image& picture)
{
    const u32 size = kCrateTextureSize;
    picture.Create(size, size, 32, true);
    u8* data = picture.GetData();
    const u32 cell = (size - 2 * kCrateFrame) / kCrateCells;
    for (u32 y = 0; y < size; ++y) {
        for (u32 x = 0; x < size; ++x) {
            Color c = kCrateFrameColor;
            if (x >= kCrateFrame && x < size - kCrateFrame && y >= kCrateFrame && y < size - kCrateFrame) {
                c = kCrateCellColors[((x - kCrateFrame) / cell + (y - kCrateFrame) / cell) % 2];
            }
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
            if (y >= height - bandRows) {
                c = band;
            }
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

std::vector<u8> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Error(L"Demo data: cannot read " + path.wstring());
    }
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::filesystem::path& path, const std::vector<u8>& bytes)
{
    if (!WriteWholeFile(path.wstring(), bytes)) {
        throw Error(L"Demo data: cannot write " + path.wstring());
    }
}

} // namespace

void WriteDemoData(const std::filesystem::path& baseFolder)
{
    namespace fs = std::filesystem;
    if (FileManager::Instance() == nullptr) {
        FileManager::Instance(new FileManager(baseFolder.wstring(), L"", false));
    }
    const fs::path data = baseFolder / "data";
    const fs::path staging = baseFolder / ".pack0";
    fs::remove_all(staging);
    fs::create_directories(staging / "demo");

    // Packed: the texture (DXT1) and the material naming it.
    Image picture;
    MakeCratePicture(picture);
    DdsLayout layout;
    layout.width = picture.GetWidth();
    layout.height = picture.GetHeight();
    layout.fourCC = DxtFourCC(1);
    const std::vector<u8> dds = BuildSnappyDds(layout, EncodeDxt(picture, 1));

    ShaderDescriptor material;
    material.AddTexture(kCrateTexture, true, false);
    const fs::path materialFile = staging / "demo" / "crate.srf";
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
    const std::vector<PackSource> packed = {
        {"demo\\crate.dds", dds},
        {"demo\\crate.srf", ReadFileBytes(materialFile)},
        {"textures.tsf", BuildTextureTable({crate})},
    };
    fs::remove_all(staging);
    fs::create_directories(data / "demo");
    WritePackFile((data / "pack0.pak").wstring(), BuildPackArchive(packed));

    // Loose: the model, a lit box from (-1, -1, -1) to (1, 1, 1) with its back faces culled.
    const u32 flags = ModelFlags::Visible | ModelFlags::DepthTest | ModelFlags::Lighting | ModelFlags::SecondList |
                      ModelFlags::CullClockwise;
    Write(data / "demo" / "crate.mdl", BuildModelFile(BoxModelContents(flags, Vector3(-1.0f), Vector3(1.0f))));

    // Loose: the GUI pictures.
    Image panel;
    MakeFlatPicture(panel, 64, 32, kGuiPanelColor, 0, kGuiPanelColor, 8, kGuiPanelBandColor);
    if (!panel.Save((data / "demo" / "gui_panel.png").wstring())) {
        throw Error(L"Demo data: cannot write the GUI panel picture");
    }
    for (u32 frame = 0; frame < 3; ++frame) {
        Image button;
        MakeFlatPicture(button, 32, 16, kGuiButtonColors[frame], 2, Color(1.0f, 1.0f, 1.0f, 1.0f), 0, Color());
        const std::string name = "gui_button0" + std::to_string(frame) + ".png";
        if (!button.Save((data / "demo" / name).wstring())) {
            throw Error(L"Demo data: cannot write the GUI button pictures");
        }
    }

    // Loose: the console's picture and its material, blended by the console's alpha.
    fs::create_directories(data / "console");
    Image console;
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
    const f32 radius = static_cast<f32>(kSpriteFrameSize) / 2.0f;
    for (const Color& colour : kSpriteColors) {
        LumoraTools::PackFrame frame =
            LumoraTools::SolidFrame(kSpriteFrameSize, kSpriteFrameSize, Byte(colour.r), Byte(colour.g), Byte(colour.b));
        for (u32 y = 0; y < kSpriteFrameSize; ++y) {
            for (u32 x = 0; x < kSpriteFrameSize; ++x) {
                const f32 dx = static_cast<f32>(x) + 0.5f - radius;
                const f32 dy = static_cast<f32>(y) + 0.5f - radius;
                if (dx * dx + dy * dy > radius * radius) {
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
        throw Error(L"Demo data: cannot write the sprite's texture pack");
    }
    const std::string resources = "<resources><demo><texture_pack name=\"sprite\" file_name=\"sprite.tpf\"/></demo>"
                                  "</resources>\n";
    Write(data / "demo" / "resources.xml", std::vector<u8>(resources.begin(), resources.end()));

    // Loose: the text table with the text rules of the GUI and the button's label.
    fs::create_directories(data / "texts");
    const std::string texts = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<texts language=\"english\" hard_line_break=\"0\">\n"
                              "  <input_letters letters=\"" + std::string(kInputLetters) + "\"/>\n"
                              "  <no_break_lines_letters letters=\".,:;!?)]}\"/>\n"
                              "  <demo>\n"
                              "    <play_button text=\"Play\"/>\n"
                              "  </demo>\n"
                              "</texts>\n";
    Write(data / "texts" / "texts.xml", std::vector<u8>(texts.begin(), texts.end()));

    // Loose: the particle effect of the scenes.
    fs::create_directories(data / "scenes" / "common" / "particles");
    Write(data / "scenes" / "common" / "particles" / "sparkle.pyro",
          PyroWriter::WriteEffect(PyroWriter::MakeSampleEffect()));
}

} // namespace Demo

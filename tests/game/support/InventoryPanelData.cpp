/*
 * Writes the inventory panel's data tree under a base folder and declares its resources in a
 * keeper. WriteInventoryPanelData first runs the quest tests' inventory writer and then writes the
 * panel scene. After that come the Lua script, the counter-label description and a text table at
 * data/texts/texts.xml. It then adds 16 x 16 solid pictures, a three-frame flash and two morph
 * models made by MovingQuad, and last the demo fonts and a font list. The scene is composed with
 * Layer and Attribute, which let a PanelLayout drop a layer or an attribute, so
 * WriteInventoryPanelScene alone can rewrite the scene for another layout over the same data.
 */
#include "game/support/InventoryPanelData.h"

#include <fstream>

#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"
#include "engine/render/ShaderDescriptor.h"
#include "gametools/DataKeeper.h"
#include "quest/support/InventoryData.h"
#include "support/TestFiles.h"
#include "tools/fontbaker/DemoFonts.h"
#include "tools/fontbaker/FontBaker.h"

namespace GameTest {

using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

// Binary mode writes the text byte for byte, with no newline translation; missing parent folders
// are created first.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Splits a 0xAARRGGBB value into 0..1 channels with alpha from the top byte; kPanelColour
// 0xFF404040 gives red, green and blue of 64/255 ≈ 0.251 and alpha 1.
Color FromArgb(unsigned argb)
{
    return Color(static_cast<f32>((argb >> 16) & 0xFF) / 255.0f, static_cast<f32>((argb >> 8) & 0xFF) / 255.0f,
                 static_cast<f32>(argb & 0xFF) / 255.0f, static_cast<f32>(argb >> 24) / 255.0f);
}

// A quad of size units whose frames move it down by step a frame (frame boxes alike).
std::vector<u8> MovingQuad(u32 frames, const Vector2& size, f32 startY, f32 step)
{
    // Starts from a static quad and turns it into a morph model: each frame stores 8 floats per
    // vertex (u, v, the normal, and the position with y shifted).
    ModelFileContents model = QuadModelContents(ModelFlags::Visible | ModelFlags::TriangleList, Vector2(0.0f, 0.0f),
                                                size, 0.0f);
    model.flags = ModelFlags::Morph | ModelFlags::TriangleList | ModelFlags::Visible;
    model.frameCount = frames;
    model.speed = 1.0f;
    model.morph.clear();
    model.boxes.clear();
    for (u32 f = 0; f < frames; ++f) {
        // Frame f lies at startY + step * f; for the slide (startY -100, step 10) frame 0 sits at
        // -100 and frame 10 at 0.
        const f32 y = startY + step * static_cast<f32>(f);
        for (const ModelFileVertex& v : model.vertices) {
            const f32 values[8] = {v.u, v.v, v.normal.x, v.normal.y, v.normal.z, v.position.x, v.position.y + y,
                                   v.position.z};
            model.morph.insert(model.morph.end(), values, values + 8);
        }
        // Each frame gets a box from (0, y) to (size.x, y + size.y), two corners per frame.
        model.boxes.push_back(Vector3(0.0f, y, 0.0f));
        model.boxes.push_back(Vector3(size.x, y + size.y, 0.0f));
    }
    // The static vertices are dropped once their data has been copied into every morph frame.
    model.vertices.clear();
    return BuildModelFile(model);
}

std::string Attribute(const char* name, const std::string& value)
{
    // An empty value leaves the attribute out; Attribute("slot_size", "65 64") yields "
    // slot_size='65 64'" with a leading blank.
    return value.empty() ? std::string() : " " + std::string(name) + "='" + value + "'";
}

std::string Layer(const PanelLayout& layout, const std::string& name, const std::string& attributes,
                  const std::string& children = "")
{
    // The layer named by layout.missing is dropped along with its children; missing
    // "slots_scroll_clipper" also removes slots_scroll_parent. Without children the element is
    // self-closing.
    if (layout.missing == name) {
        return "";
    }
    return "<" + name + attributes + (children.empty() ? "/>" : ">" + children + "</" + name + ">");
}

} // namespace

void WriteInventoryPanelScene(const fs::path& base, const PanelLayout& layout)
{
    // With layoutLayer false, the whole info element is left out; otherwise any empty layout
    // strings drop only their attributes.
    const std::string info =
        layout.layoutLayer ? "<info><inventory" + Attribute("slots_count", layout.slotsCount) +
                                 Attribute("slots_position_step", layout.step) +
                                 Attribute("slot_size", layout.slotSize) + "/></info>"
                           : "";
    // The background is always present; the buttons, the clip area and the lock can each be
    // dropped through layout.missing.
    const std::string strip =
        "<background shader='test/panel' position='0 0' size='400 84'/>" +
        Layer(layout, "scroll_left_button", " type='button' shader='test/button' position='10 10' size='30 64'") +
        Layer(layout, "slots_scroll_clipper", " position='50 10' size='" + layout.clipSize + "' clip='1'",
              Layer(layout, "slots_scroll_parent", " position='0 0'")) +
        Layer(layout, "scroll_right_button", " type='button' shader='test/button' position='260 10' size='30 64'") +
        Layer(layout, "lock", " type='check_box' shader='test/button' position='300 10' size='30 30'");
    const std::string popUp =
        "<give_item_pop_up><window><background shader='test/popup' position='250 200' size='300 200'>"
        "<item_place position='100 60' size='100 100'/>"
        "<you_got_label type='text_label' font='demo' position='0 10' size='300 30'/>"
        "</background></window></give_item_pop_up>";
    // The strip lives inside slots_slide_parent, so dropping that layer also removes every layer
    // of the strip.
    WriteText(base / "data" / "ingame_ui" / "ui_inventory.xml",
              "<ui_inventory><layers><inventory>" + info + "<slots_parent>" +
                  Layer(layout, "slots_slide_parent", " position='0 0'", strip) + "</slots_parent></inventory>" +
                  popUp + "</layers><maps/><scripts><s file_name='ui_inventory.lua'/></scripts></ui_inventory>");
}

void WriteInventoryPanelData(const fs::path& base, GameTools::DataKeeper& keeper, const PanelLayout& layout)
{
    QuestTest::WriteInventoryData(base, keeper);
    WriteInventoryPanelScene(base, layout);
    // The pop-up hooks write "@open" and "@close", the marked lines that the fixture's ScriptTrace
    // collects.
    WriteText(base / "data" / "ingame_ui" / "ui_inventory.lua",
              "function ON_OPEN_GIVE_ITEM_POPUP(s) Write('@open') end\n"
              "function ON_CLOSE_GIVE_ITEM_POPUP(s) Write('@close') end\n");
    WriteText(base / "data" / "ingame_ui" / "inventory_item_counter_text.xml",
              "<count type='text_label' position='0 0' size='64 24' font='demo' text_color='0 0 0 1'/>");
    // This table lands at data/texts/texts.xml, the same place as the quest writer's; the coin's
    // text is empty.
    WriteText(base / "data" / "texts" / "texts.xml",
              "<texts><gameplay>"
              "<inventory_items><map text='Old map'/><coin text=''/>"
              "<wand text='A wand with a name long enough to unroll the whole scroll and more'/></inventory_items>"
              "<ui><give_item_window><you_got_a text='You got %Item_Name%, %ITEM_NAME%!'/></give_item_window></ui>"
              "<comments><inventory_item_partially_collected text='Not all of it yet'/></comments>"
              "</gameplay><custom><apple text='Red apple'/></custom></texts>");

    const fs::path folder = base / "data" / "ingame_ui" / "pictures";
    fs::create_directories(folder);
    const struct {
        const char* shader;
        const char* file;
        unsigned colour;
    } pictures[] = {
        {"test/panel", "panel", kPanelColour},
        {"test/button", "button", kButtonColour},
        {"test/popup", "popup", kPopUpColour},
        {"map/scroll", "scroll", 0xFFFFFFFFu},
        {"ui/cursors/gears", "gears", 0xFF00FFFFu},
    };
    // Every picture made here is a 16 x 16 solid fill converted from ARGB.
    const auto solid = [&](const std::string& file, unsigned colour) {
        Image image;
        image.Create(16, 16, 32, true);
        image.Fill(FromArgb(colour));
        image.SavePNG((folder / (file + ".png")).wstring());
    };
    for (const auto& picture : pictures) {
        solid(picture.file, picture.colour);
        ShaderDescriptor material;
        material.AddTexture(std::string("data\\ingame_ui\\pictures\\") + picture.file, false, true);
        keeper.DeclareShader(picture.shader, material, false, false, -1, false, true);
    }
    // The slot flash: three frames, so that it ends.
    for (const char* file : {"flash0", "flash1", "flash2"}) {
        solid(file, 0xFFFFFFFFu);
    }
    ShaderDescriptor flash;
    flash.AddNumberedFrames("data\\ingame_ui\\pictures\\flash0", 3, 15.0f, false, true);
    keeper.DeclareShader("gameplay/ui/inventory/slot_flash", flash, false, false, -1, false, true);
    // The scroll model has kScrollFrames frames with a step of 0, so it never moves; it is 60 x
    // 20.
    LumoraTest::WriteFileBytes(folder / "scroll.mlf", MovingQuad(kScrollFrames, Vector2(60.0f, 20.0f), 0.0f, 0.0f));
    keeper.DeclareModel("map/scroll", "data\\ingame_ui\\pictures\\scroll.mlf", false, true, -1.0f, false, true);
    // Eleven frames rising by kSlideRise / 10 each, from -kSlideRise at frame 0 to 0 at frame 10.
    LumoraTest::WriteFileBytes(folder / "slide.mlf",
                               MovingQuad(11, Vector2(400.0f, 84.0f), -kSlideRise, kSlideRise / 10.0f));
    keeper.DeclareModel("gameplay/ui/inventory/slide", "data\\ingame_ui\\pictures\\slide.mlf", false, true, -1.0f,
                        false, true);

    FontBaker::WriteDemoFonts(base);
    // Maps both font names to the demo font baked just above.
    FontBaker::WriteFontList(base / "data" / "fonts" / "fonts.xml",
                             {{"demo", "demo"}, {"inventory_item_name", "demo"}});
}

} // namespace GameTest

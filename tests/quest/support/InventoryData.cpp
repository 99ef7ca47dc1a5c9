/*
 * Writes the files the inventory tests load and declares them in a DataKeeper: solid-colour PNG
 * materials, a morph model built from a quad, and a particle trail. kInventoryXml holds the item
 * definitions that refer to these material and model names.
 */
#include "quest/support/InventoryData.h"

#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"
#include "engine/render/ParticleSystemFile.h"
#include "engine/render/ShaderDescriptor.h"
#include "gametools/DataKeeper.h"
#include "support/TestFiles.h"

namespace QuestTest {

using namespace LumoraEngine;

// The entries that name 'not_this' repeat an earlier count or condition; no material of that name
// is declared in WriteInventoryData.
const char* const kInventoryXml = R"(<items>
  <apple shader="inventory/apple" sound="apple_sound" icon_animation_speed="4" big_item_animation_speed="6"
         model="inventory/models/item" offset_point="5 7" gears_offset="3 -4" text="custom/apple">
    <drop_zones>
      <tree sound="apple_on_tree"/>
      <basket animated_application="1" condition="basket_open='1'"/>
    </drop_zones>
  </apple>
  <map shader="inventory/map" model="inventory/models/item">
    <parts><map_a shader="inventory/part"/><map_b/><map_c/><map_d/><map_e/></parts>
    <icon><one count="1" shader="inventory/map_1"/><two count="2" shader="inventory/map_2"/>
          <again count="1" shader="not_this"/></icon>
  </map>
  <gem shader="inventory/gem" model="inventory/models/item">
    <icon_by_condition><b condition="zeta='1'" shader="inventory/gem_z"/><a condition="alpha='1'" shader="inventory/gem_a"/>
      <c condition="alpha='1'" shader="not_this"/></icon_by_condition>
  </gem>
  <wand shader="inventory/wand" interactive="1" model="inventory/models/item"/>
  <coin><drop_zones><slot optional="1"/></drop_zones></coin>
  <key shader="inventory/wand" model="inventory/models/item"/>
</items>)";

void WriteSolidPng(const std::filesystem::path& path, const Color& color)
{
    // A 16 x 16, 32-bit image filled with one colour.
    Image image;
    image.Create(16, 16, 32, true);
    image.Fill(color);
    image.SavePNG(path.wstring());
}

std::vector<u8> MorphQuadFile(u32 frameCount)
{
    // The quad's vertices serve only as source data: they are copied into morph frames and then
    // cleared.
    ModelFileContents model = QuadModelContents(ModelFlags::Visible | ModelFlags::TriangleList, Vector2(0.0f, 0.0f),
                                                Vector2(100.0f, 100.0f), 0.0f);
    // The flags are replaced, adding Morph to the quad's own.
    model.flags = ModelFlags::Morph | ModelFlags::TriangleList | ModelFlags::Visible;
    model.frameCount = frameCount;
    model.speed = 1.0f;
    // Cleared so that the file holds just the frames written below.
    model.morph.clear();
    model.boxes.clear();
    for (u32 f = 0; f < model.frameCount; ++f) {
        for (const ModelFileVertex& v : model.vertices) {
            // Eight floats per vertex: u, v, normal and position. With 31 frames and n vertices,
            // morph holds 31 × n × 8 floats and boxes holds 62 corners, two per frame, from
            // (0,0,0) to (100,100,0).
            const f32 values[8] = {v.u, v.v, v.normal.x, v.normal.y, v.normal.z, v.position.x, v.position.y, v.position.z};
            model.morph.insert(model.morph.end(), values, values + 8);
        }
        model.boxes.push_back(Vector3(0.0f, 0.0f, 0.0f));
        model.boxes.push_back(Vector3(100.0f, 100.0f, 0.0f));
    }
    model.vertices.clear();
    return BuildModelFile(model);
}

void WriteInventoryData(const std::filesystem::path& base, GameTools::DataKeeper& keeper)
{
    const std::filesystem::path data = base / "data" / "inventory";
    std::filesystem::create_directories(data);
    const struct {
        const char* shader;
        const char* file;
        Color color;
    } pictures[] = {
        {"inventory/apple_big", "red", Color(1.0f, 0.0f, 0.0f, 1.0f)},
        {"inventory/apple", "green", Color(0.0f, 1.0f, 0.0f, 1.0f)},
        {"inventory/map_big", "red", Color(1.0f, 0.0f, 0.0f, 1.0f)},
        {"inventory/part", "green", Color(0.0f, 1.0f, 0.0f, 1.0f)},
        {"inventory/map", "green", Color(0.0f, 1.0f, 0.0f, 1.0f)},
        {"inventory/map_1", "green", Color(0.0f, 1.0f, 0.0f, 1.0f)},
        {"inventory/map_2", "green", Color(0.0f, 1.0f, 0.0f, 1.0f)},
        {"inventory/wand", "green", Color(0.0f, 1.0f, 0.0f, 1.0f)},
        {"inventory/wand_big", "red", Color(1.0f, 0.0f, 0.0f, 1.0f)},
        {"inventory/gem_big", "red", Color(1.0f, 0.0f, 0.0f, 1.0f)},
        {"inventory/items/plus_on", "white", Color(1.0f, 1.0f, 1.0f, 1.0f)},
        {"inventory/items/plus_off", "white", Color(1.0f, 1.0f, 1.0f, 1.0f)},
    };
    for (const auto& picture : pictures) {
        WriteSolidPng(data / (std::string(picture.file) + ".png"), picture.color);
        ShaderDescriptor material;
        // Each material is one texture in data\inventory, named after its file.
        material.AddTexture(std::string("data\\inventory\\") + picture.file, false, true);
        keeper.DeclareShader(picture.shader, material, false, false, -1, false, true);
    }
    // 31 frames, each the same quad.
    LumoraTest::WriteFileBytes(data / "item.mlf", MorphQuadFile(31));
    keeper.DeclareModel("inventory/models/item", "data\\inventory\\item.mlf", false, true, -1.0f, false, true);
    ParticleFileData trail;
    trail.capacity = 50;
    // Every key gets the same emission, lifetime and speed, so the trail's parameters do not vary
    // across keys.
    for (u32 k = 0; k < ParticleEmitterParameters::KeyCount; ++k) {
        trail.parameters.emission[k] = 30.0f;
        trail.parameters.lifetime[k] = 0.5f;
        trail.parameters.speed[k] = 10.0f;
    }
    // Written where the declaration below points: data\inventory\trail.psf under base.
    LumoraTest::WriteFileBytes(data / "trail.psf", EncodeParticleFile(trail));
    keeper.DeclareParticleSystem("gameplay/ui/inventory/item_fly", "data\\inventory\\trail.psf", false, true);

}

} // namespace QuestTest

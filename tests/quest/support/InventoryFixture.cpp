#include "quest/support/InventoryFixture.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileManager.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Image.h"
#include "engine/render/Model.h"
#include "engine/render/ModelFileWriter.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystemFile.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "gametools/DataKeeper.h"
#include "gametools/SpriteManager.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "guitools/GUIFontTool.h"
#include "guitools/GUITextTool.h"
#include "tools/fontbaker/DemoFonts.h"
#include "quest/InventoryItemManager.h"
#include "quest/support/QuestFixture.h"
#include "scene/SceneVariableManager.h"

namespace QuestTest {

using namespace LumoraEngine;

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

namespace {

void SolidPng(const std::filesystem::path& path, const Color& color)
{
    Image image;
    image.Create(16, 16, 32, true);
    image.Fill(color);
    image.SavePNG(path.wstring());
}

// A quad of 100 x 100 units whose 31 morph frames are all alike.
std::vector<u8> MorphQuad()
{
    ModelFileContents model = QuadModelContents(ModelFlags::Visible | ModelFlags::TriangleList, Vector2(0.0f, 0.0f),
                                                Vector2(100.0f, 100.0f), 0.0f);
    model.flags = ModelFlags::Morph | ModelFlags::TriangleList | ModelFlags::Visible;
    model.frameCount = 31;
    model.speed = 1.0f;
    model.morph.clear();
    model.boxes.clear();
    for (u32 f = 0; f < model.frameCount; ++f) {
        for (const ModelFileVertex& v : model.vertices) {
            const f32 values[8] = {v.u, v.v, v.normal.x, v.normal.y, v.normal.z, v.position.x, v.position.y, v.position.z};
            model.morph.insert(model.morph.end(), values, values + 8);
        }
        model.boxes.push_back(Vector3(0.0f, 0.0f, 0.0f));
        model.boxes.push_back(Vector3(100.0f, 100.0f, 0.0f));
    }
    model.vertices.clear();
    return BuildModelFile(model);
}

} // namespace

void InventoryFixture::SetUp()
{
    GUIFixture::SetUp();
    ParticleSystemManager::Instance(new ParticleSystemManager());
    GameTools::SpriteManager::Instance(new GameTools::SpriteManager());
    folder = std::make_unique<LumoraTest::ScratchFolder>("inventory");
    FileManager::Instance(new FileManager(folder->Wide(), L"", false));

    const std::filesystem::path data = folder->Path() / "data" / "inventory";
    std::filesystem::create_directories(data);
    keeper = std::make_unique<GameTools::DataKeeper>();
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
        SolidPng(data / (std::string(picture.file) + ".png"), picture.color);
        ShaderDescriptor material;
        material.AddTexture(std::string("data\\inventory\\") + picture.file, false, true);
        keeper->DeclareShader(picture.shader, material, false, false, -1, false, true);
    }
    LumoraTest::WriteFileBytes(data / "item.mlf", MorphQuad());
    keeper->DeclareModel("inventory/models/item", "data\\inventory\\item.mlf", false, true, -1.0f, false, true);
    ParticleFileData trail;
    trail.capacity = 50;
    for (u32 k = 0; k < ParticleEmitterParameters::KeyCount; ++k) {
        trail.parameters.emission[k] = 30.0f;
        trail.parameters.lifetime[k] = 0.5f;
        trail.parameters.speed[k] = 10.0f;
    }
    LumoraTest::WriteFileBytes(data / "trail.psf", EncodeParticleFile(trail));
    keeper->DeclareParticleSystem("gameplay/ui/inventory/item_fly", "data\\inventory\\trail.psf", false, true);

    folder->Write("data/texts/texts.xml",
                  "<texts><gameplay><inventory_items><map text='Old map'/></inventory_items></gameplay>"
                  "<custom><apple text='Red apple'/></custom></texts>");
    texts = std::make_unique<GUITools::GUITextTool>();
    texts->LoadTextFile("data\\texts\\texts.xml");
    variables = std::make_unique<SceneTools::SceneVariableManager>();

    GameTools::XMLParser parser;
    GameTools::XMLNode<char>* root = nullptr;
    parser.ParseString(kInventoryXml, root);
    items.reset(root);
    root = nullptr;
    // The count label's font, baked from a TrueType file.
    FontBaker::WriteDemoFonts(folder->Path());
    fonts = std::make_unique<GUITools::GUIFontTool>();
    parser.ParseString("<count type='text_label' position='0 0' size='64 24' font='demo' text_color='0 0 0 1' "
                       "alignment_h='right' alignment_v='bottom'/>",
                       root);
    countLabel.reset(root);
    MessageManager::Instance()->ClearMessages();
}

void InventoryFixture::TearDown()
{
    keeper.reset();
    fonts.reset();
    GameTools::SpriteManager::Instance(new GameTools::SpriteManager());
    FileManager::Instance(new FileManager(L"", L"", false));
    folder.reset();
    GUIFixture::TearDown();
}

const GameTools::XMLNode<char>& InventoryFixture::Item(const std::string& name) const
{
    const GameTools::XMLNode<char>* node = items->GetChildByName(name);
    if (node == nullptr) {
        throw std::runtime_error("no item " + name);
    }
    return *node;
}

std::unique_ptr<QuestEngine::InventoryItemManager> InventoryFixture::MakeManager(const std::string& item)
{
    return std::make_unique<QuestEngine::InventoryItemManager>(Item(item), countLabel.get(), keeper.get(), texts.get(),
                                                               variables.get(), nullptr, nullptr);
}

void InventoryFixture::Step(u32 milliseconds)
{
    if (milliseconds == 0) {
        // A paused global timer: the frames go on, the game time stands.
        TimerManager::Instance()->SetSpeed(0.0f);
        StepFrame(1);
        TimerManager::Instance()->SetSpeed(1.0f);
    } else {
        StepFrame(milliseconds);
    }
    gui->Update();
    ModelManager::Instance()->Update();
}

D3D8Test::Image InventoryFixture::DrawFrame()
{
    rs->SetClearColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
    gui->Render();
    CameraManager::Instance()->Update();
    ParticleSystemManager::Instance()->Update();
    ModelManager::Instance()->Update();
    ModelManager::Instance()->Render();
    ModelManager::Instance()->Present();
    return D3D8Test::ReadPresentedFrame(rs->GetDevice());
}

std::vector<std::string> InventoryFixture::LogLines(int level) { return LoggedLines(level); }

} // namespace QuestTest

/*
 * Builds a hidden-object item list test environment over the GUI fixture. SetUp roots the file
 * manager at a scratch folder. It then writes and loads a text table with twenty group titles and
 * two list labels, and declares three solid pictures in a data keeper. Tests write an item-groups
 * file through Groups and a list scene through WriteListScene before MakeDisplay builds the
 * display over the manager, the keeper, the texts and the sounds. Frame and DrawFrame then drive
 * and capture it. TearDown releases the fixture's objects and installs fresh sprite and file
 * managers before the scratch folder is deleted.
 */
#include "game/support/HOListFixture.h"

#include "engine/core/MessageManager.h"
#include "engine/files/FileManager.h"
#include "engine/platform/Sound.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Image.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "gametools/SpriteManager.h"
#include "gui/support/RecordingSounds.h"
#include "guitools/GUIFontTool.h"
#include "tools/fontbaker/DemoFonts.h"

namespace GameTest {

using namespace LumoraEngine;

namespace {

// Writes a single-coloured 32-bit picture as PNG, creating any missing parent folders first so
// that a path deep in a fresh scratch tree can be written.
void SolidPng(const std::filesystem::path& path, int width, int height, const Color& color)
{
    std::filesystem::create_directories(path.parent_path());
    Image image;
    image.Create(width, height, 32, true);
    image.Fill(color);
    image.SavePNG(path.wstring());
}

} // namespace

void HOListFixture::SetUp()
{
    // The base setup runs first; the sprite manager below goes into its services.
    GUIFixture::SetUp();
    services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
    folder = std::make_unique<LumoraTest::ScratchFolder>("ho_list");
    // Every relative path read from here on, such as the text table loaded next, resolves inside
    // the scratch folder, so this must precede loading.
    FileManager::Instance(new FileManager(folder->Wide(), L"", false));

    std::string groups;
    // Twenty groups g0 to g19, each with one "_1" title; for g = 3 the loop appends <g3><_1
    // text='Item 3'/></g3>. Items() names groups the same way, so groups up to g19 have titles.
    for (int g = 0; g < 20; ++g) {
        const std::string name = "g" + std::to_string(g);
        groups += "<" + name + "><_1 text='Item " + std::to_string(g) + "'/></" + name + ">";
    }
    // The two list labels spell the items-left and items-total placeholders in different letter
    // cases.
    folder->Write("data/texts/texts.xml", "<texts><gameplay><ho_items><hall>" + groups +
                                              "</hall></ho_items><ui><items_list text='Left %ITEMS_LEFT% of "
                                              "%ITEMS_TOTAL%'/><lower text='%items_left%/%Items_Total% left'/>"
                                              "</ui></gameplay></texts>");
    texts = std::make_unique<GUITools::GUITextTool>();
    texts->LoadTextFile("data\\texts\\texts.xml");

    keeper = std::make_unique<GameTools::DataKeeper>();
    // Each row gives the shader name, the PNG file stem under data/ho, the size in pixels and the
    // fill colour.
    const struct {
        const char* shader;
        const char* file;
        int width;
        int height;
        Color color;
    } pictures[] = {
        {"gameplay/ui/ho/cross_out_0", "cross_out", 128, 32, Color(1.0f, 1.0f, 1.0f, 1.0f)},
        {"ho/sil", "sil", 32, 16, Color(1.0f, 0.0f, 0.0f, 1.0f)},
        {"ho/sil_green", "sil_green", 32, 16, Color(0.0f, 1.0f, 0.0f, 1.0f)},
    };
    for (const auto& picture : pictures) {
        DeclarePicture(picture.shader, picture.file, picture.width, picture.height, picture.color);
    }
    variables = std::make_unique<SceneTools::SceneVariableManager>();
    sounds = std::make_unique<GameTools::GameSoundManager>(1.0f, 1.0f, 1.0f, 1.0f);
    // Drops the messages logged during setup, so a test sees only its own.
    MessageManager::Instance()->ClearMessages();
}

void HOListFixture::DeclarePicture(const char* shader, const char* file, int width, int height, const Color& color)
{
    SolidPng(folder->Path() / "data" / "ho" / (std::string(file) + ".png"), width, height, color);
    ShaderDescriptor material;
    // The texture is named without its ".png" extension and with backslashes, relative to the
    // scratch root.
    material.AddTexture(std::string("data\\ho\\") + file, false, true);
    keeper->DeclareShader(shader, material, false, false, -1, false, true);
}

void HOListFixture::TearDown()
{
    // Fonts, sounds and keeper are released before the file manager is reset and the scratch
    // folder deleted; the base teardown comes last.
    m_fonts.reset();
    sounds.reset();
    keeper.reset();
    services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
    // An empty root, so the file manager no longer points into the folder that is deleted next.
    FileManager::Instance(new FileManager(L"", L"", false));
    folder.reset();
    GUIFixture::TearDown();
}

std::string HOListFixture::Items(unsigned count, unsigned itemsPerGroup, const std::string& attributes, unsigned first)
{
    std::string text;
    // For count 2, itemsPerGroup 2 and first 1 the loop emits i1_0, i1_1, i2_0 and i2_1, for
    // example <i1_0 group='g1' layer_full_name='l1_0' .../>. The attributes follow a blank even
    // when they are empty.
    for (unsigned g = first; g < first + count; ++g) {
        for (unsigned k = 0; k < itemsPerGroup; ++k) {
            const std::string id = std::to_string(g) + "_" + std::to_string(k);
            text += "<i" + id + " group='g" + std::to_string(g) + "' layer_full_name='l" + id + "' " + attributes + "/>";
        }
    }
    return text;
}

std::unique_ptr<QuestEngine::GroupManager> HOListFixture::Groups(const std::string& items,
                                                                 const std::string& rootAttributes)
{
    // Each call overwrites the same groups file, and the manager reads it at once with the "hall"
    // section of the text table.
    folder->Write("data/ho/groups.xml", "<groups " + rootAttributes + ">" + items + "</groups>");
    return std::make_unique<QuestEngine::GroupManager>(texts.get(), "hall", "data\\ho\\groups.xml");
}

void HOListFixture::Finish(QuestEngine::GroupManager& list, unsigned index)
{
    // The group is taken by position in the manager, and its result is used without a null check.
    // Every one of its items is then marked found.
    QuestEngine::Group* group = list.GetGroup(index);
    for (u32 k = 0; k < group->GetItemCount(); ++k) {
        group->GetItem(k)->MarkFound();
    }
}

std::string HOListFixture::DefaultBackground()
{
    return "<titles_parent position='10,30'/><items_list_label type='text_label' size='300,20' "
           "text='gameplay/ui/items_list' font='demo'/>";
}

std::string HOListFixture::ListScene(const std::string& info, const std::string& background)
{
    return "<ui><layers><info>" + info + "</info><parent><selection/><slide_parent><background>" + background +
           "</background></slide_parent></parent></layers><maps/></ui>";
}

void HOListFixture::WriteListScene(const std::string& text, bool silhouettes) const
{
    // The silhouette flag picks which of the two scene files is written.
    folder->Write(silhouettes ? "data/ingame_ui/ui_ho_silhouettes.xml" : "data/ingame_ui/ui_ho_list.xml", text);
}

std::unique_ptr<TheGame::GroupsDisplayList> HOListFixture::MakeDisplay(QuestEngine::GroupManager& list)
{
    // The keeper is passed for two parameters.
    auto display = std::make_unique<TheGame::GroupsDisplayList>(keeper.get(), keeper.get(), texts.get(), sounds.get(),
                                                                &list, variables.get());
    // The scene goes into a new top-level child window and is laid out once before the display is
    // returned.
    display->CreateScene(gui->CreateChildWindow(nullptr));
    display->Layout(nullptr, 0);
    return display;
}

void HOListFixture::Frame(TheGame::GroupsDisplayList& display, u32 milliseconds, bool paused)
{
    // Order per frame: the clock advances, then the GUI updates, then the display updates with the
    // paused flag.
    StepFrame(milliseconds);
    gui->Update();
    display.Update(paused);
}

D3D8Test::Image HOListFixture::DrawFrame()
{
    // A blue clear colour, so undrawn pixels differ from the white, red and green pictures.
    rs->SetClearColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
    gui->Render();
    // The camera and model managers update and render after the GUI, and the frame is presented
    // before it is read back from the device.
    CameraManager::Instance()->Update();
    ModelManager::Instance()->Update();
    ModelManager::Instance()->Render();
    ModelManager::Instance()->Present();
    return D3D8Test::ReadPresentedFrame(rs->GetDevice());
}

void HOListFixture::InstallSounds()
{
    GUITest::InstallRecordingSounds(services);
    // The strike sound is registered under GroupTitle's cross-out name, so its plays go through
    // the recording sounds.
    sounds->AddSound(TheGame::GroupTitle::CrossOutSound, "sounds", "data\\sounds\\strike.wav", false, 1, true, false);
}

void HOListFixture::LoadFonts()
{
    // The fonts must exist in the data tree before the font tool is constructed.
    FontBaker::WriteDemoFonts(folder->Path());
    m_fonts = std::make_unique<GUITools::GUIFontTool>();
}

} // namespace GameTest

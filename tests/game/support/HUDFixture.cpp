/*
 * Prepares the HUD tests on top of UIFixture. SetUp installs a fresh particle system manager,
 * clears the hovered-layer registry and creates a GameData into which the screen and inventory
 * writers declare their resources. Both writers leave their table at data/texts/texts.xml, so each
 * is renamed before the next writer runs, and the three tables are loaded afterwards. It also
 * copies the demo score tables and writes the UI and description scenes before creating the parent
 * window. Tests call MakeProfile before MakeHUD, because the HUD is built over the profile
 * pointer.
 */
#include "game/support/HUDFixture.h"

#include <filesystem>

#include "engine/core/MessageManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "game/play/hud/HUDManager.h"
#include "game/session/GameData.h"
#include "game/session/Profile.h"
#include "game/support/InventoryPanelData.h"
#include "guitools/GUIFontTool.h"
#include "quest/support/InventoryData.h"
#include "quest/support/ScreenData.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneVariableManager.h"
#include "tools/fontbaker/FontBaker.h"

namespace GameTest {

using namespace LumoraEngine;
namespace fs = std::filesystem;

void HUDFixture::SetUp()
{
    UIFixture::SetUp();
    ParticleSystemManager::Instance(new ParticleSystemManager());
    SceneTools::HoveredLayerRegistry::Instance().Clear();
    data = std::make_unique<TheGame::GameData>();
    const fs::path base = folder->Path();
    const fs::path textFolder = base / "data" / "texts";
    // Each writer brings its own text table and font list: the tables are kept apart, the lists joined.
    QuestTest::WriteScreenData(base, *data);
    // Renamed before the inventory writer runs, which would otherwise overwrite this table with
    // its own texts.xml.
    fs::rename(textFolder / "texts.xml", textFolder / "screens.xml");
    WriteInventoryPanelData(base, *data);
    fs::rename(textFolder / "texts.xml", textFolder / "inventory.xml");
    // Written after both writers, so this list, with four names mapped to the demo font, replaces
    // whatever list they left.
    FontBaker::WriteFontList(base / "data" / "fonts" / "fonts.xml",
                             {{"demo", "demo"}, {"hud", "demo"}, {"inventory_item_name", "demo"}, {"comment_box", "demo"},
                              {"map_location_title", "map_location_title"}});
    // Created only after the final font list exists.
    m_hudFonts = std::make_unique<GUITools::GUIFontTool>();
    // The HUD's name text holds the profile-name placeholder twice in one string.
    folder->Write("data/texts/hud.xml", "<texts><hud><name text='%PROFILE_NAME% is %PROFILE_NAME%'/></hud>"
                                        "<gameplay><ui><profile_name text='Player: %PROFILE_NAME%'/></ui></gameplay></texts>");
    // All three tables go into the inherited text tool, in the order screens, inventory, hud.
    for (const char* file : {"screens", "inventory", "hud"}) {
        texts->LoadTextFile(std::string("data\\texts\\") + file + ".xml");
    }
    // The pictures of the UI bar's parts, the comment box and the runes, in the game's keeper.
    const struct {
        const char* shader;
        const char* file;
        Color colour;
    } pictures[] = {
        {"ui/part", "part", Color(1.0f, 1.0f, 0.0f, 1.0f)},
        {"gameplay/ui/comment_box", "comment_box", Color(0.0f, 0.5f, 0.0f, 1.0f)},
        {"gameplay/ui/hint/hint_runes", "hint_runes", Color(1.0f, 0.0f, 1.0f, 1.0f)},
    };
    for (const auto& picture : pictures) {
        ShaderDescriptor material;
        material.AddTexture(std::string("data\\ho\\") + picture.file, false, true);
        data->DeclareShader(picture.shader, material, false, false, -1, false, true);
    }
    folder->Write("data/inventory/inventory.xml", QuestTest::kInventoryXml);
    data->LoadExtraStep(-1);

    // Copies the score tables from the demo data tree, two directories above LM_TEST_DATA's
    // parent, into the scratch tree.
    for (const char* file : {"score.xml", "score_settings.xml"}) {
        fs::create_directories(base / "data" / "score_system");
        fs::copy_file(fs::path(LM_TEST_DATA).parent_path().parent_path() / "demo" / "data" / "score_system" / file,
                      base / "data" / "score_system" / file);
    }
    // The scenes are written before the parent window is created and before any HUD loads them.
    WriteUIScene(HUDScene());
    WriteDescriptionScene(DescriptionScene());
    parent = gui->CreateChildWindow(nullptr);
    MessageManager::Instance()->ClearMessages();
}

void HUDFixture::TearDown()
{
    // The profile and the game data are released before the registry is cleared and the base
    // teardown runs.
    profile.reset();
    data.reset();
    m_hudFonts.reset();
    SceneTools::HoveredLayerRegistry::Instance().Clear();
    ParticleSystemManager::Instance(new ParticleSystemManager());
    UIFixture::TearDown();
}

std::string HUDFixture::HUDScene(bool locationName)
{
    // The HUD layers are inserted just before the first "<bonus_container" of the UI scene; if
    // that text were absent, find would yield npos and insert would throw std::out_of_range.
    std::string scene = UIScene();
    std::string own = "<engene_profile_name_parent><engene_profile_name type='text_label' size='300,20' font='demo' "
                      "text='hud/name'/><engene_profile_name_box/></engene_profile_name_parent>";
    if (locationName) {
        own += "<scene_name_parrent><off_set_parrent><scene_name_text type='text_label' size='300,20' font='demo'/>"
               "</off_set_parrent></scene_name_parrent>";
    }
    scene.insert(scene.find("<bonus_container"), own);
    return scene;
}

void HUDFixture::MakeProfile(const std::wstring& name, int part)
{
    // A new profile stored under the scratch folder's "user" directory, activated and set to the
    // given part.
    profile = std::make_unique<TheGame::Profile>(TheGame::Profile::ModeNew, name, folder->Wide() + L"/user", false);
    profile->Activate(true);
    profile->SetGamePart(part);
    // Sets the profile's current place to "hall".
    profile->GetSceneVariableManager()->SetVariable("_current_place", "hall");
}

std::unique_ptr<TheGame::HUDManager> HUDFixture::MakeHUD()
{
    // Built with null for its first and fourth arguments, over the fixture's sounds, profile, data
    // and texts, inside the parent window; Load is then called once.
    auto hud = std::make_unique<TheGame::HUDManager>(nullptr, sounds.get(), profile.get(), nullptr, data.get(),
                                                     texts.get(), parent);
    hud->Load();
    return hud;
}

} // namespace GameTest

/*
 * Builds the inventory tests' world on top of the GUI fixture and gives tests short ways to drive
 * it. SetUp installs a particle system manager and a fresh sprite manager, then points a new file
 * manager at a scratch folder. It then writes the item resources and registers them in the keeper,
 * loads a text table, creates a variable store and parses the item list and the count label's
 * description. MakeManager hands raw pointers to these fixture-owned objects to an
 * InventoryItemManager, so any manager it returns must be gone before TearDown. Step and DrawFrame
 * advance and render one frame; TearDown releases the keeper and fonts before replacing the file
 * manager and deleting the folder.
 */
#include "quest/support/InventoryFixture.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileManager.h"
#include "engine/render/CameraManager.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystemManager.h"
#include "gametools/DataKeeper.h"
#include "gametools/SpriteManager.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "guitools/GUIFontTool.h"
#include "guitools/GUITextTool.h"
#include "tools/fontbaker/DemoFonts.h"
#include "quest/InventoryItemManager.h"
#include "quest/support/InventoryData.h"
#include "quest/support/QuestFixture.h"
#include "scene/SceneVariableManager.h"

namespace QuestTest {

using namespace LumoraEngine;


void InventoryFixture::SetUp()
{
    // The base fixture runs first so that gui and rs exist before the managers below are installed
    // over them.
    GUIFixture::SetUp();
    ParticleSystemManager::Instance(new ParticleSystemManager());
    services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
    folder = std::make_unique<LumoraTest::ScratchFolder>("inventory");
    // Everything read later in SetUp (the written data, the text file, the font) is resolved
    // through this file manager, so it has to be installed before those steps.
    FileManager::Instance(new FileManager(folder->Wide(), L"", false));

    keeper = std::make_unique<GameTools::DataKeeper>();
    WriteInventoryData(folder->Path(), *keeper);

    folder->Write("data/texts/texts.xml",
                  "<texts><gameplay><inventory_items><map text='Old map'/></inventory_items></gameplay>"
                  "<custom><apple text='Red apple'/></custom></texts>");
    texts = std::make_unique<GUITools::GUITextTool>();
    // Engine paths use backslashes, while folder->Write above takes "/" between names.
    texts->LoadTextFile("data\\texts\\texts.xml");
    variables = std::make_unique<SceneTools::SceneVariableManager>();

    GameTools::XMLParser parser;
    GameTools::XMLNode<char>* root = nullptr;
    parser.ParseString(kInventoryXml, root);
    // ParseString leaves ownership of a raw root with the caller; items takes it over, and root is
    // cleared so the same variable can receive the count label's parse below.
    items.reset(root);
    root = nullptr;
    // The count label's font, baked from a TrueType file.
    FontBaker::WriteDemoFonts(folder->Path());
    fonts = std::make_unique<GUITools::GUIFontTool>();
    parser.ParseString("<count type='text_label' position='0 0' size='64 24' font='demo' text_color='0 0 0 1' "
                       "alignment_h='right' alignment_v='bottom'/>",
                       root);
    countLabel.reset(root);
    // The setup steps may log. Clearing the log here lets a test's LogLines see only what the test
    // itself caused.
    MessageManager::Instance()->ClearMessages();
}

void InventoryFixture::TearDown()
{
    // The keeper and fonts are released while the file manager still reads from the scratch
    // folder. Only after that are the managers replaced and the folder deleted.
    keeper.reset();
    fonts.reset();
    services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
    FileManager::Instance(new FileManager(L"", L"", false));
    folder.reset();
    GUIFixture::TearDown();
}

const GameTools::XMLNode<char>& InventoryFixture::Item(const std::string& name) const
{
    const GameTools::XMLNode<char>* node = items->GetChildByName(name);
    if (node == nullptr) {
        // A name with no element throws rather than returning null, so a misspelt item fails the
        // test at the lookup.
        throw std::runtime_error("no item " + name);
    }
    return *node;
}

std::unique_ptr<QuestEngine::InventoryItemManager> InventoryFixture::MakeManager(const std::string& item)
{
    // The manager borrows the fixture's item element, count label, keeper, texts and variables
    // without owning them.
    return std::make_unique<QuestEngine::InventoryItemManager>(Item(item), countLabel.get(), keeper.get(), texts.get(),
                                                               variables.get(), nullptr, nullptr);
}

void InventoryFixture::Step(u32 milliseconds)
{
    // For zero, the global timer is stopped for the length of one 1 ms frame and then restored to
    // normal speed. The frame's updates still run while game time does not advance.
    if (milliseconds == 0) {
        // A paused global timer: the frames go on, the game time stands.
        TimerManager::Instance()->SetSpeed(0.0f);
        StepFrame(1);
        TimerManager::Instance()->SetSpeed(1.0f);
    } else {
        StepFrame(milliseconds);
    }
    // The GUI and models are updated after the clock moves, so they see the new frame time.
    gui->Update();
    ModelManager::Instance()->Update();
}

D3D8Test::Image InventoryFixture::DrawFrame()
{
    // The blue clear colour matches kBlue, so pixels left uncovered read as 0xFF0000FF.
    rs->SetClearColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
    gui->Render();
    // The camera and particle updates come before the model pass, and the model pass updates,
    // renders and presents before the presented frame is read back.
    CameraManager::Instance()->Update();
    ParticleSystemManager::Instance()->Update();
    ModelManager::Instance()->Update();
    ModelManager::Instance()->Render();
    ModelManager::Instance()->Present();
    return D3D8Test::ReadPresentedFrame(rs->GetDevice());
}

std::vector<std::string> InventoryFixture::LogLines(int level) { return LoggedLines(level); }

} // namespace QuestTest

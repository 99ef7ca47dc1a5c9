/*
 * Sets up the inventory panel tests on top of GUIFixture. SetUp installs fresh particle and sprite
 * managers and makes a PanelControls the Controls instance, keeping a pointer to drive its mouse.
 * It roots the file manager at a scratch folder and parses the quest tests' inventory XML into
 * items. WriteData must run before MakeInventory, since the fonts and texts exist only after it,
 * and MakePanel does both. Tests then set input with Point, Press and Release, advance with Frame,
 * and read the script's marked messages with ScriptTrace.
 */
#include "game/support/InventoryPanelFixture.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderManager.h"
#include "gametools/SpriteManager.h"
#include "gametools/xml/XMLParser.h"
#include "quest/InventoryItemManager.h"
#include "quest/InventorySlotBase.h"
#include "quest/support/InventoryData.h"
#include "scene/HoveredLayerRegistry.h"

namespace GameTest {

using namespace LumoraEngine;

void InventoryPanelFixture::SetUp()
{
    GUIFixture::SetUp();
    ParticleSystemManager::Instance(new ParticleSystemManager());
    services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
    SceneTools::HoveredLayerRegistry::Instance().Clear();
    // The fixture keeps this pointer to set the mouse; the same object is handed to
    // Controls::Instance.
    controls = new PanelControls();
    Controls::Instance(controls);
    folder = std::make_unique<LumoraTest::ScratchFolder>("inventory_panel");
    FileManager::Instance(new FileManager(folder->Wide(), L"", false));
    keeper = std::make_unique<GameTools::DataKeeper>();
    variables = std::make_unique<SceneTools::SceneVariableManager>();
    GameTools::XMLNode<char>* root = nullptr;
    // ParseString fills root, and items takes it over.
    GameTools::XMLParser().ParseString(QuestTest::kInventoryXml, root);
    items.reset(root);
    MessageManager::Instance()->ClearMessages();
}

void InventoryPanelFixture::TearDown()
{
    // The inventory goes first, before the keeper, fonts and texts it was built over; a plain
    // Controls then replaces the PanelControls.
    inventory.reset();
    keeper.reset();
    fonts.reset();
    texts.reset();
    SceneTools::HoveredLayerRegistry::Instance().Clear();
    services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
    Controls::Instance(new Controls());
    FileManager::Instance(new FileManager(L"", L"", false));
    folder.reset();
    GUIFixture::TearDown();
}

void InventoryPanelFixture::WriteData(const PanelLayout& layout)
{
    WriteInventoryPanelData(folder->Path(), *keeper, layout);
    // Created after the data is written, because they read the font list and the text table from
    // it.
    fonts = std::make_unique<GUITools::GUIFontTool>();
    texts = std::make_unique<GUITools::GUITextTool>();
    texts->LoadTextFile("data\\texts\\texts.xml");
}

std::unique_ptr<TheGame::Inventory> InventoryPanelFixture::MakeInventory()
{
    // The panel is built in the GUI's middle-layer window, with null for its fifth and last
    // arguments.
    return std::make_unique<TheGame::Inventory>(items.get(), keeper.get(), variables.get(), texts.get(), nullptr,
                                                gui->GetMiddleLayerWindow(), nullptr);
}

void InventoryPanelFixture::MakePanel(std::initializer_list<const char*> names)
{
    WriteData();
    inventory = MakeInventory();
    for (const char* name : names) {
        inventory->AddItem(name)->GetItemManager()->Return();
    }
}

// Converts GUI units to client coordinates before handing the position to the controls.
void InventoryPanelFixture::Point(const Vector2& position) { controls->SetCursorPosition(gui->GUIToClient(position)); }

void InventoryPanelFixture::Press() { controls->SetMouse(true, true); }

void InventoryPanelFixture::Release() { controls->SetMouse(false, false); }

// EndFrame comes last, so a press is seen by the GUI and the panel in this frame before it ends.
void InventoryPanelFixture::Frame(u32 milliseconds, bool paused)
{
    StepFrame(milliseconds);
    gui->Update();
    inventory->Update(paused);
    ShaderManager::Instance()->Update();
    ModelManager::Instance()->Update();
    controls->EndFrame();
}

void InventoryPanelFixture::Frames(int count, u32 milliseconds, bool paused)
{
    for (int i = 0; i < count; ++i) {
        Frame(milliseconds, paused);
    }
}

Vector2 InventoryPanelFixture::SlotCentre(size_t index) const
{
    // at() throws std::out_of_range for a bad index. A slot at (50, 10) with a 65 x 64 size has
    // its centre at (82.5, 42).
    const QuestEngine::InventorySlotBase* slot = inventory->GetSlots().at(index);
    return slot->GetAbsolutePosition() + inventory->GetSlotSize() * 0.5f;
}

std::string InventoryPanelFixture::ScriptTrace()
{
    MessageManager* log = MessageManager::Instance();
    std::string trace;
    // Only messages starting with '@' count, with the marker stripped: "@open" then "@close" give
    // "open close". Afterwards the whole log is cleared, unmarked lines included.
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        const std::string text = WideToString(log->GetMessage(i).text);
        if (!text.empty() && text[0] == '@') {
            trace += (trace.empty() ? "" : " ") + text.substr(1);
        }
    }
    log->ClearMessages();
    return trace;
}

} // namespace GameTest

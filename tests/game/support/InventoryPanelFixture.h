#pragma once

// The inventory panel over the GUI tests' software device: the panel's data tree in a scratch folder
// (InventoryPanelData.h), a data keeper, texts, fonts, a gameplay store, input whose mouse button and
// pointer the test sets, and frames of a fake frame time.

#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/platform/Controls.h"
#include "game/play/inventory/Inventory.h"
#include "game/support/InventoryPanelData.h"
#include "gametools/DataKeeper.h"
#include "gametools/xml/XMLNode.h"
#include "gui/support/GUIFixture.h"
#include "guitools/GUIFontTool.h"
#include "guitools/GUITextTool.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

namespace GameTest {

// Input whose left mouse button the test holds and presses.
class PanelControls : public LumoraEngine::Controls {
public:
    void SetMouse(bool down, bool pressed)
    {
        m_down["MOUSE1"] = down;
        m_pressed["MOUSE1"] = pressed;
    }
};

class InventoryPanelFixture : public GUITest::GUIFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The data tree with that layout; then the panel.
    void WriteData(const PanelLayout& layout = PanelLayout());
    std::unique_ptr<TheGame::Inventory> MakeInventory();
    // Writes the data and makes the panel; items added in order.
    void MakePanel(std::initializer_list<const char*> items = {});

    // The pointer in GUI units (takes effect at the next frame's GUI update).
    void Point(const LumoraEngine::Vector2& position);
    // The button goes down in the next frame and stays down / is released.
    void Press();
    void Release();
    // One frame: the clock, the GUI, the panel, the models; the frame's presses end.
    void Frame(LumoraEngine::u32 milliseconds = 100, bool paused = false);
    void Frames(int count, LumoraEngine::u32 milliseconds = 100, bool paused = false);
    // The centre of the slot window of that index.
    LumoraEngine::Vector2 SlotCentre(size_t index) const;
    // The "@..." lines the panel's script wrote since the last call, joined by blanks.
    static std::string ScriptTrace();

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    std::unique_ptr<GameTools::DataKeeper> keeper;
    std::unique_ptr<GUITools::GUIFontTool> fonts;
    std::unique_ptr<GUITools::GUITextTool> texts;
    std::unique_ptr<SceneTools::SceneVariableManager> variables;
    std::unique_ptr<GameTools::XMLNode<char>> items;
    std::unique_ptr<TheGame::Inventory> inventory;
    PanelControls* controls = nullptr;
};

} // namespace GameTest

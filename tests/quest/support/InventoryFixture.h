#pragma once

// The inventory over the GUI tests' software device: a data tree with "inventory.xml" (below), solid
// pictures for icons, big pictures and parts, a morph-animated quad of 31 frames as the big pictures'
// model, the flight trail's particle file, a text table, a data keeper holding all of it, a gameplay
// variable store and the count label's description with a baked font; a frame step with a fake frame
// time.

#include <memory>
#include <string>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "engine/core/MathTypes.h"
#include "gametools/DataKeeper.h"
#include "gametools/xml/XMLNode.h"
#include "gui/support/GUIFixture.h"
#include "guitools/GUIFontTool.h"
#include "guitools/GUITextTool.h"
#include "quest/InventoryItemManager.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

namespace QuestTest {

class InventoryFixture : public GUITest::GUIFixture {
protected:
    static constexpr LumoraEngine::u32 kRed = 0xFFFF0000u;
    static constexpr LumoraEngine::u32 kGreen = 0xFF00FF00u;
    static constexpr LumoraEngine::u32 kBlue = 0xFF0000FFu;

    void SetUp() override;
    void TearDown() override;

    // The element of an item in the parsed "inventory.xml".
    const GameTools::XMLNode<char>& Item(const std::string& name) const;
    std::unique_ptr<QuestEngine::InventoryItemManager> MakeManager(const std::string& item);
    // Advances the fake clock (0: a paused global timer) and runs the models' update.
    void Step(LumoraEngine::u32 milliseconds);
    // Draws the GUI and reads the presented frame back (blue background).
    D3D8Test::Image DrawFrame();
    static std::vector<std::string> LogLines(int level);

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    std::unique_ptr<GameTools::DataKeeper> keeper;
    std::unique_ptr<GUITools::GUIFontTool> fonts;
    std::unique_ptr<GUITools::GUITextTool> texts;
    std::unique_ptr<SceneTools::SceneVariableManager> variables;
    std::unique_ptr<GameTools::XMLNode<char>> items;
    std::unique_ptr<GameTools::XMLNode<char>> countLabel;
};

} // namespace QuestTest

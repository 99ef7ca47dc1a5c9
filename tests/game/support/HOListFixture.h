#pragma once

// Hidden-object item lists over the GUI tests' software device: a scratch data tree with a text
// table for the groups of the scene "hall", solid pictures for the cross-out strike and the
// silhouettes in one data keeper, a gameplay variable store, a silent game sound manager, and list
// scenes and item-groups files written by the tests. Frames advance a fake clock.

#include <memory>
#include <string>

#include "compat/d3d8/D3D8Test.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gui/support/GUIFixture.h"
#include "guitools/GUIFontTool.h"
#include "guitools/GUITextTool.h"
#include "quest/GroupManager.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

namespace TheGame {
class GroupsDisplayList;
}

namespace GameTest {

class HOListFixture : public GUITest::GUIFixture {
protected:
    // The silhouette pictures' size: wider than high, so a fit to a square cell leaves bands.
    static constexpr float kSilhouetteWidth = 32.0f;
    static constexpr float kSilhouetteHeight = 16.0f;

    void SetUp() override;
    void TearDown() override;

    // Item elements of groups "g<first>" ... "g<first + count - 1>", items per group each, with the
    // extra attributes on every element.
    static std::string Items(unsigned count, unsigned itemsPerGroup, const std::string& attributes = "",
                             unsigned first = 0);
    // An item-groups file of the scene "hall" with the root's attributes and the item elements.
    std::unique_ptr<QuestEngine::GroupManager> Groups(const std::string& items, const std::string& rootAttributes = "");
    // Marks every item of group "g<index>" found.
    static void Finish(QuestEngine::GroupManager& list, unsigned index);

    // A list scene: "info" layers, then "parent" with "selection" and "slide_parent/background"
    // holding the background layers (by default the titles area and the label).
    static std::string ListScene(const std::string& info, const std::string& background = DefaultBackground());
    static std::string DefaultBackground();
    // Writes the scene the display reads (plain or silhouette list).
    void WriteListScene(const std::string& text, bool silhouettes = false) const;

    // A display of the list with its scene in a fresh parent window, laid out.
    std::unique_ptr<TheGame::GroupsDisplayList> MakeDisplay(QuestEngine::GroupManager& list);
    // Advances the fake clock and updates the display.
    void Frame(TheGame::GroupsDisplayList& display, LumoraEngine::u32 milliseconds = 50, bool paused = false);
    // Draws the GUI over a blue background and reads the presented frame back.
    D3D8Test::Image DrawFrame();
    // Bakes the demo fonts into the data tree and loads them.
    void LoadFonts();
    // Engine sounds that record their plays (GUITest::TakePlayedSounds), with the cross-out sound.
    void InstallSounds();
    // A solid picture "data\ho\<file>.png" declared in the keeper as the shader.
    void DeclarePicture(const char* shader, const char* file, int width, int height, const LumoraEngine::Color& color);

    std::unique_ptr<LumoraTest::ScratchFolder> folder;
    std::unique_ptr<GameTools::DataKeeper> keeper;
    std::unique_ptr<GUITools::GUITextTool> texts;
    std::unique_ptr<SceneTools::SceneVariableManager> variables;
    std::unique_ptr<GameTools::GameSoundManager> sounds;

private:
    std::unique_ptr<GUITools::GUIFontTool> m_fonts;
};

} // namespace GameTest

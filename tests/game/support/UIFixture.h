#pragma once

// The in-game UI bar and its widgets over the item lists' fixture: pictures for the bar's parts,
// the comment box and the runes, dialog texts, a small UI scene and description scene written by
// the tests, and controls whose key presses the tests set frame by frame.

#include <initializer_list>
#include <memory>
#include <string>

#include "game/support/HOListFixture.h"
#include "quest/LogicFrameState.h"
#include "quest/support/QuestFixture.h"

namespace TheGame {
class UI;
}

namespace GameTest {

class UIFixture : public HOListFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The UI scene's layers; the named layer (a top-level layer or "bonus_<n>") is left out.
    static std::string UIScene(const std::string& without = "");
    // The description scene; the text layer's type attribute is given.
    static std::string DescriptionScene(const std::string& textType = "type='text_label'");
    void WriteUIScene(const std::string& text) const;
    void WriteDescriptionScene(const std::string& text) const;

    // The bar over the default scenes (unless the test wrote its own) in a fresh window.
    std::unique_ptr<TheGame::UI> MakeUI();
    // Advances the fake clock, the GUI and the bar; the keys pressed for this frame only.
    void Frame(TheGame::UI& ui, LumoraEngine::u32 milliseconds = 50,
               const QuestEngine::LogicFrameState& state = QuestEngine::LogicFrameState(),
               std::initializer_list<const char*> keys = {});
    // Bakes the demo fonts with "comment_box" as another name of the demo font.
    void LoadUIFonts();

    QuestTest::PressingControls* controls = nullptr;
    LumoraEngine::GUIWindow* hud = nullptr;

private:
    std::unique_ptr<GUITools::GUIFontTool> m_uiFonts;
};

} // namespace GameTest

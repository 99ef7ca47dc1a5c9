#pragma once

// The HUD manager over the data of its widgets: the inventory panel's tree, the diary and map of the
// quest tests' map world, the UI bar's scene (with a location-name layer and a profile-name label
// unless a test writes its own), the demo tree's score tables, a game profile in a scratch user
// folder and the game's resource keeper.

#include <memory>
#include <string>

#include "game/support/UIFixture.h"

namespace TheGame {
class GameData;
class HUDManager;
class Profile;
} // namespace TheGame

namespace GameTest {

class HUDFixture : public UIFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The UI scene with the HUD's own layers added to the UI bar's.
    static std::string HUDScene(bool locationName = true);
    // A new profile named name, active in the part (0 main, 1 bonus).
    void MakeProfile(const std::wstring& name, int part = 0);
    // A HUD over the profile in the parent window, loaded once as the game-logic handler does.
    std::unique_ptr<TheGame::HUDManager> MakeHUD();

    std::unique_ptr<TheGame::GameData> data;
    std::unique_ptr<TheGame::Profile> profile;
    LumoraEngine::GUIWindow* parent = nullptr;

private:
    std::unique_ptr<GUITools::GUIFontTool> m_hudFonts;
};

} // namespace GameTest

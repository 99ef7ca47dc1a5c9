#pragma once

#include <memory>
#include <string>

#include "framework/GameHandlerBase.h"

namespace GameFramework {
class ProfileManagerBase;
}
namespace GameTools {
class CreditsScroller;
class GameSoundManager;
} // namespace GameTools
namespace GUITools {
class GUITextTool;
}

namespace TheGame {

class GameData;
class GUIGameUI;

// The credits scroller in the GUI scene's credits window: made when the window opens
// ("_is_in_credits_wnd"; "final" for the end of the game), asks once to close the window when the
// last line has passed, and is deleted when the window closes.
class GameHandlerGameCredits : public GameFramework::GameHandlerBase {
public:
    GameHandlerGameCredits(GUIGameUI* ui, GameTools::GameSoundManager* sounds, GameData* resources,
                           GameFramework::ProfileManagerBase* profiles, GUITools::GUITextTool* texts);
    ~GameHandlerGameCredits() override;

    void Update() override;
    std::string GetName() const override { return "GameHandlerGameCredits"; }

    GameTools::CreditsScroller* GetScroller() const { return m_scroller.get(); }
    bool IsCloseRequested() const { return m_closeRequested; }

private:
    GUIGameUI* m_ui;
    GUITools::GUITextTool* m_texts;
    std::unique_ptr<GameTools::CreditsScroller> m_scroller;
    bool m_closeRequested = false;
};

} // namespace TheGame

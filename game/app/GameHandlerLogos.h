#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "framework/GameHandlerBase.h"

namespace LumoraEngine {
class GUIWindow;
}
namespace GameTools {
class GameSoundManager;
}
namespace GameFramework {
class Logo;
}

namespace TheGame {

class GameMainMenu;
class MusicManager;

// The splash logos "logos\N_logo_big", N = 0 to 9: a picture where ".jpg" exists, else a video where
// ".ogv" exists (its sound "logos/backN_logo_big"), shown one after the other under a black overlay
// that fades away (0.5 s), stays until the logo ends or a click, and fades back; after the last one
// "_activate_main_menu" becomes "1" and the overlay fades out over a second. With the skip-menus
// marker the handler starts finished. A click that skips a logo is not a click on the menu: the menu,
// which shows itself over the leaving overlay, takes input once no click has come for half a second.
class GameHandlerLogos : public GameFramework::GameHandlerLogosBase {
public:
    static constexpr int MaxLogos = 10;
    enum State : LumoraEngine::i32 { Revealing = 0, Showing = 1, Covering = 2, Leaving = 3, Done = 4 };

    GameHandlerLogos(GameMainMenu* menu, MusicManager* music, GameTools::GameSoundManager* sounds);
    ~GameHandlerLogos() override;

    void Update() override;
    std::string GetName() const override { return "GameHandlerLogos"; }

    LumoraEngine::i32 GetState() const { return m_state; }
    bool IsFinished() const { return m_state == Done; }
    size_t GetLogoCount() const { return m_logos.size(); }
    size_t GetLogoIndex() const { return m_index; }
    GameFramework::Logo* GetCurrentLogo() const { return m_current; }
    LumoraEngine::GUIWindow* GetBackdrop() const { return m_backdrop; }
    LumoraEngine::GUIWindow* GetOverlay() const { return m_overlay; }

private:
    // Stops the current logo and starts the next; false past the last one.
    bool NextLogo();
    void Release();

    GameMainMenu* m_menu;
    GameTools::GameSoundManager* m_sounds;
    LumoraEngine::GUIWindow* m_backdrop = nullptr;
    LumoraEngine::GUIWindow* m_overlay = nullptr;
    std::vector<std::unique_ptr<GameFramework::Logo>> m_logos;
    GameFramework::Logo* m_current = nullptr;
    size_t m_index = 0;
    LumoraEngine::i32 m_state = Revealing;
    // The menu takes no input until the logos leave and their last click is half a second old.
    bool m_menuGated = false;
    bool m_clickSeen = false;
    LumoraEngine::u32 m_lastClickTick = 0;
};

} // namespace TheGame

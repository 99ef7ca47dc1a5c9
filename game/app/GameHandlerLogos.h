#pragma once

#include <memory>
#include <string>
#include <vector>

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

// The splash logos "logos\N_logo_big", N = 0 to 9: a picture where ".jpg" exists, else a video where
// ".ogv" exists (its sound "logos/backN_logo_big"). One is active at a time; the next starts once it
// reports finished. Fades, the skip click and the main-menu request come with the menus.
class GameHandlerLogos : public GameFramework::GameHandlerLogosBase {
public:
    static constexpr int MaxLogos = 10;

    GameHandlerLogos(LumoraEngine::GUIWindow* parent, GameTools::GameSoundManager* sounds);
    ~GameHandlerLogos() override;

    void Update() override;
    std::string GetName() const override { return "GameHandlerLogos"; }

    // Every logo has been shown (at once when the data has none).
    bool IsFinished() const { return m_current >= m_logos.size(); }
    size_t GetLogoCount() const { return m_logos.size(); }
    GameFramework::Logo* GetCurrentLogo() const;

private:
    std::vector<std::unique_ptr<GameFramework::Logo>> m_logos;
    size_t m_current = 0;
    bool m_started = false;
};

} // namespace TheGame

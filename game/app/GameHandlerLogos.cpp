#include "game/app/GameHandlerLogos.h"

#include "engine/render/RenderFiles.h"
#include "framework/Logo.h"

namespace TheGame {

GameHandlerLogos::GameHandlerLogos(LumoraEngine::GUIWindow* parent, GameTools::GameSoundManager* sounds)
{
    for (int n = 0; n < MaxLogos; ++n) {
        const std::string name = "logos\\" + std::to_string(n) + "_logo_big";
        const std::string sound = "logos/back" + std::to_string(n) + "_logo_big";
        if (LumoraEngine::DataFileExists(name + ".jpg")) {
            m_logos.push_back(std::make_unique<GameFramework::Logo>(name, sound, false, parent, sounds));
        } else if (LumoraEngine::DataFileExists(name + ".ogv")) {
            m_logos.push_back(std::make_unique<GameFramework::Logo>(name, sound, true, parent, sounds));
        }
    }
}

GameHandlerLogos::~GameHandlerLogos() = default;

GameFramework::Logo* GameHandlerLogos::GetCurrentLogo() const
{
    return m_current < m_logos.size() ? m_logos[m_current].get() : nullptr;
}

void GameHandlerLogos::Update()
{
    GameHandlerLogosBase::Update();
    GameFramework::Logo* logo = GetCurrentLogo();
    if (logo == nullptr) {
        return;
    }
    if (!m_started) {
        // A video reports finished until it plays: it is activated before it is asked.
        logo->SetActive(true);
        m_started = true;
    }
    logo->Update();
    if (!logo->IsFinished()) {
        return;
    }
    logo->SetActive(false);
    m_logos[m_current].reset();
    ++m_current;
    m_started = false;
    if (GameFramework::Logo* next = GetCurrentLogo()) {
        next->SetActive(true);
        m_started = true;
    }
}

} // namespace TheGame

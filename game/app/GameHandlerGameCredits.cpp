/*
 * Runs a credits scroller while the UI's credits window is open. The scroller is made on the first
 * update with the window open, updated and shown on later updates, and dropped when the window
 * closes. When the scroll finishes, it asks the UI once to close the window.
 */
#include "game/app/GameHandlerGameCredits.h"

#include "game/session/GUIGameUI.h"
#include "gametools/CreditsScroller.h"

using namespace LumoraEngine;

namespace TheGame {

// The sounds, resources and profiles are accepted but not kept.
GameHandlerGameCredits::GameHandlerGameCredits(GUIGameUI* ui, GameTools::GameSoundManager* /*sounds*/, GameData* /*resources*/,
                                               GameFramework::ProfileManagerBase* /*profiles*/,
                                               GUITools::GUITextTool* texts)
    : m_ui(ui), m_texts(texts)
{
}

GameHandlerGameCredits::~GameHandlerGameCredits() = default;

void GameHandlerGameCredits::Update()
{
    GameHandlerBase::Update();
    if (!m_ui->IsCreditsWindowOpen()) {
        // Dropping the scroller on close means the next opening starts from the top, with the
        // final-credits flag read again.
        m_scroller.reset();
        return;
    }
    // The update that makes the scroller returns without advancing it, so scrolling begins on the
    // next frame.
    if (m_scroller == nullptr) {
        GameTools::CreditsScrollerSettings settings;
        settings.speed = 50.0f;
        settings.loop = false;
        settings.showEndTitle = m_ui->IsFinalCredits();
        settings.fadeInHeight = 30.0f;
        settings.fullHeight = 480.0f;
        settings.fadeOutHeight = 30.0f;
        settings.titleSpacing = 0.0f;
        settings.lineSpacing = 0.0f;
        settings.blockGap = 80.0f;
        settings.titleFont = "credits_title";
        settings.textFont = "credits_line";
        m_scroller = std::make_unique<GameTools::CreditsScroller>(settings, m_texts, Vector2(560.0f, 30.0f),
                                                                  m_ui->GetCreditsWindow());
        m_closeRequested = false;
        return;
    }
    m_scroller->Update();
    m_scroller->SetVisible(true);
    // m_closeRequested sends the close request only once per showing; a new scroller resets it.
    if (m_scroller->IsFinished() && !m_closeRequested) {
        m_ui->RequestCloseCredits();
        m_closeRequested = true;
    }
}

} // namespace TheGame

/*
 * Plays a full-screen penalty video, made of a colour stream and an alpha stream, in its own child
 * window, with a sound on start. Update keeps the active flag in step with playback and hides the
 * picture when the video ends.
 */
#include "game/play/hud/RapidClickPenalty.h"

#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/GameSoundManager.h"
#include "gametools/VideoPlayer.h"

namespace TheGame {

using namespace LumoraEngine;

RapidClickPenalty::RapidClickPenalty(GameTools::DataKeeper*, GUIWindow* parent, GameTools::GameSoundManager* sounds)
    : m_sounds(sounds)
{
    GUIManager* gui = GUIManager::Instance();
    m_window = gui->CreateChildWindow(parent);
    m_window->SetPosition(Vector2(0.0f, 0.0f));
    m_window->SetVisible(true);
    GameTools::VideoPlayerFiles files;
    files.diffuse = kVideo;
    files.alpha = kAlphaVideo;
    m_player = std::make_unique<GameTools::VideoPlayer>(files, nullptr, Vector2(0.0f, 0.0f), gui->GetVirtualSize(),
                                                        m_window);
    // Hidden until started: a player shows its picture once the video has loaded.
    m_player->SetVisible(false);
    m_window->SetLayer(-100);
}

RapidClickPenalty::~RapidClickPenalty()
{
    // The player was built on m_window, so it is released before that window is destroyed. The
    // manager may already be gone at shutdown, and then the window is left alone.
    m_player.reset();
    if (GUIManager* gui = GUIManager::Instance()) {
        gui->DestroyWindow(m_window);
    }
}

void RapidClickPenalty::SetActive(bool on)
{
    m_active = on;
    if (on) {
        m_player->SetVisible(true);
        m_player->Play();
        if (m_sounds != nullptr) {
            m_sounds->PlaySound(kSound, false, 0.0f);
        }
    } else {
        m_player->SetVisible(false);
        m_player->Stop();
    }
}

void RapidClickPenalty::Update()
{
    if (m_active) {
        // Polling IsPlaying drops the flag on the frame the video ends, even without
        // SetActive(false).
        m_active = m_player->IsPlaying();
        if (!m_active) {
            m_player->SetVisible(false);
        }
    }
    // The player is updated every frame, whether active or not.
    m_player->Update();
}

bool RapidClickPenalty::IsPlaying() const { return m_player->IsPlaying(); }

} // namespace TheGame

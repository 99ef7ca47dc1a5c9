/*
 * Drives the game's music box each frame, after the base handler's own update. On the frame the
 * menu loads, it starts the menu playlist once and does nothing else. Afterwards the menu branch
 * handles the activation request, the extras pause, the data's playlist change and the credits.
 * The level branch follows the music manager's playlist name and mute flag. m_menuMusic is shared
 * by both branches: it is set when menu music starts and cleared when the level takes over or the
 * credits end, so menu music can start again.
 */
#include "game/app/GameHandlerSounds.h"

#include "game/session/GUIGameUI.h"
#include "game/session/GameMainMenu.h"
#include "game/session/GameVariables.h"
#include "game/session/MusicManager.h"
#include "gametools/MusicBox.h"

namespace TheGame {

namespace {

// The previous playlist leaves with the box's switch fade, the new one starts with its play fade.
GameTools::MusicPlayOptions Faded()
{
    GameTools::MusicPlayOptions options;
    options.pausePrevious = true;
    return options;
}

// Used where the playlist must change at once: the data's request and the final credits.
GameTools::MusicPlayOptions Immediate()
{
    GameTools::MusicPlayOptions options;
    options.immediate = true;
    return options;
}

} // namespace

GameHandlerSounds::GameHandlerSounds(GameMainMenu* menu, GUIGameUI* ui, GameTools::GameSoundManager* sounds,
                                     MusicManager* music)
    : GameHandlerSoundsBase(sounds), m_menu(menu), m_ui(ui), m_music(music)
{
    m_menu->BindVariable(GameVars::kChangePlaylist, m_changePlaylist);
}

void GameHandlerSounds::Update()
{
    GameHandlerSoundsBase::Update();
    if (m_menu->IsLoadedThisFrame()) {
        if (!m_menuMusic) {
            GetMusicBox()->PlayPlaylist(MenuPlaylist, Faded());
            m_menuMusic = true;
        }
        return;
    }
    if (m_menu->IsLoaded()) {
        UpdateMenus();
    } else {
        UpdateLevel();
    }
}

void GameHandlerSounds::UpdateMenus()
{
    GameTools::MusicBox* box = GetMusicBox();
    if (!m_menuMusic && m_menu->GetVariable(GameVars::kActivateMainMenu).find("ok") != std::string::npos) {
        box->PlayPlaylist(MenuPlaylist, Faded());
        m_menuMusic = true;
    }
    if (m_menu->IsInExtrasWindow()) {
        if (box->IsPlaying()) {
            // Only music that is playing gets paused, and the flag records it, so leaving the
            // window resumes only what this handler paused.
            box->SetPlaying(false, 1.0f);
            m_pausedForExtras = true;
        }
    } else if (m_pausedForExtras) {
        box->SetPlaying(true, 0.0f);
        m_pausedForExtras = false;
    }
    if (!m_changePlaylist->empty()) {
        box->PlayPlaylist(*m_changePlaylist, Immediate());
        // Emptying the variable serves each request once instead of restarting the playlist every
        // frame.
        m_menu->SetVariable(GameVars::kChangePlaylist, "");
    }
    if (m_ui->IsFinalCredits()) {
        if (!m_creditsMusic) {
            box->PlayPlaylist(CreditsPlaylist, Immediate());
            m_creditsMusic = true;
        }
    } else if (m_creditsMusic) {
        // Clearing m_menuMusic lets the activation check above start the menu playlist again after
        // the credits.
        m_creditsMusic = false;
        m_menuMusic = false;
    }
}

void GameHandlerSounds::UpdateLevel()
{
    GameTools::MusicBox* box = GetMusicBox();
    m_requested = m_music->playlistName;
    // Leaving the menu: the level's playlist, if it names one, replaces the menu music, whatever
    // m_levelPlaylist holds.
    if (m_menuMusic) {
        if (!m_requested.empty()) {
            box->PlayPlaylist(m_requested, Faded());
        }
        m_menuMusic = false;
    } else if (!m_requested.empty() && m_requested != m_levelPlaylist) {
        m_levelPlaylist = m_requested;
        box->PlayPlaylist(m_levelPlaylist, Faded());
    }
    // The music resumes over 0.5 when unmuted and stops over 0.1 while muted; each call is made
    // only when the state has to change.
    if (!m_music->muted) {
        if (!box->IsPlaying()) {
            box->SetPlaying(true, 0.5f);
        }
    } else if (box->IsPlaying()) {
        box->SetPlaying(false, 0.1f);
    }
}

} // namespace TheGame

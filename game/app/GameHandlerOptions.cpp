/*
 * Serves the main menu's options window through a bound request word, following the menu scene's
 * loads. While the scene is unloaded the controls are forgotten. On each new load they are found
 * again and the variable is rebound. Once the window is open, every frame reads the custom-cursor
 * box and applies slider moves. "ok" then commits the check boxes and saves, "default" resets the
 * working values, and "cancel" restores the backup volumes and custom cursors and saves.
 */
#include "game/app/GameHandlerOptions.h"

#include "engine/gui/GUIButton.h"
#include "game/session/GameMainMenu.h"

using namespace LumoraEngine;

namespace TheGame {

GameHandlerOptions::GameHandlerOptions(GameTools::GameSoundManager* sounds, GameMainMenu* menu)
    : GameHandlerOptionsBase(sounds), m_menu(menu),
      m_controls(sounds, {&m_musicVolume, &m_environmentVolume, &m_soundVolume, &m_voiceVolume})
{
    m_menu->BindVariable(RequestVariable, m_request);
}

void GameHandlerOptions::FindControls()
{
    m_controls.Find(*m_menu);
    GameFramework::CustomCursorSwitch = m_customCursors;
}

void GameHandlerOptions::Update()
{
    GameHandlerOptionsBase::Update();
    // Without the menu scene its controls are gone: a word left in the variable waits for the next
    // load.
    if (!m_menu->IsLoaded()) {
        // Forget drops the pointers into the unloaded scene. Resetting the flag makes the first
        // loaded frame find them again.
        m_controls.Forget();
        m_controlsFound = 0;
        return;
    }
    const bool loadedThisFrame = m_menu->IsLoadedThisFrame();
    // Controls are found on the first loaded frame and again after every reload.
    if (m_controlsFound == 0 || loadedThisFrame) {
        FindControls();
        m_controlsFound = 1;
    }
    if (loadedThisFrame) {
        // The binding is redone on every load, before any word is read this frame.
        m_menu->BindVariable(RequestVariable, m_request);
        // The new scene's sliders start at 0: a window left open shows the working copy, so that its
        // first tracked frame moves no volume.
        if (m_request != nullptr && !m_request->empty()) {
            m_controls.Show(m_fullScreen != 0, m_customCursors != 0);
        }
    }
    if (m_request == nullptr || m_request->empty()) {
        return;
    }
    if (*m_request == "1") {
        Open();
        return;
    }
    // The box is read every frame, so a reload's Show and a later "cancel" see the box's latest
    // state.
    m_customCursors = m_controls.GetCustomCursorBox()->IsChecked() ? 1 : 0;
    m_controls.FollowWindowToggle(m_fullScreenSetting);
    m_controls.TrackSliders();
    if (*m_request == "ok") {
        Confirm();
    } else if (*m_request == "default") {
        Reset();
    } else if (*m_request == "cancel") {
        Cancel();
    }
}

void GameHandlerOptions::Open()
{
    m_menu->SetVariable(RequestVariable, "");
    *m_request = "track";
    ReadCurrentSettings();
    // The backup taken here is what Cancel restores.
    m_controls.SaveVolumes(m_backupVolumes);
    m_backupCustomCursors = m_customCursors;
    m_controls.Show(m_fullScreen != 0, m_customCursors != 0);
    GameFramework::CustomCursorSwitch = m_customCursors;
}

void GameHandlerOptions::Confirm()
{
    // Full screen comes from the box only on "ok", and SetFullScreen runs only when the value
    // changes.
    m_fullScreen = m_controls.GetFullScreenBox()->IsChecked() ? 1 : 0;
    if (m_fullScreenSetting != nullptr && *m_fullScreenSetting != (m_fullScreen != 0)) {
        OptionsControls::SetFullScreen(m_fullScreenSetting, m_fullScreen != 0);
    }
    m_customCursors = m_controls.GetCustomCursorBox()->IsChecked() ? 1 : 0;
    OptionsControls::SetCustomCursors(m_customCursors != 0);
    m_controls.SaveSettings();
    GameFramework::CustomCursorSwitch = m_customCursors;
    *m_request = "";
}

void GameHandlerOptions::Reset()
{
    // Full screen and custom cursors wait for "ok".
    ResetToDefaults();
    m_controls.ApplyAllVolumes();
    m_controls.Show(m_fullScreen != 0, m_customCursors != 0);
    *m_request = "track";
}

void GameHandlerOptions::Cancel()
{
    // Only the volumes and custom cursors return to the backup. The full-screen setting is left as
    // it stands.
    m_controls.RestoreVolumes(m_backupVolumes);
    m_customCursors = m_backupCustomCursors;
    m_controls.ApplyAllVolumes();
    OptionsControls::SetCustomCursors(m_customCursors != 0);
    m_controls.SaveSettings();
    *m_request = "";
    GameFramework::CustomCursorSwitch = m_customCursors;
}

} // namespace TheGame

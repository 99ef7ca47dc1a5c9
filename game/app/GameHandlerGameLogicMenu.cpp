/*
 * Serves the in-game options window of the GUI scene through a request word. Update waits for a
 * started scene, then binds the variable and finds the controls once. On "1", Open backs up the
 * volumes and both switches and moves the word to "track". While tracking, slider moves and
 * check-box clicks are applied and saved as they happen. "default" resets and saves, "ok" only
 * clears the word, and "cancel" restores the backup and saves.
 */
#include "game/app/GameHandlerGameLogicMenu.h"

#include "engine/gui/GUIButton.h"
#include "game/session/GUIGameUI.h"

using namespace LumoraEngine;

namespace TheGame {

GameHandlerGameLogicMenu::GameHandlerGameLogicMenu(GameTools::GameSoundManager* sounds, GUIGameUI* ui)
    : GameHandlerOptionsBase(sounds), m_ui(ui),
      m_controls(sounds, {&m_musicVolume, &m_environmentVolume, &m_soundVolume, &m_voiceVolume})
{
}

void GameHandlerGameLogicMenu::Update()
{
    GameHandlerOptionsBase::Update();
    // m_request stays null until the scene exists, so nothing past this block runs before the
    // binding.
    if (m_setUp == 0) {
        if (m_ui == nullptr || !m_ui->IsSceneStarted() || m_ui->GetScene() == nullptr) {
            return;
        }
        m_ui->BindVariable(RequestVariable, m_request);
        m_controls.Find(*m_ui);
        m_setUp = 1;
    }
    if (m_request->empty()) {
        return;
    }
    if (*m_request == "1") {
        Open();
        return;
    }
    // Tracking runs for every word but "1", so a frame carrying "default", "ok" or "cancel" still
    // takes the last slider and box changes before acting on the word.
    m_controls.FollowWindowToggle(m_fullScreenSetting);
    m_controls.TrackSliders();
    GUICheckBox* fullScreen = m_controls.GetFullScreenBox();
    if (fullScreen->WasClicked()) {
        m_fullScreen = fullScreen->IsChecked() ? 1 : 0;
        OptionsControls::SetFullScreen(m_fullScreenSetting, m_fullScreen != 0);
        m_controls.SaveSettings();
    }
    GUICheckBox* customCursors = m_controls.GetCustomCursorBox();
    if (customCursors->WasClicked()) {
        m_customCursors = customCursors->IsChecked() ? 1 : 0;
        OptionsControls::SetCustomCursors(m_customCursors != 0);
        m_controls.SaveSettings();
        // The framework-wide switch follows the working flag.
        FollowCustomCursors();
    }
    if (*m_request == "default") {
        Reset();
    } else if (*m_request == "ok") {
        *m_request = "";
    } else if (*m_request == "cancel") {
        Cancel();
    }
}

void GameHandlerGameLogicMenu::FollowCustomCursors()
{
    GameFramework::CustomCursorSwitch = m_customCursors;
}

void GameHandlerGameLogicMenu::Open()
{
    *m_request = "track";
    // The backup is taken from freshly read settings, so Cancel returns to the values at opening.
    ReadCurrentSettings();
    m_controls.SaveVolumes(m_backupVolumes);
    m_backupFullScreen = m_fullScreen;
    m_backupCustomCursors = m_customCursors;
    m_controls.Show(m_fullScreen != 0, m_customCursors != 0);
    FollowCustomCursors();
}

void GameHandlerGameLogicMenu::Reset()
{
    ResetToDefaults();
    m_controls.ApplyAllVolumes();
    m_controls.Show(m_fullScreen != 0, m_customCursors != 0);
    FollowCustomCursors();
    // Full screen is changed only when the current setting differs from the reset value.
    if (m_fullScreenSetting != nullptr && *m_fullScreenSetting != (m_fullScreen != 0)) {
        OptionsControls::SetFullScreen(m_fullScreenSetting, m_fullScreen != 0);
    }
    OptionsControls::SetCustomCursors(m_customCursors != 0);
    m_controls.SaveSettings();
    *m_request = "track";
}

void GameHandlerGameLogicMenu::Cancel()
{
    // Volumes go back before ApplyAllVolumes, and both switches return to their opening values
    // before the save, so the saved settings match the opening.
    m_controls.RestoreVolumes(m_backupVolumes);
    m_fullScreen = m_backupFullScreen;
    m_controls.ApplyAllVolumes();
    if (m_fullScreenSetting != nullptr && *m_fullScreenSetting != (m_fullScreen != 0)) {
        OptionsControls::SetFullScreen(m_fullScreenSetting, m_fullScreen != 0);
    }
    m_customCursors = m_backupCustomCursors;
    OptionsControls::SetCustomCursors(m_customCursors != 0);
    FollowCustomCursors();
    m_controls.SaveSettings();
    *m_request = "";
}

} // namespace TheGame

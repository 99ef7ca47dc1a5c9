#pragma once

#include <string>

#include "framework/GameHandlerBase.h"
#include "game/app/OptionsControls.h"
#include "game/session/GameVariables.h"

namespace TheGame {

class GameMainMenu;

// The main menu's options window, answering "_engine_track_main_menu_options": "1" (opened) reads the
// settings into the window, "track" (open) applies every slider move to the sound groups at once,
// "ok" applies full screen and custom cursors and saves, "default" shows the defaults (volumes
// applied, the check boxes wait for "ok"), "cancel" restores the volumes and custom cursors of the
// opening and saves. Served only while the menu scene is loaded.
class GameHandlerOptions : public GameFramework::GameHandlerOptionsBase {
public:
    static constexpr const char* RequestVariable = GameVars::kEngineTrackMainMenuOptions;

    GameHandlerOptions(GameTools::GameSoundManager* sounds, GameMainMenu* menu);

    void Update() override;
    std::string GetName() const override { return "GameHandlerOptions"; }

    // The six controls of the menu scene, each slider with 1001 ticks and a step of 30; the
    // custom-cursor switch follows the working copy.
    void FindControls();
    bool AreControlsFound() const { return m_controlsFound != 0; }
    const OptionsControls& GetControls() const { return m_controls; }

private:
    void Open();
    void Confirm();
    void Reset();
    void Cancel();

    GameMainMenu* m_menu;
    LumoraEngine::u8 m_controlsFound = 0;
    // Taken when the window opens.
    LumoraEngine::f32 m_backupVolumes[OptionsControls::VolumeCount] = {};
    LumoraEngine::u8 m_backupCustomCursors = 0;
    OptionsControls m_controls;
    std::string* m_request = nullptr;
};

} // namespace TheGame

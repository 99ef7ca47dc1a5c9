#pragma once

#include <string>

#include "framework/GameHandlerBase.h"
#include "game/app/OptionsControls.h"
#include "game/session/GameVariables.h"

namespace TheGame {

class GUIGameUI;

// The in-game options window of the GUI scene, answering "_engine_track_game_logic_menu": the same
// controls as the main menu's window, but the check boxes apply (and save) when clicked, "default"
// and "cancel" apply everything at once and save, and "ok" only closes.
class GameHandlerGameLogicMenu : public GameFramework::GameHandlerOptionsBase {
public:
    static constexpr const char* RequestVariable = GameVars::kEngineTrackGameLogicMenu;

    GameHandlerGameLogicMenu(GameTools::GameSoundManager* sounds, GUIGameUI* ui);

    void Update() override;
    std::string GetName() const override { return "GameHandlerGameLogicMenu"; }

    bool IsSetUp() const { return m_setUp != 0; }
    const OptionsControls& GetControls() const { return m_controls; }

private:
    void Open();
    void Reset();
    void Cancel();
    void FollowCustomCursors();

    GUIGameUI* m_ui;
    LumoraEngine::u8 m_setUp = 0;
    std::string* m_request = nullptr;
    // Taken when the window opens.
    LumoraEngine::f32 m_backupVolumes[OptionsControls::VolumeCount] = {};
    LumoraEngine::u8 m_backupFullScreen = 0;
    LumoraEngine::u8 m_backupCustomCursors = 0;
    OptionsControls m_controls;
};

} // namespace TheGame

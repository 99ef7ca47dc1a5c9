#pragma once

#include <memory>
#include <string>

#include "framework/GameBase.h"

namespace SceneTools {
class SceneVariableManager;
}

namespace TheGame {

class GameHandlerDemo;
class GameHandlerLogos;
class GameMainMenu;
class MusicManager;

// The game object, first form: the start-up of the framework, the global variable store with the
// build flags, the main menu's scene and the music requests, the splash logos, then the demo screen
// standing in for the main menu. "d_demo_frames" (not saved; 0 = no limit) ends the run after that
// many frames, for headless runs.
class Game : public GameFramework::GameBase {
public:
    Game(const std::wstring& company, const std::wstring& title, LumoraEngine::i32 version,
         const std::wstring& registryKey, const std::wstring& installFolder, const std::string& distributor,
         LumoraEngine::u32 restoreMessage);
    ~Game() override;

    // The handlers, then the frame limit.
    void UpdateHandlers() override;
    // The base's, then the display mode "1366x768x32" and the icon resource 101.
    void FillEngineSettings(LumoraEngine::EngineSettings& settings) override;
    // The display mode's width and height.
    void SetupGUIResolution() override;
    void RegisterConsoleVariables() override;
    GameFramework::LevelManagerBase* CreateLevelManager() override;
    GameFramework::ProfileManagerBase* CreateProfileManager() override;
    void PrintCheatBanner() override;
    // 0.7 for all four groups.
    LumoraEngine::f32 GetDefaultVolume(LumoraEngine::i32 group) override;

    GameHandlerLogos* GetLogos() const { return m_logos; }
    GameHandlerDemo* GetDemo() const { return m_demo; }
    SceneTools::SceneVariableManager* GetGlobalStore() const { return m_store.get(); }
    GameMainMenu* GetMainMenu() const { return m_menu.get(); }
    MusicManager* GetMusicManager() const { return m_music.get(); }
    int GetFrameCount() const { return m_frames; }

private:
    std::unique_ptr<SceneTools::SceneVariableManager> m_store;
    std::unique_ptr<GameMainMenu> m_menu;
    std::unique_ptr<MusicManager> m_music;
    GameHandlerLogos* m_logos = nullptr; // in the handler list
    GameHandlerDemo* m_demo = nullptr;   // in the handler list
    LumoraEngine::i32* m_frameLimit = nullptr;
    int m_frames = 0;
};

} // namespace TheGame

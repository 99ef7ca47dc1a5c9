#pragma once

#include <memory>
#include <string>

#include "framework/GameBase.h"

namespace LumoraEngine {
class GUISoundManager;
}

namespace SceneTools {
class SceneVariableManager;
}

namespace TheGame {

class GameData;
class GameLogicData;
class HUDManager;
class GameMainMenu;
class GUIGameCursor;
class GUIGameUI;
class MusicManager;
class GameHandlerGameCredits;
class GameHandlerGameCursor;
class GameHandlerGameExit;
class GameHandlerGameExtras;
class GameHandlerGameLogic;
class GameHandlerGameLogicLoading;
class GameHandlerGameLogicMenu;
class GameHandlerGameUI;
class GameHandlerLogos;
class GameHandlerMainMenu;
class GameHandlerMoreGames;
class GameHandlerOptions;
class GameHandlerProfiles;
class GameHandlerSounds;
class GameHandlerVideo;

// The game object: the framework's start-up, then the game's resource lists, the global variable store
// with the build flags, the GUI scene, the main menu, the cursor, the music requests and the screen
// handlers. "d_demo_frames" (not saved; 0 = no limit) ends the run after that many frames, for
// headless runs.
class Game : public GameFramework::GameBase {
public:
    // Slots of the base's handler list, null ones included.
    static constexpr int HandlerCount = 15;
    static constexpr const char* GuiSoundsFile = "data\\audio\\gui_sounds.xml";
    static constexpr const char* AudioFile = "data\\audio\\audio.xml";
    static constexpr const char* InventorySubscreensFile = "data\\inventory_scenes\\inventory_subscreens.xml";
    static constexpr const char* WebsiteShortcut = "website.url";

    // Everything the game builds is freed again, in the destructor's order, when a step throws.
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
    // The GUI sounds of "data\audio\gui_sounds.xml" when present, then the sound list "data\audio\audio.xml".
    void OnInitialised() override;
    // The sounds of "data\audio\gui_sounds.xml" added to the GUI sounds (an unreadable file is fatal;
    // a missing one leaves the controls silent, with a warning).
    static void LoadGuiSounds(LumoraEngine::GUISoundManager* sounds);
    GameFramework::LevelManagerBase* CreateLevelManager() override;
    GameFramework::ProfileManagerBase* CreateProfileManager() override;
    // The base's lines, then the game's cheat help.
    void PrintCheatBanner() override;
    // 0.7 for all four groups.
    LumoraEngine::f32 GetDefaultVolume(LumoraEngine::i32 group) override;
    // Declares the resource list of every inventory subscreen of "data\inventory_scenes\inventory_subscreens.xml".
    void LoadInventorySubscreenResources();

    SceneTools::SceneVariableManager* GetGlobalStore() const { return m_store.get(); }
    GameData* GetGameData() const { return m_resources.get(); }
    GUIGameUI* GetGUI() const { return m_ui.get(); }
    GameMainMenu* GetMainMenu() const { return m_menu.get(); }
    GUIGameCursor* GetCursor() const { return m_cursor.get(); }
    MusicManager* GetMusicManager() const { return m_music.get(); }
    GameHandlerLogos* GetLogos() const { return m_logos; }
    GameHandlerGameCredits* GetCredits() const { return m_credits; }
    GameHandlerProfiles* GetProfiles() const { return m_profiles; }
    GameHandlerGameExtras* GetExtras() const { return m_extras; }
    GameHandlerOptions* GetOptions() const { return m_options; }
    GameHandlerGameLogicMenu* GetGameLogicMenu() const { return m_gameLogicMenu; }
    int GetFrameCount() const { return m_frames; }
    // The members the level's handlers fill and empty (the running level is the base's slot).
    HUDManager** GetHUDSlot() { return &m_hud; }
    GameLogicData** GetLevelResourcesSlot() { return &m_levelResources; }

private:
    void CreateHandlers();

    // Declared in the reverse of their release order, so that members left over from a throwing
    // constructor also go in that order. The HUD and the level resources are made and deleted by the
    // level's handlers through their slots; whatever is left the destructor deletes.
    std::unique_ptr<GameData> m_resources;
    GameLogicData* m_levelResources = nullptr;
    HUDManager* m_hud = nullptr;
    std::unique_ptr<SceneTools::SceneVariableManager> m_store;
    std::unique_ptr<GameMainMenu> m_menu;
    std::unique_ptr<GUIGameUI> m_ui;
    std::unique_ptr<GUIGameCursor> m_cursor;
    std::unique_ptr<MusicManager> m_music;

    // In the base's handler list, which deletes them.
    GameHandlerGameCursor* m_cursorHandler = nullptr;
    GameHandlerGameExit* m_exit = nullptr;
    GameHandlerGameLogic* m_gameLogic = nullptr;
    GameHandlerGameLogicLoading* m_loading = nullptr;
    GameHandlerGameLogicMenu* m_gameLogicMenu = nullptr;
    GameHandlerGameUI* m_gameUI = nullptr;
    GameHandlerMainMenu* m_mainMenu = nullptr;
    GameHandlerLogos* m_logos = nullptr;
    GameHandlerOptions* m_options = nullptr;
    GameHandlerProfiles* m_profiles = nullptr;
    GameHandlerSounds* m_sounds = nullptr;
    GameHandlerGameCredits* m_credits = nullptr;
    GameHandlerVideo* m_video = nullptr;
    GameHandlerGameExtras* m_extras = nullptr;
    GameHandlerMoreGames* m_moreGames = nullptr;

    LumoraEngine::i32* m_frameLimit = nullptr;
    int m_frames = 0;
};

} // namespace TheGame

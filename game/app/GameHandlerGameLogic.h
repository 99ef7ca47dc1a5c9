#pragma once

#include <string>

#include "framework/GameHandlerBase.h"

namespace GameFramework {
class ProfileManagerBase;
}
namespace GameTools {
class GameSoundManager;
}
namespace GUITools {
class GUIFontTool;
class GUITextTool;
} // namespace GUITools

namespace TheGame {

class GameData;
class GameLogic;
class GameLogicData;
class GameMainMenu;
class GUIGameCursor;
class GUIGameUI;
class HUDManager;
class LevelManager;
class MusicManager;
class Profile;

// Creates the running level and the HUD on "_engine_create_game_logic", lets the level finish its
// staged load, runs it every frame, turns its pause and end into variables for the menu data and
// deletes it on "_engine_destroy_game_logic". The level, the HUD and the level resources live in the
// game object's members, reached through their slots.
class GameHandlerGameLogic : public GameFramework::GameHandlerGameLogicBase {
public:
    GameHandlerGameLogic(LevelManager* levels, GameFramework::ProfileManagerBase* profiles,
                         GameTools::GameSoundManager* sounds, MusicManager* music, GUITools::GUIFontTool* fonts,
                         GUITools::GUITextTool* texts, GameData* resources, GUIGameUI* gui, GameMainMenu* menu,
                         GUIGameCursor* cursor, HUDManager** hud, GameFramework::GameLogicBase** level,
                         GameLogicData** levelResources);

    // Create request, staged load, destroy request, the level's frame, then its state.
    void Update() override;
    std::string GetName() const override { return "GameHandlerGameLogic"; }

    bool IsPaused() const { return m_paused; }
    bool IsAnnounced() const { return m_announced; }

private:
    void ServeCreate();
    void ServeLoad();
    void ServeDestroy();
    void ServeLevelState();
    void DeleteLevel();
    void Set(const std::string& name, const std::string& value);

    LevelManager* m_levels;
    GameFramework::ProfileManagerBase* m_profiles;
    GameTools::GameSoundManager* m_sounds;
    MusicManager* m_music;
    GUITools::GUIFontTool* m_fonts;
    GUITools::GUITextTool* m_texts;
    GameData* m_resources;
    GUIGameUI* m_gui;
    GameMainMenu* m_menu;
    GUIGameCursor* m_cursor;
    HUDManager** m_hud;
    GameFramework::GameLogicBase** m_level;
    GameLogicData** m_levelResources;
    std::string* m_create = nullptr;
    std::string* m_destroy = nullptr;
    std::string* m_state = nullptr;
    std::string* m_pauseWindow = nullptr;
    bool m_paused = true;
    bool m_announced = false;
};

} // namespace TheGame

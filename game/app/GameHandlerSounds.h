#pragma once

#include <string>

#include "framework/GameHandlerBase.h"

namespace TheGame {

class GameMainMenu;
class GUIGameUI;
class MusicManager;

// The game's music over the music box: the menu playlist when the menu arrives, paused while the
// extras window is open, the data's "_change_playlist", the final credits' playlist; in a level the
// playlist the level asks for, silent while it mutes the music.
class GameHandlerSounds : public GameFramework::GameHandlerSoundsBase {
public:
    static constexpr const char* MenuPlaylist = "main_menu_playlist";
    static constexpr const char* CreditsPlaylist = "credits_playlist";

    GameHandlerSounds(GameMainMenu* menu, GUIGameUI* ui, GameTools::GameSoundManager* sounds, MusicManager* music);

    void Update() override;
    std::string GetName() const override { return "GameHandlerSounds"; }

    bool IsMenuMusicStarted() const { return m_menuMusic; }
    bool IsCreditsMusicStarted() const { return m_creditsMusic; }
    bool IsPausedForExtras() const { return m_pausedForExtras; }
    const std::string& GetLevelPlaylist() const { return m_levelPlaylist; }

private:
    void UpdateMenus();
    void UpdateLevel();

    GameMainMenu* m_menu;
    GUIGameUI* m_ui;
    MusicManager* m_music;
    std::string* m_changePlaylist = nullptr;
    std::string m_levelPlaylist;
    std::string m_requested;
    bool m_menuMusic = false;
    bool m_creditsMusic = false;
    bool m_pausedForExtras = false;
};

} // namespace TheGame

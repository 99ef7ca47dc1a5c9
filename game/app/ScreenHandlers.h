#pragma once

#include <memory>
#include <string>

#include "framework/GameHandlerBase.h"

namespace LumoraEngine {
class Engine;
}
namespace GameTools {
class VideoPlayer;
}

namespace TheGame {

class GameMainMenu;
class GUIGameCursor;
class GUIGameUI;

// Quits when "_engine_game_exit" is exactly "1" (the value stays).
class GameHandlerGameExit : public GameFramework::GameHandlerGameExitBase {
public:
    GameHandlerGameExit(LumoraEngine::Engine* engine, GUIGameUI* ui);
    void Update() override;
    std::string GetName() const override { return "GameHandlerGameExit"; }

private:
    GUIGameUI* m_ui;
};

// The main menu's frame, then its load ("_engine_create_main_menu") or unload
// ("_engine_destroy_main_menu") requests.
class GameHandlerMainMenu : public GameFramework::GameHandlerBase {
public:
    explicit GameHandlerMainMenu(GameMainMenu* menu);
    void Update() override;
    std::string GetName() const override { return "GameHandlerMainMenu"; }

private:
    GameMainMenu* m_menu;
    std::string* m_create = nullptr;
    std::string* m_destroy = nullptr;
};

// "_open_game_site" names a shortcut file (without ".url") whose address is opened; always cleared.
class GameHandlerMoreGames : public GameFramework::GameHandlerBase {
public:
    explicit GameHandlerMoreGames(GameMainMenu* menu);
    void Update() override;
    std::string GetName() const override { return "GameHandlerMoreGames"; }

private:
    GameMainMenu* m_menu;
    std::string* m_site = nullptr;
};

// Shows the cursor, makes its windows at the first update and updates it every frame.
class GameHandlerGameCursor : public GameFramework::GameHandlerBase {
public:
    GameHandlerGameCursor(GUIGameUI* ui, GUIGameCursor* cursor);
    void Update() override;
    std::string GetName() const override { return "GameHandlerGameCursor"; }
    bool AreWindowsCreated() const { return m_windowsCreated; }

private:
    GUIGameUI* m_ui;
    GUIGameCursor* m_cursor;
    bool m_windowsCreated = false;
};

// A spare video slot: updates its player when it has one (the game never gives it one).
class GameHandlerVideo : public GameFramework::GameHandlerBase {
public:
    explicit GameHandlerVideo(GUIGameUI* ui);
    ~GameHandlerVideo() override;
    void Update() override;
    std::string GetName() const override { return "GameHandlerVideo"; }

private:
    std::unique_ptr<GameTools::VideoPlayer> m_player;
};

// The GUI scene's frame.
class GameHandlerGameUI : public GameFramework::GameHandlerBase {
public:
    explicit GameHandlerGameUI(GUIGameUI* ui);
    void Update() override;
    std::string GetName() const override { return "GameHandlerGameUI"; }

private:
    GUIGameUI* m_ui;
};

} // namespace TheGame

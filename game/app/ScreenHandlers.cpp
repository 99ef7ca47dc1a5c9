/*
 * Holds the per-frame handlers that connect the GUI and main menu to engine actions through string
 * variables. Each Update runs the base update first, then reads a variable and acts on it. The
 * menu handlers bind pointers to the menu's variables when they are constructed. They empty a
 * request once it is served, so it runs only once. The exit handler instead reads its variable
 * fresh each frame and never clears it.
 */
#include "game/app/ScreenHandlers.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "game/app/UrlShortcut.h"
#include "game/session/GUIGameCursor.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameMainMenu.h"
#include "game/session/GameVariables.h"
#include "gametools/VideoPlayer.h"

using namespace LumoraEngine;

namespace TheGame {

GameHandlerGameExit::GameHandlerGameExit(Engine* engine, GUIGameUI* ui) : GameHandlerGameExitBase(engine), m_ui(ui) {}

void GameHandlerGameExit::Update()
{
    GameHandlerGameExitBase::Update();
    if (m_ui->GetVariable(GameVars::kEngineGameExit) == "1") {
        RequestExit();
    }
}

GameHandlerMainMenu::GameHandlerMainMenu(GameMainMenu* menu) : m_menu(menu)
{
    m_menu->BindVariable(GameVars::kEngineCreateMainMenu, m_create);
    m_menu->BindVariable(GameVars::kEngineDestroyMainMenu, m_destroy);
}

void GameHandlerMainMenu::Update()
{
    GameHandlerBase::Update();
    // The menu updates before the requests are read, so a request set during its own update is
    // served in the same frame.
    m_menu->Update();
    if (*m_create == "1") {
        // The request is emptied before Load so it runs only once; the return makes a pending
        // destroy wait until the next frame.
        m_create->clear();
        m_menu->Load();
        return;
    }
    if (*m_destroy == "1") {
        m_destroy->clear();
        m_menu->Unload();
    }
}

GameHandlerMoreGames::GameHandlerMoreGames(GameMainMenu* menu) : m_menu(menu)
{
    m_menu->BindVariable(GameVars::kOpenGameSite, m_site);
}

void GameHandlerMoreGames::Update()
{
    GameHandlerBase::Update();
    if (m_site->empty()) {
        return;
    }
    // A value "site" looks for the file "site.url".
    const std::string file = *m_site + ".url";
    FileManager* files = FileManager::Instance();
    if (files != nullptr && files->Exists(file)) {
        LogText(L"Opening URL from file: " + StringToWide(file));
        OpenUrlShortcut(StringToWide(file));
    }
    // The value is cleared whether or not the file existed, so a missing shortcut is dropped
    // rather than tried again every frame.
    m_menu->SetVariable(GameVars::kOpenGameSite, "");
}

GameHandlerGameCursor::GameHandlerGameCursor(GUIGameUI* ui, GUIGameCursor* cursor) : m_ui(ui), m_cursor(cursor)
{
    m_cursor->SetVisible(true);
}

void GameHandlerGameCursor::Update()
{
    GameHandlerBase::Update();
    // Until the UI's scene exists, the windows are not made and the cursor gets no update either.
    if (!m_windowsCreated) {
        if (m_ui == nullptr || !m_ui->IsSceneCreated()) {
            return;
        }
        m_cursor->CreateCursorWindows();
        m_windowsCreated = true;
    }
    m_cursor->Update();
}

GameHandlerVideo::GameHandlerVideo(GUIGameUI* /*ui*/) {}

GameHandlerVideo::~GameHandlerVideo() = default;

void GameHandlerVideo::Update()
{
    GameHandlerBase::Update();
    if (m_player != nullptr) {
        m_player->Update();
    }
}

GameHandlerGameUI::GameHandlerGameUI(GUIGameUI* ui) : m_ui(ui) {}

void GameHandlerGameUI::Update()
{
    GameHandlerBase::Update();
    m_ui->Update();
}

} // namespace TheGame

/*
 * Serves the level requests posted in the menu's variable store, once per frame. A create request
 * deletes any old level and builds one for the current profile's game part, plus a HUD when that
 * slot is empty. The level is polled until it loads and is then announced once. A destroy request
 * deletes the level and, when returning to the main menu, the HUD. After the base update, the
 * level's state is mirrored back: leaving posts credits or a recreate, pauses are kept in step
 * with the pause-window variables, and Escape is reported. The HUD, level and level-data slots are
 * shared as pointers to pointers and replaced in place.
 */
#include "game/app/GameHandlerGameLogic.h"

#include "engine/core/MessageManager.h"
#include "engine/platform/Controls.h"
#include "framework/LevelManagerBase.h"
#include "framework/ProfileManagerBase.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/LevelManager.h"
#include "game/session/GUIGameCursor.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameData.h"
#include "game/session/GameMainMenu.h"
#include "game/session/GameVariables.h"
#include "game/session/Profile.h"
#include "quest/GamePartState.h"

namespace TheGame {

using namespace LumoraEngine;

GameHandlerGameLogic::GameHandlerGameLogic(LevelManager* levels, GameFramework::ProfileManagerBase* profiles,
                                           GameTools::GameSoundManager* sounds, MusicManager* music,
                                           GUITools::GUIFontTool* fonts, GUITools::GUITextTool* texts,
                                           GameData* resources, GUIGameUI* gui, GameMainMenu* menu,
                                           GUIGameCursor* cursor, HUDManager** hud,
                                           GameFramework::GameLogicBase** level, GameLogicData** levelResources)
    : m_levels(levels), m_profiles(profiles), m_sounds(sounds), m_music(music), m_fonts(fonts), m_texts(texts),
      m_resources(resources), m_gui(gui), m_menu(menu), m_cursor(cursor), m_hud(hud), m_level(level),
      m_levelResources(levelResources)
{
    // Update dereferences these bound strings without a null check, so binding must have set each
    // one.
    m_menu->BindVariable(GameVars::kEngineCreateGameLogic, m_create);
    m_menu->BindVariable(GameVars::kEngineDestroyGameLogic, m_destroy);
    m_menu->BindVariable(GameVars::kEngineGameLogicState, m_state);
    m_menu->BindVariable(GameVars::kEnginePauseWindowState, m_pauseWindow);
}

void GameHandlerGameLogic::Set(const std::string& name, const std::string& value)
{
    m_menu->SetVariable(name, value);
}

void GameHandlerGameLogic::Update()
{
    // Create is served before load and destroy, so a level created this frame starts loading in
    // the same Update.
    if (*m_create == "1") {
        ServeCreate();
    }
    ServeLoad();
    if (*m_destroy == "1") {
        ServeDestroy();
    }
    GameHandlerGameLogicBase::Update();
    // The level's state is read after the base update of this frame.
    ServeLevelState();
}

void GameHandlerGameLogic::DeleteLevel()
{
    // The base's pointer is cleared first so it never refers to the deleted level.
    SetGameLogic(nullptr);
    GameFramework::GameLogicBase* level = *m_level;
    *m_level = nullptr;
    delete level; // saves the level into the profile
    // The next level must be announced again.
    m_announced = false;
    // The level chose the cursor every frame (a hand over what it answers); the menu chooses none, so
    // the level's last choice would stay on it.
    if (level != nullptr && m_cursor != nullptr) {
        m_cursor->ShowDefault();
    }
}

void GameHandlerGameLogic::ServeCreate()
{
    m_create->clear();
    auto* profile = dynamic_cast<Profile*>(m_profiles->GetCurrentProfile());
    if (profile == nullptr) {
        LogErrorText(L"GameHandlerGameLogic: there is no current profile to create a level for");
        return;
    }
    // Any previous level is deleted before the new one is built.
    DeleteLevel();

    const QuestEngine::GamePartState& part = profile->GetCurrentPart();
    GameFramework::StageRecord* stage = m_levels->GetStage(part.GetLevelStage());
    GameFramework::LevelRecord* level = m_levels->GetLevel(part.GetLevelStage(), part.GetLevelIndex());
    // An unknown stage or level is reported as fatal.
    if (stage == nullptr || level == nullptr) {
        LogFatalText(L"GameHandlerGameLogic: the profile's level " + std::to_wstring(part.GetLevelStage()) + L"-" +
                     std::to_wstring(part.GetLevelIndex()) + L" is not in \"data\\levels\\levels.xml\"");
    }

    // The HUD is kept across levels and made only when the slot is empty; it is loaded after the
    // level is constructed.
    const bool newHUD = *m_hud == nullptr;
    if (newHUD) {
        *m_hud = new HUDManager(m_gui, m_sounds, profile, m_cursor, m_resources, m_texts,
                                m_gui->GetGameLogicUpperWindow());
    }
    *m_level = new GameLogic(m_gui, stage, level, m_levels, m_sounds, m_music, profile, m_cursor, m_resources,
                             *m_levelResources, m_texts, m_gui->GetGameLogicBottomWindow(),
                             m_gui->GetGameLogicUpperWindow(), *m_hud);
    if (newHUD) {
        (*m_hud)->Load();
    }
    m_announced = false;
}

void GameHandlerGameLogic::ServeLoad()
{
    auto* level = static_cast<GameLogic*>(*m_level);
    // Load is polled each frame until it returns true, and the announcement happens once per
    // created level.
    if (level == nullptr || m_announced || !level->Load()) {
        return;
    }
    SetGameLogic(level);
    *m_state = "game";
    m_paused = false;
    m_announced = true;
    // Announcing also asks for the main menu to be destroyed.
    Set(GameVars::kEngineIsGameLogicLoaded, "1");
    Set(GameVars::kEngineDestroyMainMenu, "1");
}

void GameHandlerGameLogic::ServeDestroy()
{
    m_destroy->clear();
    DeleteLevel();
    *m_state = "loading";
    // Only on a return to the main menu is the menu recreated and the HUD destroyed; otherwise the
    // HUD stays for the next level.
    if (m_menu->GetVariable(GameVars::kEngineIsMainMenu) == "1") {
        Set(GameVars::kEngineCreateMainMenu, "1");
        HUDManager* hud = *m_hud;
        *m_hud = nullptr;
        delete hud;
    }
}

void GameHandlerGameLogic::ServeLevelState()
{
    auto* level = static_cast<GameLogic*>(GetGameLogic());
    if (level == nullptr) {
        return;
    }
    switch (level->GetState()) {
    case GameFramework::GameLogicBase::StateLeaving:
        Set(GameVars::kEngineGameLogicDestroyingState, "start");
        // Game over hides the menu window and shows the credits and congratulations with the
        // finished part; any other leave asks for the level to be recreated.
        if (level->IsGameOver()) {
            Set("main_menu_window_state", "hide");
            Set("main_menu_credits_window_state", "show");
            Set(GameVars::kShowCongratsWindow, level->GetFinishedPart());
            Set(GameVars::kEngineIsMainMenu, "1");
        } else {
            Set(GameVars::kEngineRecreateGameLogic, "1");
        }
        // The level stays in its slot until the next destroy or create request deletes it.
        SetGameLogic(nullptr);
        break;
    case GameFramework::GameLogicBase::StatePaused:
        // m_paused records whether this handler has seen the pause. While paused, a state of
        // "game" resumes the level.
        if (!m_paused) {
            // Paused from elsewhere (the frame loop on a focus loss).
            *m_state = "pause";
            *m_pauseWindow = "instant_show";
            m_paused = true;
        } else if (*m_state == "game") {
            level->RequestPause(false);
            m_paused = false;
        }
        break;
    case GameFramework::GameLogicBase::StateRunning:
        // A "pause" state set from the menu pauses a running level.
        if (*m_state == "pause") {
            level->RequestPause(true);
            m_paused = true;
        } else if (const Controls* controls = Controls::Instance();
                   controls != nullptr && controls->IsKeyPressed("ESCAPE") && !controls->IsKeyDown("LALT") &&
                   !controls->IsKeyDown("RALT") && m_gui->IsMenuButtonAvailable()) {
            Set(GameVars::kGlIsEscapePressed, "1");
        }
        break;
    default:
        break;
    }
}

} // namespace TheGame

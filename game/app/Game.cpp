#include "game/app/Game.h"

#include "engine/core/Config.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineSettings.h"
#include "engine/gui/GUIManager.h"
#include "game/app/GameHandlerDemo.h"
#include "game/app/GameHandlerLogos.h"
#include "game/app/GameMainMenu.h"
#include "game/app/MusicManager.h"
#include "game/app/ProfileManager.h"
#include "game/play/LevelManager.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace TheGame {

namespace {

constexpr const char* kDisplayMode = "1366x768x32";

} // namespace

Game::Game(const std::wstring& company, const std::wstring& title, i32 version, const std::wstring& registryKey,
           const std::wstring& installFolder, const std::string& distributor, u32 restoreMessage)
    : GameBase(company, title, version, registryKey, installFolder, distributor, restoreMessage)
{
    Init();
    GUIManager* gui = GUIManager::Instance();
    // The build flags are in the store before any scene reads it.
    m_store = std::make_unique<SceneTools::SceneVariableManager>();
    m_store->SetVariable("_demo_build", "");
    m_store->SetVariable("_survey_build", "1");
    m_store->SetVariable("_is_collectors_edition", "");
    m_store->SetVariable("_is_cheat_build", "1");
    m_menu = std::make_unique<GameMainMenu>(GetSoundManager(), GetTextTool(), GetProfileManager(), m_store.get(),
                                            gui->GetMiddleLayerWindow());
    m_music = std::make_unique<MusicManager>();
    m_logos = new GameHandlerLogos(m_menu.get(), m_music.get(), GetSoundManager());
    AddHandler(m_logos);
    m_demo = new GameHandlerDemo(m_logos, GetTextTool());
    AddHandler(m_demo);
}

Game::~Game()
{
    m_music.reset();
    m_menu.reset();
    m_store.reset();
}

void Game::UpdateHandlers()
{
    GameBase::UpdateHandlers();
    // Before the frame ends, so that the frame ends with "exit" pending (logged as the exit).
    ++m_frames;
    if (m_frameLimit != nullptr && *m_frameLimit > 0 && m_frames >= *m_frameLimit && GetEngine() != nullptr) {
        GetEngine()->Quit();
    }
}

void Game::FillEngineSettings(EngineSettings& settings)
{
    GameBase::FillEngineSettings(settings);
    settings.displayMode = kDisplayMode;
    settings.iconResource = 101;
}

void Game::SetupGUIResolution()
{
    u32 width = 0;
    u32 height = 0;
    u32 bits = 0;
    Config::ParseDisplayMode(kDisplayMode, &width, &height, &bits);
    GUIManager::Instance()->SetResolution(static_cast<f32>(width), static_cast<f32>(height));
}

void Game::RegisterConsoleVariables()
{
    GameBase::RegisterConsoleVariables();
    Config::Instance()->RegisterNumber("d_demo_frames", VariableInt, false, false, &m_frameLimit, "0", false);
}

GameFramework::LevelManagerBase* Game::CreateLevelManager()
{
    return new LevelManager();
}

GameFramework::ProfileManagerBase* Game::CreateProfileManager()
{
    // The list loads itself (with the scan of every profile file) when made.
    return new ProfileManager(GetUserFolder());
}

void Game::PrintCheatBanner()
{
    GameBase::PrintCheatBanner();
}

f32 Game::GetDefaultVolume(i32)
{
    return 0.7f;
}

} // namespace TheGame

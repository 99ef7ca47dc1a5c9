/*
 * Builds the level's scene players and ties them to the Lua side. While a new scene's scripts
 * load, that scene is registered with the script initialiser as the loading scene. Scene creation
 * and destruction are passed on to the event listener manager around the base's own handling.
 */
#include "game/play/level/ScenePlayerCreator.h"

#include <memory>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "game/play/lua/LuaEventListenerManager.h"
#include "game/play/lua/LuaScriptInitialiser.h"
#include "scene/ScenePlayer.h"

namespace TheGame {

ScenePlayerCreator::ScenePlayerCreator(GameTools::DataKeeper* dataKeeper, GUITools::GUITextTool* texts,
                                       GameTools::GameSoundManager* sounds, SceneTools::SceneVariableManager* variables,
                                       GameFramework::ProfileBase* profile, LuaScriptInitialiser* initialiser,
                                       LuaEventListenerManager* listeners)
    : ScenePlayerCreatorBase(dataKeeper, texts, sounds, variables, profile, initialiser),
      m_listeners(listeners),
      m_luaInitialiser(initialiser)
{
}

SceneTools::ScenePlayer* ScenePlayerCreator::CreateScene(const std::string& name, const std::string& sceneFile,
                                                         LumoraEngine::GUIWindow* parentWindow,
                                                         SceneTools::SceneEventManager* events,
                                                         SceneTools::SceneEffectsFactoryBase* effectsFactory, bool driven)
{
    // The unique_ptr owns the player until the release at the end, so an exception escaping from
    // the steps in between does not leak it.
    auto player = std::make_unique<SceneTools::ScenePlayer>(sceneFile, GetDataKeeper(), parentWindow, GetLayerContext(),
                                                            GetSoundOutput(), GetVariableManager(), events,
                                                            effectsFactory, false, driven);
    player->SetName(name);
    if (m_luaInitialiser != nullptr) {
        // Scope guard: clears the initialiser's loading scene on every way out of this block,
        // including exceptions from LoadScripts, so the initialiser is not left pointing at this
        // player.
        struct Loading {
            LuaScriptInitialiser* initialiser;
            ~Loading() { initialiser->SetLoadingScene(nullptr); }
        } loading{m_luaInitialiser};
        m_luaInitialiser->SetLoadingScene(player.get());
        try {
            player->LoadScripts(m_luaInitialiser, name);
        } catch (...) {
            LumoraEngine::LogFatalText(LumoraEngine::StringToWide(
                "ScenePlayerCreatorBase::CreateScene() - Can't load script for scene: " + sceneFile));
        }
    }
    return player.release();
}

ScenePlayerCreator::~ScenePlayerCreator() = default;

void ScenePlayerCreator::OnSceneDestroyed(SceneTools::ScenePlayer* player)
{
    // The listeners hear first, so "on_exit" scripts run before the base handles the destroyed
    // scene.
    if (m_listeners != nullptr) {
        m_listeners->OnSceneDestroyed(player);
    }
    ScenePlayerCreatorBase::OnSceneDestroyed(player);
}

void ScenePlayerCreator::OnSceneCreated(SceneTools::ScenePlayer* player)
{
    // The base runs first, then the listeners make their pending "on_enter" calls for this scene.
    ScenePlayerCreatorBase::OnSceneCreated(player);
    if (m_listeners != nullptr) {
        m_listeners->OnSceneCreated(player);
    }
}

} // namespace TheGame

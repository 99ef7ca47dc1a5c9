/*
 * Builds scene players over the services this creator holds and links a scene's lifetime to a
 * state keeper. CreateScene makes a fully loaded, non-incremental player sharing the data keeper,
 * layer context, sound output and variable store, names it, then loads its scripts when an
 * initialiser exists. OnSceneCreated restores and OnSceneDestroyed stores state under a key
 * derived from the scene name, so a state round-trips only under an unchanged name; without a
 * state keeper both do nothing.
 */
#include "scene/ScenePlayerCreatorBase.h"

#include <algorithm>
#include <memory>

#include "engine/core/TextTools.h"
#include "framework/ProfileBase.h"
#include "scene/SceneLoader.h"
#include "scene/ScenePlayer.h"

namespace SceneTools {

ScenePlayerCreatorBase::ScenePlayerCreatorBase(GameTools::DataKeeper* dataKeeper, void* layerContext,
                                               GameTools::GameSoundManager* soundOutput, SceneVariableManager* variables,
                                               GameFramework::ProfileBase* stateKeeper, GameTools::ScriptInitialiserBase* initialiser)
    : m_dataKeeper(dataKeeper),
      m_layerContext(layerContext),
      m_soundOutput(soundOutput),
      m_variables(variables),
      m_stateKeeper(stateKeeper),
      m_initialiser(initialiser)
{
}

ScenePlayerCreatorBase::~ScenePlayerCreatorBase() = default;

ScenePlayer* ScenePlayerCreatorBase::CreateScene(const std::string& name, const std::string& sceneFile,
                                                 LumoraEngine::GUIWindow* parentWindow, SceneEventManager* events,
                                                 SceneEffectsFactoryBase* effectsFactory, bool driven)
{
    // Held in a unique_ptr so the player is freed if naming or script loading throws before
    // release hands ownership to the caller.
    auto player = std::make_unique<ScenePlayer>(sceneFile, m_dataKeeper, parentWindow, m_layerContext, m_soundOutput,
                                                m_variables, events, effectsFactory, false, driven);
    player->SetName(name);
    if (m_initialiser != nullptr) {
        // Any exception from script loading is turned into a scene fatal naming the scene file.
        try {
            player->LoadScripts(m_initialiser, name);
        } catch (...) {
            SceneFatal(LumoraEngine::StringToWide("ScenePlayerCreatorBase::CreateScene() - Can't load script for scene: " +
                                                  sceneFile));
        }
    }
    return player.release();
}

std::wstring ScenePlayerCreatorBase::GetStateName(const ScenePlayer& player)
{
    std::string name = player.GetName();
    // Slashes become dots, e.g. "menus/main" is keyed as "menus.main".
    std::replace(name.begin(), name.end(), '/', '.');
    return LumoraEngine::StringToWide(name);
}

void ScenePlayerCreatorBase::OnSceneDestroyed(ScenePlayer* player)
{
    if (m_stateKeeper != nullptr) {
        m_stateKeeper->StoreSceneStateInMemory(player, GetStateName(*player));
    }
}

void ScenePlayerCreatorBase::OnSceneCreated(ScenePlayer* player)
{
    if (m_stateKeeper != nullptr) {
        m_stateKeeper->RestoreSceneState(player, GetStateName(*player));
    }
}

} // namespace SceneTools

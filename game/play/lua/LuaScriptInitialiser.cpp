/*
 * Registers the level's script bindings: the storage object, the three TheGame classes and the
 * engine object. RegisterState adds the loading scene as the global "scene".
 */
#include "game/play/lua/LuaScriptInitialiser.h"

#include <lua.hpp>

#include "game/play/lua/LuaSceneLayer.h"
#include "game/play/lua/LuaScenePlayer.h"
#include "game/session/GameVariables.h"
#include "gametools/LuaScript.h"
#include "gametools/ScriptStorage.h"

namespace TheGame {

LuaScriptInitialiser::LuaScriptInitialiser(GameTools::ScriptStorage* storage, LuaScenePlayer* engine)
{
    AddVariable(GameTools::ScriptStorage::UserType, GameVars::kStorage, storage, nullptr);
    // Both layer types register only an open function, with no global. All three open functions
    // end in LuaSceneLayer::Open, which loads the module just once.
    AddVariable("TheGame::LuaSceneLayer", nullptr, nullptr, &LuaSceneLayer::Open);
    AddVariable("TheGame::LuaAnimationControl", nullptr, nullptr, &LuaAnimationControl::Open);
    AddVariable("TheGame::LuaScenePlayer", GameVars::kLumoraEngine, engine, &LuaScenePlayer::Open);
}

LuaScriptInitialiser::~LuaScriptInitialiser() = default;

void LuaScriptInitialiser::RegisterState(lua_State* state)
{
    ScriptInitialiserBase::RegisterState(state);
    // The global is only set when a scene is set and the push succeeds; otherwise "scene" is left
    // untouched.
    if (m_loadingScene != nullptr && GameTools::LuaScript::PushUserType(state, m_loadingScene, "SceneTools::ScenePlayer")) {
        lua_setglobal(state, "scene");
    }
}

} // namespace TheGame

#pragma once

#include "gametools/ScriptInitialiserBase.h"

namespace GameTools {
class ScriptStorage;
}

namespace SceneTools {
class ScenePlayer;
}

namespace TheGame {

class LuaScenePlayer;

// Prepares every Lua state a scene of the level opens: the module "TheGame" and the globals
// "_storage" (the level's script storage) and "_lumora_engine" (the level's LuaScenePlayer).
class LuaScriptInitialiser : public GameTools::ScriptInitialiserBase {
public:
    LuaScriptInitialiser(GameTools::ScriptStorage* storage, LuaScenePlayer* engine);
    ~LuaScriptInitialiser() override;

    // The base's registration; while a scene's scripts are being loaded, also the global "scene"
    // (the scene host binds it only after the scripts ran), so a script can subscribe to "on_enter"
    // as it loads.
    void RegisterState(lua_State* state) override;
    void SetLoadingScene(SceneTools::ScenePlayer* scene) { m_loadingScene = scene; }

private:
    SceneTools::ScenePlayer* m_loadingScene = nullptr;
};

} // namespace TheGame

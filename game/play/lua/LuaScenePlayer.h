#pragma once

#include <string>

#include "game/play/lua/LuaSceneLayer.h"

struct lua_State;

namespace SceneTools {
class ScenePlayer;
}

namespace TheGame {

class LuaEventListenerManager;

// The level's Lua object "_lumora_engine" (class "LuaScenePlayer" of module "TheGame"): layers of a
// scene, the frame time, the cursor, and subscriptions to script events.
class LuaScenePlayer {
public:
    explicit LuaScenePlayer(LuaEventListenerManager* listeners) : m_listeners(listeners) {}

    static int Open(lua_State* state);

    LuaEventListenerManager* GetListeners() const { return m_listeners; }

    // The layer at the path of that scene (an empty handle when there is none); the path is given back.
    LuaSceneLayer get_layer(SceneTools::ScenePlayer* scene, std::string* path);
    float get_elapsed_time(SceneTools::ScenePlayer* scene);
    void get_cursor_position(SceneTools::ScenePlayer* scene, float* x, float* y);
    // Event name and path are given back; the layer is looked up when the path is not empty.
    void add_listener(SceneTools::ScenePlayer* scene, std::string* event, std::string* path);
    void remove_listeners_by_scene(SceneTools::ScenePlayer* scene);

private:
    LuaEventListenerManager* m_listeners = nullptr;
};

} // namespace TheGame

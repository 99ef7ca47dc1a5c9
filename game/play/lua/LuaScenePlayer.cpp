/*
 * Implements the level's scripted engine object. get_layer returns layer handles that carry the
 * scene's life token from the listener manager, so a kept handle goes dead with its scene.
 * Listener calls are forwarded to that manager. Frame time and cursor queries fall back to zero
 * when their engine singleton is absent.
 */
#include "game/play/lua/LuaScenePlayer.h"

#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "game/play/lua/LuaEventListenerManager.h"
#include "scene/ScenePlayer.h"

namespace TheGame {

using namespace LumoraEngine;

int LuaScenePlayer::Open(lua_State* state) { return LuaSceneLayer::Open(state); }

LuaSceneLayer LuaScenePlayer::get_layer(SceneTools::ScenePlayer* scene, std::string* path)
{
    // A null scene or an unknown path gives an empty handle, whose is_nil answers true.
    SceneTools::SceneLayer* layer = scene != nullptr ? scene->FindLayer(*path) : nullptr;
    if (layer == nullptr) {
        return LuaSceneLayer();
    }
    // m_listeners must be non-null here, because the life token comes from it.
    return LuaSceneLayer(layer, m_listeners->GetSceneLife(scene));
}

float LuaScenePlayer::get_elapsed_time(SceneTools::ScenePlayer*)
{
    const TimerManager* timers = TimerManager::Instance();
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

void LuaScenePlayer::get_cursor_position(SceneTools::ScenePlayer*, float* x, float* y)
{
    const GUIManager* gui = GUIManager::Instance();
    // Cursor 0 is read.
    const Vector2 position = gui != nullptr ? gui->GetCursorPosition(0) : Vector2();
    *x = position.x;
    *y = position.y;
}

void LuaScenePlayer::add_listener(SceneTools::ScenePlayer* scene, std::string* event, std::string* path)
{
    // With a null scene or an empty path the listener is still added, with a null layer.
    SceneTools::SceneLayer* layer = scene != nullptr && !path->empty() ? scene->FindLayer(*path) : nullptr;
    m_listeners->AddListener(*event, scene, layer);
}

void LuaScenePlayer::remove_listeners_by_scene(SceneTools::ScenePlayer* scene)
{
    m_listeners->RemoveListenersByScene(scene);
}

} // namespace TheGame

#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>

namespace SceneTools {
class SceneLayer;
class ScenePlayer;
} // namespace SceneTools

namespace TheGame {

struct LuaSceneLife;

// The script events of one level. Scripts subscribe through "_lumora_engine:add_listener"; a new
// listener waits in the pending list until the next update makes it active. Every event calls the
// global "_event_listener_callback" in each script of the listener's scene that defines it.
class LuaEventListenerManager {
public:
    struct Listener {
        std::string event;
        SceneTools::ScenePlayer* scene = nullptr;
        SceneTools::SceneLayer* layer = nullptr;
        bool hover = false;
        // Removed while events were being delivered: skipped, erased afterwards.
        bool removed = false;
    };

    LuaEventListenerManager();
    LuaEventListenerManager(const LuaEventListenerManager&) = delete;
    LuaEventListenerManager& operator=(const LuaEventListenerManager&) = delete;
    ~LuaEventListenerManager();

    // Appends a pending listener. An event without "layer" in its name exists once per scene
    // (active or pending); a layer event needs a layer and a listener needs a scene (refused and
    // logged otherwise). False when nothing was added.
    bool AddListener(const std::string& event, SceneTools::ScenePlayer* scene, SceneTools::SceneLayer* layer);
    // Pending listeners become active; every active one is tested for its event.
    void Update();
    // Every pending "on_enter" listener, whatever its scene.
    void FireEnter();
    // Every active "on_exit" listener.
    void FireExit();
    // The pending "on_enter" listeners of an embedded scene just created.
    void OnSceneCreated(SceneTools::ScenePlayer* scene);
    // The active "on_exit" listeners of a scene being destroyed; then its listeners go and handles
    // into it die.
    void OnSceneDestroyed(SceneTools::ScenePlayer* scene);
    // Active listeners of the scene only.
    void RemoveListenersByScene(SceneTools::ScenePlayer* scene);

    // The life record handles into the scene share; cleared when the scene is destroyed.
    std::shared_ptr<const LuaSceneLife> GetSceneLife(SceneTools::ScenePlayer* scene);

    const std::list<Listener>& GetActive() const { return m_active; }
    const std::list<Listener>& GetPending() const { return m_pending; }

private:
    void Call(const Listener& listener, const std::string& first, const std::string& second);
    void Call(const Listener& listener, const std::string& first, float number);
    void Call(const Listener& listener, const std::string& text);
    void Remove(std::list<Listener>& list, SceneTools::ScenePlayer* scene);
    void Purge();

    std::list<Listener> m_active;
    std::list<Listener> m_pending;
    std::map<const SceneTools::ScenePlayer*, std::shared_ptr<LuaSceneLife>> m_lives;
    // Nesting of event delivery: removals wait until it is back at 0.
    int m_delivering = 0;
};

} // namespace TheGame

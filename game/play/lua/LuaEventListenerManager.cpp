/*
 * Keeps two listener lists and delivers script events from them. AddListener fills the pending
 * list. Update moves pending listeners to the active list and tests frame, click and hover events.
 * The enter calls fire "on_enter" from pending listeners, and the exit calls fire "on_exit" from
 * active ones. Removals only mark listeners; Purge erases them once no delivery is running, so
 * scripts called during delivery cannot invalidate the list being walked.
 */
#include "game/play/lua/LuaEventListenerManager.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/platform/Controls.h"
#include "game/play/lua/LuaSceneLayer.h"
#include "game/session/GameVariables.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneScriptManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

constexpr const char* kCallback = GameVars::kEventListenerCallback;

bool HasCallback(const SceneTools::ScenePlayer* scene)
{
    // An event is dropped silently when the scene has no script manager or does not define the
    // callback.
    return scene != nullptr && scene->GetScriptManager() != nullptr && scene->HasScriptFunction(kCallback);
}

bool MouseWentDown()
{
    const Controls* controls = Controls::Instance();
    return controls != nullptr && controls->IsKeyPressed("MOUSE1");
}

// Holds the delivery count up while events run, so removals made by scripts wait.
struct Delivery {
    // Deliveries can nest; each one raises the count, and Purge erases nothing until the outermost
    // one has ended.
    explicit Delivery(int& count) : m_count(count) { ++m_count; }
    ~Delivery() { --m_count; }
    int& m_count;
};

} // namespace

LuaEventListenerManager::LuaEventListenerManager() = default;

LuaEventListenerManager::~LuaEventListenerManager()
{
    // Handles can outlive the manager through their shared records, so each record is marked dead
    // here.
    for (auto& [scene, life] : m_lives) {
        life->alive = false;
    }
}

bool LuaEventListenerManager::AddListener(const std::string& event, SceneTools::ScenePlayer* scene,
                                          SceneTools::SceneLayer* layer)
{
    // Any event whose name contains "layer", such as "click_on_layer" or "mouse_out_layer", counts
    // as a layer event.
    const bool layerEvent = event.find("layer") != std::string::npos;
    if (scene == nullptr || (layerEvent && layer == nullptr)) {
        MessageManager::Instance()->LogError(StringToWide("LuaEventListenerManager::AddListener: '" + event + "' " +
                                                          (scene == nullptr ? "has no scene" : "has no layer") +
                                                          ", not added"));
        return false;
    }
    if (!layerEvent) {
        // Removed listeners don't count, so a scene can re-add an event right after removing it.
        // Layer events skip this check and can be added more than once.
        for (const std::list<Listener>* list : {&m_active, &m_pending}) {
            for (const Listener& listener : *list) {
                if (!listener.removed && listener.event == event && listener.scene == scene) {
                    return false;
                }
            }
        }
    }
    // New listeners always go to the pending list, even during delivery, so one added by a script
    // never joins the active list being walked.
    m_pending.push_back(Listener{event, scene, layer, false, false});
    return true;
}

void LuaEventListenerManager::Update()
{
    // splice leaves m_pending empty, and every listener that was pending takes part in this
    // update.
    m_active.splice(m_active.end(), m_pending);
    {
        Delivery delivery(m_delivering);
        // Read once, so every listener in this pass sees the same click.
        const bool clicked = MouseWentDown();
        const TimerManager* timers = TimerManager::Instance();
        const f32 frameTime = timers != nullptr ? timers->GetFrameTime() : 0.0f;
        for (Listener& listener : m_active) {
            if (listener.removed) {
                continue;
            }
            const std::string& event = listener.event;
            if (event == "on_frame") {
                Call(listener, "on_frame", frameTime);
            } else if (event == "on_click") {
                // "on_click" fires only on a click over some layer, and passes that layer's full
                // path as the second argument.
                const SceneTools::SceneLayer* under = clicked ? listener.scene->GetLayerUnderCursor() : nullptr;
                if (under != nullptr) {
                    Call(listener, "on_click", under->GetFullPath());
                }
            } else if (event == "click_on_layer") {
                if (clicked && listener.scene->GetLayerUnderCursor() == listener.layer) {
                    // The layer's path is appended to the first argument ("click_on_" plus the
                    // path), with no second argument.
                    Call(listener, "click_on_" + listener.layer->GetFullPath());
                }
            } else if (event == "mouse_on_layer" || event == "mouse_out_layer") {
                // Edge detection against the stored hover flag. With hover false and the layer now
                // hovered, "mouse_on_" fires and hover becomes true; on the next frame, still
                // hovered, nothing fires. Since hover starts false, "mouse_out_" needs a hovered
                // frame first.
                const bool hovered = listener.layer->IsHovered();
                if (event == "mouse_on_layer" && hovered && !listener.hover) {
                    Call(listener, "mouse_on_" + listener.layer->GetFullPath());
                } else if (event == "mouse_out_layer" && !hovered && listener.hover) {
                    Call(listener, "mouse_out_" + listener.layer->GetFullPath());
                }
                listener.hover = hovered;
            }
        }
    }
    // Runs outside the delivery scope, so the count has dropped and marked listeners can be
    // erased.
    Purge();
}

void LuaEventListenerManager::FireEnter()
{
    {
        Delivery delivery(m_delivering);
        // "on_enter" listeners stay in place after firing; Update has no branch for that event, so
        // once active they are never called again.
        for (const Listener& listener : m_pending) {
            if (!listener.removed && listener.event == "on_enter") {
                Call(listener, "on_enter", listener.scene->GetName());
            }
        }
    }
    Purge();
}

void LuaEventListenerManager::FireExit()
{
    {
        Delivery delivery(m_delivering);
        // Pending "on_exit" listeners are not called here.
        for (const Listener& listener : m_active) {
            if (!listener.removed && listener.event == "on_exit") {
                Call(listener, "on_exit", listener.scene->GetName());
            }
        }
    }
    Purge();
}

void LuaEventListenerManager::OnSceneCreated(SceneTools::ScenePlayer* scene)
{
    {
        Delivery delivery(m_delivering);
        for (const Listener& listener : m_pending) {
            if (!listener.removed && listener.scene == scene && listener.event == "on_enter") {
                Call(listener, "on_enter", scene->GetName());
            }
        }
    }
    Purge();
}

void LuaEventListenerManager::OnSceneDestroyed(SceneTools::ScenePlayer* scene)
{
    {
        Delivery delivery(m_delivering);
        for (const Listener& listener : m_active) {
            if (!listener.removed && listener.scene == scene && listener.event == "on_exit") {
                Call(listener, "on_exit", scene->GetName());
            }
        }
    }
    // Pending listeners of the scene go too: they would reach the freed scene at the next update.
    Remove(m_active, scene);
    Remove(m_pending, scene);
    Purge();
    // The life record is marked dead and dropped, so a later GetSceneLife for the same address
    // starts a fresh record.
    const auto life = m_lives.find(scene);
    if (life != m_lives.end()) {
        life->second->alive = false;
        m_lives.erase(life);
    }
}

void LuaEventListenerManager::RemoveListenersByScene(SceneTools::ScenePlayer* scene)
{
    // Only the active list is marked; the scene's pending listeners stay and become active at the
    // next Update.
    Remove(m_active, scene);
    Purge();
}

std::shared_ptr<const LuaSceneLife> LuaEventListenerManager::GetSceneLife(SceneTools::ScenePlayer* scene)
{
    // operator[] inserts an empty entry on first use, which is filled here; later calls for the
    // same scene return the same record until the scene is destroyed.
    std::shared_ptr<LuaSceneLife>& life = m_lives[scene];
    if (life == nullptr) {
        life = std::make_shared<LuaSceneLife>();
    }
    return life;
}

void LuaEventListenerManager::Call(const Listener& listener, const std::string& first, const std::string& second)
{
    if (HasCallback(listener.scene)) {
        listener.scene->GetScriptManager()->CallFunction(kCallback, first, second);
    }
}

void LuaEventListenerManager::Call(const Listener& listener, const std::string& first, float number)
{
    if (HasCallback(listener.scene)) {
        listener.scene->GetScriptManager()->CallFunction(kCallback, first, number);
    }
}

void LuaEventListenerManager::Call(const Listener& listener, const std::string& text)
{
    if (HasCallback(listener.scene)) {
        listener.scene->GetScriptManager()->CallFunction(kCallback, text);
    }
}

void LuaEventListenerManager::Remove(std::list<Listener>& list, SceneTools::ScenePlayer* scene)
{
    // Only marks listeners; the erase happens in Purge, so a delivery that is walking the list
    // keeps valid iterators.
    for (Listener& listener : list) {
        if (listener.scene == scene) {
            listener.removed = true;
        }
    }
}

void LuaEventListenerManager::Purge()
{
    if (m_delivering > 0) {
        return;
    }
    for (std::list<Listener>* list : {&m_active, &m_pending}) {
        list->remove_if([](const Listener& listener) { return listener.removed; });
    }
}

} // namespace TheGame

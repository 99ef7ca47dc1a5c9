/*
 * Orders the hovered layers of all scene players in a map keyed by the negated absolute GUI layer
 * of each layer's window, so that the map's first entry is the front-most layer. Players register
 * their layers and note that they ran; Refresh hands the noted players a fresh chance to register,
 * in the order they were noted, and Forget removes a player's entries and note together.
 */
#include "scene/HoveredLayerRegistry.h"

#include <algorithm>

#include "engine/gui/GUIWindow.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"

namespace SceneTools {

HoveredLayerRegistry& HoveredLayerRegistry::Instance()
{
    // A function-local static is created on first use and shared by every caller.
    static HoveredLayerRegistry registry;
    return registry;
}

void HoveredLayerRegistry::Register(SceneLayer* layer, ScenePlayer* owner)
{
    const LumoraEngine::GUIWindow* window = layer->GetWindow();
    if (window == nullptr) {
        return;
    }
    // A window on absolute layer 30 gets key -30, which sorts before a layer 10 window's key -10,
    // so the front-most window comes first.
    const LumoraEngine::i64 key = -static_cast<LumoraEngine::i64>(window->GetAbsoluteLayer());
    if (SceneLayer* user = layer->GetSelectionUser()) {
        m_entries[key] = Entry{user, owner};
        // Key + 1 sorts directly behind the selection user, so the user wins lookups from the
        // front.
        m_entries[key + 1] = Entry{layer, owner};
    } else {
        m_entries[key] = Entry{layer, owner};
    }
}

void HoveredLayerRegistry::RemoveOwner(ScenePlayer* owner)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // erase returns the following iterator, which keeps the walk valid while entries go.
        it = it->second.owner == owner ? m_entries.erase(it) : std::next(it);
    }
}

void HoveredLayerRegistry::NoteRunning(ScenePlayer* owner)
{
    if (std::find(m_running.begin(), m_running.end(), owner) == m_running.end()) {
        m_running.push_back(owner);
    }
}

void HoveredLayerRegistry::Forget(ScenePlayer* owner)
{
    RemoveOwner(owner);
    m_running.erase(std::remove(m_running.begin(), m_running.end(), owner), m_running.end());
}

void HoveredLayerRegistry::Refresh()
{
    // The list is moved out before the players run, because RegisterHoveredLayers may note players
    // again into a new m_running.
    const std::vector<ScenePlayer*> players = std::move(m_running);
    // A moved-from vector is valid but its contents are unspecified, so it is cleared explicitly.
    m_running.clear();
    for (ScenePlayer* player : players) {
        player->RegisterHoveredLayers();
    }
}

const HoveredLayerRegistry::Entry* HoveredLayerRegistry::GetFront() const
{
    return m_entries.empty() ? nullptr : &m_entries.begin()->second;
}

const HoveredLayerRegistry::Entry* HoveredLayerRegistry::FindByPath(const std::string& fullPath) const
{
    // The map iterates in key order, so the first match is the front-most entry with that path.
    for (const auto& [key, entry] : m_entries) {
        if (entry.layer != nullptr && entry.layer->GetFullPath() == fullPath) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace SceneTools

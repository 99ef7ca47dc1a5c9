#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace SceneTools {

class SceneLayer;
class ScenePlayer;

// The hovered layers of every running scene, keyed so that the window drawn in front comes first:
// the key is minus the absolute GUI layer of the layer's window. One registry for the program.
class HoveredLayerRegistry {
public:
    struct Entry {
        SceneLayer* layer = nullptr;
        ScenePlayer* owner = nullptr;
    };

    static HoveredLayerRegistry& Instance();

    // Under minus the absolute layer A of the layer's window; a layer that is another layer's
    // selection area registers its user there and itself one step behind (1 - A). An entry already
    // under a key is replaced.
    void Register(SceneLayer* layer, ScenePlayer* owner);
    void RemoveOwner(ScenePlayer* owner);
    // A scene player's running frame registered its layers (it takes part in the next Refresh).
    void NoteRunning(ScenePlayer* owner);
    // The scene player goes: its entries and its note.
    void Forget(ScenePlayer* owner);
    // The scenes that ran in the last frame register again from the hovered flags of this frame's
    // pointer, in the order they ran. Called once a frame after the GUI's and the sprites' hover
    // passes and before anything reads the front entry, so a click arriving with the pointer's move
    // in one frame is judged where the pointer is now, not where it was a frame before.
    void Refresh();
    // The front-most entry, or null when the registry is empty.
    const Entry* GetFront() const;
    // The front-most entry whose layer has the full path, or null.
    const Entry* FindByPath(const std::string& fullPath) const;
    bool IsEmpty() const { return m_entries.empty(); }
    size_t GetCount() const { return m_entries.size(); }
    void Clear()
    {
        m_entries.clear();
        m_running.clear();
    }

private:
    // Keys are 64-bit so that negating any 32-bit absolute layer cannot overflow.
    std::map<LumoraEngine::i64, Entry> m_entries;
    // The scene players that ran since the last Refresh, in their first running order.
    std::vector<ScenePlayer*> m_running;
};

} // namespace SceneTools

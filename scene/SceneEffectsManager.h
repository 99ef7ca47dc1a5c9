#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace SceneTools {

class SceneEffectBase;
class SceneEffectsFactoryBase;
class SceneLayer;

// The effects of one scene player, owned and keyed by the kind of effect (all "blur" layers of a
// scene share the name "blur"). Updated in name order, effects of one name in insertion order.
class SceneEffectsManager {
public:
    SceneEffectsManager();
    SceneEffectsManager(const SceneEffectsManager&) = delete;
    SceneEffectsManager& operator=(const SceneEffectsManager&) = delete;
    // Deletes every effect (each releases its window, images and textures).
    virtual ~SceneEffectsManager();

    // Takes ownership; null is ignored.
    void AddEffect(const std::string& name, SceneEffectBase* effect);
    // Asks the factory for the layer's effect and files it under GetEffectName; answers the effect
    // made, or null.
    SceneEffectBase* CreateLayerEffect(SceneEffectsFactoryBase& factory, SceneLayer& layer);
    void UpdateAll(bool paused);
    // Appends every effect stored under the name.
    void GetEffects(const std::string& name, std::vector<SceneEffectBase*>& out) const;
    void NotifyAll(LumoraEngine::i32 value);
    // Deletes every effect now (the scene player does so before its windows and stores go).
    void Clear();
    size_t GetEffectCount() const { return m_effects.size(); }

    // The name a layer's effect is filed under: "sparkles" when the layer has a non-empty "sparkles"
    // attribute, else its "effect" attribute.
    static std::string GetEffectName(const SceneLayer& layer);

private:
    std::multimap<std::string, std::unique_ptr<SceneEffectBase>> m_effects;
};

} // namespace SceneTools

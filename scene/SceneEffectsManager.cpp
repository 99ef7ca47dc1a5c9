/*
 * Owns scene effects in a multimap keyed by effect name; effects are built through a factory and
 * filed under GetEffectName. UpdateAll and NotifyAll walk the map in key order, and Clear empties
 * it one node at a time.
 */
#include "scene/SceneEffectsManager.h"

#include "gametools/xml/XMLNode.h"
#include "scene/SceneEffectBase.h"
#include "scene/SceneEffectsFactoryBase.h"
#include "scene/SceneLayer.h"

namespace SceneTools {

SceneEffectsManager::SceneEffectsManager() = default;

SceneEffectsManager::~SceneEffectsManager() { Clear(); }

void SceneEffectsManager::AddEffect(const std::string& name, SceneEffectBase* effect)
{
    if (effect != nullptr) {
        // A multimap inserts behind the equal keys, which keeps the insertion order within a name.
        m_effects.emplace(name, std::unique_ptr<SceneEffectBase>(effect));
    }
}

SceneEffectBase* SceneEffectsManager::CreateLayerEffect(SceneEffectsFactoryBase& factory, SceneLayer& layer)
{
    // A null effect from the factory is neither filed nor counted, and the caller receives null.
    SceneEffectBase* effect = factory.CreateEffect(&layer);
    if (effect != nullptr) {
        AddEffect(GetEffectName(layer), effect);
    }
    return effect;
}

void SceneEffectsManager::UpdateAll(bool paused)
{
    // The walk follows key order, not creation order: a "blur" effect updates before an "eye"
    // effect that was created earlier.
    for (auto& entry : m_effects) {
        entry.second->Update(paused);
    }
}

void SceneEffectsManager::GetEffects(const std::string& name, std::vector<SceneEffectBase*>& out) const
{
    // Results are appended to out without clearing it, so several names can be gathered into one
    // vector.
    auto range = m_effects.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        out.push_back(it->second.get());
    }
}

void SceneEffectsManager::NotifyAll(LumoraEngine::i32 value)
{
    for (auto& entry : m_effects) {
        entry.second->Notify(value);
    }
}

void SceneEffectsManager::Clear()
{
    // Deleted one by one so an effect's destructor never sees the map half torn down.
    while (!m_effects.empty()) {
        auto node = m_effects.extract(m_effects.begin());
        node.mapped().reset();
    }
}

std::string SceneEffectsManager::GetEffectName(const SceneLayer& layer)
{
    std::string name;
    GameTools::XMLNode<char>* element = layer.GetElement();
    if (element == nullptr) {
        return name;
    }
    std::string sparkles;
    // An empty "sparkles" attribute counts as absent, so the layer falls back to its "effect"
    // word.
    if (element->GetAttribute("sparkles", sparkles) && !sparkles.empty()) {
        return "sparkles";
    }
    element->GetAttribute("effect", name);
    return name;
}

} // namespace SceneTools

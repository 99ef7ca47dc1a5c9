/*
 * Maps a scene layer's XML element to a scene effect. A layer with a "sparkles" attribute gets the
 * game's own sparkles, one with an "effect" attribute goes to the scene system's base factory, and
 * a plain layer gets nothing.
 */
#include "game/play/level/EffectsFactory.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "game/play/level/Sparkles.h"
#include "gametools/xml/XMLNode.h"
#include "scene/SceneLayer.h"

namespace TheGame {

EffectsFactory::EffectsFactory(GameTools::DataKeeper* gameKeeper, GameTools::DataKeeper* levelKeeper,
                               DifficultySettings* settings, SceneTools::SceneVariableManager* variables)
    : SceneEffectsFactoryBase(levelKeeper, variables),
      m_gameKeeper(gameKeeper),
      m_settings(settings)
{
}

EffectsFactory::~EffectsFactory() = default;

SceneTools::SceneEffectBase* EffectsFactory::CreateEffect(SceneTools::SceneLayer* layer)
{
    // A layer without an XML element can carry neither attribute, so it gets no effect.
    if (layer == nullptr || layer->GetElement() == nullptr) {
        return nullptr;
    }
    const GameTools::XMLNode<char>& element = *layer->GetElement();
    // Checked first, so a layer carrying both "sparkles" and "effect" gets sparkles and the base
    // factory never sees it.
    if (element.HasAttribute("sparkles")) {
        return new Sparkles(m_gameKeeper, m_settings, layer, m_variables);
    }
    if (!element.HasAttribute("effect")) {
        return nullptr;
    }
    SceneTools::SceneEffectBase* effect = SceneEffectsFactoryBase::CreateEffect(layer);
    if (effect == nullptr) {
        LumoraEngine::LogErrorText(L"Layer '" + LumoraEngine::StringToWide(layer->GetName()) +
                                   L"' defines unknown effect!");
    }
    return effect;
}

} // namespace TheGame

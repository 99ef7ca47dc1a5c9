/*
 * Maps a layer's "effect" word to a newly allocated effect, handing each the data keeper and
 * variable manager it needs. CreateEffect is virtual, so a derived factory can try its own words
 * first and fall back to this one.
 */
#include "scene/SceneEffectsFactoryBase.h"

#include <string>

#include "gametools/xml/XMLNode.h"
#include "scene/Eye.h"
#include "scene/Flashlight.h"
#include "scene/GaussianBlur.h"
#include "scene/Pyro.h"
#include "scene/SceneLayer.h"

namespace SceneTools {

SceneEffectsFactoryBase::SceneEffectsFactoryBase(GameTools::DataKeeper* dataKeeper, SceneVariableManager* variables)
    : m_dataKeeper(dataKeeper),
      m_variables(variables)
{
}

SceneEffectsFactoryBase::~SceneEffectsFactoryBase() = default;

SceneEffectBase* SceneEffectsFactoryBase::CreateEffect(SceneLayer* layer)
{
    // Both the layer and its XML element are needed to read the word; if either is missing, no
    // effect is made.
    if (layer == nullptr || layer->GetElement() == nullptr) {
        return nullptr;
    }
    std::string word;
    if (!layer->GetElement()->GetAttribute("effect", word)) {
        return nullptr;
    }
    if (word == "eye") {
        return new Eye(layer, m_dataKeeper);
    }
    // Four words share one effect class and differ only in the mode passed to it.
    if (word == "orpheuseye") {
        return new Flashlight(Flashlight::ModeOrpheusEye, layer, m_dataKeeper, m_variables);
    }
    if (word == "night") {
        return new Flashlight(Flashlight::ModeNight, layer, m_dataKeeper, m_variables);
    }
    if (word == "hole") {
        return new Flashlight(Flashlight::ModeHole, layer, m_dataKeeper, m_variables);
    }
    if (word == "static_eye") {
        return new Flashlight(Flashlight::ModeStaticEye, layer, m_dataKeeper, m_variables);
    }
    if (word == "blur") {
        return new GaussianBlur(layer, m_dataKeeper, m_variables);
    }
    if (word == "pyro") {
        return new Pyro(layer, m_variables);
    }
    return nullptr;
}

} // namespace SceneTools

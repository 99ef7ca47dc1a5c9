/*
 * On each update, switches a hidden-object layer's particle effect on or off to follow both the
 * layer's enabled state and the sparkles difficulty setting.
 */
#include "game/play/level/Sparkles.h"

#include "quest/DifficultySettings.h"
#include "scene/Pyro.h"
#include "scene/SceneLayer.h"

namespace TheGame {

Sparkles::Sparkles(GameTools::DataKeeper* /*keeper*/, DifficultySettings* settings, SceneTools::SceneLayer* layer,
                   SceneTools::SceneVariableManager* variables)
    : m_settings(settings),
      m_layer(layer),
      m_pyro(std::make_unique<SceneTools::Pyro>(layer, variables))
{
}

Sparkles::~Sparkles() = default;

void Sparkles::Update(bool paused)
{
    SceneEffectBase::Update(paused);
    // A missing settings object counts as sparkles off.
    const bool on = m_settings != nullptr && m_settings->hiddenObjectSparkles != 0;
    m_pyro->SetEnabled(m_layer->IsEnabled() && on);
    m_pyro->Update(paused);
}

} // namespace TheGame

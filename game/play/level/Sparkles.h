#pragma once

#include <memory>

#include "scene/SceneEffectBase.h"

namespace GameTools {
class DataKeeper;
}

namespace SceneTools {
class Pyro;
class SceneLayer;
class SceneVariableManager;
} // namespace SceneTools

namespace TheGame {

struct DifficultySettings;

// The sparkles of a hidden-object layer: the layer's particle effect, running only while the layer
// is enabled and the hidden-object sparkles setting is on.
class Sparkles : public SceneTools::SceneEffectBase {
public:
    Sparkles(GameTools::DataKeeper* keeper, DifficultySettings* settings, SceneTools::SceneLayer* layer,
             SceneTools::SceneVariableManager* variables);
    ~Sparkles() override;

    void Update(bool paused) override;

    SceneTools::Pyro* GetPyro() const { return m_pyro.get(); }

private:
    DifficultySettings* m_settings;
    SceneTools::SceneLayer* m_layer;
    std::unique_ptr<SceneTools::Pyro> m_pyro;
};

} // namespace TheGame

#pragma once

#include "scene/SceneEffectsFactoryBase.h"

namespace TheGame {

struct DifficultySettings;

// The game's scene-effect factory: a layer with a "sparkles" attribute gets the game's sparkles;
// every other "effect" word goes to the scene system's factory.
class EffectsFactory : public SceneTools::SceneEffectsFactoryBase {
public:
    // The base gets the level's data keeper and the variables.
    EffectsFactory(GameTools::DataKeeper* gameKeeper, GameTools::DataKeeper* levelKeeper,
                   DifficultySettings* settings, SceneTools::SceneVariableManager* variables);
    ~EffectsFactory() override;

    // A word the scene system does not know logs "Layer '<name>' defines unknown effect!" and makes
    // no effect.
    SceneTools::SceneEffectBase* CreateEffect(SceneTools::SceneLayer* layer) override;

private:
    GameTools::DataKeeper* m_gameKeeper;
    DifficultySettings* m_settings;
};

} // namespace TheGame

#pragma once

namespace GameTools {
class DataKeeper;
} // namespace GameTools

namespace SceneTools {

class SceneEffectBase;
class SceneLayer;
class SceneVariableManager;

// Turns a layer's "effect" attribute into an effect. The game derives its own factory for its own
// effects and leaves the other words to this one.
class SceneEffectsFactoryBase {
public:
    SceneEffectsFactoryBase(GameTools::DataKeeper* dataKeeper, SceneVariableManager* variables);
    SceneEffectsFactoryBase(const SceneEffectsFactoryBase&) = delete;
    SceneEffectsFactoryBase& operator=(const SceneEffectsFactoryBase&) = delete;
    virtual ~SceneEffectsFactoryBase();

    // A new effect (the caller owns it) for the words "eye", "orpheuseye", "night", "hole",
    // "static_eye", "blur" and "pyro" (exact match); null for any other word or no attribute.
    virtual SceneEffectBase* CreateEffect(SceneLayer* layer);

    GameTools::DataKeeper* GetDataKeeper() const { return m_dataKeeper; }
    SceneVariableManager* GetVariableManager() const { return m_variables; }

protected:
    GameTools::DataKeeper* m_dataKeeper = nullptr;
    SceneVariableManager* m_variables = nullptr;
};

} // namespace SceneTools

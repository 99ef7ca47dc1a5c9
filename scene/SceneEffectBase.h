#pragma once

#include "engine/core/Types.h"

namespace SceneTools {

// Base of the per-layer scene effects (blur, flashlight, eye, particles and the game's own). A scene
// player updates its effects once per scene update, after its layers.
class SceneEffectBase {
public:
    SceneEffectBase() = default;
    SceneEffectBase(const SceneEffectBase&) = delete;
    SceneEffectBase& operator=(const SceneEffectBase&) = delete;
    virtual ~SceneEffectBase();

    // paused: the scene is not running. The effects look at their layer's visibility instead.
    virtual void Update(bool paused);
    // A notification sent to every effect of a manager; no effect of the scene system uses it.
    virtual void Notify(LumoraEngine::i32 value);
    // A further hook of the same kind; nothing calls it and no effect overrides it.
    virtual void Signal(LumoraEngine::u32 value);
};

} // namespace SceneTools

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
}

namespace SceneTools {

class SceneAnimationState;

// The saved look and place of one layer, and its sub-animations' records. Record: name (short
// string), layer time, alpha, visible, enabled, position, scale, cursor name, colour, depth offset,
// mirrored, rotation angle (degrees) and pivot, embedded-scene state, then the animation's records.
class SceneLayerState {
public:
    SceneLayerState();
    SceneLayerState(const std::string& name, std::unique_ptr<SceneAnimationState> animation);
    SceneLayerState(const SceneLayerState&) = delete;
    SceneLayerState& operator=(const SceneLayerState&) = delete;
    virtual ~SceneLayerState();

    // Throws FileError (a name over 254 characters).
    virtual void Write(LumoraEngine::FileBinary& file) const;
    // Throws FileError, also when the stored name is not this record's (a snapshot of another
    // scene or a damaged one).
    virtual void Read(LumoraEngine::FileBinary& file);

    std::string name;
    LumoraEngine::f32 layerTime = 0.0f;
    LumoraEngine::f32 alpha = 1.0f;
    LumoraEngine::Vector2 position;
    LumoraEngine::Vector2 scale;
    bool visible = true;
    bool enabled = true;
    std::string cursorName;
    LumoraEngine::Color colour{1.0f, 1.0f, 1.0f, 1.0f};
    LumoraEngine::u32 depthOffset = 0;
    bool mirrored = false;
    LumoraEngine::f32 rotationAngle = 0.0f;
    LumoraEngine::Vector2 rotationPivot;
    std::string embeddedSceneState;
    // The layer's sub-animation records; none when the layer has no animation.
    std::unique_ptr<SceneAnimationState> animation;
};

// One layer record per layer of the scene, in the container's layer order, without a count: the
// reading scene decides how many there are.
class SceneLayerContainerState {
public:
    SceneLayerContainerState();
    SceneLayerContainerState(const SceneLayerContainerState&) = delete;
    SceneLayerContainerState& operator=(const SceneLayerContainerState&) = delete;
    virtual ~SceneLayerContainerState();

    virtual void Write(LumoraEngine::FileBinary& file) const;
    virtual void Read(LumoraEngine::FileBinary& file);

    std::vector<std::unique_ptr<SceneLayerState>> layers;
};

} // namespace SceneTools

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "engine/render/AnimationControl.h"
#include "scene/SceneAnimationState.h"

namespace LumoraEngine {
class FileBinary;
}

namespace GameTools {
class VideoPlayerState;
}

namespace SceneTools {

// The records of the sub-animations that move layers and change their look, in the form a scene
// snapshot keeps them. A never-started record carries only its base flags; its other fields keep
// their defaults. Range, index and count fields are 0 and the control state keeps its defaults
// when the kind had no control to read.

// Model (1) and shader (2): the control's state and selected range, the counting, the model or
// material name.
class SceneModelSubAnimationState : public SceneSubAnimationState {
public:
    explicit SceneModelSubAnimationState(LumoraEngine::i32 typeId = 1) : SceneSubAnimationState(typeId) {}

    LumoraEngine::AnimationControlState control;
    LumoraEngine::i32 rangeId = 0;
    LumoraEngine::i32 rangeFirst = 0;
    LumoraEngine::i32 rangeLast = 0;
    bool countMode = false;
    LumoraEngine::u32 count = 0;
    LumoraEngine::u32 plays = 0;
    std::string name;
};

class SceneShaderSubAnimationState : public SceneModelSubAnimationState {
public:
    explicit SceneShaderSubAnimationState(LumoraEngine::i32 typeId = 2) : SceneModelSubAnimationState(typeId) {}
};

// What movement and scale share: a segment control over a point list.
class ScenePointsSubAnimationState : public SceneSubAnimationState {
public:
    explicit ScenePointsSubAnimationState(LumoraEngine::i32 typeId) : SceneSubAnimationState(typeId) {}

    // False when a segment index, the range or the control's blend frames pick a point past the
    // list (a damaged snapshot): the record must not be applied.
    bool HasValidIndexes() const;

    bool loop = false;
    LumoraEngine::AnimationControlState control;
    LumoraEngine::u32 segmentStart = 0;
    LumoraEngine::u32 segmentEnd = 0;
    LumoraEngine::i32 rangeId = 0;
    LumoraEngine::i32 rangeFirst = 0;
    LumoraEngine::i32 rangeLast = 0;
    LumoraEngine::f32 speed = 0.0f;
    std::vector<LumoraEngine::Vector2> points;
};

// Movement (3): a straight or spline path.
class SceneMovementSubAnimationState : public ScenePointsSubAnimationState {
public:
    explicit SceneMovementSubAnimationState(LumoraEngine::i32 typeId = 3) : ScenePointsSubAnimationState(typeId) {}

    bool spline = false;
    LumoraEngine::f32 splineStartTime = 0.0f;
};

// Scale (8).
class SceneScaleSubAnimationState : public ScenePointsSubAnimationState {
public:
    explicit SceneScaleSubAnimationState(LumoraEngine::i32 typeId = 8) : ScenePointsSubAnimationState(typeId) {}
};

// Rotate (4).
class SceneRotateSubAnimationState : public SceneSubAnimationState {
public:
    explicit SceneRotateSubAnimationState(LumoraEngine::i32 typeId = 4) : SceneSubAnimationState(typeId) {}

    LumoraEngine::f32 fromAngle = 0.0f;
    LumoraEngine::f32 startTime = 0.0f;
    LumoraEngine::f32 toAngle = 0.0f;
    LumoraEngine::Vector2 pivot;
    LumoraEngine::f32 speed = 0.0f;
    bool loop = false;
};

// Follow the mouse (slot 6; its records keep the type id 16).
class SceneFollowMouseSubAnimationState : public SceneSubAnimationState {
public:
    explicit SceneFollowMouseSubAnimationState(LumoraEngine::i32 typeId = 16) : SceneSubAnimationState(typeId) {}

    LumoraEngine::i32 state = 0;
    LumoraEngine::Vector2 homePosition;
    LumoraEngine::Vector2 offset;
    // Kept in memory only.
    LumoraEngine::i32 extraHeight = 0;
    LumoraEngine::Vector2 dropStart;
    LumoraEngine::f32 returnProgress = 0.0f;
};

// Video (5): the player's own record, present only when the layer has a video player.
class SceneVideoSubAnimationState : public SceneSubAnimationState {
public:
    explicit SceneVideoSubAnimationState(LumoraEngine::i32 typeId = 5);
    ~SceneVideoSubAnimationState() override;

    std::unique_ptr<GameTools::VideoPlayerState> player;
};

// The animation-control state as a snapshot stores it: 27 bytes, without the hold and finished
// flags, which read back as false.
void WriteAnimationControlState(LumoraEngine::FileBinary& file, const LumoraEngine::AnimationControlState& state);
void ReadAnimationControlState(LumoraEngine::FileBinary& file, LumoraEngine::AnimationControlState& state);

// One sub-animation record by its kind: the base part (type id and four flags), then the fields of
// its kind. Reading throws FileError when the stored type id is not the record's.
void WriteSubAnimationState(LumoraEngine::FileBinary& file, const SceneSubAnimationState& state);
void ReadSubAnimationState(LumoraEngine::FileBinary& file, SceneSubAnimationState& state);
// The records of the existing slots in type-id order, without a count or slot marks.
void WriteAnimationState(LumoraEngine::FileBinary& file, const SceneAnimationState& state);
void ReadAnimationState(LumoraEngine::FileBinary& file, SceneAnimationState& state);

} // namespace SceneTools

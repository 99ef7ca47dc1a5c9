#pragma once

// The record tree of the scene snapshot target and its seeds: two layers, a window with every
// sub-animation record kind and a video state, and a text label; the scene owns its variables.

#include <memory>
#include <string>

#include "gametools/VideoPlayer.h"
#include "scene/SceneLayerState.h"
#include "scene/SceneSoundManager.h"
#include "scene/SceneState.h"
#include "scene/SceneStateRecords.h"
#include "scene/SceneTimerManager.h"
#include "scene/SceneVariableManager.h"

namespace FuzzSupport {

inline std::unique_ptr<SceneTools::SceneAnimationState> MakeSnapshotAnimation(bool textLabel)
{
    using namespace SceneTools;
    auto animation = std::make_unique<SceneAnimationState>();
    animation->Set(0, std::make_unique<SceneFadeSubAnimationState>(0));
    animation->Set(1, std::make_unique<SceneModelSubAnimationState>(1));
    animation->Set(2, std::make_unique<SceneShaderSubAnimationState>(2));
    animation->Set(3, std::make_unique<SceneMovementSubAnimationState>(3));
    animation->Set(4, std::make_unique<SceneRotateSubAnimationState>(4));
    auto video = std::make_unique<SceneVideoSubAnimationState>(5);
    if (!textLabel) {
        video->player = std::make_unique<GameTools::VideoPlayerState>();
    }
    animation->Set(5, std::move(video));
    animation->Set(6, std::make_unique<SceneFollowMouseSubAnimationState>());
    animation->Set(7, std::make_unique<SceneSubAnimationState>(7));
    animation->Set(8, std::make_unique<SceneScaleSubAnimationState>(8));
    animation->Set(9, std::make_unique<SceneSubAnimationState>(9));
    if (textLabel) {
        animation->Set(14, std::make_unique<SceneTextLabelSubAnimationState>(14));
    }
    return animation;
}

inline std::unique_ptr<SceneTools::SceneState> MakeSnapshotTree()
{
    using namespace SceneTools;
    auto layers = std::make_unique<SceneLayerContainerState>();
    layers->layers.push_back(std::make_unique<SceneLayerState>("back", MakeSnapshotAnimation(false)));
    layers->layers.push_back(std::make_unique<SceneLayerState>("label", MakeSnapshotAnimation(true)));
    return std::make_unique<SceneState>("room", std::move(layers), std::make_unique<SceneTimerManagerState>(),
                                        std::make_unique<SceneVariableManagerState>(),
                                        std::make_unique<SceneSoundManagerState>());
}

} // namespace FuzzSupport

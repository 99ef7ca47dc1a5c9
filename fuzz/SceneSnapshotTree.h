/*
 * Builds a fixed SceneState tree in memory for the snapshot target, its seeds and tests.
 * MakeSnapshotAnimation fills the sub-animation slots of one layer. MakeSnapshotTree puts two such
 * animations on the layers "back" and "label" and adds timer, sound and optional variable
 * managers. Callers index layers by position: 0 for back, 1 for label.
 */
#pragma once

// The record tree of the scene snapshot target, its seeds and the snapshot tests: two layers, a
// window "back" with every sub-animation record kind (and a video state when asked) and a text
// label "label"; the scene owns its variables when asked.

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

inline std::unique_ptr<SceneTools::SceneAnimationState> MakeSnapshotAnimation(bool textLabel, bool videoPlayer)
{
    using namespace SceneTools;
    auto animation = std::make_unique<SceneAnimationState>();
    // Each state is built with its own slot number, except follow-mouse in slot 6, which takes no
    // argument. Slots 7 and 9 hold plain base states, and slots 10 to 13 stay unset.
    animation->Set(0, std::make_unique<SceneFadeSubAnimationState>(0));
    animation->Set(1, std::make_unique<SceneModelSubAnimationState>(1));
    animation->Set(2, std::make_unique<SceneShaderSubAnimationState>(2));
    animation->Set(3, std::make_unique<SceneMovementSubAnimationState>(3));
    animation->Set(4, std::make_unique<SceneRotateSubAnimationState>(4));
    auto video = std::make_unique<SceneVideoSubAnimationState>(5);
    if (videoPlayer) {
        // Without videoPlayer the video state keeps no player, so its player must not be touched.
        video->player = std::make_unique<GameTools::VideoPlayerState>();
    }
    animation->Set(5, std::move(video));
    animation->Set(6, std::make_unique<SceneFollowMouseSubAnimationState>());
    animation->Set(7, std::make_unique<SceneSubAnimationState>(7));
    animation->Set(8, std::make_unique<SceneScaleSubAnimationState>(8));
    animation->Set(9, std::make_unique<SceneSubAnimationState>(9));
    if (textLabel) {
        // Only the label layer gets slot 14.
        animation->Set(14, std::make_unique<SceneTextLabelSubAnimationState>(14));
    }
    return animation;
}

// The defaults give a scene "room" that owns its variables, with a video player on "back". Passing
// ownVariables = false passes a null variable manager.
inline std::unique_ptr<SceneTools::SceneState> MakeSnapshotTree(bool ownVariables = true, bool video = true,
                                                               const std::string& scene = "room")
{
    using namespace SceneTools;
    auto layers = std::make_unique<SceneLayerContainerState>();
    layers->layers.push_back(std::make_unique<SceneLayerState>("back", MakeSnapshotAnimation(false, video)));
    // The label layer never gets a video player, whatever video is.
    layers->layers.push_back(std::make_unique<SceneLayerState>("label", MakeSnapshotAnimation(true, false)));
    return std::make_unique<SceneState>(scene, std::move(layers), std::make_unique<SceneTimerManagerState>(),
                                        ownVariables ? std::make_unique<SceneVariableManagerState>() : nullptr,
                                        std::make_unique<SceneSoundManagerState>());
}

} // namespace FuzzSupport

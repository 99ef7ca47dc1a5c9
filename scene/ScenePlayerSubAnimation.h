#pragma once

#include "scene/SceneSubAnimation.h"

namespace SceneTools {

// Opens or closes the scene embedded in the layer: "scene_player_state" sets the layer's
// embedded-scene state word, which the scene player reads every running frame. It keeps playing.
class ScenePlayerSubAnimation : public SceneSubAnimation {
public:
    explicit ScenePlayerSubAnimation(const SceneAnimationContext& context);
    ~ScenePlayerSubAnimation() override;

    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
};

} // namespace SceneTools

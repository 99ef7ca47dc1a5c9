/*
 * Runs a layer sub-animation step that starts the sub-animation and, when the element has a stored
 * "scene_player_state" word and a layer exists, passes that word to the layer's embedded-scene
 * state; the timing arguments go unused.
 */
#include "scene/ScenePlayerSubAnimation.h"

#include <string>

#include "scene/SceneLayer.h"

namespace SceneTools {

ScenePlayerSubAnimation::ScenePlayerSubAnimation(const SceneAnimationContext& context) : SceneSubAnimation(context) {}

ScenePlayerSubAnimation::~ScenePlayerSubAnimation() = default;

void ScenePlayerSubAnimation::Change(GameTools::XMLNode<char>* element, LumoraEngine::f32, LumoraEngine::f32,
                                     LumoraEngine::f32, bool)
{
    // Start runs even without a layer or a state word, so the step counts as started either way.
    Start();
    std::string word;
    if (GetLayer() != nullptr && ReadStoredName(element, "scene_player_state", word)) {
        GetLayer()->SetEmbeddedSceneState(word);
    }
}

} // namespace SceneTools

#pragma once

#include "scene/SceneSubAnimation.h"

namespace SceneTools {

// Fades the layer's alpha from one value to another over a time, once or looping; "color" sets the
// colour at once. A start offset delays the fade; a negative one asks for a random delay within one
// fade time.
class SceneFadeSubAnimation : public SceneSubAnimation {
public:
    explicit SceneFadeSubAnimation(const SceneAnimationContext& context);
    ~SceneFadeSubAnimation() override;

    void Update(LumoraEngine::f32 layerTime) override;
    void SetPaused(bool paused) override;
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
    std::unique_ptr<SceneSubAnimationState> CreateState(LumoraEngine::i32 typeId) const override;
    void SaveState(SceneSubAnimationState& state) const override;
    void LoadState(const SceneSubAnimationState& state) override;

    LumoraEngine::f32 GetTime() const { return m_time; }
    LumoraEngine::f32 GetStartTime() const { return m_startTime; }
    const LumoraEngine::Vector2& GetAlpha() const { return m_alpha; }
    bool IsLooped() const { return m_loop; }

private:
    LumoraEngine::f32 m_time = 0.0f;
    LumoraEngine::Vector2 m_alpha{1.0f, 1.0f};
    bool m_loop = false;
    bool m_paused = false;
    LumoraEngine::f32 m_startTime = 0.0f;
};

} // namespace SceneTools

#pragma once

#include <memory>
#include <string>

#include "scene/SceneSubAnimation.h"

namespace LumoraEngine {
class AnimationControl;
class Model;
} // namespace LumoraEngine

namespace GameTools {
class VideoPlayer;
} // namespace GameTools

namespace SceneTools {

class SceneModelSubAnimationState;

// What the model, shader and video kinds share: a controlled animation that plays once, loops, or
// in count mode plays a given number of runs, restarting after each run but the last.
class SceneCountedSubAnimation : public SceneSubAnimation {
public:
    explicit SceneCountedSubAnimation(const SceneAnimationContext& context);
    ~SceneCountedSubAnimation() override;

    bool IsCountMode() const { return m_countMode; }
    LumoraEngine::u32 GetCount() const { return m_count; }
    LumoraEngine::u32 GetPlays() const { return m_plays; }

protected:
    enum Looping { LeaveLooping = -1, NoLooping = 0, Looped = 1 };
    // "loop" and "count" (each read directly, without variable references, when asked): loop off
    // stops looping; on without a count loops and ends count mode; on with a count n > 0 enters
    // count mode without looping; n = 0 changes nothing. Answers what the looping becomes.
    Looping ReadLooping(const GameTools::XMLNode<char>* element, bool loopDirect, bool countDirect);
    // The completion step with whether the control is running now. True when a run of count mode
    // ended and another one is due: restartFrame is then where it starts (the time since the last
    // update).
    bool StepCompletion(LumoraEngine::f32 layerTime, bool running, LumoraEngine::f32& restartFrame);

    bool m_countMode = false;
    LumoraEngine::u32 m_count = 0;
    LumoraEngine::u32 m_plays = 0;
    LumoraEngine::f32 m_lastUpdateTime = 0.0f;
};

// Common part of the model and shader kinds: a frame range of an animation control.
class SceneFramesSubAnimation : public SceneCountedSubAnimation {
public:
    explicit SceneFramesSubAnimation(const SceneAnimationContext& context);
    ~SceneFramesSubAnimation() override;

    void SetPaused(bool paused) override;
    // The control the kind drives now; may be null.
    virtual LumoraEngine::AnimationControl* GetControl() const = 0;

protected:
    // "frames" as two integers: a first frame of -1 is 0, a last of -1 the control's last frame.
    bool ReadFrames(const GameTools::XMLNode<char>* element, LumoraEngine::i32& first, LumoraEngine::i32& last) const;
    // Completion, restarting the control for the next run of count mode.
    void UpdateCompletion(LumoraEngine::f32 layerTime);
    void SaveControl(SceneModelSubAnimationState& record) const;
    void LoadControl(const SceneModelSubAnimationState& record);
};

// Plays frames of a model's animation: the layer's model, or a private copy of a data-keeper
// model ("model") whose bone 0 then drives the layer window's transform.
class SceneModelSubAnimation : public SceneFramesSubAnimation {
public:
    explicit SceneModelSubAnimation(const SceneAnimationContext& context);
    ~SceneModelSubAnimation() override;

    void Update(LumoraEngine::f32 layerTime) override;
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
    std::unique_ptr<SceneSubAnimationState> CreateState(LumoraEngine::i32 typeId) const override;
    void SaveState(SceneSubAnimationState& state) const override;
    void LoadState(const SceneSubAnimationState& state) override;
    LumoraEngine::AnimationControl* GetControl() const override;

    LumoraEngine::Model* GetOwnModel() const { return m_ownModel.get(); }
    const std::string& GetModelName() const { return m_modelName; }

private:
    // A fresh own model copied from the data keeper's model of the name (none for an empty name);
    // the window's transform is on exactly when that model has a bone.
    void SetOwnModel(const std::string& name);
    void ApplyBoneTransform();

    std::unique_ptr<LumoraEngine::Model> m_ownModel;
    std::string m_modelName;
};

// Gives the layer a private copy of a material ("shader") and plays frames of its texture
// animation: a range, or from the current frame to a frame.
class SceneShaderSubAnimation : public SceneFramesSubAnimation {
public:
    explicit SceneShaderSubAnimation(const SceneAnimationContext& context);
    ~SceneShaderSubAnimation() override;

    void Update(LumoraEngine::f32 layerTime) override;
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
    std::unique_ptr<SceneSubAnimationState> CreateState(LumoraEngine::i32 typeId) const override;
    void SaveState(SceneSubAnimationState& state) const override;
    void LoadState(const SceneSubAnimationState& state) override;
    LumoraEngine::AnimationControl* GetControl() const override;

    const std::string& GetMaterialName() const { return m_materialName; }

private:
    void SetMaterial(const std::string& name);

    std::string m_materialName;
};

// Plays, pauses and stops the layer's video; pausing the scene freezes the video's clock.
class SceneVideoSubAnimation : public SceneCountedSubAnimation {
public:
    explicit SceneVideoSubAnimation(const SceneAnimationContext& context);
    ~SceneVideoSubAnimation() override;

    void Update(LumoraEngine::f32 layerTime) override;
    void SetPaused(bool paused) override;
    // Fatal on a layer without a video.
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
    std::unique_ptr<SceneSubAnimationState> CreateState(LumoraEngine::i32 typeId) const override;
    void SaveState(SceneSubAnimationState& state) const override;
    // A started record for a layer without a video (a damaged snapshot) is logged and left out.
    void LoadState(const SceneSubAnimationState& state) override;

    GameTools::VideoPlayer* GetPlayer() const;
};

} // namespace SceneTools

#pragma once

#include <string>

#include "engine/core/Types.h"
#include "engine/render/AnimationControl.h"

namespace LumoraEngine {
class Camera;
class FileBinary;
class Model;
} // namespace LumoraEngine
namespace GameTools {
class DataKeeper;
}

namespace SceneTools {

// The saved form of a camera animation. Record: u8 has control, the control's state (28 bytes, only
// after a 1), the command (short string), the frame (f32), the model name (short string).
class SceneCameraAnimationState {
public:
    SceneCameraAnimationState();
    virtual ~SceneCameraAnimationState();
    // Writes the attached control's state as it is now (or the state read before).
    virtual void Write(LumoraEngine::FileBinary& file) const;
    // On a FileError the state is left as it was.
    virtual void Read(LumoraEngine::FileBinary& file);

    std::string command;
    LumoraEngine::f32 frame = 0.0f;
    std::string modelName;
    const LumoraEngine::AnimationControl* control = nullptr;
    LumoraEngine::AnimationControlState controlState;
    bool hasControlState = false;
};

// Moves a camera along an animation made in a modelling tool: a private copy of a keeper's model
// whose skeleton is animated gives the camera its first bone's transform every frame.
class SceneCameraAnimation {
public:
    static constexpr const char* kOnLoad = "_on_load";

    SceneCameraAnimation(GameTools::DataKeeper* keeper, LumoraEngine::Camera* camera);
    SceneCameraAnimation(const SceneCameraAnimation&) = delete;
    SceneCameraAnimation& operator=(const SceneCameraAnimation&) = delete;
    virtual ~SceneCameraAnimation();

    // A copy of the keeper's model of that name; the command becomes "new_model".
    void SetModel(const std::string& name);
    // "start", "loop", "stop", "pause", "resume" and their "_on_load" forms drive the animation; any
    // other text is only stored. Nothing happens for the stored text or without a model.
    void Command(const std::string& text);
    void SetSpeed(LumoraEngine::f32 speed);
    bool IsPlaying() const;
    void Update(bool paused);

    SceneCameraAnimationState* CreateState() const;
    void SaveState(SceneCameraAnimationState& state) const;
    void LoadState(const SceneCameraAnimationState& state);

    const std::string& GetModelName() const { return m_modelName; }
    const std::string& GetCommand() const { return m_command; }
    LumoraEngine::f32 GetSpeed() const { return m_speed; }
    LumoraEngine::Model* GetModel() const { return m_model; }
    LumoraEngine::AnimationControl* GetControl() const { return m_control; }

private:
    GameTools::DataKeeper* m_keeper = nullptr;
    LumoraEngine::Camera* m_camera = nullptr;
    std::string m_modelName;
    std::string m_command;
    LumoraEngine::f32 m_speed = 10.0f;
    LumoraEngine::Model* m_model = nullptr;
    LumoraEngine::AnimationControl* m_control = nullptr;
};

} // namespace SceneTools

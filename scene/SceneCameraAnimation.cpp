/*
 * Drives a camera from an animated model: SetModel clones a keeper's model and keeps its animation
 * control, Command maps text commands onto that control, and Update copies the first bone's
 * skinning matrix into the camera each frame. The command string doubles as saved state: SaveState
 * stores it with "_on_load" appended, and LoadState rebuilds the model, restores the control's
 * range, loop, speed and frame, then replays the command through the "_on_load" branches, which
 * play on from the restored frame. The state record is written and read field by field in one
 * fixed order.
 */
#include "scene/SceneCameraAnimation.h"

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "engine/render/Camera.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/Skeleton.h"
#include "gametools/DataKeeper.h"

using namespace LumoraEngine;

namespace SceneTools {

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size check comes first so the start position of the compare cannot underflow; e.g.
    // "stop_on_load" (12) against "_on_load" (8) compares from position 4.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

SceneCameraAnimationState::SceneCameraAnimationState() = default;

SceneCameraAnimationState::~SceneCameraAnimationState() = default;

void SceneCameraAnimationState::Write(FileBinary& file) const
{
    // A live control wins over the stored controlState, so the record holds the control's state at
    // write time; hasControlState covers a state read back but not yet attached to a control.
    if (control != nullptr) {
        file.WriteUInt8(1);
        AnimationControlState::Write(file, control->GetState());
    } else if (hasControlState) {
        file.WriteUInt8(1);
        AnimationControlState::Write(file, controlState);
    } else {
        file.WriteUInt8(0);
    }
    file.WriteString(command);
    file.WriteFloat(frame);
    file.WriteString(modelName);
}

void SceneCameraAnimationState::Read(FileBinary& file)
{
    // Every field is read into locals and assigned only after the last read, so a FileError thrown
    // partway leaves this object untouched.
    const bool hasControl = file.ReadUInt8() != 0;
    AnimationControlState readState;
    if (hasControl) {
        AnimationControlState::Read(file, readState);
    }
    std::string readCommand = file.ReadString();
    const f32 readFrame = file.ReadFloat();
    std::string readModel = file.ReadString();
    hasControlState = hasControl;
    controlState = hasControl ? readState : AnimationControlState();
    command.swap(readCommand);
    frame = readFrame;
    modelName.swap(readModel);
    // Cleared so that a later Write sends the state just read, not that of a control attached
    // earlier.
    control = nullptr;
}

SceneCameraAnimation::SceneCameraAnimation(GameTools::DataKeeper* keeper, Camera* camera)
    : m_keeper(keeper), m_camera(camera)
{
}

// m_control comes from inside the cloned model, so deleting the model is the only release needed.
SceneCameraAnimation::~SceneCameraAnimation() { delete m_model; }

void SceneCameraAnimation::SetModel(const std::string& name)
{
    // Asking again for the current model keeps the existing copy and its playback position.
    if (name == m_modelName || m_keeper == nullptr) {
        return;
    }
    const Model* source = m_keeper->GetModel(name);
    if (source != nullptr) {
        RequireStorableName(name, "Camera model"); // the camera file keeps it
    }
    ModelManager* models = ModelManager::Instance();
    Model* copy = source != nullptr && models != nullptr ? models->CloneModelUnowned(source, nullptr, 0) : nullptr;
    // On any failure (unknown name, no manager, clone failed) the old model, control, name and
    // command all stay.
    if (copy == nullptr) {
        return;
    }
    // The old copy is deleted only once the new one exists, and m_control is taken from the new
    // copy so it never points into the deleted model.
    delete m_model;
    m_model = copy;
    m_control = copy->GetAnimationControl();
    m_modelName = name;
    // "new_model" matches no command branch, so a following "start" or "loop" is not skipped as a
    // repeat of the command held before.
    m_command = "new_model";
}

void SceneCameraAnimation::Command(const std::string& text)
{
    // Repeating the current command does nothing: a second "loop" does not rewind to frame 0.
    // Without a model even the text is not stored.
    if (text == m_command || m_model == nullptr) {
        return;
    }
    // The command without its load suffix, e.g. "pause_on_load" gives "pause"; empty when there is
    // no suffix, so plain texts only match by their full text.
    const std::string base = EndsWith(text, kOnLoad) ? text.substr(0, text.size() - std::string(kOnLoad).size()) : "";
    AnimationControl* c = m_control;
    // "start" plays once from frame 0 at m_speed; "start_on_load" only plays, keeping the frame
    // LoadState restored. Both store "start", which SaveState turns back into "start_on_load".
    if (text == "start") {
        if (c != nullptr) {
            c->SetLooped(false);
            c->SetSpeed(m_speed);
            c->SetFrame(0.0f);
            c->Play();
        }
        m_command = "start";
    } else if (text == "start_on_load") {
        if (c != nullptr) {
            c->Play();
        }
        m_command = "start";
    } else if (text == "loop") {
        if (c != nullptr) {
            c->SetFrame(0.0f);
            c->SetSpeed(m_speed);
            c->SetLooped(true);
            c->Play();
        }
        m_command = "loop";
    } else if (text == "loop_on_load") {
        if (c != nullptr) {
            c->SetSpeed(m_speed);
            c->SetLooped(true);
            c->Play();
        }
        m_command = "loop";
    } else if (text == "stop" || base == "stop") {
        if (c != nullptr) {
            c->Stop();
        }
        m_command = "stop";
    } else if (text == "pause" || base == "pause") {
        if (c != nullptr) {
            c->Pause();
        }
        m_command = "pause";
    } else if (text == "resume" || base == "resume") {
        if (c != nullptr) {
            c->Play();
        }
        m_command = "resume";
    } else {
        // Saved with its load mark appended: the whole must fit the camera file.
        RequireStorableName(EndsWith(text, kOnLoad) ? text : text + kOnLoad, "Camera command");
        m_command = text;
    }
}

void SceneCameraAnimation::SetSpeed(f32 speed)
{
    // The speed is kept even without a model, so a later "start" or "loop" applies it.
    if (speed == m_speed) {
        return;
    }
    m_speed = speed;
    if (m_model != nullptr && m_control != nullptr) {
        m_control->SetSpeed(speed);
    }
}

bool SceneCameraAnimation::IsPlaying() const
{
    // With a model the control alone decides; without one the stored command is used.
    if (m_model != nullptr) {
        return m_control != nullptr && m_control->IsPlaying();
    }
    return m_command == "start" || m_command == "loop";
}

void SceneCameraAnimation::Update(bool paused)
{
    if (m_model == nullptr) {
        return;
    }
    if (!paused && m_control != nullptr) {
        // While not paused the hold is set to the opposite of IsPlaying; while paused it is left
        // as it was.
        m_control->SetHold(!IsPlaying());
    }
    const Skeleton* skeleton = m_model->GetSkeleton();
    if (skeleton == nullptr) {
        return;
    }
    // The model is updated before the bone is read, so the camera gets this frame's pose.
    m_model->Update(true);
    // A model file may declare a skeleton without bones.
    if (skeleton->GetBoneCount() > 0 && m_camera != nullptr) {
        m_camera->SetExtraTransform(skeleton->GetBone(0).skinningMatrix);
    }
}

SceneCameraAnimationState* SceneCameraAnimation::CreateState() const { return new SceneCameraAnimationState(); }

void SceneCameraAnimation::SaveState(SceneCameraAnimationState& state) const
{
    state.modelName = m_modelName;
    // Once: a command read back from a save is saved again as it is.
    state.command = EndsWith(m_command, kOnLoad) ? m_command : m_command + kOnLoad;
    // Without a control the frame is saved as 0.
    state.frame = m_control != nullptr ? m_control->GetFrame() : 0.0f;
    // The control is kept so that Write records its state as it is when the file is written.
    state.control = m_control;
    state.hasControlState = m_control != nullptr;
    state.controlState = m_control != nullptr ? m_control->GetState() : AnimationControlState();
}

void SceneCameraAnimation::LoadState(const SceneCameraAnimationState& state)
{
    // An empty name means no model was saved; the camera is left as it is.
    if (state.modelName.empty()) {
        return;
    }
    SetModel(state.modelName);
    // A different name means SetModel failed and an older model is still in place; the saved state
    // is not applied to it.
    if (m_model == nullptr || state.modelName != m_modelName) {
        return;
    }
    // The control's settings are restored before the command so the "_on_load" forms resume from
    // the saved frame instead of frame 0.
    if (m_control != nullptr && state.hasControlState) {
        const AnimationControlState& saved = state.controlState;
        m_control->SetRange(saved.range);
        m_control->SetLooped(saved.loop);
        m_control->SetSpeed(saved.speed);
        m_control->SetFrame(saved.frame);
    }
    Command(state.command);
    // Applies the restored pose at once without touching the hold, then updates the control.
    Update(true);
    if (m_control != nullptr) {
        m_control->Update();
    }
}

} // namespace SceneTools

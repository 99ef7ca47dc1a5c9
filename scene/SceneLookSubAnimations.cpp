/*
 * Implements three kinds of scene sub-animation (model frames, shader texture frames and video) on
 * top of a shared counting base. Each Change first calls Start, reads the element's attributes and
 * sets up a driven object: an AnimationControl taken from the layer's sprite or from a private
 * model, or the sprite's VideoPlayer. Update runs once per layer tick. It calls the base Update
 * and then StepCompletion, which spots the end of a run and, in count mode, starts the next one.
 * CreateState builds a record of the matching type and fills it through SaveState. LoadState
 * restores the base part first, then the driven object, then the counters.
 */
#include "scene/SceneLookSubAnimations.h"

#include <algorithm>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/Shader.h"
#include "engine/render/Skeleton.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"
#include "gametools/VideoPlayer.h"
#include "scene/SceneLayer.h"
#include "scene/SceneMotionSubAnimations.h"
#include "scene/SceneStateRecords.h"

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace SceneTools {

namespace {

// A null layer gives a null sprite, so callers only need to test the result.
GameTools::Sprite2D* SpriteOf(const SceneLayer* layer) { return layer != nullptr ? layer->GetSprite() : nullptr; }

// Builds a pure translation; used to compose the bone-driven window transform.
Matrix4 Translation(const Vector3& v)
{
    Matrix4 m;
    MatrixTranslation(&m, v);
    return m;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Counting

SceneCountedSubAnimation::SceneCountedSubAnimation(const SceneAnimationContext& context) : SceneSubAnimation(context)
{
}

SceneCountedSubAnimation::~SceneCountedSubAnimation() = default;

// Answers LeaveLooping when the element is missing, when "loop" cannot be read, or when the count
// is 0; the control's looping is then left as it is. Example: loop="true" count="3" sets count
// mode with m_count 3 and m_plays 0, and answers NoLooping.
SceneCountedSubAnimation::Looping SceneCountedSubAnimation::ReadLooping(const XMLNode<char>* element, bool loopDirect,
                                                                         bool countDirect)
{
    if (element == nullptr) {
        return LeaveLooping;
    }
    bool loop = false;
    // A null variable manager makes the value read literally, as asked for by loopDirect.
    if (!ReadAttributeValue(element->GetAttribute("loop"), loopDirect ? nullptr : m_variableManager, loop)) {
        return LeaveLooping;
    }
    if (!loop) {
        return NoLooping;
    }
    u32 count = 0;
    // A loop without a readable count is plain looping, so count mode is switched off.
    if (!ReadAttributeValue(element->GetAttribute("count"), countDirect ? nullptr : m_variableManager, count)) {
        m_countMode = false;
        return Looped;
    }
    if (count == 0) {
        return LeaveLooping;
    }
    // Count mode answers NoLooping so the control stops after each run. StepCompletion needs that
    // running-to-stopped change to count a run and restart.
    m_countMode = true;
    m_count = count;
    m_plays = 0;
    return NoLooping;
}

// Outside count mode, or before a counted run is playing, m_playing simply follows running. While
// a counted run plays, a stop counts one play. Example with count 3: the first stop gives plays 1
// and a restart, the second gives plays 2 and a restart, the third gives plays 3, clears m_playing
// and returns false. m_lastUpdateTime is updated on every call, so restartFrame is the gap since
// the previous tick.
bool SceneCountedSubAnimation::StepCompletion(f32 layerTime, bool running, f32& restartFrame)
{
    bool restart = false;
    if (!m_countMode || !m_playing) {
        m_playing = running;
    } else if (!running) {
        ++m_plays;
        if (m_plays < m_count) {
            restart = true;
            restartFrame = layerTime - m_lastUpdateTime;
        } else {
            m_playing = false;
        }
    }
    m_lastUpdateTime = layerTime;
    return restart;
}

// ---------------------------------------------------------------------------------------------
// Frames

SceneFramesSubAnimation::SceneFramesSubAnimation(const SceneAnimationContext& context)
    : SceneCountedSubAnimation(context)
{
}

SceneFramesSubAnimation::~SceneFramesSubAnimation() = default;

// Holds or releases the current control; does nothing when there is no control.
void SceneFramesSubAnimation::SetPaused(bool paused)
{
    if (AnimationControl* control = GetControl()) {
        control->SetHold(paused);
    }
}

// Returns false and leaves first and last untouched when "frames" is absent. Example: "-1 -1" on a
// 10-frame control gives 0..9; with no control, a last of -1 becomes 0.
bool SceneFramesSubAnimation::ReadFrames(const XMLNode<char>* element, i32& first, i32& last) const
{
    Point pair;
    if (!ReadAttribute(element, "frames", pair)) {
        return false;
    }
    const AnimationControl* control = GetControl();
    first = pair.x == -1 ? 0 : pair.x;
    last = pair.y == -1 ? (control != nullptr ? control->GetFrameCount() - 1 : 0) : pair.y;
    return true;
}

// GetControl is not null-checked here; both Update methods return early on a null control before
// calling this.
void SceneFramesSubAnimation::UpdateCompletion(f32 layerTime)
{
    AnimationControl* control = GetControl();
    f32 restartFrame = 0.0f;
    if (StepCompletion(layerTime, control->IsPlaying(), restartFrame)) {
        control->SetFrame(restartFrame);
        control->Play();
    }
}

// Reads the bounds of the active range back from the control, so the record holds the numbers and
// not just the id. The counters are saved too, so count mode resumes partway through.
void SceneFramesSubAnimation::SaveControl(SceneModelSubAnimationState& record) const
{
    const AnimationControl* control = GetControl();
    if (control == nullptr) {
        return;
    }
    record.control = control->GetState();
    record.rangeId = control->GetRangeId();
    u32 first = 0;
    u32 last = 0;
    control->GetRange(record.rangeId, &first, &last);
    record.rangeFirst = static_cast<i32>(first);
    record.rangeLast = static_cast<i32>(last);
    record.countMode = m_countMode;
    record.count = m_count;
    record.plays = m_plays;
}

// The range is added under the saved id before it is selected, so the id exists on this control.
// The control state is restored only after the range is in place.
void SceneFramesSubAnimation::LoadControl(const SceneModelSubAnimationState& record)
{
    AnimationControl* control = GetControl();
    if (control == nullptr) {
        return;
    }
    // Frames past the control's count show its first frame; they cannot read past it.
    control->AddRange(record.rangeId, static_cast<u32>(record.rangeFirst), static_cast<u32>(record.rangeLast));
    control->SetRange(record.rangeId);
    control->SetState(record.control);
    m_countMode = record.countMode;
    m_count = record.count;
    m_plays = record.plays;
}

// ---------------------------------------------------------------------------------------------
// Model

SceneModelSubAnimation::SceneModelSubAnimation(const SceneAnimationContext& context)
    : SceneFramesSubAnimation(context)
{
}

SceneModelSubAnimation::~SceneModelSubAnimation() = default;

// A private model takes precedence over the model shown by the layer's sprite.
AnimationControl* SceneModelSubAnimation::GetControl() const
{
    if (m_ownModel != nullptr) {
        return m_ownModel->GetAnimationControl();
    }
    const GameTools::Sprite2D* sprite = SpriteOf(m_layer);
    return sprite != nullptr ? sprite->GetModelAnimationControl() : nullptr;
}

// The old copy is dropped first, so a failed lookup leaves no model and GetControl falls back to
// the sprite's. The name is kept even when the lookup fails. The window transform stays off when
// there is no copy or the copy has no bones.
void SceneModelSubAnimation::SetOwnModel(const std::string& name)
{
    m_ownModel.reset();
    m_modelName = name;
    ModelManager* models = ModelManager::Instance();
    if (!name.empty() && models != nullptr && m_dataKeeper != nullptr) {
        if (const Model* source = m_dataKeeper->GetModel(name)) {
            m_ownModel.reset(models->CloneModelUnowned(source, nullptr, 0));
        }
    }
    const Skeleton* skeleton = m_ownModel != nullptr ? m_ownModel->GetSkeleton() : nullptr;
    if (GUIWindow* window = m_layer != nullptr ? m_layer->GetWindow() : nullptr) {
        window->SetTransformEnabled(skeleton != nullptr && skeleton->GetBoneCount() > 0);
    }
}

// The model is switched before GetControl, so the range, speed and looping land on the new
// control. Looping is read even without a control, so the count-mode counters still change. A
// non-negative startDelay starts at timeValue clamped to 0 (for example, -0.5 gives frame 0); a
// negative one picks a random frame.
void SceneModelSubAnimation::Change(XMLNode<char>* element, f32, f32 timeValue, f32 startDelay, bool)
{
    Start();
    std::string name;
    if (ReadStoredName(element, "model", name)) {
        SetOwnModel(name);
    }
    AnimationControl* control = GetControl();
    i32 first = 0;
    i32 last = 0;
    if (control != nullptr && ReadFrames(element, first, last)) {
        control->AddRange(0, static_cast<u32>(first), static_cast<u32>(last));
        control->SetRange(0);
    }
    f32 speed = control != nullptr ? control->GetSpeed() : 0.0f;
    ReadSpeedAttribute(*this, element, speed);
    const Looping looping = ReadLooping(element, true, true);
    if (control == nullptr) {
        return;
    }
    control->SetSpeed(speed);
    if (looping != LeaveLooping) {
        control->SetLooped(looping == Looped);
    }
    if (startDelay >= 0.0f) {
        control->SetFrame(std::max(0.0f, timeValue));
    } else {
        control->SetRandomFrame();
    }
    control->Play();
}

// Called only when a private model exists. Without bones, the sprite is moved to the model's world
// box minimum (x, y). With bones, the window's box (the unit cube when it shows no model) is
// scaled to the window size and centred on the origin. It is then moved by bone 0's skinning
// matrix and placed at the sprite's centre. Example: a 200x100 window with no model gives middle
// (100, 50, 0.5).
void SceneModelSubAnimation::ApplyBoneTransform()
{
    GameTools::Sprite2D* sprite = SpriteOf(m_layer);
    GUIWindow* window = m_layer != nullptr ? m_layer->GetWindow() : nullptr;
    const Skeleton* skeleton = m_ownModel->GetSkeleton();
    if (sprite == nullptr || window == nullptr) {
        return;
    }
    if (skeleton == nullptr || skeleton->GetBoneCount() == 0) {
        const Vector3& corner = m_ownModel->GetBoundingBox().GetWorldMin();
        sprite->SetPosition(Vector2(corner.x, corner.y));
        return;
    }
    const Vector2 size = window->GetSize();
    Matrix4 scale;
    MatrixScaling(&scale, Vector3(size.x, size.y, 1.0f));
    // The centre of the window's own box (the unit cube without a model), scaled to the window.
    Vector3 low(0.0f, 0.0f, 0.0f);
    Vector3 high(1.0f, 1.0f, 1.0f);
    if (const Model* shown = window->GetModel()) {
        low = shown->GetBoundingBox().GetMin();
        high = shown->GetBoundingBox().GetMax();
    }
    const Vector3 middle = scale.TransformPoint((low + high) * 0.5f);
    const Vector2 half = sprite->GetSize() / 2.0f;
    // Adding the parent's absolute position makes the centre absolute, matching where the window
    // is drawn.
    Vector2 centre = sprite->GetPosition() + half;
    if (const GUIWindow* parent = window->GetParent()) {
        centre = centre + parent->GetAbsolutePosition();
    }
    window->SetTransform(Translation(Vector3(centre.x, centre.y, 0.0f)) * skeleton->GetBone(0).skinningMatrix *
                         Translation(middle * -1.0f) * scale);
}

// The private model is updated before its bone is read, so the transform uses this tick's
// skeleton; completion runs last.
void SceneModelSubAnimation::Update(f32 layerTime)
{
    SceneSubAnimation::Update(layerTime);
    if (GetControl() == nullptr) {
        return;
    }
    if (m_ownModel != nullptr) {
        m_ownModel->Update(false);
        ApplyBoneTransform();
    }
    UpdateCompletion(layerTime);
}

// The record type fixes which fields SaveState can fill.
std::unique_ptr<SceneSubAnimationState> SceneModelSubAnimation::CreateState(i32 typeId) const
{
    auto state = std::make_unique<SceneModelSubAnimationState>(typeId);
    SaveState(*state);
    return state;
}

// The base part is always saved. The kind-specific part is saved only into a model record of a
// started animation. The name is saved only for a private model, so an empty name on load keeps
// the sprite's model.
void SceneModelSubAnimation::SaveState(SceneSubAnimationState& state) const
{
    SceneSubAnimation::SaveState(state);
    auto* record = dynamic_cast<SceneModelSubAnimationState*>(&state);
    if (record == nullptr || m_neverStarted) {
        return;
    }
    if (m_ownModel != nullptr) {
        record->name = m_modelName;
    }
    SaveControl(*record);
}

// The private model is rebuilt before LoadControl, so the saved range and state go to the copy's
// control.
void SceneModelSubAnimation::LoadState(const SceneSubAnimationState& state)
{
    SceneSubAnimation::LoadState(state);
    const auto* record = dynamic_cast<const SceneModelSubAnimationState*>(&state);
    if (record == nullptr || m_neverStarted) {
        return;
    }
    if (!record->name.empty()) {
        SetOwnModel(record->name);
    }
    LoadControl(*record);
}

// ---------------------------------------------------------------------------------------------
// Shader

SceneShaderSubAnimation::SceneShaderSubAnimation(const SceneAnimationContext& context)
    : SceneFramesSubAnimation(context)
{
}

SceneShaderSubAnimation::~SceneShaderSubAnimation() = default;

// Drives the texture animation of the layer's sprite.
AnimationControl* SceneShaderSubAnimation::GetControl() const
{
    const GameTools::Sprite2D* sprite = SpriteOf(m_layer);
    return sprite != nullptr ? sprite->GetTextureAnimationControl() : nullptr;
}

// The name is stored even when no shader of that name exists, so SaveState still records it.
void SceneShaderSubAnimation::SetMaterial(const std::string& name)
{
    m_materialName = name;
    GameTools::Sprite2D* sprite = SpriteOf(m_layer);
    const Shader* material = m_dataKeeper != nullptr ? m_dataKeeper->GetShader(name) : nullptr;
    if (sprite != nullptr && material != nullptr) {
        sprite->SetShaderCopy(*material);
    }
}

// "to_frame" plays once from the current frame to the target: with current frame 4 and to_frame 9
// the range is 4..9, and instant makes it 9..9. With "frames", instant jumps to the range's last
// frame. Unlike the model kind, the start frame is timeValue plus startDelay, without clamping.
// Here "loop" may use variables, while "count" is read literally.
void SceneShaderSubAnimation::Change(XMLNode<char>* element, f32, f32 timeValue, f32 startDelay, bool instant)
{
    Start();
    std::string name;
    if (ReadStoredName(element, "shader", name)) {
        SetMaterial(name);
    }
    const bool toFrameGiven = element != nullptr && element->GetAttribute("to_frame") != nullptr;
    AnimationControl* control = GetControl();
    if (control != nullptr) {
        if (toFrameGiven) {
            u32 to = 0;
            ReadAttribute(element, "to_frame", to);
            // A negative frame index is clamped to 0 before the unsigned cast.
            const u32 from = instant ? to : static_cast<u32>(std::max(0, control->GetFrameIndex()));
            control->AddRange(0, from, to);
            control->SetRange(0);
            control->SetLooped(false);
        }
        if (element != nullptr && element->GetAttribute("frames") != nullptr) {
            if (toFrameGiven) {
                LogFatalText(
                    L"SceneShaderSubAnimation: both 'frames' and 'to_frame' attributes specified! Only one allowed!");
            }
            i32 first = 0;
            i32 last = 0;
            ReadFrames(element, first, last);
            control->AddRange(0, static_cast<u32>(instant ? last : first), static_cast<u32>(last));
            control->SetRange(0);
        }
        if (startDelay >= 0.0f) {
            control->SetFrame(timeValue + startDelay);
        } else {
            control->SetRandomFrame();
        }
        control->Play();
        f32 speed = control->GetSpeed();
        ReadSpeedAttribute(*this, element, speed);
        control->SetSpeed(speed);
    }
    // element is non-null here because toFrameGiven requires it; this check runs even without a
    // control.
    if (toFrameGiven && element->GetAttribute("loop") != nullptr) {
        LogFatalText(L"SceneShaderSubAnimation: both 'to_frame' and 'loop' attributes specified! Only one allowed!");
    }
    const Looping looping = ReadLooping(element, false, true);
    if (control != nullptr && looping != LeaveLooping) {
        control->SetLooped(looping == Looped);
    }
}

// Without a control, the animation reports that it is not playing and skips completion.
void SceneShaderSubAnimation::Update(f32 layerTime)
{
    SceneSubAnimation::Update(layerTime);
    if (GetControl() == nullptr) {
        m_playing = false;
        return;
    }
    UpdateCompletion(layerTime);
}

std::unique_ptr<SceneSubAnimationState> SceneShaderSubAnimation::CreateState(i32 typeId) const
{
    auto state = std::make_unique<SceneShaderSubAnimationState>(typeId);
    SaveState(*state);
    return state;
}

// The record is filled through the model record type that SaveControl writes. A record of another
// type keeps only its base part. The material name is saved even when empty.
void SceneShaderSubAnimation::SaveState(SceneSubAnimationState& state) const
{
    SceneSubAnimation::SaveState(state);
    auto* record = dynamic_cast<SceneModelSubAnimationState*>(&state);
    if (record == nullptr || m_neverStarted) {
        return;
    }
    record->name = m_materialName;
    SaveControl(*record);
}

void SceneShaderSubAnimation::LoadState(const SceneSubAnimationState& state)
{
    SceneSubAnimation::LoadState(state);
    const auto* record = dynamic_cast<const SceneModelSubAnimationState*>(&state);
    if (record == nullptr || m_neverStarted) {
        return;
    }
    if (!record->name.empty()) {
        SetMaterial(record->name);
    }
    LoadControl(*record);
}

// ---------------------------------------------------------------------------------------------
// Video

SceneVideoSubAnimation::SceneVideoSubAnimation(const SceneAnimationContext& context)
    : SceneCountedSubAnimation(context)
{
}

SceneVideoSubAnimation::~SceneVideoSubAnimation() = default;

// Null when the layer has no sprite or the sprite has no video.
GameTools::VideoPlayer* SceneVideoSubAnimation::GetPlayer() const
{
    const GameTools::Sprite2D* sprite = SpriteOf(m_layer);
    return sprite != nullptr ? sprite->GetVideoPlayer() : nullptr;
}

// "video_state" words other than play, pause and stop are ignored. Here "loop" is read literally
// and "count" may use variables. A missing "speed_multiplier" sets the speed back to 1 on every
// change. m_playing is finally taken from the player, overriding the value set by stop.
void SceneVideoSubAnimation::Change(XMLNode<char>* element, f32, f32, f32, bool)
{
    Start();
    GameTools::VideoPlayer* player = GetPlayer();
    if (player == nullptr) {
        LogFatalText(L"SceneVideoSubAnimation::Change: Layer is not a video layer.");
    }
    std::string word;
    if (ReadAttribute(element, "video_state", word)) {
        if (word == "play") {
            player->Play();
        } else if (word == "pause") {
            player->Pause();
        } else if (word == "stop") {
            player->Stop();
            m_playing = false;
        }
    }
    const Looping looping = ReadLooping(element, true, false);
    if (looping != LeaveLooping) {
        player->SetLooping(looping == Looped);
    }
    f32 speed = 1.0f;
    ReadAttribute(element, "speed_multiplier", speed);
    player->SetSpeed(speed);
    m_playing = player->IsPlaying();
}

// In count mode the next run is started with Play; the restart frame is not applied to the video.
void SceneVideoSubAnimation::Update(f32 layerTime)
{
    SceneSubAnimation::Update(layerTime);
    GameTools::VideoPlayer* player = GetPlayer();
    if (player == nullptr) {
        m_playing = false;
        return;
    }
    f32 restartFrame = 0.0f;
    if (StepCompletion(layerTime, player->IsPlaying(), restartFrame)) {
        player->Play();
    }
}

// Freezing the player keeps its clock from advancing while the scene is paused.
void SceneVideoSubAnimation::SetPaused(bool paused)
{
    if (GameTools::VideoPlayer* player = GetPlayer()) {
        player->Freeze(paused);
    }
}

// The player sub-state is created before SaveState, because SaveState writes player data only into
// an existing sub-state.
std::unique_ptr<SceneSubAnimationState> SceneVideoSubAnimation::CreateState(i32 typeId) const
{
    auto state = std::make_unique<SceneVideoSubAnimationState>(typeId);
    if (const GameTools::VideoPlayer* player = GetPlayer()) {
        state->player.reset(player->CreateState());
    }
    SaveState(*state);
    return state;
}

// A started video animation whose layer has no player is fatal.
void SceneVideoSubAnimation::SaveState(SceneSubAnimationState& state) const
{
    SceneSubAnimation::SaveState(state);
    auto* record = dynamic_cast<SceneVideoSubAnimationState*>(&state);
    if (record == nullptr || m_neverStarted) {
        return;
    }
    const GameTools::VideoPlayer* player = GetPlayer();
    if (player == nullptr) {
        LogFatalText(L"SceneVideoSubAnimation::SaveState: Layer is not a video layer.");
    }
    if (record->player != nullptr) {
        player->SaveState(*record->player);
    }
}

// The layer is checked before the base state is loaded, so a rejected record leaves this animation
// unchanged. Player data is restored only for a started record that carries it.
void SceneVideoSubAnimation::LoadState(const SceneSubAnimationState& state)
{
    const auto* record = dynamic_cast<const SceneVideoSubAnimationState*>(&state);
    GameTools::VideoPlayer* player = GetPlayer();
    if (record != nullptr && !record->neverStarted && player == nullptr) {
        LogErrorText(L"SceneVideoSubAnimation::LoadState: Layer is not a video layer.");
        return;
    }
    SceneSubAnimation::LoadState(state);
    if (record != nullptr && !m_neverStarted && record->player != nullptr) {
        player->LoadState(*record->player);
    }
}

} // namespace SceneTools

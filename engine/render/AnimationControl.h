#pragma once

#include <map>
#include <memory>
#include <utility>

#include "engine/core/Types.h"

namespace LumoraEngine {

class FileBinary;

// Playback state of one frame animation; scene state files save it (28 bytes, hold not included).
struct AnimationControlState {
    f32 speed = 0.0f;
    f32 frame = 0.0f;
    bool loop = false;
    bool interpolate = false;
    bool playing = false;
    bool hold = false;
    bool finished = false;
    i32 range = -1;
    i32 frameA = 0;
    i32 frameB = 0;
    f32 fraction = 0.0f;

    static void Write(FileBinary& file, const AnimationControlState& state);
    static void Read(FileBinary& file, AnimationControlState& state);
};

// The frame clock of models, texture stages, texture packs and scene animations: elapsed time to a
// fractional position inside a selected frame range, handed out as two frames and a blend fraction.
class AnimationControl {
public:
    enum Kind : i32 { Keyframe = 0, TextureFrames = 1 };

    AnimationControl(i32 kind, i32 frameCount);
    AnimationControl(const AnimationControl& other);
    AnimationControl& operator=(const AnimationControl& other);
    virtual ~AnimationControl();

    // Copies ranges and state only when kind and frame count match.
    void Assign(const AnimationControl& other);
    void CopyState(const AnimationControl& other) { m_state = other.m_state; }
    AnimationControlState& GetState() { return m_state; }
    const AnimationControlState& GetState() const { return m_state; }
    void SetState(const AnimationControlState& state) { m_state = state; }

    void Update();
    void Play();
    void Pause();
    void Stop();

    void AddRange(i32 id, u32 first, u32 last);
    void RemoveRange(i32 id);
    void SetRange(i32 id);
    void ClearRanges();
    bool HasRange(i32 id) const { return m_ranges.count(id) != 0; }
    // First and last frame of a range; false (both left alone) when the id is not present.
    bool GetRange(i32 id, u32* first, u32* last) const;
    i32 GetRangeId() const { return m_state.range; }

    void SetFrame(f32 frame) { m_state.frame = frame; }
    void SetFrame(u32 frame) { m_state.frame = static_cast<f32>(frame); }
    void SetRandomFrame();
    void SetSpeed(f32 speed) { m_state.speed = speed; }
    void SetLooped(bool loop) { m_state.loop = loop; }
    void SetHold(bool hold) { m_state.hold = hold; }
    void SetSingleStep(bool singleStep) { m_singleStep = singleStep; }
    // The game's name for single step: at most one frame per update while set.
    void SetNoFrameSkip(bool noFrameSkip) { m_singleStep = noFrameSkip; }
    void SetInterpolate(bool interpolate) { m_state.interpolate = interpolate; }

    i32 GetFrameIndex() const { return static_cast<i32>(m_state.frame); }
    bool IsPlaying() const { return m_state.playing; }
    bool IsFinished() const { return m_state.finished; }
    f32 GetSpeed() const { return m_state.speed; }
    f32 GetFrame() const { return m_state.frame; }
    i32 GetFrameCount() const { return m_frameCount; }
    i32 GetKind() const { return m_kind; }
    i32 GetFrameA() const { return m_state.frameA; }
    i32 GetFrameB() const { return m_state.frameB; }
    f32 GetFraction() const { return m_state.fraction; }

    // Advances by an explicit frame time (seconds); Update uses the timer manager's frame time.
    void UpdateBy(f32 frameTime);

    // Expires when this control is destroyed: whoever may outlive the control (a script's handle)
    // keeps the token and asks it before each use. A copy has a token of its own.
    std::weak_ptr<const void> GetLifeToken() const;

private:
    i32 m_kind;
    i32 m_frameCount;
    AnimationControlState m_state;
    std::map<i32, std::pair<u32, u32>> m_ranges;
    bool m_singleStep = false;
    // Made at the first request for a token.
    mutable std::shared_ptr<const int> m_life;
};

} // namespace LumoraEngine

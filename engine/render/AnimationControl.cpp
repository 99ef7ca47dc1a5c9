/*
 * Frame animation over a model's numbered frames. AnimationControlState holds the position, speed
 * and flags plus the output: two frame indices and the blend fraction between them; it is saved
 * and loaded field by field in one fixed order. Ranges map ids to first and last frames, id -1
 * spanning the whole model from construction, and a range whose first frame is greater than its
 * last plays backwards. UpdateBy advances the position by time times speed, wraps or clamps it
 * inside the range, and turns it into the frame pair. Assign copies ranges and state only between
 * controls of the same kind and frame count.
 */
#include "engine/render/AnimationControl.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Random.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileBinary.h"

namespace LumoraEngine {

// The order must match Read exactly; hold is not written.
void AnimationControlState::Write(FileBinary& file, const AnimationControlState& state)
{
    file.WriteFloat(state.speed);
    file.WriteFloat(state.frame);
    file.WriteBool(state.loop);
    file.WriteBool(state.interpolate);
    file.WriteBool(state.playing);
    file.WriteBool(state.finished);
    file.WriteInt32(state.range);
    file.WriteInt32(state.frameA);
    file.WriteInt32(state.frameB);
    file.WriteFloat(state.fraction);
}

void AnimationControlState::Read(FileBinary& file, AnimationControlState& state)
{
    state.speed = file.ReadFloat();
    state.frame = file.ReadFloat();
    state.loop = file.ReadBool();
    state.interpolate = file.ReadBool();
    state.playing = file.ReadBool();
    state.finished = file.ReadBool();
    state.range = file.ReadInt32();
    state.frameA = file.ReadInt32();
    state.frameB = file.ReadInt32();
    state.fraction = file.ReadFloat();
    // A position read from a file is kept inside the model: never negative, never NaN.
    if (!(state.frame >= 0.0f)) {
        state.frame = 0.0f;
    }
}

AnimationControl::AnimationControl(i32 kind, i32 frameCount)
    : m_kind(kind), m_frameCount(frameCount < 1 ? 1 : frameCount)
{
    m_state.interpolate = true;
    m_ranges[-1] = {0u, static_cast<u32>(m_frameCount - 1)};
    SetRange(-1);
}

AnimationControl::AnimationControl(const AnimationControl& other)
    : m_kind(other.m_kind), m_frameCount(other.m_frameCount), m_singleStep(other.m_singleStep)
{
    Assign(other);
}

AnimationControl& AnimationControl::operator=(const AnimationControl& other)
{
    if (this != &other) {
        Assign(other);
    }
    return *this;
}

AnimationControl::~AnimationControl() = default;

std::weak_ptr<const void> AnimationControl::GetLifeToken() const
{
    // Created on first request; only this control holds it, and copies do not share it, so the
    // token expires with this control.
    if (m_life == nullptr) {
        m_life = std::make_shared<const int>(0);
    }
    return m_life;
}

void AnimationControl::Assign(const AnimationControl& other)
{
    // A mismatched kind or frame count leaves the target unchanged.
    if (m_kind != other.m_kind || m_frameCount != other.m_frameCount) {
        return;
    }
    m_ranges = other.m_ranges;
    m_state = other.m_state;
}

void AnimationControl::Play()
{
    m_state.playing = true;
    m_state.finished = false;
}

void AnimationControl::Pause() { m_state.playing = false; }

void AnimationControl::Stop()
{
    m_state.playing = false;
    // Unlike Pause, Stop rewinds to the range start and marks the animation finished.
    m_state.finished = true;
    m_state.frame = 0.0f;
}

// An existing id is replaced; first greater than last makes the range play backwards.
void AnimationControl::AddRange(i32 id, u32 first, u32 last) { m_ranges[id] = {first, last}; }

void AnimationControl::RemoveRange(i32 id)
{
    // Removing the current range falls back to range -1.
    if (m_ranges.erase(id) != 0 && id == m_state.range) {
        SetRange(-1);
    }
}

void AnimationControl::SetRange(i32 id)
{
    // Switching ranges rewinds the position.
    m_state.range = id;
    m_state.frame = 0.0f;
}

void AnimationControl::ClearRanges() { m_ranges.clear(); }

bool AnimationControl::GetRange(i32 id, u32* first, u32* last) const
{
    const auto it = m_ranges.find(id);
    if (it == m_ranges.end()) {
        return false;
    }
    if (first != nullptr) {
        *first = it->second.first;
    }
    if (last != nullptr) {
        *last = it->second.second;
    }
    return true;
}

void AnimationControl::SetRandomFrame()
{
    const auto& range = m_ranges[m_state.range];
    // The span is the absolute difference: {10, 4} gives 6, so the position falls in [0, 6].
    const u32 span = range.first > range.second ? range.first - range.second : range.second - range.first;
    m_state.frame = RandomRange(0.0f, static_cast<f32>(span));
}

void AnimationControl::Update()
{
    const TimerManager* timers = TimerManager::Instance();
    UpdateBy(timers != nullptr ? timers->GetFrameTime() : 0.0f);
}

void AnimationControl::UpdateBy(f32 frameTime)
{
    // A one-frame model never moves, and its frame pair keeps its last values.
    if (m_frameCount == 1) {
        return;
    }
    AnimationControlState& s = m_state;
    const auto& range = m_ranges[s.range];
    const bool reversed = range.second < range.first;
    const u32 low = reversed ? range.second : range.first;
    const u32 high = reversed ? range.first : range.second;
    u32 n = high - low + 1;
    // Looping or backward texture frames get one extra step: frames 0..3 of 4, looping, give n =
    // 5, so position 3.5 gives a = 3 and b = 4, and b then falls to 0, blending the last frame
    // into the first.
    if (m_kind == TextureFrames && (reversed || s.loop)) {
        ++n;
    }

    // Speeds at or below 0.0001, and a held animation, keep the position.
    if (s.playing && s.speed > 0.0001f && !s.hold) {
        f32 step = frameTime * s.speed;
        // Single stepping advances at most one frame per update.
        if (m_singleStep && step > 1.0f) {
            step = 1.0f;
        }
        s.frame += step;
    }
    // Positions are never negative or NaN here; the wrap below would not end otherwise.
    if (!(s.frame >= 0.0f)) {
        s.frame = 0.0f;
    }

    s.frameA = 0;
    s.frameB = 0;
    s.fraction = 0.0f;

    const f32 last = static_cast<f32>(n - 1);
    if (s.loop && n != 1) {
        // The period is n - 1: with n = 4, position 7.5 becomes fmod(7.5, 3) = 1.5.
        if (s.frame >= last) {
            // One subtraction per period, done at once so a huge step cannot spin.
            s.frame = std::fmod(s.frame, last);
        }
    } else if (s.frame >= last) {
        s.frame = last;
        s.playing = false;
        s.finished = true;
    }

    u32 a = static_cast<u32>(s.frame);
    f32 fraction = s.frame - static_cast<f32>(a);
    // The second frame stops at the range's end.
    u32 b = a + 1 < n ? a + 1 : a;
    // With n = 4, position 0.25 gives a = 0, b = 1, fraction 0.25; reversed that is a = 3, b = 2,
    // fraction 0.75, swapped to a = 2, b = 3.
    if (reversed) {
        a = n - a - 1;
        b = n - b - 1;
        fraction = 1.0f - fraction;
        std::swap(a, b);
    }
    a += low;
    b += low;
    // Without interpolation the pair is kept but the fraction is 0, so frameA shows alone.
    if (!s.interpolate) {
        fraction = 0.0f;
    }
    // An index past the model's frames falls to frame 0.
    if (a >= static_cast<u32>(m_frameCount)) {
        a = 0;
    }
    if (b >= static_cast<u32>(m_frameCount)) {
        b = 0;
    }
    s.frameA = static_cast<i32>(a);
    s.frameB = static_cast<i32>(b);
    s.fraction = fraction;
}

} // namespace LumoraEngine

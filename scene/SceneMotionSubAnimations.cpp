/*
 * Drives a layer sprite's position, scale and rotation from XML motion descriptions, and saves and
 * restores each motion's progress in state records. Movement and scale share a base that reads a
 * speed, a loop flag and a point list. That base uses WalkPolyline to place a keyframe
 * AnimationControl where the path stands after (time value + start delay) × speed. Each Update
 * then steps the control and interpolates between the two points it reports. Movement can instead
 * build a spline through the points and sample it by distance from a stored start time, while
 * rotation lerps between two angles about a pivot. Change must come before Update, and the
 * per-kind fields are saved and loaded only once the animation has started.
 */
#include "scene/SceneMotionSubAnimations.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "gametools/Spline.h"
#include "gametools/Sprite2D.h"
#include "scene/SceneLayer.h"
#include "scene/SceneStateRecords.h"

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace SceneTools {

namespace {

// Null when either the layer or its sprite is absent; callers then skip the sprite write.
GameTools::Sprite2D* SpriteOf(const SceneLayer* layer) { return layer != nullptr ? layer->GetSprite() : nullptr; }

// Turns a distance speed into control frames per second for one segment, since one frame step
// spans a whole segment: speed -2 on a 4-unit segment gives 0.5. A segment of 0.0001 or shorter
// gets 0, so a near-repeated point never divides by almost zero.
f32 SegmentSpeed(f32 speed, f32 length) { return length > 0.0001f ? std::fabs(speed) / length : 0.0f; }

} // namespace

void ReadSpeedAttribute(const SceneSubAnimation& owner, const XMLNode<char>* element, f32& speed)
{
    std::string text;
    if (!owner.ReadAttribute(element, "speed", text)) {
        return;
    }
    Trim(text);
    // Any blank splits the text: "20 40" draws the speed from RandomRange of 20 and 40, while "30"
    // is used as it stands.
    const size_t blank = text.find_first_of(" \t\r\n");
    if (blank == std::string::npos) {
        speed = StringToFloat(text);
        return;
    }
    speed = RandomRange(StringToFloat(text.substr(0, blank)), StringToFloat(text.substr(blank + 1)));
}

void ReadPointsElement(const SceneSubAnimation& owner, const XMLNode<char>* element, std::vector<Vector2>& points)
{
    const XMLNode<char>* list = element != nullptr ? element->GetChildByName("points") : nullptr;
    if (list == nullptr) {
        return;
    }
    // The list is cleared only once the child is found, so an element without points keeps the
    // previous path.
    points.clear();
    for (int i = 0; i < list->GetChildCount(); ++i) {
        Vector2 point;
        owner.ReadAttribute(list->GetChild(i)->GetValue().c_str(), point);
        // Only consecutive repeats are dropped, so no zero-length segment enters the path; a point
        // that returns later stays.
        if (points.empty() || points.back().NotEqual(point)) {
            points.push_back(point);
        }
    }
}

PolylineWalk WalkPolyline(const std::vector<Vector2>& points, f32 distance, bool loop)
{
    PolylineWalk walk;
    const u32 n = static_cast<u32>(points.size());
    // With fewer than two points there is no segment, and the default walk (end 1, rest 0, length
    // 0) is returned.
    if (n < 2) {
        return walk;
    }
    const auto length = [&points](u32 j) { return (points[j] - points[j - 1]).Length(); };
    walk.segmentLength = length(1);
    // A non-finite distance, or a first segment of no length, stops at segment 1; rest keeps the
    // distance when it is finite and is 0 otherwise.
    if (!std::isfinite(distance) || !(walk.segmentLength > 0.0f)) {
        walk.rest = std::isfinite(distance) ? distance : 0.0f;
        return walk;
    }
    // One pass over the segments; what is left past the end is reduced at once.
    const auto pass = [&](f32 d) {
        // Subtracts whole segments while the distance reaches the next one, so a distance exactly
        // at a joint moves into the following segment. Example on (0,0),(3,0),(3,4) with d = 5:
        // subtract 3 to reach j = 2, then 4 > 2 stops, giving end 2 and rest 2. j == n means d
        // passed the end.
        u32 j = 1;
        f32 len = length(1);
        while (j < n && len <= d) {
            d -= len;
            ++j;
            len = j < n ? length(j) : 0.0f;
        }
        return std::pair<u32, f32>(j, d);
    };
    auto [j, d] = pass(distance);
    if (j >= n) {
        if (loop) {
            // With loop, the distance is reduced by the whole path length and walked again: on the
            // example the total is 7, so 12 becomes 5, giving end 2 and rest 2.
            f32 total = 0.0f;
            for (u32 k = 1; k < n; ++k) {
                total += length(k);
            }
            std::tie(j, d) = pass(std::fmod(distance, total));
            if (j >= n) {
                // Rounding carried the remainder past the end: the lap is complete, start again.
                j = 1;
                d = 0.0f;
            }
        } else {
            // Without loop the walk stays in the last segment and keeps the overshoot modulo its
            // length: d = 9 on the example leaves 2 after 3 and 4, giving end 2 and rest 2.
            j = n - 1;
            const f32 last = length(j);
            d = last > 0.0f ? std::fmod(d, last) : 0.0f;
        }
    }
    walk.end = j;
    walk.rest = d;
    // The length is that of the final segment, which StartSegments uses for the control speed and
    // the frame fraction.
    walk.segmentLength = length(j);
    return walk;
}

// ---------------------------------------------------------------------------------------------
// Points

ScenePointsSubAnimation::ScenePointsSubAnimation(const SceneAnimationContext& context) : SceneSubAnimation(context) {}

ScenePointsSubAnimation::~ScenePointsSubAnimation() = default;

void ScenePointsSubAnimation::SetPaused(bool paused)
{
    // m_paused is kept as well, so a control made later by StartSegments starts with the same
    // hold.
    m_paused = paused;
    if (m_control != nullptr) {
        m_control->SetHold(paused);
    }
}

void ScenePointsSubAnimation::ReadPath(XMLNode<char>* element, bool instant)
{
    ReadSpeedAttribute(*this, element, m_speed);
    ReadAttribute(element, "loop", m_loop);
    ReadPointsElement(*this, element, m_points);
    // Instant keeps only the final point, so StepSegments shows it at once and playing stops.
    if (instant && m_points.size() > 1) {
        m_points.erase(m_points.begin(), m_points.end() - 1);
    }
}

void ScenePointsSubAnimation::StartSegments(f32 timeValue, f32 startDelay)
{
    // Any earlier control is dropped first. A path cut below two points is then left without a
    // control.
    m_control.reset();
    if (m_points.size() < 2) {
        return;
    }
    const u32 n = static_cast<u32>(m_points.size());
    // There is one keyframe per point, and range 0 spans 0 .. n-1, so frame k is point k and frame
    // 1.5 lies halfway between points 1 and 2.
    m_control = std::make_unique<AnimationControl>(AnimationControl::Keyframe, static_cast<i32>(n));
    m_control->AddRange(0, 0, n - 1);
    m_control->SetRange(0);
    m_control->SetLooped(m_loop);
    // The walk covers the time already elapsed. T = 1, S = 0.5 and speed 4 on (0,0),(3,0),(3,4)
    // give distance 6: end 2, rest 3, frame 1 + 3/4 = 1.75.
    const PolylineWalk walk = WalkPolyline(m_points, (timeValue + startDelay) * m_speed, m_loop);
    m_segmentStart = walk.end - 1;
    m_segmentEnd = walk.end;
    m_control->SetSpeed(SegmentSpeed(m_speed, walk.segmentLength));
    // A negative start delay picks a random frame instead of the walked one; the segment indexes
    // still come from the walk.
    if (startDelay >= 0.0f) {
        const f32 part = walk.segmentLength > 0.0f ? walk.rest / walk.segmentLength : 0.0f;
        m_control->SetFrame(static_cast<f32>(walk.end - 1) + part);
    } else {
        m_control->SetRandomFrame();
    }
    m_control->SetHold(m_paused);
    m_control->Play();
}

bool ScenePointsSubAnimation::StepSegments(Vector2& value)
{
    // A single point is a fixed value: it is returned each time and playing ends.
    if (m_points.size() == 1) {
        value = m_points.front();
        m_playing = false;
        return true;
    }
    const size_t n = m_points.size();
    if (m_control == nullptr || m_segmentStart >= n || m_segmentEnd >= n) {
        return false;
    }
    // The speed is recomputed from the current segment's length before each step, so distance per
    // second stays the same across segments of different lengths.
    m_control->SetSpeed(SegmentSpeed(m_speed, (m_points[m_segmentEnd] - m_points[m_segmentStart]).Length()));
    m_control->Update();
    // Frames A and B are the keyframes on either side of the current position, and GetFraction
    // gives the position between them.
    const u32 a = static_cast<u32>(m_control->GetFrameA());
    const u32 b = static_cast<u32>(m_control->GetFrameB());
    if (a >= n || b >= n) {
        return false;
    }
    m_segmentStart = a;
    m_segmentEnd = b;
    value = Lerp(m_points[a], m_points[b], std::clamp(m_control->GetFraction(), 0.0f, 1.0f));
    // Only the last point ends the path: a frame landing on a point on the way does not.
    m_playing = m_loop || b + 1 < n || (value - m_points[b]).Length() > 0.0001f;
    return true;
}

void ScenePointsSubAnimation::SavePath(ScenePointsSubAnimationState& record) const
{
    record.loop = m_loop;
    record.speed = m_speed;
    record.points = m_points;
    record.segmentStart = m_segmentStart;
    record.segmentEnd = m_segmentEnd;
    // Control fields are written only when a control exists; otherwise the record keeps its own
    // values for them.
    if (m_control != nullptr) {
        record.control = m_control->GetState();
        record.rangeId = m_control->GetRangeId();
        u32 first = 0;
        u32 last = 0;
        m_control->GetRange(record.rangeId, &first, &last);
        record.rangeFirst = static_cast<i32>(first);
        record.rangeLast = static_cast<i32>(last);
    }
}

bool ScenePointsSubAnimation::LoadPath(const ScenePointsSubAnimationState& record)
{
    // The check runs before any base state is applied, so a rejected record leaves this animation
    // untouched.
    if (!record.HasValidIndexes()) {
        LogErrorText(L"Scene layer state: a " + StringToWide(record.typeId == SubAnimationScale ? "scale" : "movement") +
                     L" record points past its points; it is not restored");
        return false;
    }
    SceneSubAnimation::LoadState(record);
    // A record of an animation that never started restores only the base state.
    if (m_neverStarted) {
        return true;
    }
    m_loop = record.loop;
    m_speed = record.speed;
    m_points = record.points;
    return true;
}

void ScenePointsSubAnimation::LoadSegments(const ScenePointsSubAnimationState& record)
{
    // An existing control keeps its own state.
    if (m_control == nullptr && m_points.size() >= 2) {
        // A frame count of rangeLast + 1 makes the stored range fit the control, and the stored
        // control state then restores its position.
        m_control = std::make_unique<AnimationControl>(AnimationControl::Keyframe, record.rangeLast + 1);
        m_control->AddRange(record.rangeId, static_cast<u32>(record.rangeFirst), static_cast<u32>(record.rangeLast));
        m_control->SetRange(record.rangeId);
        m_control->SetState(record.control);
    }
    m_segmentStart = record.segmentStart;
    m_segmentEnd = record.segmentEnd;
}

// ---------------------------------------------------------------------------------------------
// Movement

SceneMovementSubAnimation::SceneMovementSubAnimation(const SceneAnimationContext& context)
    : ScenePointsSubAnimation(context)
{
}

SceneMovementSubAnimation::~SceneMovementSubAnimation() = default;

void SceneMovementSubAnimation::BuildSpline()
{
    // Replaces any earlier spline and adds the points in path order.
    m_spline = std::make_unique<GameTools::Spline>();
    for (const Vector2& point : m_points) {
        m_spline->AddPoint(point);
    }
    m_spline->Build(5.0f);
}

void SceneMovementSubAnimation::Change(XMLNode<char>* element, f32 layerTime, f32 timeValue, f32 startDelay,
                                       bool instant)
{
    Start();
    ReadPath(element, instant);
    // Reset before reading, so an element without "spline" falls back to straight segments.
    m_splineFlag = false;
    ReadAttribute(element, "spline", m_splineFlag);
    if (!m_splineFlag) {
        StartSegments(timeValue, startDelay);
        return;
    }
    m_spline.reset();
    if (m_points.size() < 2) {
        return;
    }
    // A spline is timed from a start time rather than a control. start = layerTime − T − S, so
    // Update's (layerTime − start) × speed already includes the elapsed time and the delay.
    m_splineStartTime = layerTime - timeValue - startDelay;
    // The straight path length is measured before two points are expanded, so it is the distance
    // the "speed" attribute refers to.
    f32 polyline = 0.0f;
    for (size_t i = 1; i < m_points.size(); ++i) {
        polyline += (m_points[i] - m_points[i - 1]).Length();
    }
    // Two points would give a straight spline, so two control points are added at random fractions
    // along the segment and pushed sideways along its perpendicular; each change then curves
    // differently between the same ends.
    if (m_points.size() == 2) {
        const Vector2 p0 = m_points[0];
        const Vector2 p1 = m_points[1];
        const f32 r1 = RandomUnit() / 2.0f;
        const f32 r2 = RandomUnit() / 2.0f;
        const f32 s = r2 + 0.5f;
        const Vector2 d = p1 - p0;
        const Vector2 c1 = p0 + d * r1 + Vector2(-r1 * d.y, r1 * d.x) * (s / 2.0f);
        const Vector2 c2 = p0 + d * s + Vector2(s * d.y, -s * d.x) * (r1 / 2.0f);
        m_points = {p0, c1, c2, p1};
    }
    BuildSpline();
    // Scales the speed by spline length over straight length, so a trip lasts as long as along the
    // straight path: straight length 10, spline 12 and speed 5 give 6.
    m_speed = polyline > 0.0f ? m_speed / polyline * m_spline->GetLength() : 0.0f;
}

void SceneMovementSubAnimation::Update(f32 layerTime)
{
    SceneSubAnimation::Update(layerTime);
    if (!m_playing) {
        return;
    }
    GameTools::Sprite2D* sprite = SpriteOf(m_layer);
    Vector2 position;
    // The spline is sampled only for paths other than a single point; one point goes through
    // StepSegments, which returns it.
    if (m_points.size() != 1 && m_splineFlag) {
        if (m_paused || m_spline == nullptr) {
            return;
        }
        const f32 length = m_spline->GetLength();
        f32 distance = (layerTime - m_splineStartTime) * m_speed;
        if (!std::isfinite(distance)) {
            distance = 0.0f;
        }
        // Without loop playing ends once the distance reaches the length, but the point at that
        // distance is still written this frame.
        m_playing = length > distance;
        if (!m_playing && m_loop) {
            m_playing = true;
            if (length > 0.0f) {
                // The remainder of whole trips, in (0, length]: a whole multiple is the end.
                distance = std::fmod(distance, length);
                // Length 10 and distance 25 give 5, while distance 20 gives 0 and is moved to 10,
                // the end point.
                if (distance <= 0.0f) {
                    distance = length;
                }
            }
        }
        position = m_spline->GetPointAtDistance(distance);
    } else if (!StepSegments(position)) {
        return;
    }
    if (sprite != nullptr) {
        sprite->SetPosition(position);
    }
}

std::unique_ptr<SceneSubAnimationState> SceneMovementSubAnimation::CreateState(i32 typeId) const
{
    auto state = std::make_unique<SceneMovementSubAnimationState>(typeId);
    SaveState(*state);
    return state;
}

void SceneMovementSubAnimation::SaveState(SceneSubAnimationState& state) const
{
    SceneSubAnimation::SaveState(state);
    auto* record = dynamic_cast<SceneMovementSubAnimationState*>(&state);
    // The base state is saved for any record; the movement fields only for a movement record of a
    // started animation.
    if (record == nullptr || m_neverStarted) {
        return;
    }
    record->spline = m_splineFlag;
    SavePath(*record);
    if (m_splineFlag) {
        record->splineStartTime = m_splineStartTime;
    }
}

void SceneMovementSubAnimation::LoadState(const SceneSubAnimationState& state)
{
    const auto* record = dynamic_cast<const SceneMovementSubAnimationState*>(&state);
    // A record of another kind restores only the base state.
    if (record == nullptr) {
        SceneSubAnimation::LoadState(state);
        return;
    }
    if (!LoadPath(*record) || m_neverStarted) {
        return;
    }
    m_splineFlag = record->spline;
    if (m_splineFlag) {
        m_splineStartTime = record->splineStartTime;
        // The spline is rebuilt from the restored points. After a two-point change these already
        // hold the four spline points, and the restored speed is already the spline-scaled one.
        if (m_spline == nullptr && m_points.size() >= 2) {
            BuildSpline();
        }
        m_segmentStart = record->segmentStart;
        m_segmentEnd = record->segmentEnd;
    } else {
        LoadSegments(*record);
    }
}

// ---------------------------------------------------------------------------------------------
// Scale

SceneScaleSubAnimation::SceneScaleSubAnimation(const SceneAnimationContext& context) : ScenePointsSubAnimation(context)
{
}

SceneScaleSubAnimation::~SceneScaleSubAnimation() = default;

// The layer time is not needed, because scale always runs on a segment control.
void SceneScaleSubAnimation::Change(XMLNode<char>* element, f32, f32 timeValue, f32 startDelay, bool instant)
{
    Start();
    ReadPath(element, instant);
    StartSegments(timeValue, startDelay);
}

void SceneScaleSubAnimation::Update(f32 layerTime)
{
    SceneSubAnimation::Update(layerTime);
    Vector2 scale;
    // Nothing is written when the animation is not playing or there is no value to show.
    if (!m_playing || !StepSegments(scale)) {
        return;
    }
    if (GameTools::Sprite2D* sprite = SpriteOf(m_layer)) {
        sprite->SetScale(scale);
    }
}

std::unique_ptr<SceneSubAnimationState> SceneScaleSubAnimation::CreateState(i32 typeId) const
{
    auto state = std::make_unique<SceneScaleSubAnimationState>(typeId);
    SaveState(*state);
    return state;
}

void SceneScaleSubAnimation::SaveState(SceneSubAnimationState& state) const
{
    SceneSubAnimation::SaveState(state);
    if (auto* record = dynamic_cast<SceneScaleSubAnimationState*>(&state); record != nullptr && !m_neverStarted) {
        SavePath(*record);
    }
}

void SceneScaleSubAnimation::LoadState(const SceneSubAnimationState& state)
{
    const auto* record = dynamic_cast<const SceneScaleSubAnimationState*>(&state);
    if (record == nullptr) {
        SceneSubAnimation::LoadState(state);
        return;
    }
    if (LoadPath(*record) && !m_neverStarted) {
        LoadSegments(*record);
    }
}

// ---------------------------------------------------------------------------------------------
// Rotate

SceneRotateSubAnimation::SceneRotateSubAnimation(const SceneAnimationContext& context) : SceneSubAnimation(context) {}

SceneRotateSubAnimation::~SceneRotateSubAnimation() = default;

void SceneRotateSubAnimation::Change(XMLNode<char>* element, f32 layerTime, f32 timeValue, f32 startDelay,
                                     bool instant)
{
    Start();
    // The speed is in angle units per second, and a two-number value is drawn anew at every
    // change.
    ReadSpeedAttribute(*this, element, m_speed);
    ReadAttribute(element, "loop", m_loop);
    GameTools::Sprite2D* sprite = SpriteOf(m_layer);
    std::string angle;
    // One angle turns from the sprite's current rotation, while two give both ends. Without the
    // attribute the previous angles stay.
    if (ReadAttribute(element, "angle", angle)) {
        Trim(angle);
        const size_t blank = angle.find_first_of(" \t\r\n");
        if (blank == std::string::npos) {
            m_fromAngle = sprite != nullptr ? sprite->GetRotation() : 0.0f;
            m_toAngle = StringToFloat(angle);
        } else {
            m_fromAngle = StringToFloat(angle.substr(0, blank));
            m_toAngle = StringToFloat(angle.substr(blank + 1));
        }
    }
    // The pivot defaults to the sprite centre, and a missing sprite gives size zero.
    const Vector2 size = sprite != nullptr ? sprite->GetSize() : Vector2();
    m_pivot = size / 2.0f;
    std::string pivot;
    if (ReadAttribute(element, "pivot", pivot)) {
        // A word containing "center" keeps the centre. Otherwise each axis is chosen on its own:
        // "left top" gives (0, height), and "right" alone gives (width, height / 2).
        if (pivot.find("center") == std::string::npos) {
            m_pivot.x = pivot.find("left") != std::string::npos    ? 0.0f
                        : pivot.find("right") != std::string::npos ? size.x
                                                                   : size.x / 2.0f;
            // GUI space has y upwards: the top is the height.
            m_pivot.y = pivot.find("bottom") != std::string::npos ? 0.0f
                        : pivot.find("top") != std::string::npos  ? size.y
                                                                  : size.y / 2.0f;
        }
    } else {
        // "point" is read only when there is no "pivot"; without it the centre stays.
        ReadAttribute(element, "point", m_pivot);
    }
    // Update measures the turn from this start time, so the elapsed time and the delay are already
    // counted in.
    m_startTime = layerTime - timeValue - startDelay;
    // Instant jumps to the target angle and stops playing.
    if (instant) {
        m_playing = false;
        if (sprite != nullptr) {
            sprite->SetRotationAbout(m_toAngle, m_pivot);
        }
    }
}

void SceneRotateSubAnimation::Update(f32 layerTime)
{
    SceneSubAnimation::Update(layerTime);
    if (!m_playing || m_paused) {
        return;
    }
    f32 elapsed = (layerTime - m_startTime) * m_speed;
    const f32 range = std::fabs(m_toAngle - m_fromAngle);
    // Playing ends once the elapsed angle passes the range; an exact match still plays.
    m_playing = range >= elapsed;
    if (!m_playing && m_loop) {
        // The overrun carries into the next turn.
        m_playing = true;
        // The overrun carries into the next turn: with range 90, speed 30 and elapsed 100 at
        // layerTime 10, start becomes 10 − 10/30, so elapsed is 10 into the new turn.
        m_startTime = layerTime - (elapsed - range) / m_speed;
        elapsed = (layerTime - m_startTime) * m_speed;
    }
    // A zero range goes straight to the target angle.
    const f32 angle = range > 0.0f ? Lerp(m_fromAngle, m_toAngle, std::clamp(elapsed / range, 0.0f, 1.0f)) : m_toAngle;
    if (GameTools::Sprite2D* sprite = SpriteOf(m_layer)) {
        sprite->SetRotationAbout(angle, m_pivot);
    }
}

// Only a flag: Update returns early while it is set.
void SceneRotateSubAnimation::SetPaused(bool paused) { m_paused = paused; }

std::unique_ptr<SceneSubAnimationState> SceneRotateSubAnimation::CreateState(i32 typeId) const
{
    auto state = std::make_unique<SceneRotateSubAnimationState>(typeId);
    SaveState(*state);
    return state;
}

void SceneRotateSubAnimation::SaveState(SceneSubAnimationState& state) const
{
    SceneSubAnimation::SaveState(state);
    auto* record = dynamic_cast<SceneRotateSubAnimationState*>(&state);
    if (record == nullptr || m_neverStarted) {
        return;
    }
    record->fromAngle = m_fromAngle;
    record->startTime = m_startTime;
    record->toAngle = m_toAngle;
    record->pivot = m_pivot;
    record->speed = m_speed;
    record->loop = m_loop;
}

void SceneRotateSubAnimation::LoadState(const SceneSubAnimationState& state)
{
    // Unlike movement and scale, the base state is applied before the record kind is checked.
    SceneSubAnimation::LoadState(state);
    const auto* record = dynamic_cast<const SceneRotateSubAnimationState*>(&state);
    if (record == nullptr || m_neverStarted) {
        return;
    }
    m_fromAngle = record->fromAngle;
    m_startTime = record->startTime;
    m_toAngle = record->toAngle;
    m_pivot = record->pivot;
    m_speed = record->speed;
    m_loop = record->loop;
}

} // namespace SceneTools

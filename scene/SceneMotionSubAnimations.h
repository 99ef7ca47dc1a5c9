#pragma once

#include <memory>
#include <vector>

#include "engine/render/AnimationControl.h"
#include "scene/SceneSubAnimation.h"

namespace GameTools {
class Spline;
} // namespace GameTools

namespace SceneTools {

class ScenePointsSubAnimationState;

// The "speed" value of the motion kinds: one number, or two numbers with a blank between them for a
// value drawn anew at every change. An absent attribute leaves speed as it was.
void ReadSpeedAttribute(const SceneSubAnimation& owner, const GameTools::XMLNode<char>* element,
                        LumoraEngine::f32& speed);
// The "points" child: every child's text is one point; a point closer than 0.0001 in both
// components to the last kept one is dropped. Without the child the points stay.
void ReadPointsElement(const SceneSubAnimation& owner, const GameTools::XMLNode<char>* element,
                       std::vector<LumoraEngine::Vector2>& points);

// Where a walk of distance D over the polyline starts: the segment end index j (1 .. n - 1) and the
// distance left in segment j - 1 .. j. Computed at once, whatever D is: with loop, D modulo the path
// length first; without, the remainder in the last segment. A non-finite D starts at the path's start.
struct PolylineWalk {
    LumoraEngine::u32 end = 1;
    LumoraEngine::f32 rest = 0.0f;
    LumoraEngine::f32 segmentLength = 0.0f;
};
PolylineWalk WalkPolyline(const std::vector<LumoraEngine::Vector2>& points, LumoraEngine::f32 distance, bool loop);

// What movement and scale share: a list of values run through by a segment control, one frame per
// point, at a speed in value units per second.
class ScenePointsSubAnimation : public SceneSubAnimation {
public:
    explicit ScenePointsSubAnimation(const SceneAnimationContext& context);
    ~ScenePointsSubAnimation() override;

    void SetPaused(bool paused) override;

    LumoraEngine::f32 GetSpeed() const { return m_speed; }
    const std::vector<LumoraEngine::Vector2>& GetPoints() const { return m_points; }
    bool IsLooped() const { return m_loop; }
    bool IsPaused() const { return m_paused; }
    const LumoraEngine::AnimationControl* GetSegmentControl() const { return m_control.get(); }
    LumoraEngine::u32 GetSegmentStart() const { return m_segmentStart; }
    LumoraEngine::u32 GetSegmentEnd() const { return m_segmentEnd; }

protected:
    // "speed", "loop" and the points; with instant only the last point stays.
    void ReadPath(GameTools::XMLNode<char>* element, bool instant);
    // A new segment control placed at the walk's start (T + S) x speed; none for fewer than two points.
    void StartSegments(LumoraEngine::f32 timeValue, LumoraEngine::f32 startDelay);
    // Advances the control; gives the value on the path and turns playing off at the end without loop.
    // False when there is nothing to show (no points, no control).
    bool StepSegments(LumoraEngine::Vector2& value);
    void SavePath(ScenePointsSubAnimationState& record) const;
    // The base flags, loop, speed and points. False (logged) when the record's indexes do not fit
    // its points: nothing is applied then.
    bool LoadPath(const ScenePointsSubAnimationState& record);
    // The segment indexes, and a control made from the stored range when there is none.
    void LoadSegments(const ScenePointsSubAnimationState& record);

    LumoraEngine::f32 m_speed = 0.0f;
    std::vector<LumoraEngine::Vector2> m_points;
    bool m_loop = true;
    bool m_paused = false;
    std::unique_ptr<LumoraEngine::AnimationControl> m_control;
    LumoraEngine::u32 m_segmentStart = 0;
    LumoraEngine::u32 m_segmentEnd = 0;
};

// Carries the layer's sprite along its points, straight from point to point or along a spline.
class SceneMovementSubAnimation : public ScenePointsSubAnimation {
public:
    explicit SceneMovementSubAnimation(const SceneAnimationContext& context);
    ~SceneMovementSubAnimation() override;

    void Update(LumoraEngine::f32 layerTime) override;
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
    std::unique_ptr<SceneSubAnimationState> CreateState(LumoraEngine::i32 typeId) const override;
    void SaveState(SceneSubAnimationState& state) const override;
    void LoadState(const SceneSubAnimationState& state) override;

    bool IsSpline() const { return m_splineFlag; }
    const GameTools::Spline* GetSpline() const { return m_spline.get(); }
    LumoraEngine::f32 GetSplineStartTime() const { return m_splineStartTime; }

private:
    void BuildSpline();

    bool m_splineFlag = false;
    std::unique_ptr<GameTools::Spline> m_spline;
    LumoraEngine::f32 m_splineStartTime = 0.0f;
};

// Runs the layer's sprite through a list of scale values.
class SceneScaleSubAnimation : public ScenePointsSubAnimation {
public:
    explicit SceneScaleSubAnimation(const SceneAnimationContext& context);
    ~SceneScaleSubAnimation() override;

    void Update(LumoraEngine::f32 layerTime) override;
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
    std::unique_ptr<SceneSubAnimationState> CreateState(LumoraEngine::i32 typeId) const override;
    void SaveState(SceneSubAnimationState& state) const override;
    void LoadState(const SceneSubAnimationState& state) override;
};

// Turns the layer's sprite from one angle to another about a pivot, once or for ever.
class SceneRotateSubAnimation : public SceneSubAnimation {
public:
    explicit SceneRotateSubAnimation(const SceneAnimationContext& context);
    ~SceneRotateSubAnimation() override;

    void Update(LumoraEngine::f32 layerTime) override;
    void SetPaused(bool paused) override;
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
    std::unique_ptr<SceneSubAnimationState> CreateState(LumoraEngine::i32 typeId) const override;
    void SaveState(SceneSubAnimationState& state) const override;
    void LoadState(const SceneSubAnimationState& state) override;

    LumoraEngine::f32 GetFromAngle() const { return m_fromAngle; }
    LumoraEngine::f32 GetToAngle() const { return m_toAngle; }
    LumoraEngine::f32 GetStartTime() const { return m_startTime; }
    const LumoraEngine::Vector2& GetPivot() const { return m_pivot; }
    LumoraEngine::f32 GetSpeed() const { return m_speed; }

private:
    LumoraEngine::f32 m_fromAngle = 0.0f;
    LumoraEngine::f32 m_startTime = 0.0f;
    LumoraEngine::f32 m_toAngle = 0.0f;
    LumoraEngine::Vector2 m_pivot;
    LumoraEngine::f32 m_speed = 0.0f;
    bool m_loop = true;
    bool m_paused = false;
};

} // namespace SceneTools

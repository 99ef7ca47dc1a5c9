#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace GameTools {

// A two-dimensional Catmull-Rom curve through its control points, measured by arc length so that
// an object can travel along it at an even speed. Add the points, Build, then ask for points by
// distance travelled.
class Spline {
public:
    // Sub-steps of one segment at most: a far point from scene data must not allocate without bound.
    static constexpr LumoraEngine::u32 kMaxSubSteps = 4096;

    Spline();
    virtual ~Spline();

    void AddPoint(const LumoraEngine::Vector2& point);
    void Clear();
    // Measures the curve in sub-steps of about step units (a step of 0 or less, or a non-finite
    // point, is refused: logged, length 0).
    void Build(LumoraEngine::f32 step);

    LumoraEngine::f32 GetLength() const { return m_length; }
    LumoraEngine::Vector2 GetPointAtDistance(LumoraEngine::f32 distance) const;

    // The Catmull-Rom point between p1 (t = 0) and p2 (t = 1).
    static LumoraEngine::Vector2 Evaluate(const LumoraEngine::Vector2& p0, const LumoraEngine::Vector2& p1,
                                          const LumoraEngine::Vector2& p2, const LumoraEngine::Vector2& p3,
                                          LumoraEngine::f32 t);

    LumoraEngine::u32 GetPointCount() const { return static_cast<LumoraEngine::u32>(m_points.size()); }
    LumoraEngine::u32 GetSegmentCount() const { return static_cast<LumoraEngine::u32>(m_segments.size()); }
    // Sub-steps of a built segment.
    LumoraEngine::u32 GetSubStepCount(LumoraEngine::u32 segment) const;

private:
    struct Segment {
        LumoraEngine::f32 parameterStep = 0.0f; // 1 / sub-step count
        LumoraEngine::f32 length = 0.0f;
        std::vector<LumoraEngine::f32> subStepLengths;
    };

    LumoraEngine::Vector2 SegmentPoint(std::size_t segment, LumoraEngine::f32 t) const;

    std::vector<LumoraEngine::Vector2> m_points;
    std::vector<Segment> m_segments;
    LumoraEngine::f32 m_length = 0.0f;
};

} // namespace GameTools

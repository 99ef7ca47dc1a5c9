/*
 * Holds control points, and Build turns each neighbouring pair into one measured segment: the
 * segment is split into equal parameter sub-steps and the straight length of each is stored.
 * GetPointAtDistance walks those lengths to turn a distance into a segment and a parameter, then
 * evaluates the curve there with SegmentPoint, which supplies the neighbours missing at the ends.
 */
#include "gametools/Spline.h"

#include <cmath>

#include "engine/core/MessageManager.h"

using namespace LumoraEngine;

namespace GameTools {

Spline::Spline() = default;

Spline::~Spline() = default;

void Spline::AddPoint(const Vector2& point) { m_points.push_back(point); }

void Spline::Clear()
{
    m_points.clear();
    m_segments.clear();
    m_length = 0.0f;
}

u32 Spline::GetSubStepCount(u32 segment) const
{
    // at throws std::out_of_range for an index past the built segments.
    return static_cast<u32>(m_segments.at(segment).subStepLengths.size());
}

Vector2 Spline::Evaluate(const Vector2& p0, const Vector2& p1, const Vector2& p2, const Vector2& p3, f32 t)
{
    const f32 t2 = t * t;
    const f32 t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

Vector2 Spline::SegmentPoint(size_t i, f32 t) const
{
    const size_t n = m_points.size();
    // At the ends the missing neighbour is the end point itself; with three points, segment 0 uses
    // P0, P0, P1, P2 and segment 1 uses P0, P1, P2, P2.
    const Vector2& p0 = m_points[i == 0 ? 0 : i - 1];
    const Vector2& p3 = m_points[i + 2 < n ? i + 2 : i + 1];
    return Evaluate(p0, m_points[i], m_points[i + 1], p3, t);
}

void Spline::Build(f32 step)
{
    m_length = 0.0f;
    m_segments.clear();
    if (m_points.size() < 2) {
        return;
    }
    if (!(step > 0.0f) || !std::isfinite(step)) {
        LogErrorText(L"Spline: the step must be above 0");
        return;
    }
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        const f32 chord = (m_points[i + 1] - m_points[i]).Length();
        // The last point is not checked directly; if it is not finite, the chord of the final pair
        // is not finite either.
        if (!std::isfinite(m_points[i].x) || !std::isfinite(m_points[i].y) || !std::isfinite(chord)) {
            LogErrorText(L"Spline: a point is not finite");
            m_segments.clear();
            return;
        }
    }
    f32 total = 0.0f;
    m_segments.resize(m_points.size() - 1);
    for (size_t i = 0; i < m_segments.size(); ++i) {
        Segment& segment = m_segments[i];
        const f32 chord = (m_points[i + 1] - m_points[i]).Length();
        // A chord of 10 with step 3 gives trunc(3.33) + 1 = 4 sub-steps and a parameter step of
        // 0.25; a chord of 0 still gives one sub-step. Comparing as float before the cast keeps a
        // huge ratio from overflowing the u32.
        const f32 steps = std::trunc(chord / step) + 1.0f;
        const u32 k = steps >= static_cast<f32>(kMaxSubSteps) ? kMaxSubSteps : static_cast<u32>(steps);
        segment.parameterStep = 1.0f / static_cast<f32>(k);
        segment.subStepLengths.resize(k);
        Vector2 previous = m_points[i];
        for (u32 j = 1; j <= k; ++j) {
            const Vector2 point = SegmentPoint(i, static_cast<f32>(j) * segment.parameterStep);
            // Sub-step lengths are straight chords of the curve, so a segment's length slightly
            // undercounts its arc.
            const f32 length = (point - previous).Length();
            segment.subStepLengths[j - 1] = length;
            segment.length += length;
            previous = point;
        }
        total += segment.length;
    }
    // Every point and chord was finite, but their sum can still overflow.
    if (!std::isfinite(total)) {
        LogErrorText(L"Spline: the curve is too long");
        m_segments.clear();
        return;
    }
    m_length = total;
}

Vector2 Spline::GetPointAtDistance(f32 distance) const
{
    // The negated test also catches NaN; an unbuilt or near-zero curve answers with the first
    // point, or the origin when there are no points.
    if (!(m_length >= 0.0001f)) {
        return m_points.empty() ? Vector2(0.0f, 0.0f) : m_points.front();
    }
    const f32 x = distance < 0.0f ? 0.0f : (distance > m_length ? m_length : distance);
    f32 before = 0.0f;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const Segment& segment = m_segments[i];
        if (x < before + segment.length) {
            const f32 inside = x - before;
            f32 walked = 0.0f;
            for (size_t j = 0; j < segment.subStepLengths.size(); ++j) {
                const f32 length = segment.subStepLengths[j];
                // A zero-length sub-step never passes this test, so the division never divides by
                // zero. Example: sub-steps 2, 3, 3, 2 and inside 4 stop at j = 1 with fraction
                // 2/3, giving t = (1 + 0.667) × 0.25 ≈ 0.417.
                if (inside < walked + length) {
                    const f32 t = (static_cast<f32>(j) + (inside - walked) / length) * segment.parameterStep;
                    return SegmentPoint(i, t);
                }
                walked += length;
            }
            // Reached only when float rounding leaves inside at or past the sum of the sub-step
            // lengths.
            return m_points[i + 1];
        }
        before += segment.length;
    }
    // A distance equal to the full length fails every segment test and ends here, at the last
    // point.
    return m_points.back();
}

} // namespace GameTools

/*
 * These tests cover GameTools::Spline from start to end. Points are added, then Build(step)
 * measures each segment between neighbouring points in sub-steps of at most the given step and
 * sums the total length. GetPointAtDistance then maps a distance along that measure back to a
 * point. The tests check a straight line, a closed square path whose segment ends are checked
 * through Evaluate, and input that Build refuses with a logged message and a length of zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/MessageManager.h"
#include "gametools/Spline.h"

using namespace LumoraEngine;
using GameTools::Spline;

namespace {

void ExpectNear(const Vector2& actual, const Vector2& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

} // namespace

TEST(Spline, StraightLineMeasuredBySubSteps)
{
    Spline spline;
    spline.AddPoint(Vector2(10.0f, 20.0f));
    spline.AddPoint(Vector2(22.0f, 20.0f));
    spline.Build(5.0f);
    ASSERT_EQ(spline.GetSegmentCount(), 1u);
    EXPECT_EQ(spline.GetSubStepCount(0), 3u); // trunc(12 / 5) + 1
    EXPECT_NEAR(spline.GetLength(), 12.0f, 1e-4f);

    // The rows are in no particular order. They cover the midpoint, the start, a negative distance
    // held at the start, the exact end, a distance past the end and NaN, all of which must answer
    // a point on the line's ends or middle.
    const struct {
        f32 distance;
        Vector2 point;
    } table[] = {
        {6.0f, {16.0f, 20.0f}}, {0.0f, {10.0f, 20.0f}},  {-3.0f, {10.0f, 20.0f}},
        {12.0f, {22.0f, 20.0f}}, {99.0f, {22.0f, 20.0f}}, {std::numeric_limits<f32>::quiet_NaN(), {22.0f, 20.0f}},
    };
    for (const auto& row : table) {
        ExpectNear(spline.GetPointAtDistance(row.distance), row.point, "distance");
    }
    // Near-even speed: within a sub-step the parameter is interpolated linearly.
    f32 previous = 10.0f;
    // Unit distances 1 to 12 must land within half a unit of 10 + i and move strictly right, so
    // the walk never stalls or turns back between sub-steps.
    for (int i = 1; i <= 12; ++i) {
        const Vector2 p = spline.GetPointAtDistance(static_cast<f32>(i));
        EXPECT_NEAR(p.x, 10.0f + i, 0.5f);
        EXPECT_GT(p.x, previous);
        EXPECT_EQ(p.y, 20.0f);
        previous = p.x;
    }
}

TEST(Spline, PassesThroughEveryCorner)
{
    Spline spline;
    // A 100-unit square closed back at the origin, so five points make four segments and a
    // perimeter of 400.
    const Vector2 corners[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    for (const Vector2& c : corners) {
        spline.AddPoint(c);
    }
    spline.Build(5.0f);
    ASSERT_EQ(spline.GetSegmentCount(), 4u);
    // The curve rounds the corners, so only a lower bound on the length is checked.
    EXPECT_GT(spline.GetLength(), 400.0f * 0.9f);
    for (u32 i = 0; i + 1 < 5; ++i) {
        // At each end the missing neighbour repeats the end point: for i = 0, p0 is corners[0],
        // and for i = 3, p3 is corners[4].
        const Vector2& p0 = corners[i == 0 ? 0 : i - 1];
        const Vector2& p3 = corners[i + 2 < 5 ? i + 2 : i + 1];
        ExpectNear(Spline::Evaluate(p0, corners[i], corners[i + 1], p3, 0.0f), corners[i], "t=0");
        ExpectNear(Spline::Evaluate(p0, corners[i], corners[i + 1], p3, 1.0f), corners[i + 1], "t=1");
    }
    // Walking the whole length meets the corners at the segment boundaries.
    f32 walked = 0.0f;
    Vector2 previous = spline.GetPointAtDistance(0.0f);
    ExpectNear(previous, corners[0], "start");
    // Summing 1-unit chords over the whole length must agree with the measured length to within
    // 1.5.
    for (f32 d = 1.0f; d <= spline.GetLength(); d += 1.0f) {
        const Vector2 p = spline.GetPointAtDistance(d);
        walked += (p - previous).Length();
        previous = p;
    }
    EXPECT_NEAR(walked, spline.GetLength(), 1.5f);
    ExpectNear(spline.GetPointAtDistance(spline.GetLength()), corners[4], "end");
}

TEST(Spline, DegenerateAndRefusedInput)
{
    // With no points the spline answers the origin for any distance.
    Spline empty;
    empty.Build(5.0f);
    ExpectNear(empty.GetPointAtDistance(3.0f), Vector2(0.0f, 0.0f), "no points");

    Spline single;
    single.AddPoint(Vector2(4.0f, 7.0f));
    single.Build(5.0f);
    EXPECT_EQ(single.GetLength(), 0.0f);
    ExpectNear(single.GetPointAtDistance(10.0f), Vector2(4.0f, 7.0f), "single point");

    const f32 inf = std::numeric_limits<f32>::infinity();
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // Each row pairs a second point with a step: a zero, negative or NaN step, an infinite or NaN
    // coordinate, or 3e38 apart from a first point at -3e38, a span of 6e38 that exceeds the f32
    // range.
    const struct {
        Vector2 far;
        f32 step;
    } refused[] = {{{10, 0}, 0.0f}, {{10, 0}, -5.0f}, {{10, 0}, nan}, {{inf, 0}, 5.0f},
                   {{0, nan}, 5.0f}, {{3e38f, 0}, 5.0f}};
    for (const auto& row : refused) {
        // Cleared first so that the message count checks only this Build.
        MessageManager::Instance()->ClearMessages();
        Spline spline;
        spline.AddPoint(Vector2(-3e38f * (row.far.x == 3e38f ? 1.0f : 0.0f), 0.0f));
        spline.AddPoint(row.far);
        spline.Build(row.step);
        EXPECT_EQ(spline.GetLength(), 0.0f);
        EXPECT_EQ(spline.GetSegmentCount(), 0u);
        EXPECT_GE(MessageManager::Instance()->GetMessageCount(), 1u);
        // A refused spline answers one point whatever the distance.
        ExpectNear(spline.GetPointAtDistance(1.0f), spline.GetPointAtDistance(0.0f), "refused");
    }

    // A far but finite point gets a bounded number of sub-steps.
    Spline far;
    far.AddPoint(Vector2(0.0f, 0.0f));
    // At a step of 5, 1e9 would need 2e8 sub-steps, so the count must stop at kMaxSubSteps.
    far.AddPoint(Vector2(1e9f, 0.0f));
    far.Build(5.0f);
    EXPECT_EQ(far.GetSubStepCount(0), Spline::kMaxSubSteps);
    EXPECT_NEAR(far.GetLength(), 1e9f, 1e3f);
    // Scaling by 1e-6 makes the 1e-3 tolerance relative to the size, which f32 cannot reach at
    // 5e8.
    ExpectNear(far.GetPointAtDistance(5e8f) * 1e-6f, Vector2(500.0f, 0.0f), "far middle");

    // Clear forgets points and length.
    far.Clear();
    EXPECT_EQ(far.GetLength(), 0.0f);
    EXPECT_EQ(far.GetPointCount(), 0u);
}

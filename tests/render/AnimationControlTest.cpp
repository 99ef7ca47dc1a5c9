/*
 * Tests AnimationControl: how a fractional playback position turns into two frames and a blend
 * fraction for keyframe and texture-sheet animations, with and without looping, reversed ranges
 * and clamping at the end. It also covers the small-speed threshold, single step, no frame skip,
 * hold, adding, selecting and removing ranges, Assign between controls of different frame counts,
 * and the state record's round trip through a binary file. ExpectFrames checks frameA, frameB and
 * the fraction together.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/files/FileBinary.h"
#include "engine/render/AnimationControl.h"

using namespace LumoraEngine;

namespace {

struct Expect {
    i32 a;
    i32 b;
    f32 fraction;
};

void ExpectFrames(const AnimationControl& anim, Expect e)
{
    EXPECT_EQ(anim.GetFrameA(), e.a);
    EXPECT_EQ(anim.GetFrameB(), e.b);
    EXPECT_FLOAT_EQ(anim.GetFraction(), e.fraction);
}

} // namespace

TEST(AnimationControl, FrameCountOneLeavesFramesAlone)
{
    // With a frame count of one, an update leaves the frames as they are: frameA stays 7, the
    // fraction stays 0.3, and frameB keeps its default of 0.
    AnimationControl anim(AnimationControl::Keyframe, 1);
    anim.GetState().frameA = 7;
    anim.GetState().fraction = 0.3f;
    anim.SetSpeed(10);
    anim.Play();
    anim.UpdateBy(1.0f);
    ExpectFrames(anim, {7, 0, 0.3f});
}

TEST(AnimationControl, OneShotKeyframeRangeClampsAndFinishes)
{
    AnimationControl anim(AnimationControl::Keyframe, 10);
    // Range 1 covers frames 2 to 5, a span of 3 positions.
    anim.AddRange(1, 2, 5);
    anim.SetRange(1);
    anim.SetSpeed(10);
    anim.Play();
    // 10 × 0.25 moves the position to 2.5, which is frame 2 + 2.5 = 4.5: frames 4 and 5 blended at
    // 0.5.
    anim.UpdateBy(0.25f);
    EXPECT_FLOAT_EQ(anim.GetFrame(), 2.5f);
    ExpectFrames(anim, {4, 5, 0.5f});
    // The next 2.5 would pass the span of 3, so the position clamps at 3.0 on frame 5. Without
    // looping, the control then finishes and stops playing.
    anim.UpdateBy(0.25f);
    EXPECT_FLOAT_EQ(anim.GetFrame(), 3.0f);
    ExpectFrames(anim, {5, 5, 0.0f});
    EXPECT_TRUE(anim.IsFinished());
    EXPECT_FALSE(anim.IsPlaying());
}

TEST(AnimationControl, PositionTable)
{
    struct Case {
        const char* name;
        i32 kind;
        i32 count;
        u32 first;
        u32 last;
        bool loop;
        f32 position;
        Expect expect;
        f32 frameAfter;
    };
    // For example, in the reversed keyframe case the range runs 5 to 2 and position 0.25 counts
    // down to 4.75, giving frames 4 and 5 at 0.75. A looping sheet of 4 frames spans 4 positions,
    // so 3.5 stays 3.5 and blends frame 3 into frame 0, whereas a looping keyframe range of 2 to 5
    // spans 3, so 3.5 wraps to 0.5. A reversed sheet at 4.2 clamps to 4.0 and ends on frame 0 with
    // fraction 1.
    const Case cases[] = {
        {"looping keyframe wraps at n-1", 0, 10, 2, 5, true, 3.5f, {2, 3, 0.5f}, 0.5f},
        {"reversed keyframe", 0, 10, 5, 2, false, 0.25f, {4, 5, 0.75f}, 0.25f},
        {"looping texture sheet blends into 0", 1, 4, 0, 3, true, 3.5f, {3, 0, 0.5f}, 3.5f},
        {"reversed sheet 0.5", 1, 4, 3, 0, false, 0.5f, {3, 0, 0.5f}, 0.5f},
        {"reversed sheet 1.5", 1, 4, 3, 0, false, 1.5f, {2, 3, 0.5f}, 1.5f},
        {"reversed sheet 2.5", 1, 4, 3, 0, false, 2.5f, {1, 2, 0.5f}, 2.5f},
        {"reversed sheet 3.5", 1, 4, 3, 0, false, 3.5f, {0, 1, 0.5f}, 3.5f},
        {"reversed sheet clamps at 4", 1, 4, 3, 0, false, 4.2f, {0, 0, 1.0f}, 4.0f},
        {"single-frame keyframe range", 0, 10, 3, 3, true, 0.0f, {3, 3, 0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationControl anim(c.kind, c.count);
        anim.AddRange(4, c.first, c.last);
        anim.SetRange(4);
        anim.SetLooped(c.loop);
        anim.SetFrame(c.position);
        // A zero-length update recomputes the frames and fraction from the position set above
        // without moving it.
        anim.UpdateBy(0.0f);
        ExpectFrames(anim, c.expect);
        EXPECT_FLOAT_EQ(anim.GetFrame(), c.frameAfter);
    }
}

TEST(AnimationControl, SpeedThresholdSingleStepAndInterpolation)
{
    AnimationControl anim(AnimationControl::Keyframe, 100);
    anim.Play();
    // 0.0001 × 1000 would advance 0.1, yet the frame stays 0: a speed this small moves nothing.
    anim.SetSpeed(0.0001f);
    anim.UpdateBy(1000.0f);
    EXPECT_FLOAT_EQ(anim.GetFrame(), 0.0f);

    anim.SetSpeed(2.7f);
    // Single step advances exactly one frame per update even at speed 2.7, and no frame skip below
    // caps the step at one frame as well.
    anim.SetSingleStep(true);
    anim.UpdateBy(1.0f);
    EXPECT_FLOAT_EQ(anim.GetFrame(), 1.0f);
    anim.SetSingleStep(false);
    anim.SetNoFrameSkip(true);
    anim.UpdateBy(1.0f);
    EXPECT_FLOAT_EQ(anim.GetFrame(), 2.0f);

    anim.SetNoFrameSkip(false);
    // Without interpolation, position 2.5 still names frames 2 and 3, but the fraction is 0.
    anim.SetInterpolate(false);
    anim.SetFrame(2.5f);
    anim.UpdateBy(0.0f);
    ExpectFrames(anim, {2, 3, 0.0f});

    // Hold keeps the position at 2.5 through an update, while the control still reports that it is
    // playing.
    anim.SetHold(true);
    anim.UpdateBy(1.0f);
    EXPECT_FLOAT_EQ(anim.GetFrame(), 2.5f);
    EXPECT_TRUE(anim.IsPlaying());
}

TEST(AnimationControl, LoopWithHugeStepTerminates)
{
    AnimationControl anim(AnimationControl::Keyframe, 4);
    anim.SetLooped(true);
    // A step of 1e30 frames on a 4-frame loop must still wrap into a position from 0 up to, but
    // excluding, 3.
    anim.SetSpeed(1e30f);
    anim.Play();
    anim.UpdateBy(1.0f);
    EXPECT_GE(anim.GetFrame(), 0.0f);
    EXPECT_LT(anim.GetFrame(), 3.0f);
}

TEST(AnimationControl, RangesSelectionAndUnknownIds)
{
    AnimationControl anim(AnimationControl::Keyframe, 10);
    anim.AddRange(1, 2, 5);
    anim.AddRange(2, 6, 8);
    anim.SetRange(1);
    EXPECT_EQ(anim.GetRangeId(), 1);
    u32 first = 99;
    u32 last = 99;
    EXPECT_TRUE(anim.GetRange(2, &first, &last));
    EXPECT_EQ(first, 6u);
    EXPECT_EQ(last, 8u);
    // Range id -1 means the whole animation, frames 0 to count − 1.
    EXPECT_TRUE(anim.GetRange(-1, &first, &last));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 9u);
    anim.SetFrame(1.5f);
    // Removing a range that is not current leaves the current range and position alone. A failed
    // GetRange writes 0 into first.
    anim.RemoveRange(2);
    EXPECT_FALSE(anim.GetRange(2, &first, &last));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(anim.GetState().range, 1);
    EXPECT_FLOAT_EQ(anim.GetFrame(), 1.5f);
    // Removing the current range falls back to range -1 and resets the position to 0.
    anim.RemoveRange(1);
    EXPECT_EQ(anim.GetState().range, -1);
    EXPECT_FLOAT_EQ(anim.GetFrame(), 0.0f);

    // An id never added becomes a one-frame range (0, 0).
    anim.SetRange(42);
    anim.SetSpeed(1);
    anim.Play();
    anim.UpdateBy(0.5f);
    EXPECT_TRUE(anim.HasRange(42));
    EXPECT_TRUE(anim.IsFinished());
    ExpectFrames(anim, {0, 0, 0.0f});
}

TEST(AnimationControl, AssignRequiresSameShape)
{
    AnimationControl a(AnimationControl::Keyframe, 10);
    a.SetSpeed(3);
    AnimationControl b(AnimationControl::Keyframe, 11);
    // b has 11 frames and a has 10, so Assign leaves b as it was (speed 0), whereas the copy
    // constructor takes a's speed of 3.
    b.Assign(a);
    EXPECT_FLOAT_EQ(b.GetSpeed(), 0.0f);
    AnimationControl c(a);
    EXPECT_FLOAT_EQ(c.GetSpeed(), 3.0f);
}

TEST(AnimationControl, StateRecordRoundTripsWithoutHold)
{
    // The process id in the name keeps test processes that run at the same time from sharing the
    // file.
    const auto path = std::filesystem::temp_directory_path() / ("lm_anim_" + std::to_string(::getpid()) + ".bin");
    AnimationControlState s;
    s.speed = 12.5f;
    s.frame = 3.25f;
    s.loop = true;
    s.interpolate = false;
    s.playing = true;
    s.hold = true;
    s.finished = true;
    s.range = 7;
    s.frameA = 4;
    s.frameB = 5;
    s.fraction = 0.25f;
    {
        FileBinary out(path.wstring(), 1, 0);
        AnimationControlState::Write(out, s);
        out.Close();
    }
    // The record is 28 bytes long and carries no hold flag: hold is set before writing but reads
    // back false.
    EXPECT_EQ(std::filesystem::file_size(path), 28u);
    AnimationControlState r;
    {
        FileBinary in(path.wstring(), 0, 1024);
        AnimationControlState::Read(in, r);
    }
    std::filesystem::remove(path);
    EXPECT_EQ(r.speed, s.speed);
    EXPECT_EQ(r.frame, s.frame);
    EXPECT_EQ(r.loop, s.loop);
    EXPECT_EQ(r.interpolate, s.interpolate);
    EXPECT_EQ(r.playing, s.playing);
    EXPECT_FALSE(r.hold);
    EXPECT_EQ(r.finished, s.finished);
    EXPECT_EQ(r.range, s.range);
    EXPECT_EQ(r.frameA, s.frameA);
    EXPECT_EQ(r.frameB, s.frameB);
    EXPECT_EQ(r.fraction, s.fraction);
}

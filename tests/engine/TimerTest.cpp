/*
 * Tests Timer and TimerManager against a fake millisecond clock installed with SetTickSource, so
 * every step comes from hand-moved g_now values and not from real time. FakeTick returns the
 * current g_now and then adds g_autoStep, which lets code that polls the clock until it moves make
 * progress. The fixture resets both globals and installs the fake in SetUp, and TearDown passes
 * nullptr to SetTickSource. Expected steps are in seconds, so a 150 ms gap at speed 1 reads as
 * 0.15.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"

using namespace LumoraEngine;

namespace {

u32 g_now = 0;
u32 g_autoStep = 0; // added after every read, for loops that wait on the clock

// The bool argument is ignored; every caller gets the same clock.
u32 FakeTick(bool)
{
    u32 t = g_now;
    g_now += g_autoStep;
    return t;
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starting far from zero lets a test move the clock back 500 ms without wrapping the
        // unsigned value.
        g_now = 1000000;
        g_autoStep = 0;
        SetTickSource(FakeTick);
    }
    void TearDown() override { SetTickSource(nullptr); }
};

TEST_F(TimerTest, StepsAreScaledAndLongGapsCountAsAThirtiethOfASecond)
{
    struct Case {
        u32 gapMs;
        f32 speed;
        f32 step;
    };
    // The step is gap times speed, and a scaled step above 0.2 s is replaced by an unscaled 1/30
    // s. 150 ms at speed 2 is 0.3 s and becomes 1/30; 100 ms at speed 2 is exactly 0.2 and stays;
    // 1000 ms at speed 0.1 is 0.1 and stays. So the limit applies after scaling.
    const Case cases[] = {
        {150, 1.0f, 0.15f},       {500, 1.0f, 0.033333335f}, {150, 2.0f, 0.033333335f},
        {100, 2.0f, 0.2f},        {201, 1.0f, 0.033333335f}, {0, 1.0f, 0.0f},
        {1000, 0.1f, 0.1f},       {16, 0.5f, 0.008f},        {5000, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // A fresh timer for each row, so each row measures only its own gap.
        Timer timer(0.0f, true);
        timer.SetSpeed(c.speed);
        g_now += c.gapMs;
        EXPECT_FLOAT_EQ(timer.GetTime(), c.step) << c.gapMs << " ms at speed " << c.speed;
    }
}

TEST_F(TimerTest, StartTimeAndMilliseconds)
{
    Timer timer(5.0f, false);
    EXPECT_FLOAT_EQ(timer.GetTime(), 5.0f);
    // The millisecond forms work in thousandths of the seconds value, so 2500 reads as 2.5 and
    // -1.5 as -1500.
    timer.SetTimeMs(2500);
    EXPECT_FLOAT_EQ(timer.GetTime(), 2.5f);
    EXPECT_EQ(timer.GetTimeMs(), 2500);
    timer.SetTime(-1.5f);
    EXPECT_EQ(timer.GetTimeMs(), -1500);
    timer.SetTime(1.0e12f);
    EXPECT_EQ(timer.GetTimeMs(), INT32_MAX); // saturates instead of overflowing
}

TEST_F(TimerTest, PauseKeepsTheTimeAndResumesWithoutAJump)
{
    Timer timer(0.0f, true);
    g_now += 100;
    EXPECT_FLOAT_EQ(timer.GetTime(), 0.1f);
    timer.SetPaused(true);
    EXPECT_TRUE(timer.IsPaused());
    g_now += 150;
    // The 150 ms that pass while paused are not added.
    EXPECT_FLOAT_EQ(timer.GetTime(), 0.1f);
    g_now += 3000;
    timer.SetPaused(true); // no change: nothing happens
    // The 3150 ms spent paused are skipped on resume; only the next 50 ms count, which gives 0.15.
    timer.SetPaused(false);
    EXPECT_FLOAT_EQ(timer.GetTime(), 0.1f);
    g_now += 50;
    EXPECT_FLOAT_EQ(timer.GetTime(), 0.15f);
}

TEST_F(TimerTest, ClockGoingBackGivesNoStep)
{
    Timer timer(1.0f, true);
    // After the clock steps back, the next read adds nothing, and later steps are measured from
    // the earlier tick, so +20 ms gives 1.02.
    g_now -= 500;
    EXPECT_FLOAT_EQ(timer.GetTime(), 1.0f);
    g_now += 20;
    EXPECT_FLOAT_EQ(timer.GetTime(), 1.02f);
}

TEST_F(TimerTest, ManagerMeasuresFrameStepsAndRate)
{
    TimerManager manager;
    struct Frame {
        u32 gapMs;
        f32 step;
    };
    // The third frame's 500 ms is capped at 1/30 s; the fourth and fifth show that the cap does
    // not carry over.
    const Frame frames[] = {{16, 0.016f}, {33, 0.033f}, {500, 0.033333335f}, {200, 0.2f}, {1, 0.001f}};
    for (const Frame& f : frames) {
        g_now += f.gapMs;
        manager.Update();
        EXPECT_NEAR(manager.GetFrameTime(), f.step, 1e-6f) << f.gapMs;
    }
    // The five frames cover only 750 ms.
    EXPECT_EQ(manager.GetFPS(), 0); // no second completed yet

    TimerManager rate;
    for (int i = 0; i < 40; ++i) {
        g_now += 30;
        rate.Update();
    }
    // 33 frames of 30 ms cover 990 ms and 34 cover 1020 ms; the remaining six frames do not
    // complete another second, so the value stays 34.
    EXPECT_EQ(rate.GetFPS(), 34); // the 34th frame of 30 ms completes the first second
}

TEST_F(TimerTest, FrameWaitLastsAtLeastAMillisecond)
{
    TimerManager manager;
    g_autoStep = 0;
    g_now += 10;
    manager.Update();
    g_autoStep = 1; // the clock moves only while the manager waits
    // This Update sees no elapsed time at first; with the clock moving one tick per read, the
    // measured step must be at least 1 ms and below 10 ms.
    manager.Update();
    EXPECT_GE(manager.GetFrameTime(), 0.001f);
    EXPECT_LT(manager.GetFrameTime(), 0.01f);
}

TEST_F(TimerTest, GlobalSpeedReachesEveryTimerAndTheFrameStep)
{
    TimerManager manager;
    Timer* before = manager.CreateTimer(0.0f, true);
    // The manager's speed reaches timers created both before and after this call.
    manager.SetSpeed(0.1f);
    Timer* after = manager.CreateTimer(0.0f, true);
    EXPECT_FLOAT_EQ(after->GetSpeed(), 0.1f);
    g_now += 100;
    EXPECT_FLOAT_EQ(before->GetTime(), 0.01f);
    EXPECT_FLOAT_EQ(after->GetTime(), 0.01f);
    manager.Update();
    EXPECT_FLOAT_EQ(manager.GetFrameTime(), 0.01f);
    manager.DeleteTimer(before);
    Timer stranger(0.0f, true);
    manager.DeleteTimer(&stranger); // not registered: ignored
}

TEST_F(TimerTest, SpeedZeroPausesGameTimeWhileFramesGoOn)
{
    TimerManager manager;
    g_now += 16;
    manager.Update();
    f32 t = manager.GetTime();
    manager.SetSpeed(0.0f);
    for (int i = 0; i < 3; ++i) {
        g_now += 16;
        manager.Update(); // must return although the own timer stands still
        EXPECT_FLOAT_EQ(manager.GetFrameTime(), 0.0f);
    }
    // Game time stays where it was while the speed is 0.
    EXPECT_FLOAT_EQ(manager.GetTime(), t);
    // The single step of the debug key: speed 1 for one frame, no jump over the paused frames.
    manager.SetSpeed(1.0f);
    g_now += 16;
    manager.Update();
    // Only this frame's 16 ms is measured; the three paused frames are not added to it.
    EXPECT_NEAR(manager.GetFrameTime(), 0.016f, 1e-6f);
}

} // namespace

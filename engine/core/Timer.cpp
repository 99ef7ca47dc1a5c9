#include "engine/core/Timer.h"

#include <time.h>

#include <cmath>

namespace LumoraEngine {

namespace {

bool g_tickSourceSetUp = false;
TickSource g_tickSource = nullptr;

u32 MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    u64 ms = static_cast<u64>(ts.tv_sec) * 1000u + static_cast<u64>(ts.tv_nsec) / 1000000u;
    return static_cast<u32>(ms);
}

// One thirtieth of a second: the step that replaces a gap too long to be a frame.
constexpr f32 kLongGapStep = 0.033333335f;
constexpr f32 kLongestStep = 0.2f;

} // namespace

void InitTickSource()
{
    // CLOCK_MONOTONIC needs no set-up and no processor pinning; kept as the one place for it.
    g_tickSourceSetUp = true;
}

u32 GetTickMs(bool highResolution)
{
    if (!g_tickSourceSetUp) {
        InitTickSource();
    }
    if (g_tickSource != nullptr) {
        return g_tickSource(highResolution);
    }
    return MonotonicMs();
}

void SetTickSource(TickSource source)
{
    g_tickSource = source;
}

Timer::Timer(f32 startTime, bool highResolution) : m_highResolution(highResolution)
{
    m_lastTick = GetTickMs(m_highResolution);
    SetTime(startTime);
}

void Timer::Update()
{
    u32 previous = m_lastTick;
    m_lastTick = GetTickMs(m_highResolution);
    if (m_lastTick < previous) {
        previous = m_lastTick; // the clock went back or wrapped
    }
    if (m_paused) {
        return;
    }
    f32 step = m_speed * static_cast<f32>(m_lastTick - previous) * 0.001f;
    if (step < 0.0f) {
        step = 0.0f;
    }
    if (step > kLongestStep) {
        step = kLongGapStep;
    }
    m_time += step;
}

void Timer::SetTime(f32 seconds)
{
    Update();
    m_time = seconds;
}

f32 Timer::GetTime()
{
    Update();
    return m_time;
}

void Timer::SetTimeMs(u32 milliseconds)
{
    SetTime(static_cast<f32>(milliseconds) * 0.001f);
}

i32 Timer::GetTimeMs()
{
    f32 ms = GetTime() * 1000.0f;
    // Cut toward zero; out-of-range times saturate instead of overflowing.
    if (!(ms > -2147483648.0f)) {
        return ms != ms ? 0 : INT32_MIN;
    }
    if (ms >= 2147483648.0f) {
        return INT32_MAX;
    }
    return static_cast<i32>(ms);
}

void Timer::SetSpeed(f32 factor)
{
    Update();
    m_speed = factor;
}

f32 Timer::GetSpeed()
{
    Update();
    return m_speed;
}

void Timer::SetPaused(bool paused)
{
    if (paused == m_paused) {
        return;
    }
    Update();
    m_paused = paused;
}

} // namespace LumoraEngine

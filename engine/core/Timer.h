#pragma once

#include "engine/core/Types.h"

namespace LumoraEngine {

// Real time in milliseconds, cut to 32 bits. Both resolutions read CLOCK_MONOTONIC.
u32 GetTickMs(bool highResolution);
// First-use set-up of the time source; GetTickMs calls it.
void InitTickSource();

// Replaces the time source (tests drive timers with a fake clock); null restores the monotonic clock.
using TickSource = u32 (*)(bool highResolution);
void SetTickSource(TickSource source);

// Game time in seconds: advances by the real time since it was last asked, scaled by its speed.
class Timer {
public:
    Timer(f32 startTime, bool highResolution);

    void Update();

    void SetTime(f32 seconds);
    f32 GetTime();
    void SetTimeMs(u32 milliseconds);
    i32 GetTimeMs();

    void SetSpeed(f32 factor);
    f32 GetSpeed();
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }

private:
    bool m_paused = false;
    bool m_highResolution = false;
    f32 m_speed = 1.0f;
    u32 m_lastTick = 0;
    f32 m_time = 0.0f;
};

} // namespace LumoraEngine

#pragma once

#include <set>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/Timer.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

// Owns every timer, applies one global speed to all of them and measures the frame step.
class TimerManager : public GlobalPointerHolder<TimerManager> {
public:
    TimerManager();
    TimerManager(const TimerManager&) = delete;
    TimerManager& operator=(const TimerManager&) = delete;
    virtual ~TimerManager();

    // A new timer at the global speed, owned by the manager.
    Timer* CreateTimer(f32 startTime, bool highResolution);
    // Deletes a registered timer; others are ignored.
    void DeleteTimer(Timer* timer);
    void DeleteAllTimers();

    // Once per frame: measures the frame step (at least 1 ms unless time stands still) and the rate.
    void Update();

    void SetSpeed(f32 factor);
    f32 GetSpeed() const { return m_speed; }
    i32 GetFPS() const { return m_fps; }
    f32 GetTime();
    f32 GetFrameTime() const { return m_frameTime; }

private:
    std::set<Timer*> m_timers;
    Timer* m_own = nullptr;
    f32 m_speed = 1.0f;
    i32 m_fps = 0;
    i32 m_frameCounter = 0;
    f32 m_accumulated = 0.0f;
    f32 m_frameTime = 0.0f;
    f32 m_previousTime = 0.0f;
    u32 m_previousTick = 0; // real time at the end of the previous frame wait
};

} // namespace LumoraEngine

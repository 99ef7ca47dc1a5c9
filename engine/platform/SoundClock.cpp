/*
 * Gives a sound a play clock built on a timer from the timer manager: Run starts and stops it, Set
 * and Get move and read its time, and Delete returns it to the manager.
 */
#include "engine/platform/SoundClock.h"

#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"

namespace LumoraEngine {

namespace SoundClock {

Timer* Create()
{
    TimerManager* timers = TimerManager::Instance();
    if (timers == nullptr) {
        return nullptr;
    }
    Timer* timer = timers->CreateTimer(0.0f, true);
    // Left paused, so the clock does not advance until Run starts it.
    timer->SetPaused(true);
    return timer;
}

void Delete(Timer* timer)
{
    TimerManager* timers = TimerManager::Instance();
    if (timer != nullptr && timers != nullptr) {
        timers->DeleteTimer(timer);
    }
}

void Set(Timer* timer, f32 seconds)
{
    if (timer != nullptr) {
        timer->SetTime(seconds);
    }
}

f32 Get(Timer* timer)
{
    // A missing clock reads as 0 seconds.
    return timer != nullptr ? timer->GetTime() : 0.0f;
}

void Run(Timer* timer, bool running)
{
    if (timer != nullptr) {
        timer->SetPaused(!running);
    }
}

} // namespace SoundClock

} // namespace LumoraEngine

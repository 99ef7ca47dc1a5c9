#include "engine/core/TimerManager.h"

namespace LumoraEngine {

namespace {

constexpr f32 kShortestFrame = 0.001f;

} // namespace

TimerManager::TimerManager()
{
    // No multimedia-timer period to raise: CLOCK_MONOTONIC already has millisecond resolution.
    m_own = CreateTimer(0.0f, true);
    m_previousTick = GetTickMs(true);
}

TimerManager::~TimerManager()
{
    DeleteTimer(m_own);
    m_own = nullptr;
    DeleteAllTimers();
}

Timer* TimerManager::CreateTimer(f32 startTime, bool highResolution)
{
    auto* timer = new Timer(startTime, highResolution);
    timer->SetSpeed(m_speed);
    m_timers.insert(timer);
    return timer;
}

void TimerManager::DeleteTimer(Timer* timer)
{
    auto it = m_timers.find(timer);
    if (it == m_timers.end()) {
        return;
    }
    m_timers.erase(it);
    delete timer;
}

void TimerManager::DeleteAllTimers()
{
    for (Timer* timer : m_timers) {
        delete timer;
    }
    m_timers.clear();
    m_own = nullptr;
}

void TimerManager::Update()
{
    if (m_own == nullptr) {
        return;
    }
    // Every frame lasts at least a millisecond of scaled time. The wait also ends after a real
    // millisecond, so that a global speed of 0 (game time paused while frames go on), a tiny speed,
    // or a time too large for a float to take a millisecond step cannot hold the frame for good; such
    // a frame's step is then 0 or merely small. At speeds of 1 and above the scaled millisecond
    // always comes first, so normal frames are measured as before.
    f32 t = 0.0f;
    u32 now = 0;
    for (;;) {
        now = GetTickMs(true);
        t = m_own->GetTime();
        m_frameTime = t - m_previousTime;
        if (m_frameTime >= kShortestFrame || now - m_previousTick >= 1u) {
            break;
        }
    }
    m_previousTick = now;
    m_previousTime = t;

    ++m_frameCounter;
    m_accumulated += m_frameTime;
    if (m_accumulated > 1.0f) {
        m_accumulated -= 1.0f;
        m_fps = m_frameCounter;
        m_frameCounter = 0;
    }
}

void TimerManager::SetSpeed(f32 factor)
{
    m_speed = factor;
    for (Timer* timer : m_timers) {
        timer->SetSpeed(factor);
    }
}

f32 TimerManager::GetTime()
{
    return m_own != nullptr ? m_own->GetTime() : 0.0f;
}

} // namespace LumoraEngine

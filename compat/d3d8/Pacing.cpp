#include "compat/d3d8/Pacing.h"

#include <time.h>

#include <cerrno>

namespace D3D8Soft {

namespace {

constexpr int kDefaultRefresh = 60;
// Rates outside these are taken for a wrong report: no display refreshes below 23 Hz, and pacing
// above 500 Hz would pace nothing.
constexpr int kMinRefresh = 23;
constexpr int kMaxRefresh = 500;
constexpr std::int64_t kSecond = 1000000000;

class SystemClock final : public PaceClock {
public:
    std::int64_t Now() override
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<std::int64_t>(t.tv_sec) * kSecond + t.tv_nsec;
    }

    void SleepUntil(std::int64_t time) override
    {
        timespec t{};
        t.tv_sec = static_cast<time_t>(time / kSecond);
        t.tv_nsec = static_cast<long>(time % kSecond);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
        }
    }
};

} // namespace

bool SwapEffectWaits(const D3DPRESENT_PARAMETERS& p)
{
    if (p.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC)
        return true;
    // Full screen, every swap effect follows the presentation interval; default means one refresh.
    return !p.Windowed && p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
}

int PacedRefreshRate(int reported)
{
    return reported >= kMinRefresh && reported <= kMaxRefresh ? reported : kDefaultRefresh;
}

PaceClock& SystemPaceClock()
{
    static SystemClock clock;
    return clock;
}

void FramePacer::Restart()
{
    m_started = false;
    m_checked = 0;
    m_checkedTime = 0;
}

void FramePacer::BeforeShow(int refreshRate, bool rendererWaits)
{
    const std::int64_t period = kSecond / PacedRefreshRate(refreshRate);
    std::int64_t now = m_clock->Now();
    if (rendererWaits && !m_rendererFailed) {
        // The renderer waits: judged by the time its frames take. Frames that come well within a
        // period on average were not held back.
        if (m_started) {
            m_checkedTime += now - m_last;
            if (++m_checked == kCheckedFrames) {
                if (m_checkedTime < kCheckedFrames * period * 6 / 10)
                    m_rendererFailed = true;
                m_checked = 0;
                m_checkedTime = 0;
            }
        }
        m_started = true;
        m_last = now;
        return;
    }
    if (m_started && now < m_last + period) {
        m_clock->SleepUntil(m_last + period);
        // The schedule goes on from the planned time, so the frames keep the display's rhythm.
        now = m_last + period;
    }
    m_started = true;
    m_last = now;
}

} // namespace D3D8Soft

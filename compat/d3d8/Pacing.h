#pragma once

// Presentation paced by the display. A vsync swap effect shows at most one frame per refresh of the
// display the window is on: the renderer's own vsync does the waiting where it really waits; where
// it does not (no vsync, or one that returns at once, as under a virtual X server), the device sleeps
// until one refresh period after the previous frame began to show. A frame that took longer than a
// period waits for nothing, so a slow frame is not made slower.

#include "compat/d3d8/d3d8.h"

#include <cstdint>

namespace D3D8Soft {

// Whether presenting with these parameters waits for the display's refresh: the vsync copy, and
// full-screen devices with a presentation interval other than immediate.
bool SwapEffectWaits(const D3DPRESENT_PARAMETERS& parameters);

// The rate the pacing assumes for a reported refresh rate: 60 Hz when unknown (0) or absurd.
int PacedRefreshRate(int reported);

// Monotonic nanoseconds and a sleep until such a time; tests give their own.
class PaceClock {
public:
    virtual std::int64_t Now() = 0;
    virtual void SleepUntil(std::int64_t time) = 0;

protected:
    ~PaceClock() = default;
};

PaceClock& SystemPaceClock();

class FramePacer {
public:
    // Presents counted before the renderer's vsync is judged.
    static constexpr int kCheckedFrames = 16;

    void SetClock(PaceClock* clock) { m_clock = clock != nullptr ? clock : &SystemPaceClock(); }
    // Just before a frame is shown. refreshRate: of the window's display now; rendererWaits: the
    // renderer was asked to wait for the refresh (and said it would). Sleeps when the frame is early
    // and the renderer's wait is not to be trusted.
    void BeforeShow(int refreshRate, bool rendererWaits);
    // No previous frame (a reset, a new window).
    void Restart();
    // False once the renderer's vsync was found not to wait.
    bool TrustsRenderer() const { return !m_rendererFailed; }

private:
    PaceClock* m_clock = &SystemPaceClock();
    bool m_started = false;
    std::int64_t m_last = 0; // when the previous frame began to show
    bool m_rendererFailed = false;
    int m_checked = 0;
    std::int64_t m_checkedTime = 0;
};

} // namespace D3D8Soft

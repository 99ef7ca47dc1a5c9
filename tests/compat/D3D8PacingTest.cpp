// Presentation paced by the display: which swap effects wait, the refresh rate assumed for odd
// reports, the pacing itself on a fake clock, the renderer's vsync judged by its frames, and no wait
// at all under the headless video driver.

#include "compat/d3d8/Pacing.h"
#include "compat/support/D3D8Fixture.h"
#include "compat/win32/win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::int64_t kMs = 1000000;

class FakeClock final : public D3D8Soft::PaceClock {
public:
    std::int64_t now = 1000 * kMs;
    std::vector<std::int64_t> sleeps; // the times slept until

    std::int64_t Now() override { return now; }
    void SleepUntil(std::int64_t time) override
    {
        sleeps.push_back(time);
        if (time > now)
            now = time;
    }
};

} // namespace

TEST(D3D8Pacing, SwapEffectsThatWaitForTheRefresh)
{
    struct Case {
        D3DSWAPEFFECT effect;
        BOOL windowed;
        UINT interval;
        bool waits;
    };
    const Case cases[] = {
        {D3DSWAPEFFECT_COPY_VSYNC, TRUE, 0, true},
        {D3DSWAPEFFECT_COPY_VSYNC, FALSE, D3DPRESENT_INTERVAL_IMMEDIATE, true},
        {D3DSWAPEFFECT_COPY, TRUE, 0, false},
        {D3DSWAPEFFECT_DISCARD, TRUE, 0, false},
        {D3DSWAPEFFECT_FLIP, TRUE, D3DPRESENT_INTERVAL_DEFAULT, false},
        {D3DSWAPEFFECT_FLIP, FALSE, D3DPRESENT_INTERVAL_DEFAULT, true},
        {D3DSWAPEFFECT_DISCARD, FALSE, D3DPRESENT_INTERVAL_IMMEDIATE, false},
    };
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS p{};
        p.SwapEffect = c.effect;
        p.Windowed = c.windowed;
        p.FullScreen_PresentationInterval = c.interval;
        EXPECT_EQ(D3D8Soft::SwapEffectWaits(p), c.waits) << c.effect << ", windowed " << c.windowed;
    }
}

TEST(D3D8Pacing, UnknownAndAbsurdRefreshRatesPaceAt60Hz)
{
    const std::pair<int, int> cases[] = {{0, 60},  {-75, 60},  {1, 60},  {22, 60},      {23, 23},
                                         {60, 60}, {144, 144}, {500, 500}, {501, 60}, {100000, 60}};
    for (const auto& [reported, paced] : cases)
        EXPECT_EQ(D3D8Soft::PacedRefreshRate(reported), paced) << reported;
}

// Each frame arrives after its work and begins to show one period after the previous one at the
// earliest: an early frame sleeps, a late one does not. The period follows the display the window is
// on now (moved to a 120 Hz display, then one that reports nothing).
TEST(D3D8Pacing, EarlyFramesWaitUntilOnePeriodAfterTheLast)
{
    struct Step {
        int refresh;
        std::int64_t work;  // from the previous show to this frame's arrival
        std::int64_t shown; // when it begins to show, from the previous show
    };
    const std::int64_t p60 = 1000 * kMs / 60;
    const std::int64_t p120 = 1000 * kMs / 120;
    const Step steps[] = {
        {60, 5 * kMs, p60},          {60, 1 * kMs, p60},         {60, 25 * kMs, 25 * kMs},
        {60, p60, p60},              {120, 2 * kMs, p120},       {120, 9 * kMs, 9 * kMs},
        {0, 3 * kMs, p60},           {1000000, 3 * kMs, p60},
    };
    FakeClock clock;
    D3D8Soft::FramePacer pacer;
    pacer.SetClock(&clock);
    pacer.BeforeShow(60, false); // the first frame: nothing to wait for
    EXPECT_TRUE(clock.sleeps.empty());
    std::int64_t last = clock.now;
    for (const Step& s : steps) {
        clock.sleeps.clear();
        clock.now = last + s.work;
        pacer.BeforeShow(s.refresh, false);
        EXPECT_EQ(clock.now - last, s.shown) << "refresh " << s.refresh << ", work " << s.work;
        EXPECT_EQ(clock.sleeps.size(), s.shown > s.work ? 1u : 0u);
        last = clock.now;
    }
    // After a reset there is no previous frame.
    pacer.Restart();
    clock.sleeps.clear();
    pacer.BeforeShow(60, false);
    EXPECT_TRUE(clock.sleeps.empty());
}

// A renderer that waits for the refresh is left to wait; one that says so but returns at once is found
// out after a check of its frames, and the pacing waits from then on.
TEST(D3D8Pacing, TheRenderersVsyncIsTrustedOnlyWhileItWaits)
{
    const std::int64_t period = 1000 * kMs / 60;
    for (const bool waits : {true, false}) {
        FakeClock clock;
        D3D8Soft::FramePacer pacer;
        pacer.SetClock(&clock);
        for (int frame = 0; frame < 3 * D3D8Soft::FramePacer::kCheckedFrames; ++frame) {
            clock.now += 2 * kMs; // the frame's work
            pacer.BeforeShow(60, pacer.TrustsRenderer());
            if (waits)
                clock.now += period - 2 * kMs; // the renderer holds the frame until the refresh
        }
        EXPECT_EQ(pacer.TrustsRenderer(), waits);
        if (waits) {
            EXPECT_TRUE(clock.sleeps.empty());
        } else {
            // Every frame after the check waited for the rest of its period.
            EXPECT_GE(clock.sleeps.size(), static_cast<std::size_t>(2 * D3D8Soft::FramePacer::kCheckedFrames - 1));
        }
    }
}

// Headless (SDL's dummy driver), a vsync swap effect on a window shows nothing and waits for nothing:
// tests and benchmarks run at full speed.
TEST(D3D8Pacing, HeadlessPresentsNeverWait)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"D3D8Pacing class";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND window = CreateWindowExW(0, L"D3D8Pacing class", L"paced", WS_CAPTION, 0, 0, 64, 48, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    {
        FakeClock clock;
        D3D8Fixture::Device d(16, 8);
        D3DPRESENT_PARAMETERS pp = D3D8Test::GetPresentParameters(d.device);
        ASSERT_EQ(pp.SwapEffect, D3DSWAPEFFECT_COPY_VSYNC);
        pp.hDeviceWindow = window;
        ASSERT_EQ(d.device->Reset(&pp), D3D_OK);
        D3D8Test::SetPaceClock(d.device, &clock);
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_TRUE(clock.sleeps.empty());
        EXPECT_EQ(D3D8Test::PresentCount(d.device), 5u);
        D3D8Test::SetPaceClock(d.device, nullptr);
    }
    DestroyWindow(window);
    UnregisterClassW(L"D3D8Pacing class", nullptr);
}

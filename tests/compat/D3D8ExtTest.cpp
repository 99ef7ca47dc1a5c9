// The production extension of the software device: the presented frame copied as the window shows it.

#include "compat/d3d8/d3d8_ext.h"
#include "compat/support/D3D8Fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using D3D8Fixture::Device;

namespace {

TEST(D3D8Ext, CopiesThePresentedFrameScaledAsTheWindowShowsIt)
{
    // A 4 x 2 device, so each scaling case below samples a grid of four columns and two rows.
    Device d(4, 2);
    // Room for 8 x 4 pixels, the largest case below.
    std::vector<std::uint32_t> pixels(8 * 4, 0xDEADBEEFu);
    // Nothing presented yet; bad arguments.
    EXPECT_EQ(D3D8Ext_CopyPresentedFrame(d.device, 4, 2, pixels.data(), 16), D3DERR_INVALIDCALL);
    for (UINT x = 0; x < 4; ++x) {
        const D3DRECT rect{static_cast<LONG>(x), 0, static_cast<LONG>(x + 1), 1};
        // Each column gets its own colour on both rows, so a pixel sampled from the wrong place
        // fails: column 1 is 0xFF800011 on top and 0xFF004000 below.
        d.device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF000000u | (0x40u * (x + 1)) << 16 | 0x11u * x, 1.0f, 0);
        const D3DRECT below{static_cast<LONG>(x), 1, static_cast<LONG>(x + 1), 2};
        d.device->Clear(1, &below, D3DCLEAR_TARGET, 0xFF000000u | (0x20u * (x + 1)) << 8, 1.0f, 0);
    }
    ASSERT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The presented frame as the device holds it, the reference every copied pixel is checked
    // against.
    const D3D8Test::Image frame = D3D8Test::ReadPresentedFrame(d.device);
    EXPECT_EQ(D3D8Ext_CopyPresentedFrame(nullptr, 4, 2, pixels.data(), 16), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3D8Ext_CopyPresentedFrame(d.device, 4, 2, nullptr, 16), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3D8Ext_CopyPresentedFrame(d.device, 0, 2, pixels.data(), 16), D3DERR_INVALIDCALL);
    // A pitch of 15 bytes is shorter than 4 pixels of 4 bytes.
    EXPECT_EQ(D3D8Ext_CopyPresentedFrame(d.device, 4, 2, pixels.data(), 15), D3DERR_INVALIDCALL);
    // Refused even though the pitch matches the width.
    EXPECT_EQ(D3D8Ext_CopyPresentedFrame(d.device, 16385, 1, pixels.data(), 16385 * 4), D3DERR_INVALIDCALL);

    struct Case {
        UINT width, height;
    } cases[] = {{4, 2}, {8, 4}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // The pitch is exactly width * 4, so pixel (x, y) sits at index y * width + x.
        ASSERT_EQ(D3D8Ext_CopyPresentedFrame(d.device, c.width, c.height, pixels.data(), c.width * 4), D3D_OK);
        for (UINT y = 0; y < c.height; ++y)
            for (UINT x = 0; x < c.width; ++x) {
                // Nearest sample at the destination pixel's centre, with integer division: for
                // width 8, x = 3 gives 7 * 4 / 16 = 1.
                const std::uint32_t expected =
                    frame.At((2 * x + 1) * 4 / (2 * c.width), (2 * y + 1) * 2 / (2 * c.height));
                // Only the colour bytes are compared; alpha is ignored.
                EXPECT_EQ(pixels[y * c.width + x] & 0xFFFFFFu, expected & 0xFFFFFFu) << x << ", " << y;
            }
    }
    // A lost device shows nothing to copy.
    D3D8Test::SetDeviceState(d.device, D3D8Test::DeviceState::Lost);
    EXPECT_EQ(D3D8Ext_CopyPresentedFrame(d.device, 4, 2, pixels.data(), 16), D3DERR_DEVICELOST);
    // A device that is not yet reset refuses the copy in the same way as a lost one.
    D3D8Test::SetDeviceState(d.device, D3D8Test::DeviceState::NotReset);
    EXPECT_EQ(D3D8Ext_CopyPresentedFrame(d.device, 4, 2, pixels.data(), 16), D3DERR_DEVICELOST);
}

} // namespace

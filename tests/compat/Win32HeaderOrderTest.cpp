// The Direct3D 8 stand-in's header first, then the Win32 one: the shared base types meet once.
#include "compat/d3d8/d3d8.h"
#include "compat/win32/win32.h"

#include <gtest/gtest.h>

TEST(Win32HeaderOrder, SharedBaseTypesAfterTheDeviceHeader)
{
    RECT r{1, 2, 3, 4};
    EXPECT_TRUE(AdjustWindowRectEx(&r, WS_POPUP, FALSE, 0));
    EXPECT_EQ(r.right, 3);
    EXPECT_TRUE(SUCCEEDED(S_OK));
}

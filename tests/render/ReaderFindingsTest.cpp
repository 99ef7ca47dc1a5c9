// Inputs that once broke a render-side file reader (found by fuzzing and review of the readers):
// each must now be refused cleanly or read within the readers' limits.

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/FileDDS.h"
#include "engine/render/Image.h"
#include "engine/render/TextureFileWriters.h"
#include "render/support/FakeTextureDevice.h"
#include "render/support/TempDataTree.h"

using namespace LumoraEngine;
using RenderTests::FakeTextureDevice;
using RenderTests::NoTextureDevice;
using RenderTests::TempDataTree;

// A DDS whose level 0 is a few MiB of compressed DXT1 blocks but decodes to more than the picture
// byte limit (16384 x 4097 x 4 bytes): refused before the pixels are allocated. The device path
// keeps the blocks themselves and still reads it.
TEST(ReaderFindingsTest, DdsDecodedPictureObeysTheByteLimit)
{
    TempDataTree tree("dds_limit");
    DdsLayout layout;
    layout.width = 16384;
    layout.height = 4097;
    layout.fourCC = DxtFourCC(1);
    const u32 levelSize = (16384 / 4) * ((4097 + 3) / 4) * 8;
    tree.WriteFile("big.dds", BuildSnappyDds(layout, std::vector<u8>(levelSize, 0)));
    ASSERT_GT(static_cast<u64>(16384) * 4097 * 4, Image::MaxFileBytes);
    {
        NoTextureDevice none;
        FileDDS dds("big.dds");
        Image image;
        EXPECT_FALSE(dds.LoadLevel(0, image));
        EXPECT_TRUE(image.IsEmpty());
    }
    {
        FakeTextureDevice device(0xFFFFFFFFu, 16384, 16384);
        FileDDS dds("big.dds");
        Image image;
        ASSERT_TRUE(dds.LoadLevel(0, image));
        EXPECT_EQ(levelSize, image.GetByteSize());
    }
}

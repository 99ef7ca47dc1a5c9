/*
 * Checks Image through its public calls: creation and format choice, copying, depth conversion,
 * channel swaps, flips, nearest-neighbour resizing, fills, plain and alpha blits, cropping,
 * rotation, alpha transfer, pixel reads and the default checkerboard. Helpers build images from
 * literal byte vectors and read the whole buffer back, so each expectation compares raw bytes in
 * storage order, with rows bottom-up. Table cases build a fresh image per row. The operations that
 * take a target are checked to leave their source untouched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "engine/render/Image.h"

using namespace LumoraEngine;

namespace {

using Bytes = std::vector<u8>;

// Allocates the image and overwrites its whole buffer. The assertion returns from this helper
// before the copy when the literal does not match the byte size Create derived; for example, 2 x 1
// at 24 bits needs 6 bytes.
void Make(Image& image, u32 width, u32 height, u32 bits, const Bytes& pixels)
{
    image.Create(width, height, bits, true);
    ASSERT_EQ(pixels.size(), image.GetByteSize());
    std::memcpy(image.GetData(), pixels.data(), pixels.size());
}

// Returns the whole buffer as a vector, or an empty vector when no data is allocated, so
// shape-only images can be compared too.
Bytes Pixels(const Image& image)
{
    if (image.GetData() == nullptr) {
        return {};
    }
    return Bytes(image.GetData(), image.GetData() + image.GetByteSize());
}

// A width x height picture whose every byte is distinct: byte i holds i + 1.
void MakeCounting(Image& image, u32 width, u32 height, u32 bits)
{
    image.Create(width, height, bits, true);
    for (u32 i = 0; i < image.GetByteSize(); ++i) {
        image.GetData()[i] = static_cast<u8>(i + 1);
    }
}

} // namespace

TEST(Image, NewImageIsEmpty)
{
    Image image;
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(0u, image.GetWidth());
    EXPECT_EQ(0u, image.GetHeight());
    EXPECT_EQ(0u, image.GetBits());
    EXPECT_EQ(0u, image.GetByteSize());
    EXPECT_EQ(nullptr, image.GetData());
    // A default image reports format 0, the same value Create gives 16-bit images below.
    EXPECT_EQ(0, image.GetFormat());
}

TEST(Image, CreateDerivesFormatAndSize)
{
    struct Case {
        u32 bits;
        i32 format;
        i32 expectedFormat;
    };
    // Each row holds bits, requested format and expected format. With format 0 the depth picks 1,
    // 2 or 4 for 8, 24 and 32 bits, and 0 for 16 bits. A non-zero request such as 5 is kept as
    // given.
    const Case cases[] = {{8, 0, 1}, {24, 0, 2}, {32, 0, 4}, {16, 0, 0}, {32, 5, 5}, {32, 4, 4}};
    for (const Case& c : cases) {
        Image image;
        image.Create(3, 5, c.bits, true, 0, c.format);
        EXPECT_FALSE(image.IsEmpty());
        EXPECT_EQ(c.expectedFormat, image.GetFormat()) << c.bits;
        // The byte size is width * height * bits / 8 with no row padding, e.g. 3 * 5 * 24 / 8 =
        // 45.
        EXPECT_EQ(3u * 5u * c.bits / 8, image.GetByteSize()) << c.bits;
        EXPECT_NE(nullptr, image.GetData());
    }
}

TEST(Image, CreateWithoutAllocationShapesOnly)
{
    Image image;
    // Passing false records the shape without allocating, so the image is not empty yet has no
    // data. Release then resets the shape to zero.
    image.Create(640, 480, 24, false);
    EXPECT_FALSE(image.IsEmpty());
    EXPECT_EQ(640u, image.GetWidth());
    EXPECT_EQ(480u, image.GetHeight());
    EXPECT_EQ(24u, image.GetBits());
    EXPECT_EQ(nullptr, image.GetData());
    image.Release();
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(0u, image.GetWidth());
}

TEST(Image, CreateKeepsPixelsOfSameGeometryOnly)
{
    Image image;
    Make(image, 2, 1, 24, {1, 2, 3, 4, 5, 6});
    // Re-creating with the same width, height and depth keeps the old bytes.
    image.Create(2, 1, 24, true);
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6}), Pixels(image));

    // 1 x 2 at 24 bits has the same six-byte size as 2 x 1, yet the pixels come back zeroed. So
    // the geometry, not the byte count, decides whether the data survive.
    image.Create(1, 2, 24, true);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0}), Pixels(image));
    image.Create(1, 2, 32, true);
    EXPECT_EQ(8u, image.GetByteSize());
    EXPECT_EQ(Bytes(8, 0), Pixels(image));
}

TEST(Image, CreateRefusesSizesBeyond32Bits)
{
    Image image;
    // 65536 * 65536 * 4 does not fit in 32 bits, so Create throws bad_alloc and leaves the image
    // empty. 65535 * 16384 * 4 = 4294901760 still fits and is accepted.
    EXPECT_THROW(image.Create(65536, 65536, 32, false), std::bad_alloc);
    EXPECT_TRUE(image.IsEmpty());
    image.Create(65535, 16384, 32, false);
    EXPECT_EQ(65535u * 16384u * 4u, image.GetByteSize());
}

TEST(Image, CopyFromTakesShapePixelsAndFormat)
{
    Image source;
    source.Create(2, 1, 32, true, 0, Image::FormatBGRA);
    std::memcpy(source.GetData(), "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    Image copy;
    Make(copy, 5, 5, 8, Bytes(25, 9));
    // CopyFrom replaces the destination's 5 x 5 8-bit shape and data entirely. The expected format
    // 5 is the FormatBGRA value set on the source.
    copy.CopyFrom(source);
    EXPECT_EQ(2u, copy.GetWidth());
    EXPECT_EQ(1u, copy.GetHeight());
    EXPECT_EQ(32u, copy.GetBits());
    EXPECT_EQ(5, copy.GetFormat());
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8}), Pixels(copy));

    Image shaped;
    shaped.Create(7, 3, 24, false);
    // Copying a shape-only image leaves the copy without data, so the earlier buffer is not kept.
    copy.CopyFrom(shaped);
    EXPECT_EQ(7u, copy.GetWidth());
    EXPECT_EQ(nullptr, copy.GetData());
}

TEST(Image, ConvertBitsTable)
{
    struct Case {
        u32 from;
        Bytes in;
        u32 to;
        Bytes out;
    };
    // Each row converts one pixel. Widening repeats the grey value and adds alpha 255 at 32 bits.
    // Narrowing to 8 bits weighs full red, green and blue as 56, 180 and 18, which sum to 254.
    // Grey inputs come back equal or one lower, e.g. 128 gives 127.
    const Case cases[] = {
        {8, {7}, 24, {7, 7, 7}},
        {8, {7}, 32, {7, 7, 7, 7}},
        {24, {10, 20, 30}, 32, {10, 20, 30, 255}},
        {24, {255, 255, 255}, 8, {254}}, // the double-precision sum falls just below 255
        {24, {255, 0, 0}, 8, {56}},
        {24, {0, 255, 0}, 8, {180}},
        {24, {0, 0, 255}, 8, {18}},
        {24, {100, 100, 100}, 8, {100}},
        {24, {128, 128, 128}, 8, {127}},
        {32, {255, 255, 255, 40}, 8, {40}}, // 32 -> 8 keeps the alpha, not the grey value
        {32, {1, 2, 3, 4}, 24, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        Image image;
        Make(image, 1, 1, c.from, c.in);
        image.ConvertBits(c.to);
        EXPECT_EQ(c.to, image.GetBits());
        // After conversion the format follows the new depth, with the same 8/24/32 to 1/2/4
        // mapping that Create uses.
        EXPECT_EQ(c.to == 8 ? 1 : (c.to == 24 ? 2 : 4), image.GetFormat());
        EXPECT_EQ(c.out, Pixels(image)) << c.from << " -> " << c.to;
    }

    // 24 -> 32 -> 8 gives the alpha of the widening: 255 everywhere.
    Image image;
    // Widening first sets alpha to 255, and the 32 -> 8 step then keeps that alpha, so the
    // original values 0 and 9 are lost.
    Make(image, 2, 1, 24, {0, 0, 0, 9, 9, 9});
    image.ConvertBits(32);
    image.ConvertBits(8);
    EXPECT_EQ((Bytes{255, 255}), Pixels(image));
}

TEST(Image, OperationsWithTargetLeaveSourceUnchanged)
{
    Image image;
    // The counting pattern makes any byte that is wrongly moved or changed show up in the final
    // comparison with before.
    MakeCounting(image, 3, 2, 24);
    const Bytes before = Pixels(image);
    Image target;

    // Each call below writes only to target. Some expectations check the target along the way, and
    // the last block checks that the source kept its shape, depth and bytes.
    image.ConvertBits(32, &target);
    EXPECT_EQ(32u, target.GetBits());
    image.ConvertBits(24, &target); // equal depths: the target becomes a copy
    EXPECT_EQ(before, Pixels(target));
    image.SwapRedBlue(&target);
    image.FlipVertical(&target);
    image.FlipHorizontal(&target);
    image.Invert(&target);
    image.Fill(Color(1, 0, 0, 1), &target);
    // Fill writes the colour to target at the source's 24-bit depth, red first, so comparing the
    // first pixel is enough.
    EXPECT_EQ((Bytes{255, 0, 0}), Bytes(target.GetData(), target.GetData() + 3));
    // SetAlphaFromImage gives the target an alpha channel, hence 32 bits from a 24-bit source.
    image.SetAlphaFromImage(image, &target);
    EXPECT_EQ(32u, target.GetBits());
    image.Blit(1, 0, image, &target);
    image.AlphaBlit(1, 0, image, &target);
    image.ResizeTo(5, 5, 0, target);
    image.CropTo(1, 1, 1, 1, target);
    // A quarter turn of the 3 x 2 source swaps the sides, giving 2 x 3.
    image.Rotate90To(target);
    EXPECT_EQ(2u, target.GetWidth());
    EXPECT_EQ(3u, target.GetHeight());

    EXPECT_EQ(3u, image.GetWidth());
    EXPECT_EQ(2u, image.GetHeight());
    EXPECT_EQ(24u, image.GetBits());
    EXPECT_EQ(before, Pixels(image));
}

TEST(Image, SwapRedBlueAndInvert)
{
    Image image;
    Make(image, 2, 1, 32, {1, 2, 3, 4, 5, 6, 7, 8});
    // At 32 bits the first and third bytes of each pixel swap and the fourth stays. At 24 bits the
    // same swap happens in each three-byte pixel.
    image.SwapRedBlue();
    EXPECT_EQ((Bytes{3, 2, 1, 4, 7, 6, 5, 8}), Pixels(image));

    Make(image, 2, 1, 24, {1, 2, 3, 4, 5, 6});
    image.SwapRedBlue();
    EXPECT_EQ((Bytes{3, 2, 1, 6, 5, 4}), Pixels(image));

    Make(image, 2, 1, 8, {1, 2});
    // SwapRedBlue leaves 8-bit images unchanged, while Invert turns each byte b into 255 - b.
    image.SwapRedBlue();
    EXPECT_EQ((Bytes{1, 2}), Pixels(image));
    image.Invert();
    EXPECT_EQ((Bytes{254, 253}), Pixels(image));
}

TEST(Image, Flips)
{
    Image image;
    // 2 x 3, 8 bits: rows (bottom-up) {1,2} {3,4} {5,6}.
    Make(image, 2, 3, 8, {1, 2, 3, 4, 5, 6});
    // FlipVertical swaps whole rows, first with last.
    image.FlipVertical();
    EXPECT_EQ((Bytes{5, 6, 3, 4, 1, 2}), Pixels(image));
    // FlipHorizontal reverses the pixel order within each row.
    image.FlipHorizontal();
    EXPECT_EQ((Bytes{6, 5, 4, 3, 2, 1}), Pixels(image));

    struct Case {
        u32 bits;
        Bytes in;
        Bytes out;
    };
    const Case cases[] = {
        {16, {1, 2, 3, 4, 5, 6}, {5, 6, 3, 4, 1, 2}},
        {24, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {7, 8, 9, 4, 5, 6, 1, 2, 3}},
        {32, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}},
    };
    // Pixels move as whole units, so the bytes inside a 2-, 3- or 4-byte pixel keep their order
    // while the pixels themselves are reversed.
    for (const Case& c : cases) {
        Make(image, 3, 1, c.bits, c.in);
        image.FlipHorizontal();
        EXPECT_EQ(c.out, Pixels(image)) << c.bits;
    }
}

TEST(Image, ResizeSamplesNearestWithExactEnds)
{
    Image image;
    Make(image, 4, 1, 8, {10, 20, 30, 40});
    // The source column for target x is x * (srcWidth - 1) / (targetWidth - 1), so both ends map
    // exactly. From width 4 to 2 this gives 0 * 3 / 1 = 0 and 1 * 3 / 1 = 3.
    image.Resize(2, 1, 2);
    EXPECT_EQ((Bytes{10, 40}), Pixels(image)); // columns 0 and 3

    Make(image, 4, 1, 8, {10, 20, 30, 40});
    image.Resize(7, 1);
    // x * 3 / 6: 0 0 1 1 2 2 3
    EXPECT_EQ((Bytes{10, 10, 20, 20, 30, 30, 40}), Pixels(image));

    Make(image, 2, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    image.Resize(1, 1); // a size of 1 samples the first column and row
    EXPECT_EQ((Bytes{1, 2, 3}), Pixels(image));

    Make(image, 2, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    image.Resize(2, 2);
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), Pixels(image));

    Make(image, 2, 2, 8, {1, 2, 3, 4});
    image.Resize(3, 3);
    // From 2 x 2 to 3 x 3 the index is x * 1 / 2, giving 0, 0, 1 on both axes, so the first row
    // and column are repeated.
    EXPECT_EQ((Bytes{1, 1, 2, 1, 1, 2, 3, 3, 4}), Pixels(image));
}

TEST(Image, FillTable)
{
    struct Case {
        u32 bits;
        Color color;
        Bytes pixel;
    };
    // Components are scaled by 255 and truncated, so 0.1 gives 25 and 0.3 gives 76. For 8 bits red
    // and green weigh 56 and 180 as in ConvertBits, alpha is ignored, and white comes out as 255
    // here. 2 * 255 = 510 wraps to 254 and -255 wraps to 1, so out-of-range inputs are not
    // clamped.
    const Case cases[] = {
        {8, Color(1, 1, 1, 1), {255}},
        {8, Color(1, 0, 0, 1), {56}},
        {8, Color(0, 1, 0, 0), {180}},
        {8, Color(0, 0, 0, 1), {0}},
        {24, Color(1, 0.5f, 0.25f, 0), {255, 127, 63}},
        {32, Color(0.1f, 0.2f, 0.3f, 0.4f), {25, 51, 76, 102}},
        {32, Color(2, -1, 0, 1), {254, 1, 0, 255}}, // out of range wraps
    };
    for (const Case& c : cases) {
        Image image;
        image.Create(3, 2, c.bits, true);
        image.Fill(c.color);
        Bytes expected;
        for (int i = 0; i < 6; ++i) {
            expected.insert(expected.end(), c.pixel.begin(), c.pixel.end());
        }
        EXPECT_EQ(expected, Pixels(image)) << c.bits << " " << c.color.r;
    }
}

TEST(Image, BlitCutsAtEdgesAndConvertsDepth)
{
    Image dest;
    Make(dest, 3, 2, 8, Bytes(6, 0));
    Image source;
    Make(source, 2, 2, 8, {1, 2, 3, 4});

    // At (2, 1) only the source pixel (0, 0) fits, and it lands in the last byte of the 3 x 2
    // destination.
    dest.Blit(2, 1, source); // one column and one row fit
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 1}), Pixels(dest));

    Make(dest, 3, 2, 8, Bytes(6, 0));
    dest.Blit(1, 0, source); // source rows read at the source's own length
    // At (1, 0) each source row fills columns 1 and 2 of the matching destination row.
    EXPECT_EQ((Bytes{0, 1, 2, 0, 3, 4}), Pixels(dest));

    Make(dest, 3, 2, 8, Bytes(6, 0));
    // Offsets equal to the width or height leave nothing to copy, and the call does not fail.
    dest.Blit(3, 0, source); // x equal to the width copies nothing
    dest.Blit(0, 2, source);
    EXPECT_EQ(Bytes(6, 0), Pixels(dest));

    // A 32-bit source on a 24-bit destination loses its alpha.
    Make(dest, 2, 1, 24, Bytes(6, 0));
    Make(source, 1, 1, 32, {9, 8, 7, 6});
    dest.Blit(1, 0, source);
    // The source's first three bytes land in the second destination pixel, and the source keeps
    // its 32 bits.
    EXPECT_EQ((Bytes{0, 0, 0, 9, 8, 7}), Pixels(dest));
    EXPECT_EQ(32u, source.GetBits());
}

TEST(Image, AlphaBlitTable)
{
    struct Case {
        u32 destBits;
        Bytes dest;
        u32 srcBits;
        Bytes src;
        Bytes out;
    };
    // Blending is dest * (1 - a) + src * a, where a is the source alpha over 255. For a = 51 / 255
    // = 0.2 the colours give 100 * 0.8 + 200 * 0.2 = 120, then 80 and 90, and alpha becomes 51 +
    // 100 * 0.8 = 131. An 8-bit 50 over 100 gives about 90. A 32-bit source on an 8-bit target
    // blends the mean (30 + 60 + 90) / 3 = 60.
    const Case cases[] = {
        {24, {10, 20, 30}, 32, {200, 100, 50, 0}, {10, 20, 30}},       // transparent: unchanged
        {24, {10, 20, 30}, 32, {200, 100, 50, 255}, {200, 100, 50}},   // opaque: replaced
        {32, {10, 20, 30, 40}, 32, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {32, {10, 20, 30, 40}, 32, {200, 100, 50, 0}, {10, 20, 30, 40}},
        {32, {100, 100, 100, 100}, 32, {200, 0, 50, 51}, {120, 80, 90, 131}}, // a = 0.2
        {24, {0, 0, 0}, 24, {90, 60, 30}, {90, 60, 30}},              // 24-bit sources are opaque
        {8, {0}, 32, {30, 60, 90, 255}, {60}},                         // grey (R + G + B) / 3
        {8, {100}, 8, {50}, {90}},                                      // 8-bit source: value as colour and alpha
    };
    for (const Case& c : cases) {
        Image dest;
        Make(dest, 1, 1, c.destBits, c.dest);
        Image source;
        Make(source, 1, 1, c.srcBits, c.src);
        dest.AlphaBlit(0, 0, source);
        EXPECT_EQ(c.out, Pixels(dest)) << c.destBits << " " << c.srcBits;
    }

    // Only the overlapping part is blended.
    Image dest;
    Make(dest, 2, 2, 8, Bytes(4, 0));
    Image source;
    Make(source, 2, 2, 32, Bytes(16, 255));
    // At (1, 1) only the source pixel (0, 0) overlaps, on the last destination byte. At (2, 0)
    // nothing overlaps, so that call changes nothing.
    dest.AlphaBlit(1, 1, source);
    EXPECT_EQ((Bytes{0, 0, 0, 255}), Pixels(dest));
    dest.AlphaBlit(2, 0, source);
    EXPECT_EQ((Bytes{0, 0, 0, 255}), Pixels(dest));
}

TEST(Image, CropCutsAtEdges)
{
    Image image;
    Make(image, 3, 3, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    Image target;
    // The requested width 5 from column 1 is cut to the 2 columns left, so the target holds row 1,
    // columns 1 and 2.
    image.CropTo(1, 1, 5, 1, target);
    EXPECT_EQ(2u, target.GetWidth());
    EXPECT_EQ(1u, target.GetHeight());
    EXPECT_EQ((Bytes{5, 6}), Pixels(target));

    // Crop does the same in place: height 9 from row 1 is cut to 2 rows, giving rows 1 and 2 at
    // columns 0 and 1.
    image.Crop(0, 1, 2, 9);
    EXPECT_EQ(2u, image.GetWidth());
    EXPECT_EQ(2u, image.GetHeight());
    EXPECT_EQ((Bytes{4, 5, 7, 8}), Pixels(image));

    // A start beyond the width leaves a target of width 0.
    image.CropTo(5, 0, 1, 1, target); // past the right edge: nothing to copy
    EXPECT_EQ(0u, target.GetWidth());
}

TEST(Image, Rotate90TurnsClockwise)
{
    Image image;
    // 3 x 2, rows bottom-up: bottom {1,2,3}, top {4,5,6}. Picture (top first):
    //   4 5 6
    //   1 2 3
    Make(image, 3, 2, 8, {1, 2, 3, 4, 5, 6});
    image.Rotate90();
    // Turned clockwise (top first):
    //   1 4
    //   2 5
    //   3 6
    EXPECT_EQ(2u, image.GetWidth());
    EXPECT_EQ(3u, image.GetHeight());
    // Stored bottom-up, the turned picture's rows 3 6, 2 5 and 1 4 run from bottom to top.
    EXPECT_EQ((Bytes{3, 6, 2, 5, 1, 4}), Pixels(image));

    Image original;
    MakeCounting(original, 5, 3, 32);
    Image turned;
    turned.CopyFrom(original);
    for (int i = 0; i < 4; ++i) {
        // Four quarter turns must restore the 5 x 3 shape and every byte of a 32-bit image, which
        // catches errors in both row and pixel-byte order.
        turned.Rotate90();
    }
    EXPECT_EQ(Pixels(original), Pixels(turned));
    EXPECT_EQ(5u, turned.GetWidth());
}

TEST(Image, SetAlphaFromImage)
{
    struct Case {
        u32 bits;
        Bytes alpha;
        u8 expected;
    };
    // The alpha comes from each source pixel's last byte: the value itself at 8 bits, the third
    // byte at 24 bits and the fourth at 32. The 24-bit target gains it as a fourth byte.
    const Case cases[] = {{8, {77}, 77}, {24, {1, 2, 77}, 77}, {32, {1, 2, 3, 77}, 77}};
    for (const Case& c : cases) {
        Image image;
        Make(image, 1, 1, 24, {10, 20, 30});
        Image alpha;
        Make(alpha, 1, 1, c.bits, c.alpha);
        image.SetAlphaFromImage(alpha);
        EXPECT_EQ((Bytes{10, 20, 30, c.expected}), Pixels(image)) << c.bits;
    }

    // A differently sized alpha source is sampled to this image's size.
    Image image;
    Make(image, 2, 1, 8, {5, 6});
    Image alpha;
    Make(alpha, 4, 2, 8, {1, 2, 3, 4, 5, 6, 7, 8});
    // The 4 x 2 source is sampled with the same exact-end mapping as Resize. Target columns 0 and
    // 1 take source columns 0 and 3 of row 0, i.e. 1 and 4. The 8-bit target becomes its value
    // repeated three times plus that alpha.
    image.SetAlphaFromImage(alpha);
    EXPECT_EQ((Bytes{5, 5, 5, 1, 6, 6, 6, 4}), Pixels(image));
    EXPECT_EQ(4u, alpha.GetWidth());
}

TEST(Image, PixelReads)
{
    struct Case {
        u32 bits;
        Bytes pixel;
        u8 grey;
        Bytes rgb;
        Bytes rgba;
    };
    // An 8-bit pixel reads as grey for RGB but as alpha alone for RGBA. A 24-bit pixel reads alpha
    // 0, and white reads grey 254 as in ConvertBits. A 32-bit pixel reads its alpha as grey.
    const Case cases[] = {
        {8, {42}, 42, {42, 42, 42}, {0, 0, 0, 42}},
        {24, {255, 255, 255}, 254, {255, 255, 255}, {255, 255, 255, 0}},
        {32, {10, 20, 30, 40}, 40, {10, 20, 30}, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        Image image;
        Bytes pixels(2 * c.pixel.size(), 0);
        // The pixel under test goes in row 1 after a zero row, so a read from row 0 by mistake
        // would return zeros.
        std::copy(c.pixel.begin(), c.pixel.end(), pixels.begin() + c.pixel.size());
        Make(image, 1, 2, c.bits, pixels);
        u8 grey = 1, r = 1, g = 1, b = 1, a = 1;
        image.GetPixelGrey(0, 1, grey);
        EXPECT_EQ(c.grey, grey);
        image.GetPixelRGB(0, 1, r, g, b);
        EXPECT_EQ(c.rgb, (Bytes{r, g, b}));
        image.GetPixelRGBA(0, 1, r, g, b, a);
        EXPECT_EQ(c.rgba, (Bytes{r, g, b, a}));
        // Outside the image the outputs are untouched.
        grey = 7;
        // x = 1 equals the width and y = 2 equals the height, so both reads fall outside the 1 x 2
        // image.
        image.GetPixelGrey(1, 0, grey);
        image.GetPixelGrey(0, 2, grey);
        EXPECT_EQ(7, grey);
    }
}

TEST(Image, DefaultIsCheckerboard)
{
    Image image;
    image.CreateDefault();
    EXPECT_EQ(64u, image.GetWidth());
    EXPECT_EQ(64u, image.GetHeight());
    EXPECT_EQ(24u, image.GetBits());
    struct Probe {
        u32 x, y;
        bool yellow;
    };
    // The probes fit 8-pixel squares that are yellow where x / 8 + y / 8 is even, in GetPixelRGB
    // coordinates. For example, (15, 16) gives 1 + 2 = 3 and is black; (7, 7) and (63, 63) check
    // square corners.
    const Probe probes[] = {{0, 0, true}, {8, 8, true}, {8, 0, false}, {0, 8, false}, {7, 7, true},
                            {63, 63, true}, {63, 0, false}, {56, 56, true}, {15, 16, false}};
    for (const Probe& p : probes) {
        u8 r = 1, g = 1, b = 1;
        image.GetPixelRGB(p.x, p.y, r, g, b);
        const Bytes expected = p.yellow ? Bytes{255, 255, 0} : Bytes{0, 0, 0};
        EXPECT_EQ(expected, (Bytes{r, g, b})) << p.x << "," << p.y;
    }
}

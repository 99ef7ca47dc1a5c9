// The particle kit's picture decoders: one file of each kind decodes to its pixels; others are refused.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "compat/pyro/PyroBitmap.h"
#include "tools/pyro/PyroWriter.h"

using namespace PyroParticles;
using PyroWriter::Bytes;
using PyroWriter::Picture;

namespace {

// Copies the picture and passes every pixel through f, giving the pixels a format that drops or
// changes channels should decode to; width and height stay as they were.
Picture Map(const Picture& p, const std::function<std::uint32_t(std::uint32_t)>& f)
{
    Picture out = p;
    for (std::uint32_t& px : out.pixels)
        px = f(px);
    return out;
}

// Forces alpha to 255, the expected result for forms that store no alpha, such as 24-bit TGA and
// DDS, DXT1, JP2 without alpha and three-channel PSD.
std::uint32_t Opaque(std::uint32_t p) { return p | 0xFF000000u; }
// Builds an opaque grey from the red channel alone; for example, 0x80C01020 has red 0xC0 and
// becomes 0xFFC0C0C0.
std::uint32_t GreyOfRed(std::uint32_t p)
{
    const std::uint32_t r = p >> 16 & 255;
    return 0xFF000000u | r << 16 | r << 8 | r;
}
// Cuts a channel to its top 5 bits and widens it back by repeating its top 3 bits below them; 0xFF
// stays 0xFF (0xF8 | 0x07), and 0x80 becomes 0x84 (0x80 | 0x04).
std::uint32_t Five(std::uint32_t c) { return (c >> 3) << 3 | c >> 5; }
// Gives what a 16-bit TGA keeps: one alpha bit, set when alpha is 128 or more, and each colour
// channel passed through Five.
std::uint32_t As1555(std::uint32_t p)
{
    return ((p >> 24) >= 128 ? 0xFF000000u : 0u) | Five(p >> 16 & 255) << 16 | Five(p >> 8 & 255) << 8 | Five(p & 255);
}

// 4x4 blocks of one colour each that DXT stores exactly: 565 colours, alpha a multiple of 17.
Picture BlockPicture()
{
    Picture p;
    p.width = 8;
    p.height = 8;
    p.pixels.resize(64);
    const std::uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const std::uint32_t alphas[4] = {255, 0, 136, 17};
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) {
            // Numbers the 2 x 2 grid of 4 x 4 blocks row by row; pixel (5, 2) has y / 4 = 0 and x
            // / 4 = 1, so it is block 1, green with alpha 0.
            const std::uint32_t b = (y / 4) * 2 + x / 4;
            p.pixels[y * 8 + x] = alphas[b] << 24 | colours[b];
        }
    return p;
}

// Finds the largest difference of any single 8-bit channel over all pixels. The loop runs over a's
// pixels, so b needs at least as many; callers assert equal width and height first.
int MaxDifference(const Picture& a, const Picture& b)
{
    int worst = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(static_cast<int>(a.pixels[i] >> shift & 255) -
                                             static_cast<int>(b.pixels[i] >> shift & 255)));
    return worst;
}

} // namespace

TEST(PyroBitmap, EveryKindDecodesToItsPixels)
{
    using PyroWriter::DdsForm;
    const Picture picture = PyroWriter::MakeTestPicture(9, 5, true);
    const Picture blocks = BlockPicture();
    // Two flat colours, each a whole JPEG block of 16 x 16.
    Picture flat;
    flat.width = 32;
    flat.height = 16;
    for (std::uint32_t i = 0; i < 32 * 16; ++i)
        flat.pixels.push_back(i % 32 < 16 ? 0xFF3080C0u : 0xFFE0A020u);

    struct Case {
        const char* name;
        Bytes bytes;
        Picture expected;
        BitmapKind kind;
        // Zero asks for exact pixels; a larger value bounds each channel through MaxDifference, as
        // with the lossy JPEG case at 3.
        int tolerance = 0;
    };
    const std::vector<Case> cases = {
        {"jpeg", PyroWriter::MakeJpeg(flat), flat, BitmapKind::Jpeg, 3},
        {"jp2 rgba", PyroWriter::MakeJp2(picture, true), picture, BitmapKind::Jpeg2000},
        {"jp2 rgb", PyroWriter::MakeJp2(picture, false), Map(picture, Opaque), BitmapKind::Jpeg2000},
        {"png", PyroWriter::MakePng(picture), picture, BitmapKind::Png},
        {"tga 32", PyroWriter::MakeTga(picture, 32, false), picture, BitmapKind::Tga},
        {"tga 32 rle", PyroWriter::MakeTga(blocks, 32, true), blocks, BitmapKind::Tga},
        {"tga 24 rle", PyroWriter::MakeTga(picture, 24, true), Map(picture, Opaque), BitmapKind::Tga},
        {"tga 16", PyroWriter::MakeTga(picture, 16, false), Map(picture, As1555), BitmapKind::Tga},
        {"tga 8 grey rle", PyroWriter::MakeTga(blocks, 8, true), Map(blocks, GreyOfRed), BitmapKind::Tga},
        {"tga 8 mapped", PyroWriter::MakeTga(picture, 8, false, true), Map(picture, GreyOfRed), BitmapKind::Tga},
        {"dds dxt1", PyroWriter::MakeDds(blocks, DdsForm::Dxt1), Map(blocks, Opaque), BitmapKind::Dds},
        {"dds dxt3", PyroWriter::MakeDds(blocks, DdsForm::Dxt3), blocks, BitmapKind::Dds},
        {"dds dxt5", PyroWriter::MakeDds(blocks, DdsForm::Dxt5), blocks, BitmapKind::Dds},
        {"dds 24", PyroWriter::MakeDds(picture, DdsForm::Rgb24), Map(picture, Opaque), BitmapKind::Dds},
        {"dds 32", PyroWriter::MakeDds(picture, DdsForm::Argb32), picture, BitmapKind::Dds},
        {"psd grey", PyroWriter::MakePsd(picture, 1, false), Map(picture, GreyOfRed), BitmapKind::Psd},
        {"psd rgb rle", PyroWriter::MakePsd(blocks, 3, true), Map(blocks, Opaque), BitmapKind::Psd},
        {"psd rgba rle", PyroWriter::MakePsd(picture, 4, true), picture, BitmapKind::Psd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checks recognition by itself, so a wrong kind shows up even when decoding still
        // succeeds.
        EXPECT_EQ(RecogniseBitmap(c.bytes.data(), c.bytes.size()), c.kind);
        DecodedBitmap out;
        // An ASSERT failing inside the loop returns from the whole test, so the cases after it do
        // not run.
        ASSERT_TRUE(DecodeBitmap(c.bytes.data(), c.bytes.size(), out));
        ASSERT_EQ(out.width, c.expected.width);
        ASSERT_EQ(out.height, c.expected.height);
        if (c.tolerance == 0)
            EXPECT_EQ(out.pixels, c.expected.pixels);
        else
            EXPECT_LE(MaxDifference(out, c.expected), c.tolerance);
    }
}

TEST(PyroBitmap, BottomUpAndRightToLeftTgaRowsAreTurned)
{
    const Picture picture = PyroWriter::MakeTestPicture(3, 2, true);
    Bytes bytes = PyroWriter::MakeTga(picture, 32, false);
    // Byte 17 is the TGA image descriptor. 0x18 keeps the 8 attribute bits, sets bit 4 (right to
    // left) and leaves bit 5 clear (bottom up).
    bytes[17] = 0x18; // bottom row first, right to left
    DecodedBitmap out;
    ASSERT_TRUE(DecodeBitmap(bytes.data(), bytes.size(), out));
    // The rows and columns are mirrored, so output (0, 0) must equal the picture's last pixel,
    // index (1 - 0) * 3 + (2 - 0) = 5.
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(out.pixels[y * 3 + x], picture.pixels[(1 - y) * 3 + (2 - x)]);
}

TEST(PyroBitmap, RefusesWhatItCannotDecode)
{
    const Picture picture = PyroWriter::MakeTestPicture(8, 8, true);
    // Takes the bytes by value, so each case trims its own copy and the shared tga, dds and psd
    // stay whole.
    const auto cut = [](Bytes b, std::size_t keep) {
        b.resize(keep);
        return b;
    };
    // Overwrites consecutive bytes starting at `at`; at plus the number of values must stay within
    // b.
    const auto patched = [](Bytes b, std::size_t at, std::initializer_list<std::uint8_t> values) {
        for (std::uint8_t v : values)
            b[at++] = v;
        return b;
    };
    const Bytes tga = PyroWriter::MakeTga(picture, 32, false);
    const Bytes dds = PyroWriter::MakeDds(picture, PyroWriter::DdsForm::Dxt5);
    const Bytes psd = PyroWriter::MakePsd(picture, 4, true);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The TGA patches change the pixel-depth byte (16) and the little-endian width (12). The DDS
    // patches change the pixel-format fourCC (84) and the height (12), offsets counted after the
    // 4-byte magic. The PSD patches change the depth (22) and the colour mode (24), where 4 is
    // CMYK. The exif case turns the first JPEG marker into APP1.
    const std::vector<Case> cases = {
        {"garbage", {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3}},
        {"exif jpeg", patched(PyroWriter::MakeJpeg(picture), 3, {0xE1})},
        {"cut jpeg", cut(PyroWriter::MakeJpeg(picture), 200)},
        {"cut jp2", cut(PyroWriter::MakeJp2(picture, true), 120)},
        {"cut png", cut(PyroWriter::MakePng(picture), 60)},
        {"cut tga", cut(tga, tga.size() - 1)},
        {"tga of 8-bit colour", patched(tga, 16, {8})},
        {"tga too wide", patched(tga, 12, {0x01, 0x40})}, // 16385
        {"dds fourCC ATI2", patched(dds, 84, {'A', 'T', 'I', '2'})},
        {"dds too tall", patched(dds, 12, {0x00, 0x00, 0x01, 0x00})}, // 65536
        {"cut dds", cut(dds, dds.size() - 1)},
        {"psd 16 bits", patched(psd, 22, {0, 16})},
        {"psd cmyk", patched(psd, 24, {0, 4})},
        {"cut psd", cut(psd, psd.size() - 1)},
    };
    for (const Case& c : cases) {
        DecodedBitmap out;
        EXPECT_FALSE(DecodeBitmap(c.bytes.data(), c.bytes.size(), out)) << c.name;
        // A refused decode must not leave partial pixels in out.
        EXPECT_TRUE(out.pixels.empty()) << c.name;
    }
}

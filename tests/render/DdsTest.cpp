/*
 * Exercises FileDDS on DDS files that BuildSnappyDds assembles from a DdsLayout header and raw DXT
 * block bytes, written by TempDataTree and then opened by bare file name. The helpers derive
 * expected level sizes (LevelBytes), make block data whose bytes differ from block to block
 * (PatternBlocks), capture the FileError text of a failed open (OpenError) and scan the shared
 * MessageManager log (LoggedError). Which texture device object is alive decides the load path:
 * with NoTextureDevice GetFormat reports 3 and LoadLevel decodes to RGBA, while with
 * FakeTextureDevice it reports 6 + the DXT number and LoadLevel hands back the blocks unchanged.
 * DecodeDxtBlock is also checked directly on hand-built blocks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/render/Dxt.h"
#include "engine/render/FileDDS.h"
#include "engine/render/Image.h"
#include "engine/render/TextureFileWriters.h"
#include "render/support/FakeTextureDevice.h"
#include "render/support/TempDataTree.h"

using namespace LumoraEngine;
using RenderTests::FakeTextureDevice;
using RenderTests::NoTextureDevice;
using RenderTests::TempDataTree;

namespace {

using Bytes = std::vector<u8>;

// Only width, height and fourCC are set; flags, mipCount and pixelFlags keep DdsLayout's defaults,
// which some tests change afterwards.
DdsLayout Layout(u32 width, u32 height, u32 dxt)
{
    DdsLayout layout;
    layout.width = width;
    layout.height = height;
    layout.fourCC = DxtFourCC(dxt);
    return layout;
}

// The number of 4 x 4 blocks, each side rounded up, times the block size; for 12 x 8 DXT1 that is
// 3 x 2 blocks of 8 bytes, 48 bytes.
u32 LevelBytes(u32 width, u32 height, u32 dxt)
{
    return ((width + 3) / 4) * ((height + 3) / 4) * DxtBlockBytes(dxt);
}

// Blocks of a repeated pattern with distinct bytes per block.
Bytes PatternBlocks(u32 size)
{
    Bytes out(size);
    for (u32 i = 0; i < size; ++i) {
        // Byte i is i x 7 plus i / 16, kept to the low 8 bits; the i / 16 term shifts the pattern
        // every 16 bytes, e.g. byte 0 is 0, byte 16 is 113, byte 32 is 226.
        out[i] = static_cast<u8>(i * 7 + i / 16);
    }
    return out;
}

// Returns the text of the FileError the FileDDS constructor throws, or "<opened>" when the
// constructor returns; other exception types pass through and fail the test.
std::wstring OpenError(const std::string& path)
{
    try {
        FileDDS dds(path);
    } catch (const FileError& error) {
        return error.GetMessage();
    }
    return L"<opened>";
}

// True when any message in the shared log has error level; callers clear the log first so only the
// call under test counts.
bool LoggedError()
{
    MessageManager* log = MessageManager::Instance();
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        if (log->GetMessage(i).level == MessageManager::LevelError) {
            return true;
        }
    }
    return false;
}

void Pixel(const Image& image, u32 x, u32 y, u8 out[4])
{
    // Assumes 4 bytes per pixel in rows of GetWidth pixels; the size_t cast keeps y x width from
    // wrapping in 32 bits. For a 6-wide image, pixel (2, 1) starts at (1 x 6 + 2) x 4 = 32.
    std::memcpy(out, image.GetData() + (static_cast<size_t>(y) * image.GetWidth() + x) * 4, 4);
}

} // namespace

TEST(DdsTest, HeaderValuesAndLevelSizes)
{
    // With no device every file here opens for software decoding.
    NoTextureDevice none;
    TempDataTree tree("dds_sizes");
    // Each payload is exactly one level: 256 x 256 DXT1 is 64 x 64 blocks of 8 bytes, 32768, and
    // DXT5's 16-byte blocks give 65536.
    tree.WriteFile("a1.dds", BuildSnappyDds(Layout(256, 256, 1), PatternBlocks(32768)));
    tree.WriteFile("a5.dds", BuildSnappyDds(Layout(256, 256, 5), PatternBlocks(65536)));
    tree.WriteFile("tiny.dds", BuildSnappyDds(Layout(2, 2, 1), PatternBlocks(8)));
    DdsLayout noFlags = Layout(64, 32, 3);
    // With every flag cleared the reader disregards the stored 64 x 32 size and mip count 7, as
    // the checks on noFlagsFile show.
    noFlags.flags = 0;
    noFlags.mipCount = 7;
    tree.WriteFile("noflags.dds", BuildSnappyDds(noFlags, PatternBlocks(16)));
    DdsLayout mips = Layout(64, 32, 3);
    // With this bit added to the default flags the stored mip count of 7 is reported; the payload
    // holds level 0 only, which is enough because only offsets are read from this file.
    mips.flags |= 0x20000;
    mips.mipCount = 7;
    tree.WriteFile("mips.dds", BuildSnappyDds(mips, PatternBlocks(LevelBytes(64, 32, 3))));

    FileDDS a1("a1.dds");
    EXPECT_EQ(256u, a1.GetWidth());
    EXPECT_EQ(256u, a1.GetHeight());
    EXPECT_EQ(1u, a1.GetDepth());
    EXPECT_EQ(1u, a1.GetMipCount());
    EXPECT_EQ(8u, a1.GetBlockSize());
    EXPECT_EQ(32768u, a1.GetLevelSize(0));
    // Level 1 is 128 x 128, 32 x 32 blocks, 8192 bytes; sizes come from the header alone, so
    // levels beyond the stored count are still computed.
    EXPECT_EQ(8192u, a1.GetLevelSize(1));
    EXPECT_EQ(8u, a1.GetLevelSize(9)); // 1 x 1 still has a block
    // Far past the 1 x 1 level the size stays at one block instead of reaching zero.
    EXPECT_EQ(8u, a1.GetLevelSize(40));
    // Level 0 begins at byte 128, right after the header.
    EXPECT_EQ(128u, a1.GetLevelOffset(0, 0));
    EXPECT_EQ(3, a1.GetFormat()); // no render system: software decoding

    FileDDS a5("a5.dds");
    EXPECT_EQ(16u, a5.GetBlockSize());
    EXPECT_EQ(65536u, a5.GetLevelSize(0));
    // A 2 x 2 level still occupies one whole 8-byte block.
    EXPECT_EQ(8u, FileDDS("tiny.dds").GetLevelSize(0));

    FileDDS noFlagsFile("noflags.dds");
    EXPECT_EQ(1u, noFlagsFile.GetWidth());
    EXPECT_EQ(1u, noFlagsFile.GetHeight());
    EXPECT_EQ(1u, noFlagsFile.GetMipCount());

    FileDDS mipsFile("mips.dds");
    EXPECT_EQ(7u, mipsFile.GetMipCount());
    EXPECT_EQ(128u + 2048u, mipsFile.GetLevelOffset(0, 1)); // 64 x 32 DXT3: 16 x 8 blocks of 16 bytes
    // Level 2 is 32 x 16, 8 x 4 blocks of 16 bytes, adding 512 to level 1's offset.
    EXPECT_EQ(128u + 2048u + 512u, mipsFile.GetLevelOffset(0, 2));
}

TEST(DdsTest, OpeningRefusals)
{
    // Held by pointer so it can be destroyed before the fake devices below are created, since the
    // open results depend on which device object is alive.
    std::unique_ptr<NoTextureDevice> none = std::make_unique<NoTextureDevice>();
    TempDataTree tree("dds_refuse");
    DdsLayout rgb = Layout(4, 4, 1);
    rgb.pixelFlags = 0x40; // RGB only
    tree.WriteFile("rgb.dds", BuildSnappyDds(rgb, PatternBlocks(8)));
    tree.WriteFile("dxt5.dds", BuildSnappyDds(Layout(4, 4, 5), PatternBlocks(16)));
    // Zero width, a width of 2^30 and a 100-byte file shorter than the header must all make the
    // constructor throw, like a missing file.
    tree.WriteFile("zero.dds", BuildSnappyDds(Layout(0, 4, 1), PatternBlocks(8)));
    tree.WriteFile("huge.dds", BuildSnappyDds(Layout(0x40000000, 4, 1), PatternBlocks(8)));
    tree.WriteFile("short.dds", Bytes(100, 0));

    EXPECT_EQ(L"DDS format not supported (only DXTn)!", OpenError("rgb.dds"));
    // Only the RGB refusal is checked word for word; the others need only throw a FileError.
    EXPECT_NE(L"<opened>", OpenError("zero.dds"));
    EXPECT_NE(L"<opened>", OpenError("huge.dds"));
    EXPECT_NE(L"<opened>", OpenError("short.dds"));
    EXPECT_NE(L"<opened>", OpenError("missing.dds"));
    // Without a device DXT5 opens for software decoding, so the refusal of the same file below
    // comes from the device's format mask.
    EXPECT_EQ(L"<opened>", OpenError("dxt5.dds"));
    none.reset();
    {
        // A device that samples DXT1 (format 7) but not DXT5 (11).
        FakeTextureDevice device(1u << 7);
        // The device check happens while opening, so the constructor throws with this message.
        EXPECT_EQ(L"Video card not supported DXTn!", OpenError("dxt5.dds"));
    }
    // A default fake device accepts DXT5, reported as format 11.
    FakeTextureDevice device;
    EXPECT_EQ(11, FileDDS("dxt5.dds").GetFormat());
}

TEST(DdsTest, DeviceLevelHoldsTheBlocks)
{
    TempDataTree tree("dds_device");
    FakeTextureDevice device;
    // Each DXT number from 1 to 5 maps to device format 6 + dxt, 7 to 11.
    for (u32 dxt = 1; dxt <= 5; ++dxt) {
        const std::string name = "d" + std::to_string(dxt) + ".dds";
        // 12 x 8 is 3 x 2 blocks, so 48 bytes for DXT1.
        const Bytes blocks = PatternBlocks(LevelBytes(12, 8, dxt));
        tree.WriteFile(name, BuildSnappyDds(Layout(12, 8, dxt), blocks));
        FileDDS dds(name);
        EXPECT_EQ(static_cast<i32>(6 + dxt), dds.GetFormat());
        Image image;
        ASSERT_TRUE(dds.LoadLevel(0, image)) << name;
        EXPECT_EQ(12u, image.GetWidth());
        EXPECT_EQ(8u, image.GetHeight());
        // The image reports 32 bits and the level's full width and height even though its buffer
        // holds the compressed blocks, which must match the file byte for byte.
        EXPECT_EQ(32u, image.GetBits());
        ASSERT_EQ(blocks.size(), image.GetByteSize());
        EXPECT_EQ(0, std::memcmp(blocks.data(), image.GetData(), blocks.size())) << name;
    }
}

TEST(DdsTest, DecodingRules)
{
    u8 rgba[64];
    // Colour 0 is 0xF800, full red in 5-6-5, and colour 1 is 0x001F, full blue; each 0xAA byte
    // gives four pixels index 2 (binary 10). As colour 0 > colour 1, index 2 is (2 c0 + c1) / 3:
    // red 510 / 3 = 170, blue 255 / 3 = 85.
    const u8 redBlueIndex2[8] = {0x00, 0xF8, 0x1F, 0x00, 0xAA, 0xAA, 0xAA, 0xAA};
    DecodeDxtBlock(1, redBlueIndex2, rgba);
    for (u32 i = 0; i < 16; ++i) {
        EXPECT_EQ(170, rgba[4 * i]);
        EXPECT_EQ(0, rgba[4 * i + 1]);
        EXPECT_EQ(85, rgba[4 * i + 2]);
        EXPECT_EQ(255, rgba[4 * i + 3]);
    }
    // Swapped so colour 0 < colour 1, the three-colour mode, where index 3 (every pixel, from the
    // 0xFF bytes) is transparent black with all four channels 0.
    const u8 swappedIndex3[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    DecodeDxtBlock(1, swappedIndex3, rgba);
    for (u32 i = 0; i < 16; ++i) {
        EXPECT_EQ(0, rgba[4 * i] | rgba[4 * i + 1] | rgba[4 * i + 2] | rgba[4 * i + 3]);
    }

    // Alpha 0 is 255 and alpha 1 is 0; with alpha 0 > alpha 1, code 2 gives (6 x 255 + 0) / 7 =
    // 218, rounded down.
    u8 dxt5[16] = {255, 0};
    // Every 3-bit code 2: the bit pattern 010 repeated.
    u64 codes = 0;
    for (u32 i = 0; i < 16; ++i) {
        codes |= 2ull << (3 * i);
    }
    // The 16 codes fill 48 bits, so the low six bytes of codes are copied, which holds on a
    // little-endian host.
    std::memcpy(dxt5 + 2, &codes, 6);
    // The colour half is the first DXT1 block, so red is 170 again.
    std::memcpy(dxt5 + 8, redBlueIndex2, 8);
    DecodeDxtBlock(5, dxt5, rgba);
    for (u32 i = 0; i < 16; ++i) {
        EXPECT_EQ(218, rgba[4 * i + 3]);
        EXPECT_EQ(170, rgba[4 * i]);
    }
    // Alpha 0 is 0 and alpha 1 is 255, the six-value mode; all index bits set give code 7, fully
    // opaque. DXT4 is decoded with the same alpha block here.
    u8 dxt5b[16] = {0, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(dxt5b + 8, redBlueIndex2, 8);
    DecodeDxtBlock(4, dxt5b, rgba);
    for (u32 i = 0; i < 16; ++i) {
        EXPECT_EQ(255, rgba[4 * i + 3]);
    }

    // Explicit alpha: nibble i times 17, low nibble first.
    u8 dxt3[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    std::memcpy(dxt3 + 8, redBlueIndex2, 8);
    // Each byte holds two 4-bit alphas; pixel i gets nibble value i, so 17 x i, e.g. 255 for pixel
    // 15.
    DecodeDxtBlock(3, dxt3, rgba);
    for (u32 i = 0; i < 16; ++i) {
        EXPECT_EQ(17 * i, rgba[4 * i + 3]);
    }
    // DXT2 reads the same explicit alpha, checked on the last pixel.
    DecodeDxtBlock(2, dxt3, rgba);
    EXPECT_EQ(17 * 15, rgba[4 * 15 + 3]);

    // Index bits 2x of byte y select pixel (x, y).
    const u8 mixed[8] = {0x00, 0xF8, 0x1F, 0x00, 0x1B, 0x00, 0x00, 0x00}; // row 0: indices 3, 2, 1, 0
    // Bytes 1 to 3 of the index field are zero, so rows 1 to 3 are all index 0, red.
    DecodeDxtBlock(1, mixed, rgba);
    EXPECT_EQ(85, rgba[0]); // x 0: index 3 = (c0 + 2 c1) / 3
    EXPECT_EQ(170, rgba[4]);        // x 1: index 2
    EXPECT_EQ(0, rgba[8]);          // x 2: index 1, blue
    EXPECT_EQ(255, rgba[10]);
    EXPECT_EQ(255, rgba[12]);       // x 3: index 0, red
}

TEST(DdsTest, SoftwareDecodingOfAPictureDropsPixelsBeyondTheEdge)
{
    // No device, so LoadLevel decodes to RGBA in software.
    NoTextureDevice none;
    TempDataTree tree("dds_soft");
    // A 6 x 6 picture: 2 x 2 blocks; the last block column and row are cut.
    Image picture;
    picture.Create(6, 6, 32, true);
    for (u32 y = 0; y < 6; ++y) {
        for (u32 x = 0; x < 6; ++x) {
            u8* p = picture.GetData() + (y * 6 + x) * 4;
            // Red covers exactly the first 4 x 4 block, so each block holds one colour and the
            // decoded colours can be compared exactly.
            const bool red = x < 4 && y < 4;
            p[0] = red ? 255 : 0;
            p[1] = 0;
            p[2] = red ? 0 : 255;
            p[3] = 255;
        }
    }
    const Bytes blocks = EncodeDxt(picture, 1);
    // 6 x 6 rounds up to 2 x 2 blocks of 8 bytes, 32 bytes covering 8 x 8 pixels.
    ASSERT_EQ(4u * 8u, blocks.size());
    tree.WriteFile("six.dds", BuildSnappyDds(Layout(6, 6, 1), blocks));
    FileDDS dds("six.dds");
    // Format 3 is the software-decoding format reported without a device.
    ASSERT_EQ(3, dds.GetFormat());
    Image image;
    ASSERT_TRUE(dds.LoadLevel(0, image));
    EXPECT_EQ(6u, image.GetWidth());
    EXPECT_EQ(6u, image.GetHeight());
    // The buffer may be larger than 6 x 6 x 4 = 144 bytes, so only the lower bound is checked and
    // pixels are addressed by row width.
    EXPECT_GE(image.GetByteSize(), 6u * 6u * 4u);
    u8 px[4];
    for (u32 y = 0; y < 6; ++y) {
        for (u32 x = 0; x < 6; ++x) {
            Pixel(image, x, y, px);
            const bool red = x < 4 && y < 4;
            EXPECT_EQ(red ? 255 : 0, px[0]) << x << "," << y;
            EXPECT_EQ(red ? 0 : 255, px[2]) << x << "," << y;
            EXPECT_EQ(255, px[3]);
        }
    }
    // 1 x 1 pictures get a buffer of at least 64 bytes.
    Image one;
    one.Create(1, 1, 32, true);
    one.GetData()[3] = 255;
    tree.WriteFile("one.dds", BuildSnappyDds(Layout(1, 1, 5), EncodeDxt(one, 5)));
    Image oneOut;
    ASSERT_TRUE(FileDDS("one.dds").LoadLevel(0, oneOut));
    // A 1 x 1 DXT5 level decodes to one whole 4 x 4 block of 4-byte pixels, 64 bytes.
    EXPECT_EQ(64u, oneOut.GetByteSize());
}

TEST(DdsTest, CorruptPayloadsAndUnreadableLevelsFail)
{
    TempDataTree tree("dds_corrupt");
    // 16 x 16 DXT1 is 4 x 4 blocks, 128 bytes.
    const u32 size = LevelBytes(16, 16, 1);
    Bytes good = BuildSnappyDds(Layout(16, 16, 1), PatternBlocks(size));
    // Payloads 8 bytes longer or shorter than the level no longer match its size and must be
    // refused.
    Bytes longer = BuildSnappyDds(Layout(16, 16, 1), PatternBlocks(size + 8));
    Bytes shorter = BuildSnappyDds(Layout(16, 16, 1), PatternBlocks(size - 8));
    Bytes cut = good;
    // Drops the last 6 bytes of the compressed stream.
    cut.resize(cut.size() - 6);
    Bytes garbage = good;
    // Overwrites everything after the first 130 bytes, leaving the 128-byte header in place and
    // spoiling the compressed payload.
    for (size_t i = 130; i < garbage.size(); ++i) {
        garbage[i] = static_cast<u8>(0xF3 ^ i);
    }
    // The header with no payload at all.
    Bytes empty(good.begin(), good.begin() + 128);
    DdsLayout odd = Layout(16, 16, 1);
    odd.fourCC = 0x44434241; // "ABCD"
    Bytes unknown = BuildSnappyDds(odd, PatternBlocks(size));

    const struct {
        const char* name;
        const Bytes* bytes;
    } cases[] = {
        {"longer.dds", &longer}, {"shorter.dds", &shorter}, {"cut.dds", &cut},
        {"garbage.dds", &garbage}, {"empty.dds", &empty},   {"unknown.dds", &unknown},
    };
    // Each case runs once without a device (software decoding) and once with a fake device, so
    // both load paths must reject it; the unused pointer stays null.
    for (int withDevice = 0; withDevice < 2; ++withDevice) {
        std::unique_ptr<FakeTextureDevice> device;
        std::unique_ptr<NoTextureDevice> none;
        if (withDevice != 0) {
            device = std::make_unique<FakeTextureDevice>();
        } else {
            none = std::make_unique<NoTextureDevice>();
        }
        for (const auto& c : cases) {
            tree.WriteFile(c.name, *c.bytes);
            // Opening succeeds for every case, so each failure comes from LoadLevel.
            FileDDS dds(c.name);
            Image image;
            // Pre-filled so the check below proves a failed LoadLevel clears the image.
            image.Create(2, 2, 32, true);
            // Cleared so LoggedError sees only this load's messages.
            MessageManager::Instance()->ClearMessages();
            EXPECT_FALSE(dds.LoadLevel(0, image)) << c.name << " device " << withDevice;
            EXPECT_TRUE(image.IsEmpty()) << c.name;
            EXPECT_TRUE(LoggedError()) << c.name;
        }
        // The file carries level 0 only: asking for level 1 fails cleanly.
        tree.WriteFile("good.dds", good);
        FileDDS dds("good.dds");
        Image image;
        EXPECT_FALSE(dds.LoadLevel(1, image));
        EXPECT_TRUE(image.IsEmpty());
        // Level 0 still loads after the failed level 1 request on the same object.
        EXPECT_TRUE(dds.LoadLevel(0, image));
    }
}

TEST(DdsTest, LargePayloadsAreReadWhole)
{
    TempDataTree tree("dds_large");
    FakeTextureDevice device;
    // Random blocks do not compress: a payload above 8 MiB, not held in memory by the file object.
    const u32 size = LevelBytes(4096, 2304, 5);
    Bytes blocks(size);
    // A fixed seed gives the same bytes every run.
    std::mt19937 random(5);
    for (u8& b : blocks) {
        b = static_cast<u8>(random());
    }
    const Bytes file = BuildSnappyDds(Layout(4096, 2304, 5), blocks);
    // Guards the premise: had the data compressed, the file would not exceed 8 MiB.
    ASSERT_GT(file.size(), 8u * 1024u * 1024u);
    tree.WriteFile("large.dds", file);
    FileDDS dds("large.dds");
    Image image;
    ASSERT_TRUE(dds.LoadLevel(0, image));
    ASSERT_EQ(size, image.GetByteSize());
    EXPECT_EQ(0, std::memcmp(blocks.data(), image.GetData(), size));
}

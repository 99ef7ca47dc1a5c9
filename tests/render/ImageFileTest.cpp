/*
 * Checks Image's loading and saving of BMP, TGA, PNG and JPEG files, using pictures and hand-laid
 * files from the ImageCorpus builders. The ImageFile fixture gives each test a fresh folder under
 * the temp directory and clears the shared message log, so LastLog and Logged see only the newest
 * message written during the test. Read writes the bytes to disk and loads them either through
 * LoadWide, which picks the reader by extension, or through a FileBinary holding no buffer passed
 * to the matching Read function, so both the in-memory and piecewise paths see each case. Expected
 * pixels are built with MapPicture and compared byte for byte, or by mean error for JPEG.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/render/Image.h"
#include "render/support/ImageCorpus.h"

using namespace LumoraEngine;
using namespace ImageCorpus;
namespace fs = std::filesystem;

namespace {

// An image read without pixels has no data and compares as an empty vector.
Bytes Pixels(const Image& image)
{
    if (image.GetData() == nullptr) {
        return {};
    }
    return Bytes(image.GetData(), image.GetData() + image.GetByteSize());
}

// Maps every pixel of a picture through a function into a picture of another depth.
void MapPicture(const Image& in, Image& out, u32 bits, const std::function<void(const u8*, u8*)>& map)
{
    // The output takes the input's size; from and to are bytes per pixel, e.g. 1 and 3 when grey
    // becomes RGB.
    out.Create(in.GetWidth(), in.GetHeight(), bits, true);
    const u32 from = in.GetBits() / 8;
    const u32 to = bits / 8;
    for (u32 i = 0; i < in.GetWidth() * in.GetHeight(); ++i) {
        map(in.GetData() + i * from, out.GetData() + i * to);
    }
}

class ImageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps concurrent runs apart and the test name gives each test its own
        // folder; it is removed first so leftovers from an earlier run do not count.
        m_dir = fs::temp_directory_path() / ("lumora-image-" + std::to_string(::getpid())) / info->name();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Messages from earlier tests would otherwise satisfy Logged.
        MessageManager::Instance()->ClearMessages();
    }
    // Removes the whole per-process folder, the parent of the test folder.
    void TearDown() override { fs::remove_all(m_dir.parent_path()); }

    std::wstring PathOf(const std::string& name) const { return StringToWide((m_dir / name).string()); }

    std::wstring Write(const std::string& name, const Bytes& bytes) const
    {
        WriteFileBytes(m_dir / name, bytes);
        return PathOf(name);
    }

    // Reads the bytes as a file of the name's extension: held in memory (the usual case for small
    // files) or read piecewise from disk.
    bool Read(Image& image, const std::string& name, const Bytes& bytes, bool readPixels = true, bool fromDisk = false)
    {
        const std::wstring path = Write(name, bytes);
        // The default path: LoadWide picks the reader from the extension.
        if (!fromDisk) {
            return image.LoadWide(path, readPixels);
        }
        FileBinary file(path, 0, 0);
        // With these arguments the file object holds no buffer, so the readers must fetch the data
        // piecewise; an empty file is exempt from the check.
        EXPECT_TRUE(bytes.empty() || file.GetBuffer() == nullptr);
        const std::string extension = fs::path(name).extension().string();
        if (extension == ".bmp") {
            return image.ReadBMP(file, readPixels);
        }
        if (extension == ".tga") {
            return image.ReadTGA(file, readPixels);
        }
        if (extension == ".jpg") {
            return image.ReadJPEG(file, readPixels);
        }
        // Any other extension, .png in these tests, goes to the PNG reader.
        return image.ReadPNG(file, readPixels);
    }

    static std::wstring LastLog()
    {
        MessageManager* log = MessageManager::Instance();
        // Only the newest message is returned, or an empty string when the log is empty.
        return log->GetMessageCount() == 0 ? std::wstring() : log->GetMessage(log->GetMessageCount() - 1).text;
    }

    // Matches a fragment of the newest message only, so tests check right after the failing call
    // or clear the log first.
    static bool Logged(const std::wstring& part) { return LastLog().find(part) != std::wstring::npos; }

    fs::path m_dir;
};

void ExpectClose(const Image& expected, const Image& actual, int maxMeanError, const std::string& what)
{
    ASSERT_EQ(expected.GetWidth(), actual.GetWidth()) << what;
    ASSERT_EQ(expected.GetHeight(), actual.GetHeight()) << what;
    ASSERT_EQ(expected.GetBits(), actual.GetBits()) << what;
    // Sums absolute byte differences; the mean uses integer division, e.g. 6000 over the 2331
    // bytes of a 37 x 21 RGB picture gives 2.
    long total = 0;
    for (u32 i = 0; i < expected.GetByteSize(); ++i) {
        total += std::abs(static_cast<int>(expected.GetData()[i]) - actual.GetData()[i]);
    }
    EXPECT_LE(total / static_cast<long>(expected.GetByteSize()), maxMeanError) << what;
}

} // namespace

TEST_F(ImageFile, EveryFormatRoundTrips)
{
    struct Case {
        const char* extension;
        u32 bits;
        u32 readBits; // depth read back
        // Allowed mean byte error; nonzero only for JPEG, which is lossy.
        int tolerance;
    };
    // 8-bit BMP and PNG come back as 24-bit RGB, and 32-bit JPEG loses its alpha and comes back as
    // 24 bits.
    const Case cases[] = {
        {"bmp", 24, 24, 0}, {"bmp", 32, 32, 0}, {"bmp", 8, 24, 0},
        {"tga", 8, 8, 0},   {"tga", 24, 24, 0}, {"tga", 32, 32, 0},
        {"png", 8, 24, 0},  {"png", 24, 24, 0}, {"png", 32, 32, 0},
        {"jpg", 8, 8, 2},   {"jpg", 24, 24, 3}, {"jpg", 32, 24, 3},
    };
    for (const Case& c : cases) {
        for (bool fromDisk : {false, true}) {
            const std::string what = std::string(c.extension) + " " + std::to_string(c.bits) + (fromDisk ? " disk" : "");
            Image picture;
            MakePicture(picture, 37, 21, c.bits, 5); // odd width: BMP rows are padded
            // The sub/dir folders do not exist yet, so Save must create them.
            const std::wstring path = PathOf("sub/dir/picture." + std::string(c.extension));
            ASSERT_TRUE(picture.Save(path)) << what;

            Image loaded;
            if (fromDisk) {
                // The same readers as Read's disk path, here on the file Save wrote.
                FileBinary file(path, 0, 0);
                const std::string e = c.extension;
                const bool ok = e == "bmp" ? loaded.ReadBMP(file) : e == "tga" ? loaded.ReadTGA(file)
                              : e == "jpg" ? loaded.ReadJPEG(file) : loaded.ReadPNG(file);
                ASSERT_TRUE(ok) << what;
            } else {
                ASSERT_TRUE(loaded.LoadWide(path)) << what;
            }
            Image expected;
            expected.CopyFrom(picture);
            // ConvertBits gives the expected depth; the grey-to-RGB cases are rebuilt below
            // instead.
            expected.ConvertBits(c.readBits);
            if (c.bits == 8 && c.readBits == 24) {
                // Grey saved, read back as R, G, B with the grey in every channel.
                MapPicture(picture, expected, 24, [](const u8* in, u8* out) { out[0] = out[1] = out[2] = in[0]; });
            }
            // Exact formats must match byte for byte and in depth; lossy ones only within the
            // tolerance, where ExpectClose also checks the depth.
            if (c.tolerance == 0) {
                EXPECT_EQ(Pixels(expected), Pixels(loaded)) << what;
                EXPECT_EQ(c.readBits, loaded.GetBits()) << what;
            } else {
                ExpectClose(expected, loaded, c.tolerance, what);
            }
        }
    }
}

TEST_F(ImageFile, WrittenHeaders)
{
    Image picture;
    MakePicture(picture, 3, 2, 8);
    ASSERT_TRUE(picture.Save(PathOf("grey.BMP"))); // the extension is lower-cased for saving
    Bytes bmp = ReadFileBytes(m_dir / "grey.BMP");
    // 54 bytes of headers, a 256-entry palette of 4 bytes each, and 2 rows of 3 bytes padded to 4.
    ASSERT_EQ(54u + 1024u + 2 * 4, bmp.size());
    // The pixel data offset, little-endian at bytes 10 and 11: 54 + 1024 = 1078.
    EXPECT_EQ(1078, bmp[10] | bmp[11] << 8);
    // Bits per pixel.
    EXPECT_EQ(8, bmp[28]);
    EXPECT_EQ(0x13, bmp[38] | 0); // 2835 = 0x0B13
    // Palette entry 7 starts at 54 + 7 x 4 and holds 7 in all four bytes.
    EXPECT_EQ((Bytes{7, 7, 7, 7}), Bytes(bmp.begin() + 54 + 28, bmp.begin() + 54 + 32));

    MakePicture(picture, 3, 2, 32);
    ASSERT_TRUE(picture.Save(PathOf("rgba.tga")));
    Bytes tga = ReadFileBytes(m_dir / "rgba.tga");
    // An 18-byte header and 3 x 2 pixels of 4 bytes, uncompressed.
    ASSERT_EQ(18u + 3 * 2 * 4, tga.size());
    // Image type 2, uncompressed true colour, at 32 bits per pixel.
    EXPECT_EQ(2, tga[2]);
    EXPECT_EQ(32, tga[16]);
    // The descriptor 0x20 marks rows stored top first, which the byte check below relies on.
    EXPECT_EQ(0x20, tga[17]);
    // The top row comes first, as B, G, R, A.
    const u8* top = picture.GetData() + 3 * 4;
    EXPECT_EQ((Bytes{top[2], top[1], top[0], top[3]}), Bytes(tga.begin() + 18, tga.begin() + 22));
}

TEST_F(ImageFile, HeaderOnlyLoadsShapeWithoutPixels)
{
    Image grey, rgba;
    MakePicture(grey, 9, 4, 8);
    MakePicture(rgba, 9, 4, 32);
    struct Case {
        const char* name;
        Bytes bytes;
        u32 bits;
    };
    // A header-only read still reports the widened depth: 16-bit TGA and palette PNG with
    // transparency give 32, 8-bit BMP and palette or grey PNG give 24, grey JPEG stays at 8.
    const Case cases[] = {
        {"a16.tga", MakeTga(rgba, {}, true), 32},
        {"a8.bmp", MakeBmp(grey, BmpLayout{8}), 24},
        {"a.jpg", MakeJpeg(grey, {}), 8},
        {"a.png", MakePng(grey, {3, 8, false, false}), 24},
        {"b.png", MakePng(grey, {3, 8, false, true}), 32},
        {"c.png", MakePng(grey, {0, 8, false, false}), 24},
        {"d.png", MakePng(rgba, {6, 16, false, false}), 32},
    };
    for (const Case& c : cases) {
        Image image;
        // readPixels is false, so only the header is parsed.
        ASSERT_TRUE(Read(image, c.name, c.bytes, false)) << c.name;
        EXPECT_FALSE(image.IsEmpty()) << c.name;
        EXPECT_EQ(9u, image.GetWidth()) << c.name;
        EXPECT_EQ(4u, image.GetHeight()) << c.name;
        EXPECT_EQ(c.bits, image.GetBits()) << c.name;
        // No pixel buffer is allocated, yet IsEmpty is false because the shape is set.
        EXPECT_EQ(nullptr, image.GetData()) << c.name;
    }
}

TEST_F(ImageFile, TgaLayoutsLoadTheSamePicture)
{
    // Each depth is written in every combination of run-length packing, row order and reading from
    // disk, always with a 3-byte ID field, and must load to the same bytes.
    for (u32 bits : {8u, 24u, 32u}) {
        Image picture;
        MakePicture(picture, 11, 6, bits, bits);
        for (bool runLength : {false, true}) {
            for (bool topLeft : {false, true}) {
                for (bool fromDisk : {false, true}) {
                    TgaLayout layout;
                    layout.runLength = runLength;
                    layout.topLeft = topLeft;
                    layout.idLength = 3;
                    // A colour map is added only for 8-bit run-length files.
                    layout.colourMap = bits == 8 && runLength;
                    Image loaded;
                    ASSERT_TRUE(Read(loaded, "p.tga", MakeTga(picture, layout), true, fromDisk));
                    EXPECT_EQ(bits, loaded.GetBits());
                    EXPECT_EQ(Pixels(picture), Pixels(loaded))
                        << bits << " rle " << runLength << " top " << topLeft << " disk " << fromDisk;
                }
            }
        }
    }
}

TEST_F(ImageFile, Tga16BitsWidenToRGBA)
{
    Image picture;
    picture.Create(4, 1, 32, true);
    // Four RGBA pixels; the 16-bit TGA form keeps the top 5 bits of each colour and one alpha bit.
    const Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 200, 13, 77, 129, 127};
    std::copy(pixels.begin(), pixels.end(), picture.GetData());
    Image loaded;
    ASSERT_TRUE(Read(loaded, "p.tga", MakeTga(picture, {}, true)));
    EXPECT_EQ(32u, loaded.GetBits());
    // Channels come back as their top 5 bits with the low bits zero, e.g. 77 (0100 1101) becomes
    // 72 and 255 becomes 248; alpha is 255 when its top bit is set (200) and 0 otherwise (127).
    EXPECT_EQ((Bytes{248, 0, 0, 255, 0, 248, 0, 0, 0, 0, 248, 255, 8, 72, 128, 0}), Pixels(loaded));
}

TEST_F(ImageFile, TgaRunPastThePictureIsCut)
{
    // 2 x 1 grey picture, one run packet of 5 pixels.
    Bytes tga(18, 0);
    // Type 11 is run-length grey; width 2 at byte 12, height 1 at byte 14, 8 bits at byte 16.
    tga[2] = 11;
    tga[12] = 2;
    tga[14] = 1;
    tga[16] = 8;
    // A run packet: the top bit marks a run and the low seven bits hold the count minus one, so
    // 0x84 repeats the next value 5 times.
    tga.push_back(0x84);
    tga.push_back(99);
    Image image;
    // The three pixels beyond the picture are dropped and the read still succeeds.
    ASSERT_TRUE(Read(image, "run.tga", tga));
    EXPECT_EQ((Bytes{99, 99}), Pixels(image));
}

TEST_F(ImageFile, UnsupportedTgaIsRefused)
{
    Image picture;
    MakePicture(picture, 4, 4, 24);
    const Bytes good = MakeTga(picture, {});
    struct Case {
        const char* what;
        int offset;
        u8 value;
    };
    // Offset 16 is the pixel depth and offset 2 the image type, so each case changes one header
    // byte of a valid 24-bit file.
    const Case cases[] = {
        {"depth 15", 16, 15}, {"depth 0", 16, 0}, {"no image data", 2, 0}, {"compressed type 32", 2, 32},
        {"colour-mapped 24 bits", 2, 1}, {"grey 24 bits", 2, 3},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        bytes[c.offset] = c.value;
        // Both full and header-only reads must refuse, log "Unsupported '" and leave the image
        // empty.
        for (bool readPixels : {true, false}) {
            Image image;
            MessageManager::Instance()->ClearMessages();
            EXPECT_FALSE(Read(image, "bad.tga", bytes, readPixels)) << c.what;
            EXPECT_TRUE(Logged(L"Unsupported '")) << c.what;
            EXPECT_TRUE(image.IsEmpty()) << c.what;
        }
    }
}

TEST_F(ImageFile, BmpHeadersAndRowOrdersLoadTheSamePicture)
{
    struct Case {
        const char* what;
        BmpLayout layout;
    };
    Case cases[] = {
        {"plain", {}},
        {"108-byte header", {}},
        {"124-byte header", {}},
        {"top-down", {}},
        {"gap before pixels", {}},
        {"last row unpadded", {}},
        {"top-down 124 with gap", {}},
    };
    // Cases start from default layouts and the variations are set by index; the last combines
    // three of them.
    cases[1].layout.infoSize = 108;
    cases[2].layout.infoSize = 124;
    cases[3].layout.topDown = true;
    cases[4].layout.gap = 10;
    cases[5].layout.dropLastPadding = true;
    cases[6].layout.topDown = true;
    cases[6].layout.infoSize = 124;
    cases[6].layout.gap = 3;
    for (u32 bpp : {8u, 24u, 32u}) {
        Image picture;
        MakePicture(picture, 7, 5, bpp, bpp);
        Image expected;
        // 8-bit bitmaps load as 24-bit RGB with the grey repeated, so the expected picture is
        // built that way.
        if (bpp == 8) {
            MapPicture(picture, expected, 24, [](const u8* in, u8* out) { out[0] = out[1] = out[2] = in[0]; });
        } else {
            expected.CopyFrom(picture);
        }
        // Case is copied, so setting bitsPerPixel and bitFields below leaves the array unchanged.
        for (Case c : cases) {
            for (bool bitFields : {false, true}) {
                // Bit-field masks are tried only with 32-bit pixels.
                if (bitFields && bpp != 32) {
                    continue;
                }
                c.layout.bitsPerPixel = bpp;
                c.layout.bitFields = bitFields;
                for (bool fromDisk : {false, true}) {
                    Image loaded;
                    ASSERT_TRUE(Read(loaded, "p.bmp", MakeBmp(picture, c.layout), true, fromDisk))
                        << c.what << " " << bpp << " " << LastLog().size();
                    EXPECT_EQ(Pixels(expected), Pixels(loaded)) << c.what << " " << bpp << " bitfields " << bitFields;
                }
            }
        }
    }
}

TEST_F(ImageFile, BmpShortPaletteMapsItsEntries)
{
    Image picture;
    picture.Create(4, 1, 8, true);
    const Bytes indices = {0, 1, 2, 3};
    std::copy(indices.begin(), indices.end(), picture.GetData());
    BmpLayout layout;
    layout.bitsPerPixel = 8;
    // Only four palette entries are stored instead of 256.
    layout.paletteCount = 4;
    Image loaded;
    ASSERT_TRUE(Read(loaded, "p.bmp", MakeBmp(picture, layout)));
    // Each index reads its own entry, giving grey i in all three channels of pixel i.
    EXPECT_EQ((Bytes{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}), Pixels(loaded));
}

TEST_F(ImageFile, BadBmpIsRefused)
{
    Image picture;
    MakePicture(picture, 4, 4, 24);
    const Bytes good = MakeBmp(picture, {});
    struct Case {
        const char* what;
        int offset;
        u32 value;
        int size; // bytes of the field
        const wchar_t* message;
    };
    // Each case writes value little-endian over size bytes at offset in a valid 4 x 4 24-bit file:
    // 10 is the data offset, 14 the info header size, 18 and 22 width and height, 28 bits per
    // pixel and 30 compression. A height of 5 asks for a row the file lacks.
    const Case cases[] = {
        {"signature", 0, 0x4D43, 2, L"Incorrect '"},
        {"1 bit", 28, 1, 2, L"Unsupported '"},
        {"4 bits", 28, 4, 2, L"Unsupported '"},
        {"16 bits", 28, 16, 2, L"Unsupported '"},
        {"run-length", 30, 1, 4, L"Unsupported '"},
        {"core header", 14, 12, 4, L"Unsupported '"},
        {"width 0", 18, 0, 4, L"Incorrect '"},
        {"negative width", 18, 0xFFFFFFFC, 4, L"Incorrect '"},
        {"height 0", 22, 0, 4, L"Incorrect '"},
        {"data offset past the end", 10, 1000, 4, L"Incorrect '"},
        {"data offset inside the header", 10, 20, 4, L"Incorrect '"},
        {"height beyond the data", 22, 5, 4, L"Incorrect '"},
        {"2^16 x 2^16 pixels", 18, 65536, 4, L"Unsupported '"},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        for (int i = 0; i < c.size; ++i) {
            bytes[c.offset + i] = static_cast<u8>(c.value >> (8 * i));
        }
        if (std::string(c.what) == "2^16 x 2^16 pixels") {
            bytes[22] = 0;
            bytes[23] = 0;
            bytes[24] = 1; // height 65536 too: 2^32 x 3 bytes would wrap in 32 bits
        }
        for (bool readPixels : {true, false}) {
            Image image;
            MessageManager::Instance()->ClearMessages();
            EXPECT_FALSE(Read(image, "bad.bmp", bytes, readPixels)) << c.what;
            EXPECT_TRUE(Logged(c.message)) << c.what;
            // The message must also name the file.
            EXPECT_TRUE(Logged(L"bad.bmp")) << c.what;
        }
    }

    // A compressed 8-bit bitmap and unusual bit-field masks.
    Image grey;
    MakePicture(grey, 4, 4, 8);
    BmpLayout layout;
    layout.bitsPerPixel = 8;
    Bytes rle = MakeBmp(grey, layout);
    // Compression 1 on an 8-bit bitmap is refused like the 24-bit case.
    rle[30] = 1;
    Image image;
    EXPECT_FALSE(Read(image, "rle.bmp", rle));
    EXPECT_TRUE(Logged(L"Unsupported '"));
    Image rgba;
    MakePicture(rgba, 4, 4, 32);
    layout.bitsPerPixel = 32;
    layout.bitFields = true;
    Bytes masks = MakeBmp(rgba, layout);
    // Byte 54 follows the headers and starts the first bit-field mask.
    masks[54] = 0x1F; // 5-bit red
    EXPECT_FALSE(Read(image, "masks.bmp", masks));
    EXPECT_TRUE(Logged(L"Unsupported '"));
}

TEST_F(ImageFile, HugeDimensionsAreRefusedBeforeAllocating)
{
    // Headers that promise pictures whose byte size wraps in 32 bits or exceeds the readers' limit.
    Bytes tga(18, 0);
    tga[2] = 2;
    // 65535 x 65535 x 4 bytes is about 1.7 x 10^10, beyond 32 bits.
    tga[12] = tga[13] = tga[14] = tga[15] = 0xFF; // 65535 x 65535
    tga[16] = 32;
    Image image;
    // Refused even in a header-only read, so the size check works from the header alone.
    EXPECT_FALSE(Read(image, "huge.tga", tga, false));
    EXPECT_TRUE(Logged(L"Unsupported '"));

    Image small;
    MakePicture(small, 4, 4, 24);
    Bytes png = MakePng(small, {});
    // IHDR width and height (big-endian) at 16 and 20; the CRC no longer matches either way.
    png[16] = 0x00;
    png[17] = 0x01;
    png[18] = 0x00;
    png[19] = 0x00;
    // The width becomes 0x00010000, 65536; only the failure is checked, since the CRC is wrong as
    // well.
    EXPECT_FALSE(Read(image, "huge.png", png, false));

    Bytes jpeg = MakeJpeg(small, {});
    // The SOF0 frame header: FF C0, length, precision, height, width.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        // Height and width follow the marker (2 bytes), length (2) and precision (1), at i + 5 to
        // i + 8.
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 0x7F; // 32752 x 32752: within libjpeg's range, beyond the readers' limit
            jpeg[i + 6] = 0xF0;
            jpeg[i + 7] = 0x7F;
            jpeg[i + 8] = 0xF0;
            break;
        }
    }
    MessageManager::Instance()->ClearMessages();
    EXPECT_FALSE(Read(image, "huge.jpg", jpeg, true));
    EXPECT_TRUE(Logged(L"Unsupported '"));
}

TEST_F(ImageFile, PngLayoutsWidenToRGBOrRGBA)
{
    Image grey, rgb, rgba;
    MakePicture(grey, 10, 6, 8, 2);
    MakePicture(rgb, 10, 6, 24, 2);
    MakePicture(rgba, 10, 6, 32, 2);
    // Black pixels make the transparent colour of the tRNS chunks show.
    grey.GetData()[0] = 0;
    rgb.GetData()[0] = rgb.GetData()[1] = rgb.GetData()[2] = 0;

    auto sameRgb = [](const u8* in, u8* out) { std::copy(in, in + 3, out); };
    auto greyRgb = [](const u8* in, u8* out) { out[0] = out[1] = out[2] = in[0]; };
    struct Case {
        const char* what;
        PngLayout layout;
        const Image* picture;
        u32 bits;
        std::function<void(const u8*, u8*)> map;
    };
    // Each case gives the PNG layout, the source picture, the depth expected back and how one
    // source pixel maps to the expected one; e.g. 4-bit grey keeps the top nibble times 17, so 200
    // reads back as 12 x 17 = 204.
    const Case cases[] = {
        {"rgb8", {2, 8, false, false}, &rgb, 24, sameRgb},
        {"rgb16", {2, 16, false, false}, &rgb, 24, sameRgb},
        {"rgb interlaced", {2, 8, true, false}, &rgb, 24, sameRgb},
        {"rgba8", {6, 8, false, false}, &rgba, 32, [](const u8* in, u8* out) { std::copy(in, in + 4, out); }},
        {"rgba16 interlaced", {6, 16, true, false}, &rgba, 32, [](const u8* in, u8* out) { std::copy(in, in + 4, out); }},
        {"grey8", {0, 8, false, false}, &grey, 24, greyRgb},
        {"grey4", {0, 4, false, false}, &grey, 24, [](const u8* in, u8* out) { out[0] = out[1] = out[2] = (in[0] >> 4) * 17; }},
        {"grey1 trns", {0, 1, false, true}, &grey, 32,
         [](const u8* in, u8* out) {
             // A 1-bit sample is the source's top bit, read as 0 or 255; black is the transparent
             // value, so its alpha is 0.
             out[0] = out[1] = out[2] = (in[0] >> 7) * 255;
             out[3] = (in[0] >> 7) ? 255 : 0;
         }},
        {"grey-alpha", {4, 8, false, false}, &rgba, 32,
         [](const u8* in, u8* out) {
             // Grey-alpha takes the grey from the first byte and the alpha from the fourth byte of
             // the RGBA source.
             out[0] = out[1] = out[2] = in[0];
             out[3] = in[3];
         }},
        {"palette", {3, 8, false, false}, &grey, 24, greyRgb},
        {"palette trns", {3, 8, false, true}, &grey, 32,
         [](const u8* in, u8* out) {
             out[0] = out[1] = out[2] = in[0];
             // Palette index 0, the black pixel, gets alpha 128 from the transparency chunk.
             out[3] = in[0] == 0 ? 128 : 255;
         }},
        {"rgb trns", {2, 8, false, true}, &rgb, 32,
         [](const u8* in, u8* out) {
             std::copy(in, in + 3, out);
             // Only pure black becomes transparent.
             out[3] = (in[0] | in[1] | in[2]) == 0 ? 0 : 255;
         }},
    };
    for (const Case& c : cases) {
        Image expected;
        MapPicture(*c.picture, expected, c.bits, c.map);
        for (bool fromDisk : {false, true}) {
            Image loaded;
            ASSERT_TRUE(Read(loaded, "p.png", MakePng(*c.picture, c.layout), true, fromDisk)) << c.what;
            EXPECT_EQ(c.bits, loaded.GetBits()) << c.what;
            EXPECT_EQ(Pixels(expected), Pixels(loaded)) << c.what;
        }
    }
}

TEST_F(ImageFile, JpegLayouts)
{
    // Both 40 x 24 pictures are compared by mean byte error, since JPEG is lossy.
    Image rgb, grey;
    MakePicture(rgb, 40, 24, 24, 4);
    MakePicture(grey, 40, 24, 8, 4);
    for (bool fromDisk : {false, true}) {
        // loaded is reused; each read replaces its contents.
        Image loaded;
        ASSERT_TRUE(Read(loaded, "p.jpg", MakeJpeg(rgb, {true, 95, false}), true, fromDisk));
        ExpectClose(rgb, loaded, 3, "progressive");
        ASSERT_TRUE(Read(loaded, "g.jpg", MakeJpeg(grey, {}), true, fromDisk));
        ExpectClose(grey, loaded, 2, "grey");
        // Data that ends without the end-of-image marker decodes as far as it goes.
        ASSERT_TRUE(Read(loaded, "n.jpg", MakeJpeg(rgb, {false, 95, true}), true, fromDisk));
        ExpectClose(rgb, loaded, 3, "no end marker");
    }
}

TEST_F(ImageFile, CorruptJpegIsRefusedWithoutEndingTheProcess)
{
    Image rgb;
    MakePicture(rgb, 16, 16, 24);
    const Bytes good = MakeJpeg(rgb, {});
    Bytes bad = good;
    // A frame header with a sample precision libjpeg does not know: its error path.
    for (size_t i = 0; i + 4 < bad.size(); ++i) {
        if (bad[i] == 0xFF && bad[i + 1] == 0xC0) {
            bad[i + 4] = 7;
            break;
        }
    }
    Image image;
    for (bool fromDisk : {false, true}) {
        MessageManager::Instance()->ClearMessages();
        // A false return and an "Incorrect '" message show the libjpeg error was caught and the
        // process kept running.
        EXPECT_FALSE(Read(image, "bad.jpg", bad, true, fromDisk));
        EXPECT_TRUE(Logged(L"Incorrect '")) << LastLog().size();
        // Plain text read header-only, an empty file and a lone start marker must all fail on both
        // paths.
        EXPECT_FALSE(Read(image, "text.jpg", Bytes{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}, false, fromDisk));
        EXPECT_FALSE(Read(image, "empty.jpg", Bytes{}, true, fromDisk));
        // Only the start-of-image marker: the header never comes.
        EXPECT_FALSE(Read(image, "soi.jpg", Bytes{0xFF, 0xD8}, true, fromDisk));
    }
}

TEST_F(ImageFile, ShortPngFailsWithReadError)
{
    Image rgb;
    MakePicture(rgb, 16, 16, 24);
    Bytes png = MakePng(rgb, {});
    png.resize(png.size() - 20); // into the last data chunk
    for (bool fromDisk : {false, true}) {
        Image image;
        MessageManager::Instance()->ClearMessages();
        EXPECT_FALSE(Read(image, "short.png", png, true, fromDisk));
        // The truncated data must be reported as a read error.
        EXPECT_TRUE(Logged(L"Read Error"));
    }
}

// Every prefix of every corpus file, and every file with single bytes overwritten, must load or be
// refused cleanly; the sanitizers catch any read outside the data. A truncated BMP, TGA or PNG file
// is always refused (a JPEG decodes as far as its data goes).
TEST_F(ImageFile, TruncatedAndCorruptFilesAreHandledCleanly)
{
    // MakeImageCorpus returns hand-built files of every format, at least 30 of them.
    const std::vector<CorpusFile> corpus = MakeImageCorpus();
    ASSERT_GE(corpus.size(), 30u);
    for (const CorpusFile& file : corpus) {
        const std::string extension = fs::path(file.name).extension().string();
        const size_t size = file.bytes.size();
        // Lengths and positions 0 to 63 are tried one by one, then about 40 evenly spaced ones;
        // reading from disk alternates with odd values.
        const size_t step = std::max<size_t>(1, size / 40);
        for (size_t length = 0; length < size; length += (length < 64 ? 1 : step)) {
            const Bytes cut(file.bytes.begin(), file.bytes.begin() + length);
            for (bool readPixels : {true, false}) {
                Image image;
                const bool ok = Read(image, "cut" + extension, cut, readPixels, length % 2 == 1);
                // A bitmap may lack the padding of its last row.
                const bool padding = extension == ".bmp" && length + 3 >= size;
                // A cut JPEG may decode what it has, and a header-only read may succeed once the
                // header is complete, so only full reads of the other formats must fail.
                if (extension != ".jpg" && readPixels && !padding) {
                    EXPECT_FALSE(ok) << file.name << " cut at " << length;
                }
            }
        }
        for (size_t at = 0; at < size; at += (at < 64 ? 1 : step)) {
            // Each position is overwritten with 0, 0xFF and 0x80; the result is ignored, as only
            // crashes or reads outside the data matter.
            for (u8 value : {u8{0x00}, u8{0xFF}, u8{0x80}}) {
                Bytes bytes = file.bytes;
                bytes[at] = value;
                Image image;
                Read(image, "bad" + extension, bytes, true, at % 2 == 1);
            }
        }
    }
}

TEST_F(ImageFile, ExtensionChoosesTheFormat)
{
    Image picture;
    MakePicture(picture, 4, 4, 24);
    // Save accepts upper- and mixed-case extensions.
    ASSERT_TRUE(picture.Save(PathOf("a.JPG")));
    ASSERT_TRUE(picture.Save(PathOf("a.jpeg")));
    ASSERT_TRUE(picture.Save(PathOf("a.Png")));

    Image image;
    EXPECT_TRUE(image.LoadWide(PathOf("a.jpeg")));
    // Loading matches extensions case-sensitively: .JPG and .Png are unknown, while LoadWide
    // accepts .jpeg.
    EXPECT_FALSE(image.LoadWide(PathOf("a.JPG")));
    EXPECT_TRUE(Logged(L"Unknown '" + PathOf("a.JPG") + L"' image file type"));
    EXPECT_FALSE(image.LoadWide(PathOf("a.Png")));

    const std::string narrow = (m_dir / "a.jpeg").string();
    // The narrow Load refuses .jpeg although LoadWide accepts it, and a name without an extension
    // fails too.
    EXPECT_FALSE(image.Load(narrow));
    EXPECT_TRUE(Logged(L"Unknown '" + StringToWide(narrow) + L"' image file type"));
    EXPECT_FALSE(image.Load((m_dir / "a").string()));

    // The content is never sniffed: a PNG named .bmp is an incorrect bitmap.
    fs::copy_file(m_dir / "a.Png", m_dir / "png.bmp");
    EXPECT_FALSE(image.LoadWide(PathOf("png.bmp")));
    EXPECT_TRUE(Logged(L"Incorrect '"));

    Image unchanged;
    MakePicture(unchanged, 2, 2, 8);
    // gif is neither saved nor loaded, and the failed load leaves the picture in place.
    EXPECT_FALSE(unchanged.Save(PathOf("a.gif")));
    EXPECT_FALSE(unchanged.LoadWide(PathOf("a.gif")));
    EXPECT_EQ(2u, unchanged.GetWidth());
}

TEST_F(ImageFile, AlphaSurvivesTgaPngAndBmpButNotJpeg)
{
    Image picture;
    MakePicture(picture, 5, 3, 32);
    for (const char* extension : {"tga", "png", "bmp", "jpg"}) {
        const std::wstring path = PathOf(std::string("alpha.") + extension);
        ASSERT_TRUE(picture.Save(path)) << extension;
        Image loaded;
        ASSERT_TRUE(loaded.LoadWide(path)) << extension;
        // JPEG drops alpha: 32 bits in, 24 out.
        EXPECT_EQ(std::string(extension) == "jpg" ? 24u : 32u, loaded.GetBits()) << extension;
    }
}

TEST_F(ImageFile, FailedOpensAreLogged)
{
    Image image;
    EXPECT_FALSE(image.LoadWide(PathOf("missing.png")));
    // The failure message names the missing file and the image stays empty.
    EXPECT_TRUE(Logged(L"missing.png"));
    EXPECT_TRUE(image.IsEmpty());

    // A folder cannot be created below a plain file.
    WriteFileBytes(m_dir / "file", Bytes{1});
    Image picture;
    MakePicture(picture, 2, 2, 24);
    for (const char* extension : {"bmp", "tga", "jpg", "png"}) {
        MessageManager::Instance()->ClearMessages();
        // Each format's writer must fail and log something when its folder cannot be made.
        EXPECT_FALSE(picture.Save(PathOf(std::string("file/x.") + extension))) << extension;
        EXPECT_FALSE(LastLog().empty()) << extension;
    }
    // Nothing to save.
    Image empty;
    EXPECT_FALSE(empty.Save(PathOf("empty.png")));
    EXPECT_TRUE(Logged(L"Failed to save '"));
}

TEST(ImageCorpusFiles, WriteEveryFormat)
{
    // Not a fixture test: it uses its own per-process folder and removes it at the end.
    const fs::path dir = fs::temp_directory_path() / ("lumora-corpus-" + std::to_string(::getpid()));
    WriteImageCorpus(dir);
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        Image image;
        EXPECT_TRUE(image.LoadWide(StringToWide(entry.path().string()))) << entry.path();
        ++count;
    }
    // Every corpus file must be written and load by its extension; the count shows that none was
    // left out.
    EXPECT_EQ(MakeImageCorpus().size(), count);
    fs::remove_all(dir);
}

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureFileWriters.h"
#include "engine/render/TextureImage.h"
#include "engine/render/TextureManager.h"
#include "render/support/FakeTextureDevice.h"
#include "render/support/TempDataTree.h"

using namespace LumoraEngine;
using RenderTests::FakeTextureDevice;
using RenderTests::NoTextureDevice;
using RenderTests::TempDataTree;

namespace {

int g_liveTextures = 0;
int g_deletedImages = 0;

// A texture whose "device copy" is its memory size: made at once unless deferred, and again when
// bound after a release. A declared size stands in for the pictures' bytes.
class FakeTexture : public Texture2D {
public:
    FakeTexture(const std::string& name, bool mipMaps, bool skipSizeProbe, bool deferred, i32 idleLimit, bool show)
        : Texture2D(name, mipMaps, skipSizeProbe, deferred, idleLimit, show)
    {
        Init();
    }
    FakeTexture(const std::string& name, Image* color, Image* alpha, bool mipMaps, bool deferred, i32 idleLimit,
                bool show)
        : Texture2D(name, color, alpha, mipMaps, deferred, idleLimit, show)
    {
        Init();
    }
    ~FakeTexture() override { --g_liveTextures; }

    void Bind()
    {
        MarkUsed();
        Create();
    }
    void Create()
    {
        if (m_memorySize != 0) {
            return;
        }
        m_image->Load();
        m_width = m_image->GetWidth();
        m_height = m_image->GetHeight();
        m_memorySize = declaredBytes;
        for (u32 level = 0; declaredBytes == 0 && level < m_image->GetLevelCount(); ++level) {
            m_memorySize += m_image->GetImage(level)->GetWidth() * m_image->GetImage(level)->GetHeight() * 4;
        }
        m_image->ReleaseImages();
        SetDeviceTextureMade(true);
        ++creations;
    }

    static inline u32 declaredBytes = 0;
    int creations = 0;

private:
    void Init()
    {
        ++g_liveTextures;
        if (!m_deferred) {
            Create();
        }
    }
};

class CacheDevice : public FakeTextureDevice {
public:
    using FakeTextureDevice::FakeTextureDevice;
    Texture2D* CreateTexture2D(const std::string& name, bool mipMaps, bool skipSizeProbe, bool deferred, i32 idleLimit,
                               bool show) override
    {
        return new FakeTexture(name, mipMaps, skipSizeProbe, deferred, idleLimit, show);
    }
    Texture2D* CreateTexture2DFromImages(const std::string& name, Image* color, Image* alpha, bool mipMaps,
                                         bool deferred, i32 idleLimit, bool show) override
    {
        return new FakeTexture(name, color, alpha, mipMaps, deferred, idleLimit, show);
    }
};

class CountedImage : public Image {
public:
    CountedImage(u32 width, u32 height, u32 bits) { Create(width, height, bits, true); }
    ~CountedImage() override { ++g_deletedImages; }
};

FakeTexture* Fake(Texture2D* texture)
{
    return static_cast<FakeTexture*>(texture);
}

// The video variables of the configuration, made when the test binary has none.
VideoVariables& Video()
{
    if (Config::Instance() == nullptr) {
        Config::Instance(new Config(L"", L"tests", false, false));
    }
    return *Config::Instance()->GetVideoVariables();
}

// Sets the two mip-map switches for the scope.
class MipSwitches {
public:
    MipSwitches(bool use, bool show) : m_use(*Video().useMipMapping), m_show(*Video().showMipMaps)
    {
        *Video().useMipMapping = use;
        *Video().showMipMaps = show;
    }
    ~MipSwitches()
    {
        *Video().useMipMapping = m_use;
        *Video().showMipMaps = m_show;
    }

private:
    bool m_use;
    bool m_show;
};

u32 CountWarnings(const std::wstring& text)
{
    MessageManager* log = MessageManager::Instance();
    u32 count = 0;
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        if (log->GetMessage(i).level == MessageManager::LevelWarning &&
            log->GetMessage(i).text.find(text) != std::wstring::npos) {
            ++count;
        }
    }
    return count;
}

// A 32-bit picture whose pixel (x, y) is (x, y, x + y, 255 - x) in bytes.
void MakeRamp(Image& image, u32 width, u32 height)
{
    image.Create(width, height, 32, true);
    for (u32 y = 0; y < height; ++y) {
        for (u32 x = 0; x < width; ++x) {
            u8* p = image.GetData() + (static_cast<size_t>(y) * width + x) * 4;
            p[0] = static_cast<u8>(x);
            p[1] = static_cast<u8>(y);
            p[2] = static_cast<u8>(x + y);
            p[3] = static_cast<u8>(255 - x);
        }
    }
}

constexpr u32 MiB = 1024 * 1024;

} // namespace

TEST(TextureCacheTest, PowersOfTwo)
{
    const struct {
        u32 value;
        u32 next;
        bool power;
    } cases[] = {
        {0, 1, false},       {1, 1, true},        {2, 2, true},           {3, 4, false},
        {33, 64, false},     {512, 512, true},    {32768, 32768, true},   {32769, 32768, false},
        {40000, 32768, false}, {65536, 32768, false}, {0xFFFFFFFFu, 32768, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.next, NextPowerOfTwo(c.value)) << c.value;
        EXPECT_EQ(c.power, IsPowerOfTwo(c.value)) << c.value;
    }
}

TEST(TextureCacheTest, TexturesAreSharedByNameAndCounted)
{
    TempDataTree tree("cache_share");
    CacheDevice device;
    const int live = g_liveTextures;
    {
        TextureManager cache;
        Texture2D* a = cache.CreateTexture(true, "tex\\a", true, false, -1);
        ASSERT_NE(nullptr, a);
        Texture2D* again = cache.CreateTexture(false, "tex\\a", false, true, 30); // flags ignored
        EXPECT_EQ(a, again);
        EXPECT_EQ(2, a->GetRefCount());
        EXPECT_FALSE(a->IsDeferred());
        EXPECT_EQ(-1, a->GetIdleLimit());
        EXPECT_EQ(1u, cache.GetTextureCount());

        // A cached name given with pictures: the pictures are deleted and the cached texture given.
        const int deleted = g_deletedImages;
        Texture2D* third = cache.CreateTexture(false, "tex\\a", new CountedImage(4, 4, 24), new CountedImage(4, 4, 8),
                                               false, -1);
        EXPECT_EQ(a, third);
        EXPECT_EQ(deleted + 2, g_deletedImages);
        EXPECT_EQ(3, a->GetRefCount());

        Texture2D* b = cache.CreateTexture(false, "tex\\B", new CountedImage(8, 8, 32), nullptr, false, -1);
        Texture2D* c = cache.CreateTexture(false, "tex\\c", true, true, -1);
        std::vector<Texture2D*> all = {nullptr};
        cache.GetTextures(all);
        ASSERT_EQ(3u, all.size());
        EXPECT_EQ(b, all[0]); // "B" sorts before "a"
        EXPECT_EQ(a, all[1]);
        EXPECT_EQ(c, all[2]);
        EXPECT_EQ(0u, c->GetMemorySize()); // deferred: no device copy yet
        EXPECT_EQ(8u * 8u * 4u + a->GetMemorySize(), cache.GetMemoryUsed());

        cache.ReleaseTexture(nullptr);
        cache.ReleaseTexture(a);
        cache.ReleaseTexture(a);
        EXPECT_EQ(3u, cache.GetTextureCount());
        cache.ReleaseTexture(a);
        EXPECT_EQ(2u, cache.GetTextureCount());
        EXPECT_EQ(live + 2, g_liveTextures);
        // A new creation after the last release makes a new texture.
        Texture2D* fresh = cache.CreateTexture(false, "tex\\a", true, false, -1);
        EXPECT_EQ(1, fresh->GetRefCount());
    }
    EXPECT_EQ(live, g_liveTextures); // the cache deletes what it still holds
}

TEST(TextureCacheTest, WithoutRenderSystemNothingIsMade)
{
    NoTextureDevice none;
    TextureManager cache;
    const int deleted = g_deletedImages;
    EXPECT_EQ(nullptr, cache.CreateTexture(false, "x", new CountedImage(2, 2, 24), new CountedImage(2, 2, 8), false, -1));
    EXPECT_EQ(deleted + 2, g_deletedImages);
    EXPECT_EQ(nullptr, cache.CreateTexture(false, "x", true, false, -1));
    EXPECT_EQ(0u, cache.GetTextureCount());
}

TEST(TextureCacheTest, BudgetLogAndIdleRelease)
{
    TempDataTree tree("cache_idle");
    CacheDevice device;
    TextureManager cache;
    EXPECT_EQ(0x10000000u, cache.GetMemoryBudget());
    MessageManager::Instance()->ClearMessages();
    cache.SetMemoryBudget(12345);
    ASSERT_GE(MessageManager::Instance()->GetMessageCount(), 1u);
    EXPECT_NE(std::wstring::npos, MessageManager::Instance()->GetMessage(0).text.find(L"GCache size = 12345"));
    cache.SetMemoryBudget(TextureManager::DefaultMemoryBudget);

    Image* picture = new Image();
    picture->Create(16, 16, 24, true);
    FakeTexture* t = Fake(cache.CreateTexture(false, "idle", picture, nullptr, false, 30));
    FakeTexture* keep = Fake(cache.CreateTexture(false, "keep", true, false, -1));
    ASSERT_GT(t->GetMemorySize(), 0u);
    const u32 keepBytes = keep->GetMemorySize();
    t->Bind();
    for (int frame = 1; frame <= 30; ++frame) {
        cache.Update();
        EXPECT_GT(t->GetMemorySize(), 0u) << frame;
    }
    cache.Update(); // the 31st update after the last bind
    EXPECT_EQ(0u, t->GetMemorySize());
    EXPECT_EQ(keepBytes, keep->GetMemorySize());
    EXPECT_EQ(0u, keep->GetIdleFrames()); // neither deferred nor idle-limited: not counted
    // The next bind makes it again, from the pictures that were handed in.
    t->Bind();
    EXPECT_EQ(16u * 16u * 4u, t->GetMemorySize());
    EXPECT_EQ(2, t->creations);
}

TEST(TextureCacheTest, BudgetTrimsLongestIdleFirst)
{
    TempDataTree tree("cache_budget");
    CacheDevice device;
    TextureManager cache;
    FakeTexture::declaredBytes = 10 * MiB;
    std::vector<FakeTexture*> t;
    for (int i = 0; i < 10; ++i) {
        t.push_back(Fake(cache.CreateTexture(false, "t" + std::to_string(i), true, true, -1)));
    }
    cache.SetMemoryBudget(64 * MiB);
    // All drawn every frame: their idle frames are 0 when the cache trims, nothing is freed.
    for (int frame = 0; frame < 3; ++frame) {
        for (FakeTexture* texture : t) {
            texture->Bind();
        }
        cache.Update();
    }
    EXPECT_EQ(100u * MiB, cache.GetMemoryUsed());

    cache.SetMemoryBudget(TextureManager::DefaultMemoryBudget);
    // Textures dropped one frame apart: t3 idles longest, then t5, t1, t8.
    const int dropOrder[] = {3, 5, 1, 8};
    std::vector<bool> drawn(10, true);
    for (int dropped : dropOrder) {
        drawn[dropped] = false;
        for (int i = 0; i < 10; ++i) {
            if (drawn[i]) {
                t[i]->Bind();
            }
        }
        cache.Update();
    }
    EXPECT_EQ(100u * MiB, cache.GetMemoryUsed());
    cache.SetMemoryBudget(75 * MiB);
    for (int i = 0; i < 10; ++i) {
        if (drawn[i]) {
            t[i]->Bind();
        }
    }
    cache.Update();
    EXPECT_EQ(70u * MiB, cache.GetMemoryUsed());
    EXPECT_EQ(0u, t[3]->GetMemorySize());
    EXPECT_EQ(0u, t[5]->GetMemorySize());
    EXPECT_EQ(0u, t[1]->GetMemorySize());
    EXPECT_EQ(10u * MiB, t[8]->GetMemorySize());

    // Among equally idle textures the first name goes first; with nothing idle left, trimming stops.
    cache.SetMemoryBudget(55 * MiB);
    cache.Update(); // nothing bound: every held texture idles 1 frame more; t8 idles longest
    EXPECT_EQ(0u, t[8]->GetMemorySize());
    EXPECT_EQ(50u * MiB, cache.GetMemoryUsed());
    EXPECT_EQ(0u, t[0]->GetMemorySize());
    cache.SetMemoryBudget(0);
    for (FakeTexture* texture : t) {
        texture->Bind();
    }
    cache.Update(); // all just bound: nothing can be freed, and the loop ends
    EXPECT_EQ(100u * MiB, cache.GetMemoryUsed());
    FakeTexture::declaredBytes = 0;
}

TEST(TextureCacheTest, PicturesArePaddedToPowersOfTwo)
{
    TempDataTree tree("cache_pad");
    CacheDevice device;
    MipSwitches mips(true, false);
    Image picture;
    MakeRamp(picture, 300, 200);
    ASSERT_TRUE(picture.SaveTGA(L"tex\\pic.tga"));
    Image alpha;
    alpha.Create(300, 200, 8, true);
    std::memset(alpha.GetData(), 200, alpha.GetByteSize());
    ASSERT_TRUE(alpha.SaveTGA(L"tex\\pic2_alpha.tga"));
    Image jpeg;
    jpeg.Create(300, 200, 24, true);
    ASSERT_TRUE(jpeg.SaveJPEG(L"tex\\pic2.jpg", 85));

    MessageManager::Instance()->ClearMessages();
    TextureImage image("tex\\pic", false, false);
    EXPECT_EQ("tex\\pic.tga", image.GetImageFileName());
    image.Load();
    EXPECT_EQ(1u, CountWarnings(L"Texture Image: 'tex\\pic.tga' image size should be power of two"));
    const Image* level0 = image.GetImage(0);
    ASSERT_NE(nullptr, level0);
    EXPECT_EQ(512u, image.GetWidth());
    EXPECT_EQ(256u, image.GetHeight());
    EXPECT_EQ(512u, level0->GetWidth());
    EXPECT_EQ(256u, level0->GetHeight());
    EXPECT_EQ(32u, image.GetBits());
    EXPECT_EQ(3, image.GetFormat());
    EXPECT_EQ(1u, image.GetLevelCount()); // no mip levels asked for
    bool same = true;
    bool zero = true;
    for (u32 y = 0; y < 256; ++y) {
        for (u32 x = 0; x < 512; ++x) {
            const u8* p = level0->GetData() + (static_cast<size_t>(y) * 512 + x) * 4;
            if (x < 300 && y < 200) {
                const u8* q = picture.GetData() + (static_cast<size_t>(y) * 300 + x) * 4;
                same = same && std::memcmp(p, q, 4) == 0;
            } else {
                zero = zero && (p[0] | p[1] | p[2] | p[3]) == 0;
            }
        }
    }
    EXPECT_TRUE(same);
    EXPECT_TRUE(zero);
    // Pictures read from files are dropped after upload and read again.
    image.ReleaseImages();
    EXPECT_EQ(0u, image.GetLevelCount());
    image.Load();
    EXPECT_EQ(512u, image.GetImage(0)->GetWidth());

    // A ".jpg" with its probed companion: both padded, the alpha picture with its own depth.
    TextureImage withAlpha("tex\\pic2", false, false);
    EXPECT_EQ("tex\\pic2_alpha.tga", withAlpha.GetAlphaFileName());
    withAlpha.Load();
    ASSERT_NE(nullptr, withAlpha.GetAlphaImage(0));
    EXPECT_EQ(512u, withAlpha.GetAlphaImage(0)->GetWidth());
    EXPECT_EQ(8u, withAlpha.GetAlphaImage(0)->GetBits());
    EXPECT_EQ(200, withAlpha.GetAlphaImage(0)->GetData()[0]);
    EXPECT_EQ(0, withAlpha.GetAlphaImage(0)->GetData()[511]);
    EXPECT_EQ(nullptr, withAlpha.GetAlphaImage(1));
    EXPECT_EQ(32u, withAlpha.GetBits()); // alpha makes 32 bits
    EXPECT_EQ(3, withAlpha.GetFormat());
}

TEST(TextureCacheTest, AlphaSizeDeviceClampAndMissingFiles)
{
    TempDataTree tree("cache_clamp");
    MipSwitches mips(true, false);
    Image color;
    color.Create(512, 512, 24, true);
    ASSERT_TRUE(color.SaveBMP(L"tex\\c.bmp"));
    Image alpha;
    alpha.Create(640, 480, 8, true);
    ASSERT_TRUE(alpha.SaveBMP(L"tex\\c_alpha.bmp"));
    {
        CacheDevice device;
        MessageManager::Instance()->ClearMessages();
        TextureImage image("tex\\c", false, false);
        image.Load();
        EXPECT_EQ(1u, CountWarnings(L"Texture Image: 'tex\\c_alpha.bmp' image size should be the same as 'tex\\c.bmp'"));
        ASSERT_NE(nullptr, image.GetAlphaImage(0));
        EXPECT_EQ(512u, image.GetAlphaImage(0)->GetWidth());
        EXPECT_EQ(512u, image.GetAlphaImage(0)->GetHeight());
    }
    {
        // A device of at most 256 x 128 shrinks both pictures without a message.
        CacheDevice device(0xFFFFFFFFu, 256, 128);
        MessageManager::Instance()->ClearMessages();
        TextureImage image("tex\\c", false, false);
        image.Load();
        EXPECT_EQ(256u, image.GetWidth());
        EXPECT_EQ(128u, image.GetHeight());
        EXPECT_EQ(256u, image.GetAlphaImage(0)->GetWidth());
        EXPECT_EQ(128u, image.GetAlphaImage(0)->GetHeight());
        // Pictures handed in are measured against the same limit.
        Image* big = new Image();
        big->Create(1024, 64, 24, true);
        TextureImage handed(big, nullptr, false, false);
        EXPECT_EQ(256u, handed.GetWidth());
        EXPECT_EQ(64u, handed.GetHeight());
        EXPECT_EQ(24u, handed.GetBits());
        EXPECT_EQ(1, handed.GetFormat());
        handed.ReleaseImages();
        EXPECT_EQ(big, handed.GetImage(0)); // handed-in pictures stay
    }
    {
        // A name with no file gives the 64 x 64 placeholder.
        CacheDevice device;
        TextureImage image("tex\\nothing", true, false);
        EXPECT_EQ("tex\\nothing.bmp", image.GetImageFileName());
        image.Load();
        EXPECT_EQ(64u, image.GetWidth());
        EXPECT_EQ(64u, image.GetHeight());
        EXPECT_EQ(7u, image.GetLevelCount()); // 64 down to 1
    }
}

TEST(TextureCacheTest, MipLevels)
{
    TempDataTree tree("cache_mips");
    CacheDevice device;
    {
        MipSwitches mips(true, false);
        Image* picture = new Image();
        MakeRamp(*picture, 256, 64);
        TextureImage image(picture, nullptr, true, false);
        image.Load();
        ASSERT_EQ(9u, image.GetLevelCount()); // 128 x 32 down to 1 x 1
        EXPECT_EQ(128u, image.GetImage(1)->GetWidth());
        EXPECT_EQ(32u, image.GetImage(1)->GetHeight());
        EXPECT_EQ(2u, image.GetImage(7)->GetWidth());
        EXPECT_EQ(1u, image.GetImage(7)->GetHeight());
        EXPECT_EQ(1u, image.GetImage(8)->GetWidth());
        EXPECT_TRUE(image.HasMipmaps());
        // Level 1 pixel (1, 2) averages (2..3, 4..5) with rounding: x 2.5 -> 3, y 4.5 -> 5.
        const u8* p = image.GetImage(1)->GetData() + (2 * 128 + 1) * 4;
        EXPECT_EQ(3, p[0]);
        EXPECT_EQ(5, p[1]);
        EXPECT_EQ(7, p[2]); // (6 + 7 + 7 + 8 + 2) / 4
        EXPECT_EQ(253, p[3]); // (253 + 252 + 253 + 252 + 2) / 4
        // Handed-in pictures keep nothing but their own levels after a release.
        image.ReleaseImages();
        EXPECT_EQ(1u, image.GetLevelCount());
    }
    {
        // Mip-mapping off: no levels whatever the debug view says.
        MipSwitches mips(false, true);
        Image* picture = new Image();
        MakeRamp(*picture, 16, 16);
        TextureImage image(picture, nullptr, true, true);
        image.Load();
        EXPECT_EQ(1u, image.GetLevelCount());
        EXPECT_FALSE(image.HasMipmaps());
    }
    {
        // Both on: green levels for textures that asked for them, red for the others.
        MipSwitches mips(true, true);
        Image* a = new Image();
        MakeRamp(*a, 4, 4);
        TextureImage asked(a, nullptr, true, true);
        asked.Load();
        Image* b = new Image();
        MakeRamp(*b, 4, 4);
        TextureImage shown(b, nullptr, false, true);
        shown.Load();
        ASSERT_EQ(3u, asked.GetLevelCount());
        ASSERT_EQ(3u, shown.GetLevelCount());
        const u8* g = asked.GetImage(1)->GetData();
        const u8* r = shown.GetImage(2)->GetData();
        EXPECT_EQ(0, g[0]);
        EXPECT_EQ(255, g[1]);
        EXPECT_EQ(0, g[2]);
        EXPECT_EQ(255, r[0]);
        EXPECT_EQ(0, r[1]);
        EXPECT_EQ(0, r[2]);
        EXPECT_NE(0, r[3]); // alpha kept
    }
}

TEST(TextureCacheTest, MipLevelWithAlphaPicture)
{
    // 24-bit source, 8-bit alpha: bytes 0..2 from the source, byte 3 from the alpha picture.
    Image source;
    source.Create(2, 1, 24, true);
    const u8 colors[] = {10, 20, 30, 13, 22, 31};
    std::memcpy(source.GetData(), colors, sizeof(colors));
    Image alpha;
    alpha.Create(2, 1, 8, true);
    alpha.GetData()[0] = 100;
    alpha.GetData()[1] = 201;
    Image level;
    TextureImage::BuildMipLevel(source, &alpha, level);
    ASSERT_EQ(1u, level.GetWidth());
    ASSERT_EQ(1u, level.GetHeight());
    ASSERT_EQ(32u, level.GetBits());
    // One row high: the vertical neighbour is the pixel itself.
    EXPECT_EQ((10 + 13 + 10 + 13 + 2) / 4, level.GetData()[0]);
    EXPECT_EQ((20 + 22 + 20 + 22 + 2) / 4, level.GetData()[1]);
    EXPECT_EQ((30 + 31 + 30 + 31 + 2) / 4, level.GetData()[2]);
    EXPECT_EQ((100 + 201 + 100 + 201 + 2) / 4, level.GetData()[3]);

    // An 8-bit source goes to all three colour bytes.
    Image grey;
    grey.Create(1, 1, 8, true);
    grey.GetData()[0] = 77;
    Image greyLevel;
    TextureImage::BuildMipLevel(grey, &alpha, greyLevel);
    EXPECT_EQ(77, greyLevel.GetData()[0]);
    EXPECT_EQ(77, greyLevel.GetData()[2]);
}

TEST(TextureCacheTest, DdsTexturesAndDeferredSizes)
{
    TempDataTree tree("cache_dds");
    MipSwitches mips(true, false);
    CacheDevice device;
    Image picture;
    MakeRamp(picture, 64, 32);
    DdsLayout layout;
    layout.width = 64;
    layout.height = 32;
    layout.fourCC = DxtFourCC(5);
    layout.flags |= 0x20000;
    layout.mipCount = 7; // the header claims levels the file does not store
    const std::vector<u8> blocks = EncodeDxt(picture, 5);
    tree.WriteFile("fx\\d.dds", BuildSnappyDds(layout, blocks));
    std::vector<u8> corrupt = BuildSnappyDds(layout, blocks);
    corrupt.resize(corrupt.size() - 10);
    tree.WriteFile("fx\\bad.dds", corrupt);

    TextureImage dds("fx\\d", true, false);
    EXPECT_EQ("fx\\d.dds", dds.GetImageFileName());
    dds.ReadInfo();
    EXPECT_EQ(64u, dds.GetWidth());
    EXPECT_EQ(32u, dds.GetHeight());
    EXPECT_EQ(11, dds.GetFormat());
    EXPECT_FALSE(dds.HasMipmaps());
    dds.Load();
    ASSERT_EQ(1u, dds.GetLevelCount()); // only the stored level, none left unfilled
    ASSERT_EQ(blocks.size(), dds.GetImage(0)->GetByteSize());
    EXPECT_EQ(0, std::memcmp(blocks.data(), dds.GetImage(0)->GetData(), blocks.size()));
    EXPECT_FALSE(dds.HasMipmaps());

    // A broken payload gives the placeholder, which goes through the ordinary checks and mip levels.
    TextureImage bad("fx\\bad", true, false);
    bad.Load();
    EXPECT_EQ(64u, bad.GetWidth());
    EXPECT_EQ(64u, bad.GetHeight());
    EXPECT_EQ(1, bad.GetFormat());
    EXPECT_EQ(7u, bad.GetLevelCount());

    // A deferred texture learns its size from the picture's header (non-power-of-two warned).
    Image odd;
    odd.Create(48, 20, 32, true);
    ASSERT_TRUE(odd.SavePNG(L"fx\\odd.png"));
    TextureManager cache;
    MessageManager::Instance()->ClearMessages();
    Texture2D* deferred = cache.CreateTexture(false, "fx\\odd", false, true, -1);
    ASSERT_NE(nullptr, deferred);
    EXPECT_EQ(48u, deferred->GetWidth());
    EXPECT_EQ(20u, deferred->GetHeight());
    EXPECT_EQ(0u, deferred->GetMemorySize());
    EXPECT_EQ(1u, CountWarnings(L"Texture Image: 'fx\\odd.png' image size should be power of two"));
    Fake(deferred)->Bind();
    EXPECT_EQ(64u, deferred->GetWidth());
    EXPECT_EQ(32u, deferred->GetHeight());
    // Skipping the size probe leaves the size unknown until the first use.
    Texture2D* skipped = cache.CreateTexture(false, "fx\\d", true, true, -1);
    EXPECT_EQ(0u, skipped->GetWidth());
}

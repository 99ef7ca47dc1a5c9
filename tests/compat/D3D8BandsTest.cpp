// Frames drawn in bands on several workers: the very pixels and depths one thread draws, whatever the
// draws (clipping, culling, depth, every blend factor, filters, mip levels, two stages, perspective),
// with textures rewritten and released in the middle of a recorded frame; and a worker that cannot
// start.

#include "compat/d3d8/Device8.h"
#include "compat/d3d8/d3d8_ext.h"
#include "compat/support/D3D8Fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using D3D8Fixture::V;
using D3D8Fixture::Vertex;

namespace {

constexpr UINT kWidth = 53;
constexpr UINT kHeight = 41;

struct Frames {
    std::vector<D3D8Test::Image> presented;
    D3D8Test::Image back;
    std::vector<std::uint16_t> depth;
    bool bandsAtEnd = false; // the device still drew in bands after the frames
};

D3D8Test::Config Bands(int workers, int rows, int failAt = -1)
{
    D3D8Test::Config config;
    config.renderWorkers = static_cast<unsigned>(workers);
    config.bandRows = static_cast<UINT>(rows);
    config.bandMinPixels = 0;
    config.failWorkerStart = failAt;
    return config;
}

void Fill(IDirect3DTexture8* texture, std::mt19937& random)
{
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        UINT w = 0, h = 0;
        D3D8Test::GetLevelSize(texture, level, &w, &h);
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(texture->LockRect(level, &lr, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x) {
                const std::uint32_t c = static_cast<std::uint32_t>(random());
                std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &c, 4);
            }
        ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    }
}

// Two frames of random draws and clears on a device with the given workers and bands.
Frames Render(unsigned seed, const D3D8Test::Config& config)
{
    D3D8Test::SetConfig(config);
    D3D8Fixture::Device d(kWidth, kHeight);
    D3D8Test::ResetConfig();
    EXPECT_EQ(D3D8Test::DrawsInBands(d.device), config.renderWorkers > 1);
    IDirect3DDevice8* dev = d.device;
    std::mt19937 random(seed);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    d.ScreenSpace();
    IDirect3DTexture8* mipmapped = nullptr;
    EXPECT_EQ(dev->CreateTexture(16, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &mipmapped), D3D_OK);
    Fill(mipmapped, random);
    const DWORD factors[] = {D3DBLEND_ZERO,         D3DBLEND_ONE,           D3DBLEND_SRCCOLOR,    D3DBLEND_INVSRCCOLOR,
                             D3DBLEND_SRCALPHA,     D3DBLEND_INVSRCALPHA,   D3DBLEND_DESTALPHA,   D3DBLEND_INVDESTALPHA,
                             D3DBLEND_DESTCOLOR,    D3DBLEND_INVDESTCOLOR,  D3DBLEND_SRCALPHASAT, D3DBLEND_BOTHSRCALPHA,
                             D3DBLEND_BOTHINVSRCALPHA};
    Frames out;
    for (int frame = 0; frame < 2; ++frame) {
        // A second texture made, drawn with and released within the frame.
        IDirect3DTexture8* passing = nullptr;
        EXPECT_EQ(dev->CreateTexture(5, 7, 1, 0, pick(2) != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                     &passing),
                  D3D_OK);
        Fill(passing, random);
        if (frame == 0)
            dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(40, 90, 160), 1.0f, 0);
        EXPECT_EQ(dev->BeginScene(), D3D_OK);
        for (int op = 0; op < 24; ++op) {
            if (pick(8) == 0) {
                // A clear of part of the target, partly outside it.
                const LONG x = pick(70) - 10, y = pick(55) - 10;
                const D3DRECT rect{x, y, x + pick(30), y + pick(30)};
                dev->Clear(1, &rect, pick(2) != 0 ? D3DCLEAR_TARGET : D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                           static_cast<D3DCOLOR>(random()), uniform(0, 1), 0);
                continue;
            }
            if (op == 12) {
                // The texture rewritten in the middle of the frame: earlier draws keep its old texels.
                Fill(mipmapped, random);
            }
            if (pick(2) != 0) {
                dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
                dev->SetRenderState(D3DRS_SRCBLEND, factors[pick(13)]);
                dev->SetRenderState(D3DRS_DESTBLEND, factors[pick(11)]);
            } else {
                dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            }
            dev->SetRenderState(D3DRS_ZENABLE, pick(3) != 0 ? D3DZB_TRUE : D3DZB_FALSE);
            dev->SetRenderState(D3DRS_ZWRITEENABLE, pick(2) != 0 ? TRUE : FALSE);
            dev->SetRenderState(D3DRS_ZFUNC, static_cast<DWORD>(D3DCMP_NEVER + pick(8)));
            dev->SetRenderState(D3DRS_CULLMODE, static_cast<DWORD>(D3DCULL_NONE + pick(3)));
            dev->SetRenderState(D3DRS_TEXTUREFACTOR, static_cast<DWORD>(random()));
            dev->SetTexture(0, pick(4) != 0 ? mipmapped : nullptr);
            dev->SetTextureStageState(0, D3DTSS_ALPHAOP, pick(2) != 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
            const DWORD filters[] = {D3DTEXF_POINT, D3DTEXF_LINEAR};
            dev->SetTextureStageState(0, D3DTSS_MAGFILTER, filters[pick(2)]);
            dev->SetTextureStageState(0, D3DTSS_MINFILTER, filters[pick(2)]);
            dev->SetTextureStageState(0, D3DTSS_MIPFILTER, static_cast<DWORD>(pick(3)));
            dev->SetTextureStageState(0, D3DTSS_ADDRESSU, pick(2) != 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
            dev->SetTextureStageState(0, D3DTSS_ADDRESSV, pick(2) != 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
            // A second stage now and then: the general routine.
            const bool second = pick(3) == 0 && passing != nullptr;
            dev->SetTexture(1, second ? passing : nullptr);
            dev->SetTextureStageState(1, D3DTSS_COLOROP, second ? D3DTOP_ADDSIGNED : D3DTOP_DISABLE);
            dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
            // Perspective now and then, with vertices behind the eye and beyond the far plane.
            D3DMATRIX projection = D3D8Fixture::ScreenProjection(kWidth, kHeight);
            const bool perspective = pick(3) == 0;
            if (perspective) {
                projection = D3DMATRIX{};
                projection._11 = 2.0f / kWidth;
                projection._22 = -2.0f / kHeight;
                projection._31 = -1.0f;
                projection._32 = 1.0f;
                projection._33 = 1.5f;
                projection._34 = 1.0f;
                projection._43 = -1.5f;
            }
            dev->SetTransform(D3DTS_PROJECTION, &projection);
            std::vector<Vertex> vertices;
            const int count = 3 + pick(4);
            for (int k = 0; k < count; ++k) {
                Vertex v = V(uniform(-25, kWidth + 25.0f), uniform(-25, kHeight + 25.0f), static_cast<D3DCOLOR>(random()),
                             uniform(-0.3f, 1.3f), uniform(-2, 2), uniform(-2, 2));
                if (perspective) {
                    const float w = uniform(-0.5f, 3.0f);
                    v.x *= w;
                    v.y *= w;
                    v.z = w;
                }
                vertices.push_back(v);
            }
            std::vector<std::uint16_t> indices;
            for (int k = 0; k < count; ++k)
                indices.push_back(static_cast<std::uint16_t>(k));
            const bool strip = pick(2) != 0 || count % 3 != 0;
            const UINT primitives = strip ? static_cast<UINT>(count - 2) : static_cast<UINT>(count / 3);
            EXPECT_EQ(dev->DrawIndexedPrimitiveUP(strip ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST, 0,
                                                  static_cast<UINT>(count), primitives, indices.data(), D3DFMT_INDEX16,
                                                  vertices.data(), sizeof(Vertex)),
                      D3D_OK);
            if (op == 18 && passing != nullptr) {
                // Unbound and released while recorded draws still read it.
                dev->SetTexture(1, nullptr);
                passing->Release();
                passing = nullptr;
            }
        }
        EXPECT_EQ(dev->EndScene(), D3D_OK);
        EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        out.presented.push_back(D3D8Test::ReadPresentedFrame(dev));
        dev->SetTexture(1, nullptr);
        if (passing != nullptr)
            passing->Release();
    }
    dev->SetTexture(0, nullptr);
    mipmapped->Release();
    out.back = d.Read();
    out.depth = D3D8Test::ReadDepthBuffer(dev);
    out.bandsAtEnd = D3D8Test::DrawsInBands(dev);
    return out;
}

std::vector<std::string> g_warnings;

void KeepWarning(const char* message)
{
    g_warnings.emplace_back(message);
}

} // namespace

TEST(D3D8Bands, FramesInBandsAreThePixelsOfOneThread)
{
    for (unsigned seed = 1; seed <= 24; ++seed) {
        const Frames one = Render(seed, Bands(1, 0));
        // Bands of one row, of a few rows that do not divide the height, and the default height.
        for (const auto& [workers, rows] : {std::pair{3, 1}, std::pair{4, 7}, std::pair{2, 0}}) {
            const Frames banded = Render(seed, Bands(workers, rows));
            const std::string where =
                "seed " + std::to_string(seed) + ", " + std::to_string(workers) + " workers, rows " + std::to_string(rows);
            ASSERT_EQ(banded.presented.size(), one.presented.size()) << where;
            for (std::size_t f = 0; f < one.presented.size(); ++f)
                ASSERT_EQ(banded.presented[f].pixels, one.presented[f].pixels) << where << ", frame " << f;
            ASSERT_EQ(banded.back.pixels, one.back.pixels) << where;
            ASSERT_EQ(banded.depth, one.depth) << where;
        }
    }
    EXPECT_EQ(D3D8Test::LiveTextureCount(), 0u);
    EXPECT_EQ(D3D8Test::LiveDeviceCount(), 0u);
}

// A worker that cannot start: the frame is still drawn, whole, on the calling thread, the program
// hears of it once, and later frames are drawn at once.
TEST(D3D8Bands, AWorkerThatCannotStartLeavesTheFrameToOneThread)
{
    g_warnings.clear();
    D3D8Ext_SetWarningHook(&KeepWarning);
    const Frames failed = Render(7, Bands(4, 5, 2));
    D3D8Ext_SetWarningHook(nullptr);
    const Frames one = Render(7, Bands(1, 0));
    ASSERT_EQ(failed.presented.size(), 2u);
    EXPECT_EQ(failed.presented[0].pixels, one.presented[0].pixels);
    EXPECT_EQ(failed.presented[1].pixels, one.presented[1].pixels);
    EXPECT_EQ(failed.back.pixels, one.back.pixels);
    EXPECT_FALSE(failed.bandsAtEnd);
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("drawn on one thread"), std::string::npos) << g_warnings[0];
}

// Bands serve frames of at least the configured size with more than one worker, also after a reset to
// another size; the workers come from the configuration, else LM_RENDER_WORKERS, else the free cores.
TEST(D3D8Bands, LargeFramesWithWorkersAreDrawnInBands)
{
    struct Case {
        unsigned workers;
        UINT minPixels;
        UINT width, height;
        bool bands;
    };
    const Case cases[] = {
        {4, 2000, 53, 41, true},  // 2173 pixels
        {4, 2000, 40, 40, false}, // 1600
        {1, 0, 53, 41, false},
    };
    for (const Case& c : cases) {
        D3D8Test::Config config;
        config.renderWorkers = c.workers;
        config.bandMinPixels = c.minPixels;
        D3D8Test::SetConfig(config);
        D3D8Fixture::Device d(c.width, c.height);
        D3D8Test::ResetConfig();
        EXPECT_EQ(D3D8Test::DrawsInBands(d.device), c.bands) << c.width << "x" << c.height << ", " << c.workers;
        EXPECT_EQ(D3D8Test::GetRenderWorkers(d.device), static_cast<int>(c.workers));
        if (c.bands) {
            D3DPRESENT_PARAMETERS pp = D3D8Test::GetPresentParameters(d.device);
            pp.BackBufferWidth = 30;
            pp.BackBufferHeight = 30;
            ASSERT_EQ(d.device->Reset(&pp), D3D_OK);
            EXPECT_FALSE(D3D8Test::DrawsInBands(d.device));
        }
    }

    const int cores = D3D8Soft::FreeCores();
    for (const auto& [text, workers] :
         {std::pair{"3", 3}, std::pair{"1", 1}, std::pair{"0", cores}, std::pair{"300", cores}, std::pair{"2x", cores}}) {
        setenv("LM_RENDER_WORKERS", text, 1);
        EXPECT_EQ(D3D8Soft::DefaultRenderWorkers(), workers) << text;
    }
    unsetenv("LM_RENDER_WORKERS");
    EXPECT_EQ(D3D8Soft::DefaultRenderWorkers(), cores);
    EXPECT_GE(cores, 1);
}

namespace {

// A quad of the kept-rows scene.
struct Quad {
    float x, y, w, h;
    D3DCOLOR color;
    bool textured;
    DWORD src, dst; // blending, or ZERO / ZERO for none
    bool depth;
    float z;
};

// What a frame of the kept-rows scene does besides drawing its quads.
enum class Start { WholeClear, ClearWithoutDepth, PartClear };

void DrawQuads(IDirect3DDevice8* dev, IDirect3DTexture8* texture, const std::vector<Quad>& quads, Start start,
               bool readBackMidway)
{
    if (start == Start::PartClear) {
        const D3DRECT part{0, 0, 30, 40};
        dev->Clear(1, &part, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(10, 20, 30), 1.0f, 0);
    } else {
        dev->Clear(0, nullptr, start == Start::WholeClear ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER : D3DCLEAR_TARGET,
                   D3DCOLOR_XRGB(10, 20, 30), 1.0f, 0);
    }
    EXPECT_EQ(dev->BeginScene(), D3D_OK);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const Quad& q = quads[i];
        const bool blend = q.src != D3DBLEND_ZERO || q.dst != D3DBLEND_ZERO;
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
        dev->SetRenderState(D3DRS_SRCBLEND, q.src);
        dev->SetRenderState(D3DRS_DESTBLEND, q.dst);
        dev->SetRenderState(D3DRS_ZENABLE, q.depth ? D3DZB_TRUE : D3DZB_FALSE);
        dev->SetRenderState(D3DRS_ZWRITEENABLE, q.depth ? TRUE : FALSE);
        dev->SetTexture(0, q.textured ? texture : nullptr);
        const std::vector<Vertex> v = {V(q.x, q.y, q.color, q.z, 0, 0), V(q.x + q.w, q.y, q.color, q.z, 1.5f, 0),
                                       V(q.x, q.y + q.h, q.color, q.z, 0, 1.5f),
                                       V(q.x + q.w, q.y + q.h, q.color, q.z, 1.5f, 1.5f)};
        const std::uint16_t indices[] = {0, 1, 2, 3};
        EXPECT_EQ(dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, 4, 2, indices, D3DFMT_INDEX16, v.data(),
                                              sizeof(Vertex)),
                  D3D_OK);
        if (readBackMidway && i == quads.size() / 2)
            D3D8Test::ReadBackBuffer(dev);
    }
    EXPECT_EQ(dev->EndScene(), D3D_OK);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

} // namespace

// A frame that begins with a clear of the whole target and repeats the frame before is drawn again
// only in the rows whose operations changed. Whatever changed (a quad moved or recoloured, a blend
// factor, a texture's texels, a quad added), the presented frames are those of one thread drawing
// everything; a frame that does not clear the whole target (or not its depth while draws use it),
// one cut by a read-back, and one that reads a texture held open for writing, is drawn whole.
TEST(D3D8Bands, UnchangedRowsAreKeptAndChangedOnesDrawn)
{
    constexpr UINT kW = 61, kH = 97;
    std::mt19937 random(11);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    std::vector<Quad> quads;
    for (int i = 0; i < 9; ++i) {
        const bool blend = i % 3 != 0;
        quads.push_back(Quad{uniform(-10, 50), uniform(-10, 90), uniform(4, 30), uniform(4, 20),
                             static_cast<D3DCOLOR>(random()) | 0x40000000u, i % 2 == 0,
                             blend ? D3DBLEND_SRCALPHA : D3DBLEND_ZERO, blend ? D3DBLEND_INVSRCALPHA : D3DBLEND_ZERO,
                             i % 4 == 1, uniform(0.1f, 0.9f)});
    }
    struct Step {
        const char* what;
        std::function<void(std::vector<Quad>&)> change; // to the quads, before the frame
        bool rewriteTexture;
        // Texels written through a lock of the texture kept open over the frame (released at the next
        // step without it).
        bool writeHeldLock;
        Start start;
        bool readBack;
        int rows; // -1: some but not all; else exactly
    };
    const int all = static_cast<int>(kH);
    const std::vector<Step> steps = {
        {"first frame", nullptr, false, false, Start::WholeClear, false, all},
        {"the same frame", nullptr, false, false, Start::WholeClear, false, 0},
        {"a quad moved", [](std::vector<Quad>& q) { q[3].y = 70.5f; q[3].h = 6; }, false, false, Start::WholeClear, false, -1},
        {"a quad recoloured", [](std::vector<Quad>& q) { q[5].color ^= 0x00FF00FFu; }, false, false, Start::WholeClear, false, -1},
        {"the same again", nullptr, false, false, Start::WholeClear, false, 0},
        {"a blend factor", [](std::vector<Quad>& q) { q[2].dst = D3DBLEND_ONE; }, false, false, Start::WholeClear, false, -1},
        {"the texels rewritten", nullptr, true, false, Start::WholeClear, false, -1},
        {"a quad added", [](std::vector<Quad>& q) { q.push_back(Quad{5, 60, 10, 8, 0xFF00FF00u, false, D3DBLEND_ZERO, D3DBLEND_ZERO, false, 0.5f}); },
         false, false, Start::WholeClear, false, all},
        {"the same once more", nullptr, false, false, Start::WholeClear, false, 0},
        {"a part cleared", nullptr, false, false, Start::PartClear, false, all},
        {"a part cleared again", nullptr, false, false, Start::PartClear, false, all},
        {"the depth not cleared", nullptr, false, false, Start::ClearWithoutDepth, false, all},
        {"whole clears again", nullptr, false, false, Start::WholeClear, false, all},
        {"cut by a read-back", nullptr, false, false, Start::WholeClear, true, all},
        {"after the cut frame", nullptr, false, false, Start::WholeClear, false, all},
        {"the same after it", nullptr, false, false, Start::WholeClear, false, 0},
        {"texels written through a held lock", nullptr, false, true, Start::WholeClear, false, all},
        {"written again through it", nullptr, false, true, Start::WholeClear, false, all},
        {"the lock let go", nullptr, false, false, Start::WholeClear, false, all},
        {"the same after the lock", nullptr, false, false, Start::WholeClear, false, 0},
    };

    struct Run {
        std::unique_ptr<D3D8Fixture::Device> device;
        IDirect3DTexture8* texture = nullptr;
        D3DLOCKED_RECT held{}; // pBits null while not held
    };
    // One thread drawing at once; recorded and split among three workers; recorded on one thread.
    const D3D8Test::Config configs[] = {Bands(1, 0), Bands(3, 5), [] {
                                            D3D8Test::Config c = Bands(2, 0);
                                            c.bandMinPixels = 1000000;
                                            return c;
                                        }()};
    std::vector<Run> runs;
    for (const D3D8Test::Config& config : configs) {
        D3D8Test::SetConfig(config);
        Run run;
        run.device = std::make_unique<D3D8Fixture::Device>(kW, kH);
        D3D8Test::ResetConfig();
        run.device->ScreenSpace();
        EXPECT_EQ(run.device->device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &run.texture),
                  D3D_OK);
        runs.push_back(std::move(run));
    }
    EXPECT_FALSE(D3D8Test::RecordsFrames(runs[0].device->device));
    EXPECT_TRUE(D3D8Test::DrawsInBands(runs[1].device->device));
    EXPECT_TRUE(D3D8Test::RecordsFrames(runs[2].device->device));
    EXPECT_FALSE(D3D8Test::DrawsInBands(runs[2].device->device));

    unsigned texels = 1;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.change)
            step.change(quads);
        if (i == 0 || step.rewriteTexture) {
            ++texels;
            for (Run& run : runs) {
                std::mt19937 fill(texels);
                Fill(run.texture, fill);
            }
        }
        ++texels;
        for (Run& run : runs) {
            if (step.writeHeldLock) {
                if (run.held.pBits == nullptr) {
                    ASSERT_EQ(run.texture->LockRect(0, &run.held, nullptr, 0), D3D_OK);
                }
                std::mt19937 fill(texels);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x) {
                        const std::uint32_t c = static_cast<std::uint32_t>(fill());
                        std::memcpy(static_cast<std::uint8_t*>(run.held.pBits) + y * run.held.Pitch + x * 4, &c, 4);
                    }
            } else if (run.held.pBits != nullptr) {
                ASSERT_EQ(run.texture->UnlockRect(0), D3D_OK);
                run.held = D3DLOCKED_RECT{};
            }
        }
        for (Run& run : runs)
            DrawQuads(run.device->device, run.texture, quads, step.start, step.readBack);
        const D3D8Test::Image expected = D3D8Test::ReadPresentedFrame(runs[0].device->device);
        for (std::size_t r = 1; r < runs.size(); ++r) {
            IDirect3DDevice8* dev = runs[r].device->device;
            ASSERT_EQ(D3D8Test::ReadPresentedFrame(dev).pixels, expected.pixels) << step.what << ", run " << r;
            const int rows = D3D8Test::RowsDrawnByLastPresent(dev);
            if (step.rows < 0) {
                EXPECT_GT(rows, 0) << step.what;
                EXPECT_LT(rows, all) << step.what;
            } else {
                EXPECT_EQ(rows, step.rows) << step.what << ", run " << r;
            }
        }
    }
    for (Run& run : runs) {
        run.device->device->SetTexture(0, nullptr);
        run.texture->Release();
    }
}

// A draw that reads a texture while a lock on it is held samples the texels of that moment, as one
// thread drawing at once does: texels written through the same lock afterwards belong to later draws
// only, whether the frame is drawn at its Present with the lock still held or at the unlock.
TEST(D3D8Bands, ADrawReadingATextureOpenForWritingSeesTheTexelsOfItsTime)
{
    constexpr UINT kW = 40, kH = 30;
    const auto write = [](const D3DLOCKED_RECT& held, std::uint32_t colour) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(static_cast<std::uint8_t*>(held.pBits) + y * held.Pitch + x * 4, &colour, 4);
    };
    const auto quad = [](IDirect3DDevice8* dev, float x) {
        const std::vector<Vertex> v = {V(x, 5, 0xFFFFFFFFu, 0.5f, 0, 0), V(x + 12, 5, 0xFFFFFFFFu, 0.5f, 1, 0),
                                       V(x, 25, 0xFFFFFFFFu, 0.5f, 0, 1), V(x + 12, 25, 0xFFFFFFFFu, 0.5f, 1, 1)};
        const std::uint16_t indices[] = {0, 1, 2, 3};
        EXPECT_EQ(dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, 4, 2, indices, D3DFMT_INDEX16, v.data(),
                                              sizeof(Vertex)),
                  D3D_OK);
    };
    for (const bool unlockFirst : {false, true}) {
        SCOPED_TRACE(unlockFirst ? "drawn at the unlock" : "drawn at the present, the lock still held");
        std::vector<D3D8Test::Image> frames;
        // One thread drawing at once; recorded and split among two workers.
        for (const D3D8Test::Config& config : {Bands(1, 0), Bands(2, 0)}) {
            D3D8Test::SetConfig(config);
            D3D8Fixture::Device d(kW, kH);
            D3D8Test::ResetConfig();
            IDirect3DDevice8* dev = d.device;
            d.ScreenSpace();
            IDirect3DTexture8* texture = nullptr;
            ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
            D3DLOCKED_RECT held{};
            ASSERT_EQ(texture->LockRect(0, &held, nullptr, 0), D3D_OK);
            write(held, 0xFFFF0000u);
            dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(10, 20, 30), 1.0f, 0);
            EXPECT_EQ(dev->BeginScene(), D3D_OK);
            dev->SetTexture(0, texture);
            quad(dev, 4);
            write(held, 0xFF00FF00u);
            quad(dev, 22);
            EXPECT_EQ(dev->EndScene(), D3D_OK);
            if (unlockFirst) {
                ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
            }
            EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            if (!unlockFirst) {
                ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
            }
            frames.push_back(D3D8Test::ReadPresentedFrame(dev));
            dev->SetTexture(0, nullptr);
            texture->Release();
        }
        ASSERT_EQ(frames[0].width, kW);
        // One thread: red where the first quad lies, green where the second.
        EXPECT_EQ(frames[0].pixels[15 * kW + 10] & 0xFFFFFFu, 0xFF0000u);
        EXPECT_EQ(frames[0].pixels[15 * kW + 28] & 0xFFFFFFu, 0x00FF00u);
        EXPECT_EQ(frames[1].pixels, frames[0].pixels);
    }
}

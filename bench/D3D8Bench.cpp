// Pixel throughput of the software Direct3D 8 device against SDL's own software renderer on the same
// machine, in one run: (a) six full-screen alpha-blended textured quads mapped 1:1, (b) the same quads
// scaled with bilinear filtering, (c) rotated textured triangles with vertex colour. Both sides draw the
// same pictures into a 1366 x 768 XRGB target; the ratios of the median CPU times are printed at the end.
//
//   build/bench/bench/D3D8Bench --benchmark_repetitions=9

#include "compat/d3d8/D3D8Test.h"
#include "compat/d3d8/d3d8.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The size of the target both sides draw into; kScreenPixels counts one full screen of it for the
// throughput figures.
constexpr int kWidth = 1366;
constexpr int kHeight = 768;
// A power-of-two texture larger than the target, so the 1:1 quads show a 1366 x 768 region of it
// with no texel repeated.
constexpr int kTextureWidth = 2048;
constexpr int kTextureHeight = 1024;
// Quads drawn per iteration; the quad benchmarks count this many full screens of pixels per
// iteration.
constexpr int kQuads = 6;
// All triangles go in one list of 192 vertices, well inside the 16-bit index range.
constexpr int kTriangles = 64;

// Source region of the scaled quads: 1024 x 576 texels onto the whole target (x 1.334).
constexpr int kScaledWidth = 1024;
constexpr int kScaledHeight = 576;

// Field order and types must match the vertex format D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE |
// D3DFVF_TEX1 set in the device, since sizeof(Vertex) is passed as the stride.
struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR color;
    float u, v;
};

// Built once from a fixed seed, so both renderers get the same texels; every 32 bits are random,
// so alpha varies per texel and each blend does real work.
const std::vector<std::uint32_t>& TexturePixels()
{
    static const std::vector<std::uint32_t> pixels = [] {
        std::vector<std::uint32_t> p(static_cast<std::size_t>(kTextureWidth) * kTextureHeight);
        std::mt19937 random(7);
        for (std::uint32_t& c : p)
            c = static_cast<std::uint32_t>(random());
        return p;
    }();
    return pixels;
}

// Per-corner screen position in pixels, texture coordinate in 0..1 and ARGB colour.
struct Triangle {
    float x[3], y[3], u[3], v[3];
    std::uint32_t color[3];
};

// Rotated triangles over the screen, their texture mapped at about one texel per pixel.
const std::vector<Triangle>& Triangles(double* pixels)
{
    // Filled once, inside the initialiser below; every later call reports the same sum through
    // *pixels.
    static double area = 0;
    static const std::vector<Triangle> triangles = [] {
        std::vector<Triangle> out;
        std::mt19937 random(11);
        auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
        for (int i = 0; i < kTriangles; ++i) {
            Triangle t{};
            const double cx = uniform(200, kWidth - 200), cy = uniform(200, kHeight - 200);
            const double angle = uniform(0, 6.283185307);
            const double c = std::cos(angle), s = std::sin(angle);
            for (int k = 0; k < 3; ++k) {
                const double px = uniform(-250, 250), py = uniform(-250, 250);
                t.x[k] = static_cast<float>(cx + px);
                t.y[k] = static_cast<float>(cy + py);
                // Texture coordinates: the offset turned by the angle, in texels, around the texture's middle.
                t.u[k] = static_cast<float>((1024 + c * px - s * py) / kTextureWidth);
                t.v[k] = static_cast<float>((512 + s * px + c * py) / kTextureHeight);
                // The top bit forces alpha to 0x80 or more, so every corner is at least half
                // opaque.
                t.color[k] = static_cast<std::uint32_t>(random()) | 0x80000000u;
            }
            // Half the absolute cross product of two edges is the triangle's area; overlapping
            // triangles are counted once each, as they are drawn.
            area += std::fabs((t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0])) / 2;
            out.push_back(t);
        }
        return out;
    }();
    *pixels = area;
    return triangles;
}

// ---- The software device ---------------------------------------------------------------------------

struct Device {
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DTexture8* texture = nullptr;

    Device()
    {
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        // Asks for a windowed HAL device with software vertex processing and an X8R8G8B8 back
        // buffer of the target's size; the D16 depth buffer is created but depth testing is turned
        // off below.
        d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                          &device);
        // Drawn at once on this thread: the figures are one core's, and frames with several workers are
        // recorded until they are presented, which these are not.
        D3D8Test::SetRenderWorkers(device, 1);
        device->CreateTexture(kTextureWidth, kTextureHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
        D3DLOCKED_RECT lr{};
        texture->LockRect(0, &lr, nullptr, 0);
        const auto& pixels = TexturePixels();
        // Copied row by row because the locked pitch can be wider than a row of texels.
        for (int y = 0; y < kTextureHeight; ++y)
            std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + static_cast<std::size_t>(y) * lr.Pitch,
                        pixels.data() + static_cast<std::size_t>(y) * kTextureWidth, kTextureWidth * 4);
        texture->UnlockRect(0);

        // Screen-space projection: x and y in pixels, y down.
        D3DMATRIX identity{};
        identity._11 = identity._22 = identity._33 = identity._44 = 1;
        D3DMATRIX projection = identity;
        // Maps x 0..1366 to -1..1 and y 0..768 to 1..-1: x = 1366 gives 2 - 1 = 1, y = 768 gives
        // -2 + 1 = -1.
        projection._11 = 2.0f / kWidth;
        projection._22 = -2.0f / kHeight;
        projection._41 = -1;
        projection._42 = 1;
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        // Lighting off, so the vertex colour is used as given; no culling, since the random
        // triangles wind either way; no depth test, so every quad blends over the last.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // The texture times the vertex colour, alpha from both; the quads' white vertices leave
        // the texture unchanged.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetTexture(0, texture);
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        // The same colour SdlTarget clears to, so both sides start from the same picture.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0);
    }

    ~Device()
    {
        device->SetTexture(0, nullptr);
        texture->Release();
        device->Release();
        d3d->Release();
    }

    // Sets both magnification and minification: point for the 1:1 quads and the triangles, linear
    // for the scaled quads.
    void Filter(DWORD filter)
    {
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    }

    // A full-screen quad showing texels (0, 0) to (texelsWide, texelsHigh), with the half-texel shift.
    void Quads(int texelsWide, int texelsHigh)
    {
        // Sampling at texel centres, so point filtering at 1:1 hits each texel exactly.
        const float u0 = 0.5f / kTextureWidth, v0 = 0.5f / kTextureHeight;
        const float u1 = u0 + static_cast<float>(texelsWide) / kTextureWidth;
        const float v1 = v0 + static_cast<float>(texelsHigh) / kTextureHeight;
        // Strip order top-left, top-right, bottom-left, bottom-right: two triangles covering the
        // whole target.
        const Vertex quad[4] = {{0, 0, 0.5f, 0, 0, -1, 0xFFFFFFFFu, u0, v0},
                                {kWidth, 0, 0.5f, 0, 0, -1, 0xFFFFFFFFu, u1, v0},
                                {0, kHeight, 0.5f, 0, 0, -1, 0xFFFFFFFFu, u0, v1},
                                {kWidth, kHeight, 0.5f, 0, 0, -1, 0xFFFFFFFFu, u1, v1}};
        const std::uint16_t indices[4] = {0, 1, 2, 3};
        device->BeginScene();
        for (int i = 0; i < kQuads; ++i)
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, 4, 2, indices, D3DFMT_INDEX16, quad, sizeof(Vertex));
        device->EndScene();
    }

    // The vertex and index arrays are rebuilt on each call, so building them is timed as well;
    // each index is simply the vertex's position in the list.
    void DrawTriangles(const std::vector<Triangle>& triangles)
    {
        std::vector<Vertex> vertices;
        std::vector<std::uint16_t> indices;
        for (const Triangle& t : triangles)
            for (int k = 0; k < 3; ++k) {
                indices.push_back(static_cast<std::uint16_t>(vertices.size()));
                vertices.push_back(Vertex{t.x[k], t.y[k], 0.5f, 0, 0, -1, t.color[k], t.u[k], t.v[k]});
            }
        device->BeginScene();
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()),
                                       static_cast<UINT>(triangles.size()), indices.data(), D3DFMT_INDEX16,
                                       vertices.data(), sizeof(Vertex));
        device->EndScene();
    }
};

// ---- SDL's software renderer ---------------------------------------------------------------------------

struct SdlTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;

    // The scale-quality hint is read when a texture is created, so it is set before
    // SDL_CreateTexture.
    explicit SdlTarget(const char* scaleQuality)
    {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, scaleQuality);
        // RGB888 is 32-bit XRGB, the same layout as the device's X8R8G8B8 back buffer; ARGB8888
        // for the texture matches A8R8G8B8.
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTextureWidth,
                                    kTextureHeight);
        SDL_UpdateTexture(texture, nullptr, TexturePixels().data(), kTextureWidth * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 0x20, 0x30, 0x40, 0xFF);
        SDL_RenderClear(renderer);
        SDL_RenderFlush(renderer);
    }

    ~SdlTarget()
    {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }

    // The SDL side has no half-texel shift; the source rectangle names whole texels from the
    // origin.
    void Quads(int texelsWide, int texelsHigh)
    {
        const SDL_Rect source{0, 0, texelsWide, texelsHigh};
        const SDL_Rect target{0, 0, kWidth, kHeight};
        for (int i = 0; i < kQuads; ++i)
            SDL_RenderCopy(renderer, texture, &source, &target);
        // SDL batches render commands; flushing makes each iteration pay for its drawing instead
        // of deferring it.
        SDL_RenderFlush(renderer);
    }

    void DrawTriangles(const std::vector<Triangle>& triangles)
    {
        std::vector<SDL_Vertex> vertices;
        for (const Triangle& t : triangles)
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t c = t.color[k];
                // The ARGB corner colour split into SDL's red, green, blue, alpha bytes.
                vertices.push_back(SDL_Vertex{{t.x[k], t.y[k]},
                                              {static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8),
                                               static_cast<Uint8>(c), static_cast<Uint8>(c >> 24)},
                                              {t.u[k], t.v[k]}});
            }
        // No index list: every three consecutive vertices make one triangle.
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
        SDL_RenderFlush(renderer);
    }
};

constexpr double kScreenPixels = static_cast<double>(kWidth) * kHeight;

void DeviceOneToOne(benchmark::State& state)
{
    Device d;
    d.Filter(D3DTEXF_POINT);
    for (auto _ : state)
        d.Quads(kWidth, kHeight);
    // Items are pixels, so the reported rate is pixels per second: six full screens per iteration.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kQuads * kScreenPixels));
}

void SdlOneToOne(benchmark::State& state)
{
    SdlTarget t("nearest");
    for (auto _ : state)
        t.Quads(kWidth, kHeight);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kQuads * kScreenPixels));
}

void DeviceScaledBilinear(benchmark::State& state)
{
    Device d;
    d.Filter(D3DTEXF_LINEAR);
    for (auto _ : state)
        d.Quads(kScaledWidth, kScaledHeight);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kQuads * kScreenPixels));
}

void SdlScaledBilinear(benchmark::State& state)
{
    SdlTarget t("linear");
    for (auto _ : state)
        t.Quads(kScaledWidth, kScaledHeight);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kQuads * kScreenPixels));
}

void DeviceRotatedTriangles(benchmark::State& state)
{
    double pixels = 0;
    const auto& triangles = Triangles(&pixels);
    Device d;
    d.Filter(D3DTEXF_POINT);
    for (auto _ : state)
        d.DrawTriangles(triangles);
    // Each iteration counts the summed triangle area as its pixels.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pixels));
}

void SdlRotatedTriangles(benchmark::State& state)
{
    double pixels = 0;
    const auto& triangles = Triangles(&pixels);
    SdlTarget t("nearest");
    for (auto _ : state)
        t.DrawTriangles(triangles);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pixels));
}

BENCHMARK(DeviceOneToOne)->Unit(benchmark::kMillisecond);
BENCHMARK(SdlOneToOne)->Unit(benchmark::kMillisecond);
BENCHMARK(DeviceScaledBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(SdlScaledBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(DeviceRotatedTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(SdlRotatedTriangles)->Unit(benchmark::kMillisecond);

// The console report, keeping the median CPU time of each benchmark (or its only time without repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by function name alone, which is unique here since none of these benchmarks takes
    // arguments.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            // With repetitions, the per-repetition runs have repetitions above 1 and are skipped,
            // leaving only the median aggregate.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                medians[name] = run.GetAdjustedCPUTime();
        }
    }

    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    // The dummy driver keeps SDL from opening a window; SDL_Init(0) starts no subsystem, which the
    // software renderer does not need.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each pair is compared against the ratio it is expected to reach.
    const struct {
        const char* label;
        const char* ours;
        const char* theirs;
        double target;
    } ratios[] = {
        {"(a) 1:1 alpha-blended quads", "DeviceOneToOne", "SdlOneToOne", 3.0},
        {"(b) scaled bilinear quads", "DeviceScaledBilinear", "SdlScaledBilinear", 2.0},
        {"(c) rotated coloured triangles", "DeviceRotatedTriangles", "SdlRotatedTriangles", 6.0},
    };
    std::printf("\nThroughput of the software device relative to SDL's software renderer (median CPU time):\n");
    for (const auto& r : ratios) {
        const auto ours = reporter.medians.find(r.ours);
        const auto theirs = reporter.medians.find(r.theirs);
        // Skipped when either side did not run, for example when excluded by a filter, or when our
        // time is zero, which would divide by zero.
        if (ours == reporter.medians.end() || theirs == reporter.medians.end() || ours->second <= 0)
            continue;
        // Their time over ours, so above 1 means the software device is faster: SDL 30 ms over the
        // device's 10 ms prints 3.00x against a target of 3.0x.
        std::printf("  %-34s %6.2fx  (target %.1fx)\n", r.label, theirs->second / ours->second, r.target);
    }
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}

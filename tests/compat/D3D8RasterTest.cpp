// Rasterizer rules of the software device: coverage (top-left fill, shared edges drawn once),
// clipping, culling, depth, blend factors and perspective-correct interpolation.

#include "compat/d3d8/Raster.h"
#include "compat/support/D3D8Fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using D3D8Fixture::Device;
using D3D8Fixture::V;
using D3D8Fixture::Vertex;

namespace {

constexpr D3DCOLOR kOne = 0xFF000001u; // adds 1 to the blue channel under ONE/ONE blending

std::string Rows(std::initializer_list<const char*> rows)
{
    std::string s;
    for (const char* r : rows) {
        s += r;
        s += '\n';
    }
    return s;
}

struct CoverageCase {
    const char* name;
    std::vector<Vertex> vertices;
    std::string expected;
};

} // namespace

// Rounding of coordinates to integers: floor(x + 0.5) over the whole bounded range, without the
// library floor.
TEST(D3D8Raster, RoundBoundedIsFloorOfHalfUp)
{
    const double big = 4503599627370496.0; // 2^52: from here on every double is a whole number
    const double cases[] = {0.0,       0.5,        -0.5,       0.49999999999999994, -0.49999999999999994,
                            1.5,       -1.5,       -1.2,       -2.7,                2.7,
                            big - 0.5, -big - 0.5, -big - 1.0, 3.0 * big + 1.0,     -3.0 * big - 2.0,
                            -7.25e17,  7.25e17};
    for (double x : cases)
        EXPECT_EQ(D3D8Soft::RoundBounded(x, 1e18), static_cast<std::int64_t>(std::floor(x + 0.5))) << x;
    // Beyond the bound, and NaN, the bound itself.
    EXPECT_EQ(D3D8Soft::RoundBounded(5e18, 1e18), 1000000000000000000);
    EXPECT_EQ(D3D8Soft::RoundBounded(-5e18, 1e18), -1000000000000000000);
    EXPECT_EQ(D3D8Soft::RoundBounded(std::numeric_limits<double>::quiet_NaN(), 100.0), -100);
}

// Pixel centres lie at integer coordinates; a centre on an edge belongs to the triangle only when
// that edge is a top or a left edge. The two halves of a square meet on a diagonal through centres.
TEST(D3D8Raster, TopLeftFillRuleTable)
{
    const std::vector<CoverageCase> cases = {
        {"upper-left half",
         {V(0, 0, kOne), V(4, 0, kOne), V(0, 4, kOne)},
         Rows({"1111....", "111.....", "11......", "1.......", "........", "........"})},
        {"lower-right half",
         {V(4, 0, kOne), V(4, 4, kOne), V(0, 4, kOne)},
         Rows({"........", "...1....", "..11....", ".111....", "........", "........"})},
        {"counter-clockwise order fills the same",
         {V(0, 0, kOne), V(0, 4, kOne), V(4, 0, kOne)},
         Rows({"1111....", "111.....", "11......", "1.......", "........", "........"})},
        {"half-pixel corners",
         {V(0.5f, 0.5f, kOne), V(3.5f, 0.5f, kOne), V(0.5f, 3.5f, kOne)},
         Rows({"........", ".11.....", ".1......", "........", "........", "........"})},
        {"vertical left edge through centres",
         {V(2, 0, kOne), V(5, 3, kOne), V(2, 6, kOne)},
         Rows({"........", "..1.....", "..11....", "..111...", "..11....", "..1....."})},
        {"thin sliver between centres",
         {V(1.2f, 0, kOne), V(1.8f, 0, kOne), V(1.5f, 6, kOne)},
         Rows({"........", "........", "........", "........", "........", "........"})},
        {"partly off screen",
         {V(-4, -4, kOne), V(8, -4, kOne), V(-4, 8, kOne)},
         Rows({"1111....", "111.....", "11......", "1.......", "........", "........"})},
    };
    for (const CoverageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Device d(8, 6);
        d.ScreenSpace();
        d.SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
        d.Clear(0);
        ASSERT_EQ(d.Draw(c.vertices, {0, 1, 2}), D3D_OK);
        EXPECT_EQ(d.CountMap(), c.expected);
    }
}

// A jittered mesh that covers more than the whole target: every pixel is filled exactly once, with
// any winding, through lists and strips, with vertices on pixel centres, on the 1/16 grid and off it.
TEST(D3D8Raster, SharedEdgesLeaveNoGapsAndNoOverlaps)
{
    const int width = 37;
    const int height = 29;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> jitter(-0.2f, 0.2f); // small enough to keep cells convex
        const int cols = 7, rows = 6;
        const float cellW = 44.0f / cols, cellH = 36.0f / rows;
        std::vector<Vertex> vertices;
        for (int j = 0; j <= rows; ++j) {
            for (int i = 0; i <= cols; ++i) {
                float x = -4.0f + i * cellW;
                float y = -4.0f + j * cellH;
                const bool inner = i > 0 && i < cols && j > 0 && j < rows;
                if (inner) {
                    switch ((seed + i * 3 + j) % 3) {
                    case 0: x = std::round(x); y = std::round(y); break; // on a pixel centre
                    case 1: x += jitter(random) * cellW; y += jitter(random) * cellH; break;
                    default: x = std::round(x * 16) / 16 + 0.5f; y = std::round(y * 16) / 16; break;
                    }
                }
                vertices.push_back(V(x, y, kOne));
            }
        }
        auto at = [&](int i, int j) { return static_cast<std::uint16_t>(j * (cols + 1) + i); };
        // Lists with both windings and both diagonals.
        {
            std::vector<std::uint16_t> indices;
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < cols; ++i) {
                    const std::uint16_t a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), e = at(i + 1, j + 1);
                    if ((i + j + seed) & 1) {
                        indices.insert(indices.end(), {a, b, e, a, e, c});
                    } else {
                        indices.insert(indices.end(), {a, c, b, b, c, e});
                    }
                }
            Device d(width, height);
            d.ScreenSpace();
            d.SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
            d.Clear(0);
            ASSERT_EQ(d.Draw(vertices, indices), D3D_OK);
            const D3D8Test::Image image = d.Read();
            for (UINT y = 0; y < image.height; ++y)
                for (UINT x = 0; x < image.width; ++x)
                    ASSERT_EQ(image.At(x, y) & 0xFFu, 1u) << "list, pixel " << x << "," << y << "\n" << d.CountMap();
        }
        // One strip per row of cells.
        {
            Device d(width, height);
            d.ScreenSpace();
            d.SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
            d.Clear(0);
            for (int j = 0; j < rows; ++j) {
                std::vector<std::uint16_t> strip;
                for (int i = 0; i <= cols; ++i) {
                    strip.push_back(at(i, j));
                    strip.push_back(at(i, j + 1));
                }
                ASSERT_EQ(d.Draw(vertices, strip, D3DPT_TRIANGLESTRIP), D3D_OK);
            }
            const D3D8Test::Image image = d.Read();
            for (UINT y = 0; y < image.height; ++y)
                for (UINT x = 0; x < image.width; ++x)
                    ASSERT_EQ(image.At(x, y) & 0xFFu, 1u) << "strip, pixel " << x << "," << y << "\n" << d.CountMap();
        }
    }
}

// A fan of triangles around a vertex on a pixel centre covers its polygon once.
TEST(D3D8Raster, FanAroundACentreCoversOnce)
{
    Device d(16, 16);
    d.ScreenSpace();
    d.SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    d.Clear(0);
    std::vector<Vertex> vertices{V(8, 8, kOne)};
    const int spokes = 11;
    for (int k = 0; k < spokes; ++k) {
        const double angle = 2.0 * 3.14159265358979 * k / spokes;
        vertices.push_back(V(static_cast<float>(8 + 20 * std::cos(angle)), static_cast<float>(8 + 20 * std::sin(angle)),
                             kOne));
    }
    std::vector<std::uint16_t> indices;
    for (int k = 0; k < spokes; ++k)
        indices.insert(indices.end(), {0, static_cast<std::uint16_t>(1 + k), static_cast<std::uint16_t>(1 + (k + 1) % spokes)});
    ASSERT_EQ(d.Draw(vertices, indices), D3D_OK);
    const std::string all1 = std::string(16, '1') + "\n";
    std::string expected;
    for (int i = 0; i < 16; ++i)
        expected += all1;
    EXPECT_EQ(d.CountMap(), expected);
}

// Culling looks at the winding on the screen (y down): clockwise is D3DCULL_CW. The triangles of a
// strip alternate their order, yet the strip keeps one facing.
TEST(D3D8Raster, CullingTable)
{
    const std::vector<Vertex> clockwise{V(0, 0, kOne), V(4, 0, kOne), V(0, 4, kOne)};
    const std::vector<Vertex> counter{V(0, 0, kOne), V(0, 4, kOne), V(4, 0, kOne)};
    struct Case {
        DWORD cull;
        const std::vector<Vertex>* vertices;
        bool drawn;
    } cases[] = {
        {D3DCULL_NONE, &clockwise, true}, {D3DCULL_NONE, &counter, true}, {D3DCULL_CW, &clockwise, false},
        {D3DCULL_CW, &counter, true},     {D3DCULL_CCW, &clockwise, true}, {D3DCULL_CCW, &counter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cull " + std::to_string(c.cull) + (c.vertices == &clockwise ? " clockwise" : " counter"));
        Device d(8, 8);
        d.ScreenSpace();
        d.SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
        d.device->SetRenderState(D3DRS_CULLMODE, c.cull);
        d.Clear(0);
        ASSERT_EQ(d.Draw(*c.vertices, {0, 1, 2}), D3D_OK);
        EXPECT_EQ(d.Read().At(1, 1) & 0xFFu, c.drawn ? 1u : 0u);
    }

    // Strip 0,1,2,3 over a square: triangles (0,1,2) and (2,1,3) are both clockwise on the screen.
    const std::vector<Vertex> strip{V(0, 0, kOne), V(8, 0, kOne), V(0, 8, kOne), V(8, 8, kOne)};
    for (DWORD cull : {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW}) {
        SCOPED_TRACE("strip, cull " + std::to_string(cull));
        Device d(8, 8);
        d.ScreenSpace();
        d.SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
        d.device->SetRenderState(D3DRS_CULLMODE, cull);
        d.Clear(0);
        ASSERT_EQ(d.Draw(strip, {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP), D3D_OK);
        const std::uint32_t expected = cull == D3DCULL_CW ? 0u : 1u;
        EXPECT_EQ(d.Read().At(1, 1) & 0xFFu, expected);
        EXPECT_EQ(d.Read().At(6, 6) & 0xFFu, expected);
    }
}

// Depth is 16-bit: values are stored as round(z * 65535) and compared with the device's function.
TEST(D3D8Raster, DepthTable)
{
    const D3DCOLOR red = 0xFFFF0000u, green = 0xFF00FF00u;
    struct Case {
        const char* name;
        DWORD zEnable, zWrite, zFunc;
        float firstZ, secondZ;
        D3DCOLOR expected;
    } cases[] = {
        {"nearer first wins", D3DZB_TRUE, TRUE, D3DCMP_LESSEQUAL, 0.25f, 0.75f, red},
        {"nearer second wins", D3DZB_TRUE, TRUE, D3DCMP_LESSEQUAL, 0.75f, 0.25f, green},
        {"equal passes less-equal", D3DZB_TRUE, TRUE, D3DCMP_LESSEQUAL, 0.5f, 0.5f, green},
        {"equal fails less", D3DZB_TRUE, TRUE, D3DCMP_LESS, 0.5f, 0.5f, red},
        {"same 16-bit value is equal", D3DZB_TRUE, TRUE, D3DCMP_LESSEQUAL, 0.5f, 0.5f + 4e-6f, green},
        {"next 16-bit value is farther", D3DZB_TRUE, TRUE, D3DCMP_LESSEQUAL, 0.5f, 0.5f + 2.0f / 65535, red},
        {"no depth write lets the farther draw", D3DZB_TRUE, FALSE, D3DCMP_LESSEQUAL, 0.25f, 0.75f, green},
        {"no depth test draws in order", D3DZB_FALSE, TRUE, D3DCMP_LESSEQUAL, 0.25f, 0.75f, green},
        {"greater fails against the cleared depth", D3DZB_TRUE, TRUE, D3DCMP_GREATER, 0.25f, 0.75f, 0xFF000000u},
        {"always", D3DZB_TRUE, TRUE, D3DCMP_ALWAYS, 0.25f, 0.75f, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device d(8, 8);
        d.ScreenSpace();
        d.device->SetRenderState(D3DRS_ZENABLE, c.zEnable);
        d.device->SetRenderState(D3DRS_ZWRITEENABLE, c.zWrite);
        d.device->SetRenderState(D3DRS_ZFUNC, c.zFunc);
        d.Clear(0);
        ASSERT_EQ(d.Draw({V(0, 0, red, c.firstZ), V(8, 0, red, c.firstZ), V(0, 8, red, c.firstZ), V(8, 8, red, c.firstZ)},
                         {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP),
                  D3D_OK);
        ASSERT_EQ(d.Draw({V(0, 0, green, c.secondZ), V(8, 0, green, c.secondZ), V(0, 8, green, c.secondZ),
                          V(8, 8, green, c.secondZ)},
                         {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP),
                  D3D_OK);
        EXPECT_EQ(d.Read().At(3, 3), c.expected);
    }

    // Depth varies linearly over the screen; the stored values are the rounded 16-bit depths.
    Device d(8, 8);
    d.ScreenSpace();
    d.device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d.Clear(0);
    ASSERT_EQ(d.Draw({V(0, 0, red, 0.0f), V(8, 0, red, 1.0f), V(0, 8, red, 0.0f), V(8, 8, red, 1.0f)}, {0, 1, 2, 3},
                     D3DPT_TRIANGLESTRIP),
              D3D_OK);
    const std::vector<std::uint16_t> depth = D3D8Test::ReadDepthBuffer(d.device);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(depth[3 * 8 + x], static_cast<std::uint16_t>(std::lround(x / 8.0 * 65535))) << x;
}

// Primitives are clipped against the near (z = 0) and far (z = w) planes; the cut edge is an
// ordinary edge of the rest.
TEST(D3D8Raster, NearAndFarClipping)
{
    Device d(8, 4);
    d.ScreenSpace();
    d.SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    d.Clear(0);
    // z runs from -0.5 at x = 0 to 1.5 at x = 8: visible for 2 <= x <= 6.
    ASSERT_EQ(d.Draw({V(0, 0, kOne, -0.5f), V(8, 0, kOne, 1.5f), V(0, 4, kOne, -0.5f), V(8, 4, kOne, 1.5f)},
                     {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP),
              D3D_OK);
    EXPECT_EQ(d.CountMap(), Rows({"..1111..", "..1111..", "..1111..", "..1111.."}));
}

// A floor that reaches behind the eye, seen in perspective: the part behind the near plane is cut
// away and what remains is covered once.
TEST(D3D8Raster, PerspectiveFloorCrossingTheNearPlane)
{
    const int size = 32;
    Device d(size, size);
    d.ScreenSpace();
    d.SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    // Left-handed perspective, 90 degrees, near 1, far 100.
    D3DMATRIX projection{};
    const float n = 1.0f, f = 100.0f;
    projection._11 = 1.0f;
    projection._22 = 1.0f;
    projection._33 = f / (f - n);
    projection._34 = 1.0f;
    projection._43 = -n * f / (f - n);
    d.device->SetTransform(D3DTS_PROJECTION, &projection);
    d.Clear(0);
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    const int cells = 8;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            vertices.push_back(V(-40.0f + 80.0f * i / cells, -1.0f, kOne, -10.0f + 60.0f * j / cells));
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const auto a = static_cast<std::uint16_t>(j * (cells + 1) + i);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + cells + 1);
            const auto e = static_cast<std::uint16_t>(c + 1);
            indices.insert(indices.end(), {a, b, c, b, e, c});
        }
    ASSERT_EQ(d.Draw(vertices, indices), D3D_OK);
    const D3D8Test::Image image = d.Read();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint32_t count = image.At(x, y) & 0xFFu;
            ASSERT_LE(count, 1u) << x << "," << y << "\n" << d.CountMap();
            // The floor fills the lower half (below the horizon at y = 16, down to the near plane).
            if (y >= 17 && x >= 4 && x < size - 4) {
                ASSERT_EQ(count, 1u) << x << "," << y << "\n" << d.CountMap();
            }
            if (y < 16) {
                ASSERT_EQ(count, 0u) << x << "," << y << "\n" << d.CountMap();
            }
        }
}

// Every blend factor, as source and as destination, on a target without alpha (destination alpha
// reads as one). Source (200, 100, 50) with alpha 64 over destination (40, 80, 160).
TEST(D3D8Raster, BlendFactorTable)
{
    const D3DCOLOR src = D3DCOLOR_ARGB(64, 200, 100, 50);
    const D3DCOLOR dst = D3DCOLOR_XRGB(40, 80, 160);
    struct Case {
        const char* name;
        DWORD srcBlend, destBlend;
        D3DCOLOR expected;
    } cases[] = {
        {"src ZERO", D3DBLEND_ZERO, D3DBLEND_ZERO, D3DCOLOR_XRGB(0, 0, 0)},
        {"src ONE", D3DBLEND_ONE, D3DBLEND_ZERO, D3DCOLOR_XRGB(200, 100, 50)},
        {"src DESTCOLOR", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DCOLOR_XRGB(31, 31, 31)},
        {"src INVDESTCOLOR", D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, D3DCOLOR_XRGB(169, 69, 19)},
        {"src SRCALPHA", D3DBLEND_SRCALPHA, D3DBLEND_ZERO, D3DCOLOR_XRGB(50, 25, 13)},
        {"src INVSRCALPHA", D3DBLEND_INVSRCALPHA, D3DBLEND_ZERO, D3DCOLOR_XRGB(150, 75, 37)},
        {"src DESTALPHA", D3DBLEND_DESTALPHA, D3DBLEND_ZERO, D3DCOLOR_XRGB(200, 100, 50)},
        {"src INVDESTALPHA", D3DBLEND_INVDESTALPHA, D3DBLEND_ZERO, D3DCOLOR_XRGB(0, 0, 0)},
        {"src SRCALPHASAT", D3DBLEND_SRCALPHASAT, D3DBLEND_ZERO, D3DCOLOR_XRGB(0, 0, 0)},
        {"src SRCCOLOR", D3DBLEND_SRCCOLOR, D3DBLEND_ZERO, D3DCOLOR_XRGB(157, 39, 10)},
        {"src INVSRCCOLOR", D3DBLEND_INVSRCCOLOR, D3DBLEND_ZERO, D3DCOLOR_XRGB(43, 61, 40)},
        {"dest ONE", D3DBLEND_ZERO, D3DBLEND_ONE, D3DCOLOR_XRGB(40, 80, 160)},
        {"dest DESTCOLOR", D3DBLEND_ZERO, D3DBLEND_DESTCOLOR, D3DCOLOR_XRGB(6, 25, 100)},
        {"dest INVDESTCOLOR", D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DCOLOR_XRGB(34, 55, 60)},
        {"dest SRCALPHA", D3DBLEND_ZERO, D3DBLEND_SRCALPHA, D3DCOLOR_XRGB(10, 20, 40)},
        {"dest INVSRCALPHA", D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA, D3DCOLOR_XRGB(30, 60, 120)},
        {"dest DESTALPHA", D3DBLEND_ZERO, D3DBLEND_DESTALPHA, D3DCOLOR_XRGB(40, 80, 160)},
        {"dest INVDESTALPHA", D3DBLEND_ZERO, D3DBLEND_INVDESTALPHA, D3DCOLOR_XRGB(0, 0, 0)},
        {"dest SRCALPHASAT", D3DBLEND_ZERO, D3DBLEND_SRCALPHASAT, D3DCOLOR_XRGB(0, 0, 0)},
        {"dest SRCCOLOR", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DCOLOR_XRGB(31, 31, 31)},
        {"dest INVSRCCOLOR", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, D3DCOLOR_XRGB(9, 49, 129)},
        {"alpha blending", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DCOLOR_XRGB(80, 85, 132)},
        {"additive", D3DBLEND_ONE, D3DBLEND_ONE, D3DCOLOR_XRGB(240, 180, 210)},
        {"modulate", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DCOLOR_XRGB(31, 31, 31)},
        {"out-of-range factors act as zero", 0, 14, D3DCOLOR_XRGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device d(4, 4);
        d.ScreenSpace();
        d.SetBlend(c.srcBlend, c.destBlend);
        d.Clear(dst);
        ASSERT_EQ(d.Draw({V(0, 0, src), V(4, 0, src), V(0, 4, src), V(4, 4, src)}, {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP),
                  D3D_OK);
        const D3D8Test::Image image = d.Read();
        for (UINT y = 0; y < 4; ++y)
            for (UINT x = 0; x < 4; ++x)
                ASSERT_EQ(image.At(x, y), c.expected) << std::hex << image.At(x, y);
    }

    // Sums saturate.
    Device d(4, 4);
    d.ScreenSpace();
    d.SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    d.Clear(dst);
    for (int pass = 0; pass < 2; ++pass)
        d.Draw({V(0, 0, src), V(4, 0, src), V(0, 4, src), V(4, 4, src)}, {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(d.Read().At(2, 2), D3DCOLOR_XRGB(255, 255, 255));

    // Without blending the source replaces the target.
    d.device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d.Draw({V(0, 0, src), V(4, 0, src), V(0, 4, src), V(4, 4, src)}, {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(d.Read().At(2, 2), D3DCOLOR_XRGB(200, 100, 50));
}

// Colour is interpolated with perspective correction: a quad from w = 1 (bottom, black) to w = 3
// (top, blue 255) shows at the screen's middle row the value a quarter of the way up: 63.75.
TEST(D3D8Raster, PerspectiveCorrectColour)
{
    Device d(8, 8);
    d.ScreenSpace();
    D3DMATRIX projection{};
    projection._11 = 1.0f;
    projection._22 = 1.0f;
    projection._33 = 0.5f; // z' = z / 2, w = z
    projection._34 = 1.0f;
    d.device->SetTransform(D3DTS_PROJECTION, &projection);
    d.Clear(0);
    const D3DCOLOR bottom = 0xFF000000u, top = 0xFF0000FFu;
    ASSERT_EQ(d.Draw({V(-1, -1, bottom, 1), V(1, -1, bottom, 1), V(-3, 3, top, 3), V(3, 3, top, 3)}, {0, 1, 2, 3},
                     D3DPT_TRIANGLESTRIP),
              D3D_OK);
    const D3D8Test::Image image = d.Read();
    for (UINT x = 0; x < 8; ++x)
        EXPECT_EQ(image.At(x, 4) & 0xFFu, 64u) << x;
    // Affine interpolation would give about 128 there; rows stay monotonic from top to bottom.
    for (UINT y = 1; y < 8; ++y)
        EXPECT_LE(image.At(3, y) & 0xFFu, image.At(3, y - 1) & 0xFFu);
}

// The specialised span routines give exactly the pixels and depths of the general one, over random
// triangles, colours, textures, texture matrices, depth modes and blend factors; without perspective
// and with it (each vertex's w from 1 to 3, taken from its z).
TEST(D3D8Raster, FastPathsMatchTheGeneralPath)
{
    struct Scene {
        D3D8Test::Image image;
        std::vector<std::uint16_t> depth;
    };
    auto render = [](unsigned seed, bool fast, bool perspective) {
        D3D8Test::SetFastPaths(fast);
        std::mt19937 random(seed);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        Device d(29, 23);
        d.ScreenSpace();
        if (perspective) {
            // Vertex (x w, y w, w) shows at pixel (x, y) with w = w and depth 1.5 - 1.5 / w.
            D3DMATRIX projection{};
            projection._11 = 2.0f / 29.0f;
            projection._22 = -2.0f / 23.0f;
            projection._31 = -1.0f;
            projection._32 = 1.0f;
            projection._33 = 1.5f;
            projection._34 = 1.0f;
            projection._43 = -1.5f;
            d.device->SetTransform(D3DTS_PROJECTION, &projection);
        }
        const UINT tw = pick(2) != 0 ? 8 : 6, th = pick(2) != 0 ? 4 : 5;
        IDirect3DTexture8* texture = nullptr;
        const D3DFORMAT format = pick(2) != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        EXPECT_EQ(d.device->CreateTexture(tw, th, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT lr{};
        texture->LockRect(0, &lr, nullptr, 0);
        for (UINT y = 0; y < th; ++y)
            for (UINT x = 0; x < tw; ++x) {
                const std::uint32_t c = static_cast<std::uint32_t>(random());
                std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &c, 4);
            }
        texture->UnlockRect(0);
        d.Clear(D3DCOLOR_XRGB(90, 160, 30));
        for (int draw = 0; draw < 12; ++draw) {
            const DWORD blends[] = {D3DBLEND_ZERO,        D3DBLEND_ONE,      D3DBLEND_SRCCOLOR,   D3DBLEND_INVSRCCOLOR,
                                    D3DBLEND_SRCALPHA,    D3DBLEND_INVSRCALPHA, D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR};
            const int blendKind = pick(3);
            if (blendKind == 0) {
                d.device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            } else if (blendKind == 1) {
                d.SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
            } else {
                d.SetBlend(blends[pick(8)], blends[pick(8)]);
            }
            d.device->SetRenderState(D3DRS_ZENABLE, pick(2) != 0 ? D3DZB_TRUE : D3DZB_FALSE);
            d.device->SetRenderState(D3DRS_ZWRITEENABLE, pick(2) != 0 ? TRUE : FALSE);
            d.device->SetTexture(0, pick(3) != 0 ? texture : nullptr);
            d.device->SetTextureStageState(0, D3DTSS_ALPHAOP, pick(2) != 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
            d.device->SetTextureStageState(0, D3DTSS_ADDRESSU, pick(2) != 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
            d.device->SetTextureStageState(0, D3DTSS_ADDRESSV, pick(2) != 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
            D3DMATRIX m = D3D8Fixture::Identity();
            m._11 = uniform(-2, 2);
            m._22 = uniform(-2, 2);
            m._31 = uniform(-1, 1);
            m._32 = uniform(-1, 1);
            d.device->SetTransform(D3DTS_TEXTURE0, &m);
            d.device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, pick(2) != 0 ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE);
            // The engine's other units: MODULATE with nothing bound, alpha disabled.
            d.device->SetTextureStageState(1, D3DTSS_COLOROP, pick(2) != 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
            const bool flat = pick(2) != 0;
            const D3DCOLOR flatColor = pick(2) != 0 ? 0xFFFFFFFFu : static_cast<D3DCOLOR>(random());
            std::vector<Vertex> vertices;
            for (int k = 0; k < 3; ++k)
                vertices.push_back(V(uniform(-5, 34), uniform(-5, 28), flat ? flatColor : static_cast<D3DCOLOR>(random()),
                                     uniform(0, 1), uniform(-2, 2), uniform(-2, 2)));
            if (perspective)
                for (Vertex& v : vertices) {
                    const float w = 1.0f + 2.0f * v.z;
                    v.x *= w;
                    v.y *= w;
                    v.z = w;
                }
            EXPECT_EQ(d.Draw(vertices, {0, 1, 2}), D3D_OK);
        }
        d.device->SetTexture(0, nullptr);
        texture->Release();
        Scene scene{d.Read(), D3D8Test::ReadDepthBuffer(d.device)};
        D3D8Test::SetFastPaths(true);
        return scene;
    };
    // Both builds of the four-pixel routines: SSE2, and AVX2 where the processor has it.
    for (bool wide : {false, true}) {
        if (wide && !D3D8Test::WideSpansAvailable())
            continue;
        D3D8Test::SetWideSpans(wide);
        for (bool perspective : {false, true})
            for (unsigned seed = 1; seed <= 60; ++seed) {
                const Scene fast = render(seed, true, perspective);
                const Scene general = render(seed, false, perspective);
                const char* isa = wide ? ", AVX2" : ", SSE2";
                ASSERT_EQ(fast.image.pixels, general.image.pixels)
                    << "seed " << seed << (perspective ? ", perspective" : "") << isa;
                ASSERT_EQ(fast.depth, general.depth) << "seed " << seed << (perspective ? ", perspective" : "") << isa;
            }
    }
    D3D8Test::SetWideSpans(true);
}

// Vertex lighting: emissive + ambient x global ambient + the lights' diffuse terms; alpha from the
// diffuse source. Lit geometry with no lights is black and keeps its vertex alpha.
TEST(D3D8Raster, LightingTable)
{
    const D3DCOLOR vertex = D3DCOLOR_ARGB(128, 200, 100, 50);
    struct Case {
        const char* name;
        D3DCOLOR globalAmbient;
        DWORD ambientSource;
        D3DCOLORVALUE materialAmbient;
        D3DCOLORVALUE materialEmissive;
        int light; // 0 none, 1 towards the surface, 2 from behind it
        D3DCOLOR expected;
    } cases[] = {
        {"no lights", 0, D3DMCS_MATERIAL, {1, 1, 1, 1}, {0, 0, 0, 1}, 0, D3DCOLOR_XRGB(0, 0, 0)},
        {"global ambient", D3DCOLOR_XRGB(255, 128, 0), D3DMCS_MATERIAL, {1, 1, 1, 1}, {0, 0, 0, 1}, 0,
         D3DCOLOR_XRGB(255, 128, 0)},
        {"ambient from the vertex colour", D3DCOLOR_XRGB(255, 255, 255), D3DMCS_COLOR1, {0, 0, 0, 1}, {0, 0, 0, 1}, 0,
         D3DCOLOR_XRGB(200, 100, 50)},
        {"emissive", 0, D3DMCS_MATERIAL, {0, 0, 0, 1}, {0.5f, 0, 0.25f, 1}, 0, D3DCOLOR_XRGB(128, 0, 64)},
        {"directional light facing the surface", 0, D3DMCS_MATERIAL, {0, 0, 0, 1}, {0, 0, 0, 1}, 1,
         D3DCOLOR_XRGB(200, 100, 50)},
        {"directional light from behind", 0, D3DMCS_MATERIAL, {0, 0, 0, 1}, {0, 0, 0, 1}, 2, D3DCOLOR_XRGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device d(4, 4);
        d.ScreenSpace();
        d.device->SetRenderState(D3DRS_LIGHTING, TRUE);
        d.device->SetRenderState(D3DRS_AMBIENT, c.globalAmbient);
        d.device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, c.ambientSource);
        D3DMATERIAL8 material{};
        material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
        material.Ambient = c.materialAmbient;
        material.Emissive = c.materialEmissive;
        d.device->SetMaterial(&material);
        if (c.light != 0) {
            D3DLIGHT8 light{};
            light.Type = D3DLIGHT_DIRECTIONAL;
            light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
            light.Direction = D3DVECTOR{0, 0, c.light == 1 ? 1.0f : -1.0f};
            ASSERT_EQ(d.device->SetLight(0, &light), D3D_OK);
            ASSERT_EQ(d.device->LightEnable(0, TRUE), D3D_OK);
        }
        d.Clear(0);
        const std::vector<Vertex> quad{V(0, 0, vertex), V(4, 0, vertex), V(0, 4, vertex), V(4, 4, vertex)};
        ASSERT_EQ(d.Draw(quad, {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP), D3D_OK);
        EXPECT_EQ(d.Read().At(1, 1), c.expected);
        // The vertex alpha survives lighting: white scaled by the source alpha.
        d.Clear(D3DCOLOR_XRGB(255, 255, 255));
        d.SetBlend(D3DBLEND_ZERO, D3DBLEND_SRCALPHA);
        ASSERT_EQ(d.Draw(quad, {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP), D3D_OK);
        EXPECT_EQ(d.Read().At(1, 1), D3DCOLOR_XRGB(128, 128, 128));
    }
}

// Point and spot lights with range and attenuation, and the colour-vertex switch. The light sits 1
// in front of the centre of a 4 x 4 quad, so every vertex is 3 away and sees it at a cosine of 1/3.
TEST(D3D8Raster, PointAndSpotLightsTable)
{
    struct Case {
        const char* name;
        D3DLIGHTTYPE type;
        float range;
        float attenuation0, attenuation1;
        float theta, phi; // cone angles of a spot light
        BOOL colorVertex;
        D3DCOLOR expected;
        int expectedAlpha;
    } cases[] = {
        {"point light", D3DLIGHT_POINT, 10, 1, 0, 0, 0, TRUE, D3DCOLOR_XRGB(51, 51, 51), 128},
        {"point light out of range", D3DLIGHT_POINT, 2.9f, 1, 0, 0, 0, TRUE, D3DCOLOR_XRGB(0, 0, 0), 128},
        {"linear attenuation", D3DLIGHT_POINT, 10, 0, 0.5f, 0, 0, TRUE, D3DCOLOR_XRGB(34, 34, 34), 128},
        {"inside the spot's inner cone", D3DLIGHT_SPOT, 10, 1, 0, 2.5f, 2.8f, TRUE, D3DCOLOR_XRGB(51, 51, 51), 128},
        {"outside the spot's outer cone", D3DLIGHT_SPOT, 10, 1, 0, 1.0f, 1.5f, TRUE, D3DCOLOR_XRGB(0, 0, 0), 128},
        // Without colour vertex the material's diffuse (green, alpha 0.25) replaces the vertex colour.
        {"material colours without colour vertex", D3DLIGHT_POINT, 10, 1, 0, 0, 0, FALSE, D3DCOLOR_XRGB(0, 51, 0), 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device d(4, 4);
        d.ScreenSpace();
        d.device->SetRenderState(D3DRS_LIGHTING, TRUE);
        d.device->SetRenderState(D3DRS_COLORVERTEX, c.colorVertex);
        D3DMATERIAL8 material{};
        material.Diffuse = D3DCOLORVALUE{0, 1, 0, 0.25f};
        d.device->SetMaterial(&material);
        D3DLIGHT8 light{};
        light.Type = c.type;
        light.Diffuse = D3DCOLORVALUE{0.6f, 0.6f, 0.6f, 1};
        light.Position = D3DVECTOR{2, 2, -0.5f};
        light.Direction = D3DVECTOR{0, 0, 1};
        light.Range = c.range;
        light.Attenuation0 = c.attenuation0;
        light.Attenuation1 = c.attenuation1;
        light.Theta = c.theta;
        light.Phi = c.phi;
        light.Falloff = 1;
        ASSERT_EQ(d.device->SetLight(0, &light), D3D_OK);
        ASSERT_EQ(d.device->LightEnable(0, TRUE), D3D_OK);
        const D3DCOLOR vertex = D3DCOLOR_ARGB(128, 255, 255, 255);
        const std::vector<Vertex> quad{V(0, 0, vertex), V(4, 0, vertex), V(0, 4, vertex), V(4, 4, vertex)};
        d.Clear(0);
        ASSERT_EQ(d.Draw(quad, {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP), D3D_OK);
        EXPECT_EQ(d.Read().At(1, 2), c.expected);
        d.Clear(D3DCOLOR_XRGB(255, 255, 255));
        d.SetBlend(D3DBLEND_ZERO, D3DBLEND_SRCALPHA);
        ASSERT_EQ(d.Draw(quad, {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP), D3D_OK);
        EXPECT_EQ(d.Read().At(1, 2), D3DCOLOR_XRGB(c.expectedAlpha, c.expectedAlpha, c.expectedAlpha));
    }
}

// Normals go through the inverse transpose of the world matrix: stretching depth by 2 halves a
// normal along it (the light then counts half), unless normals are normalised.
TEST(D3D8Raster, NormalsFollowTheInverseTransposeOfTheWorld)
{
    for (const BOOL normalize : {FALSE, TRUE}) {
        SCOPED_TRACE(normalize);
        Device d(4, 4);
        d.ScreenSpace();
        D3DMATRIX world = D3D8Fixture::Identity();
        world._33 = 2;
        d.device->SetTransform(D3DTS_WORLD, &world);
        d.device->SetRenderState(D3DRS_LIGHTING, TRUE);
        d.device->SetRenderState(D3DRS_NORMALIZENORMALS, normalize);
        D3DMATERIAL8 material{};
        material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
        d.device->SetMaterial(&material);
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = D3DCOLORVALUE{0.8f, 0.8f, 0.8f, 1};
        light.Direction = D3DVECTOR{0, 0, 1};
        ASSERT_EQ(d.device->SetLight(0, &light), D3D_OK);
        ASSERT_EQ(d.device->LightEnable(0, TRUE), D3D_OK);
        const D3DCOLOR white = 0xFFFFFFFFu;
        d.Clear(0);
        ASSERT_EQ(d.Draw({V(0, 0, white, 0.25f), V(4, 0, white, 0.25f), V(0, 4, white, 0.25f), V(4, 4, white, 0.25f)},
                         {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP),
                  D3D_OK);
        EXPECT_EQ(d.Read().At(1, 1), normalize ? D3DCOLOR_XRGB(204, 204, 204) : D3DCOLOR_XRGB(102, 102, 102));
    }
}

// Vertex data comes from files: non-finite and huge coordinates, degenerate and enormous triangles
// and extreme texture coordinates draw what they can and never read or write outside the buffers.
TEST(D3D8Raster, HostileVerticesAreSafe)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = 3.0e38f;
    const std::vector<std::vector<Vertex>> triangles = {
        {V(nan, 0, kOne), V(4, 0, kOne), V(0, 4, kOne)},
        {V(inf, 0, kOne), V(4, 0, kOne), V(0, 4, kOne)},
        {V(big, 0, kOne), V(-big, big, kOne), V(0, -big, kOne)},
        {V(1e7f, -1e7f, kOne), V(1e7f, 1e7f, kOne), V(-1e7f, 0, kOne)},
        {V(2, 2, kOne), V(2, 2, kOne), V(2, 2, kOne)},
        {V(0, 0, kOne), V(1e-3f, 8, kOne), V(0, 8, kOne)},
        {V(0, 0, kOne, 0.5f, big, -big), V(8, 0, kOne, 0.5f, nan, inf), V(0, 8, kOne, 0.5f, -inf, 1e30f)},
        {V(0, 0, kOne, 0.5f), V(8, 0, kOne, big), V(0, 8, kOne, -big)},
    };
    Device d(8, 8);
    d.ScreenSpace();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(d.device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    d.device->SetTexture(0, texture);
    d.device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d.SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    for (int perspective = 0; perspective < 2; ++perspective) {
        if (perspective != 0) {
            D3DMATRIX projection = D3D8Fixture::ScreenProjection(8, 8);
            projection._34 = 0.1f; // w depends on z
            d.device->SetTransform(D3DTS_PROJECTION, &projection);
        }
        for (const auto& t : triangles) {
            d.Clear(0);
            EXPECT_EQ(d.Draw(t, {0, 1, 2}), D3D_OK);
            for (std::uint32_t p : d.Read().pixels)
                EXPECT_LE(p & 0xFFu, 1u);
        }
    }
    d.device->SetTexture(0, nullptr);
    texture->Release();
}

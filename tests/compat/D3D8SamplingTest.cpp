// Texture sampling of the software device: bilinear weights with wrap and clamp, the texture matrix,
// the mip level chosen per triangle, and the fast span routines against the general one.

#include "compat/support/D3D8Fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using D3D8Fixture::Device;
using D3D8Fixture::V;
using D3D8Fixture::Vertex;

namespace {

IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, UINT w, UINT h, UINT levels,
                               const std::vector<std::vector<D3DCOLOR>>& texelsPerLevel)
{
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(w, h, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    for (UINT level = 0; level < texelsPerLevel.size(); ++level) {
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(texture->LockRect(level, &lr, nullptr, 0), D3D_OK);
        const UINT lw = std::max(1u, w >> level);
        const auto& texels = texelsPerLevel[level];
        for (std::size_t i = 0; i < texels.size(); ++i)
            std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + (i / lw) * lr.Pitch + (i % lw) * 4, &texels[i], 4);
        texture->UnlockRect(level);
    }
    return texture;
}

void SetFilter(IDirect3DDevice8* device, DWORD mag, DWORD min, DWORD mip)
{
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, mag);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, min);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, mip);
}

// An axis-aligned quad from (x0, y0) to (x1, y1) with texture coordinates u0..u1, v0..v1.
std::vector<Vertex> Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                         D3DCOLOR color = 0xFFFFFFFFu)
{
    return {V(x0, y0, color, 0.5f, u0, v0), V(x1, y0, color, 0.5f, u1, v0), V(x0, y1, color, 0.5f, u0, v1),
            V(x1, y1, color, 0.5f, u1, v1)};
}

std::uint32_t Grey(std::uint32_t g)
{
    return 0xFF000000u | g << 16 | g << 8 | g;
}

} // namespace

// Bilinear filtering weighs the four texels around the sample point in 1/256 steps (down the columns
// first, then across, each step rounded down after adding a half); wrap takes the neighbour across the edge, clamp the edge texel.
// Anisotropic filtering samples as bilinear.
TEST(D3D8Sampling, BilinearWeightsWithWrapAndClamp)
{
    // A black and a white texel; u from 0 to 1 over 8 pixels, so pixel x samples texel coordinate
    // x / 4, that is x / 4 - 1/2 from the first texel's centre.
    struct Case {
        DWORD filter;
        DWORD address;
        std::uint32_t expected[8];
    } cases[] = {
        {D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, {0, 0, 0, 64, 128, 191, 255, 255}},
        {D3DTEXF_LINEAR, D3DTADDRESS_WRAP, {128, 64, 0, 64, 128, 191, 255, 191}},
        {D3DTEXF_ANISOTROPIC, D3DTADDRESS_WRAP, {128, 64, 0, 64, 128, 191, 255, 191}},
        {D3DTEXF_POINT, D3DTADDRESS_WRAP, {0, 0, 0, 0, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << " address " << c.address);
        for (bool fast : {true, false}) {
            D3D8Test::SetFastPaths(fast);
            Device d(8, 2);
            d.ScreenSpace();
            IDirect3DTexture8* texture = MakeTexture(d.device, 2, 1, 1, {{0xFF000000u, 0xFFFFFFFFu}});
            d.device->SetTexture(0, texture);
            SetFilter(d.device, c.filter, c.filter, D3DTEXF_NONE);
            d.device->SetTextureStageState(0, D3DTSS_ADDRESSU, c.address);
            d.device->SetTextureStageState(0, D3DTSS_ADDRESSV, c.address);
            d.Clear(0xFF123456u);
            ASSERT_EQ(d.Draw(Quad(0, 0, 8, 2, 0, 0, 1, 0), {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP), D3D_OK);
            for (UINT x = 0; x < 8; ++x)
                EXPECT_EQ(d.Read().At(x, 0), Grey(c.expected[x])) << "pixel " << x << (fast ? " fast" : " general");
            d.device->SetTexture(0, nullptr);
            texture->Release();
        }
    }
    D3D8Test::SetFastPaths(true);

    // In two dimensions: the point between four texels.
    Device d(2, 2);
    d.ScreenSpace();
    IDirect3DTexture8* texture =
        MakeTexture(d.device, 2, 2, 1, {{0xFF402000u, 0xFFC0A0FFu, 0xFF000000u, 0xFFFFFFFFu}});
    d.device->SetTexture(0, texture);
    SetFilter(d.device, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_NONE);
    d.Clear(0);
    // Pixel (0, 0) samples u = v = 0.5.
    ASSERT_EQ(d.Draw(Quad(0, 0, 1, 1, 0.5f, 0.5f, 1.0f, 1.0f), {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP), D3D_OK);
    // Left column: (32, 16, 0); right column: (224, 208, 255); between them: (128, 112, 128).
    EXPECT_EQ(d.Read().At(0, 0), 0xFF807080u);
    d.device->SetTexture(0, nullptr);
    texture->Release();
}

// The unit's texture matrix maps (u, v, 1) with its third row as the translation, as the engine sets
// scale and offset; with transforms disabled the coordinates pass unchanged.
TEST(D3D8Sampling, TextureMatrixScalesAndOffsets)
{
    Device d(4, 1);
    d.ScreenSpace();
    std::vector<D3DCOLOR> texels;
    for (std::uint32_t i = 0; i < 8; ++i)
        texels.push_back(0xFF000000u | (i * 30) << 16 | (i < 4 ? 0u : 200u));
    IDirect3DTexture8* texture = MakeTexture(d.device, 4, 2, 1, {texels});
    d.device->SetTexture(0, texture);
    D3DMATRIX m = D3D8Fixture::Identity();
    m._11 = 0.5f;
    m._22 = 1.0f;
    m._31 = 0.5f;
    m._32 = 0.5f;
    d.device->SetTransform(D3DTS_TEXTURE0, &m);
    auto row = [&](DWORD flags) {
        d.device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, flags);
        d.Clear(0);
        EXPECT_EQ(d.Draw(Quad(0, 0, 4, 1, 0, 0, 1, 0), {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP), D3D_OK);
        std::vector<D3DCOLOR> out;
        for (UINT x = 0; x < 4; ++x)
            out.push_back(d.Read().At(x, 0));
        return out;
    };
    // u' = u / 2 + 1/2 and v' = v + 1/2: texels 2, 2, 3, 3 of the second row.
    EXPECT_EQ(row(D3DTTFF_COUNT2), (std::vector<D3DCOLOR>{texels[6], texels[6], texels[7], texels[7]}));
    EXPECT_EQ(row(D3DTTFF_DISABLE), (std::vector<D3DCOLOR>{texels[0], texels[1], texels[2], texels[3]}));
    d.device->SetTexture(0, nullptr);
    texture->Release();
}

// Each triangle samples the level matching its texels per pixel: an 8 x 8 texture with a solid colour
// per level drawn at 16, 8, 4, 2 and 1 pixels shows levels 0, 0, 1, 2 and 3 with the point mip filter;
// without a mip filter always level 0; the linear mip filter mixes the two nearest levels.
TEST(D3D8Sampling, MipLevelChosenPerTriangle)
{
    const D3DCOLOR colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    std::vector<std::vector<D3DCOLOR>> levels;
    for (UINT level = 0; level < 4; ++level)
        levels.emplace_back(static_cast<std::size_t>(64 >> (2 * level)), colours[level]);
    struct Case {
        float size; // pixels covered by the whole texture
        DWORD mipFilter;
        DWORD minFilter;
        int expectedLevel;
    } cases[] = {
        {16, D3DTEXF_POINT, D3DTEXF_POINT, 0}, {8, D3DTEXF_POINT, D3DTEXF_POINT, 0},
        {4, D3DTEXF_POINT, D3DTEXF_POINT, 1},  {2, D3DTEXF_POINT, D3DTEXF_LINEAR, 2},
        {1, D3DTEXF_POINT, D3DTEXF_POINT, 3},  {2, D3DTEXF_NONE, D3DTEXF_POINT, 0},
        {3, D3DTEXF_POINT, D3DTEXF_POINT, 1}, // 8 / 3 texels per pixel: level of detail 1.4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " mip filter " << c.mipFilter);
        Device d(16, 16);
        d.ScreenSpace();
        IDirect3DTexture8* texture = MakeTexture(d.device, 8, 8, 0, levels);
        d.device->SetTexture(0, texture);
        SetFilter(d.device, D3DTEXF_POINT, c.minFilter, c.mipFilter);
        d.Clear(0);
        ASSERT_EQ(d.Draw(Quad(0, 0, c.size, c.size, 0, 0, 1, 1), {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP), D3D_OK);
        EXPECT_EQ(d.Read().At(0, 0), colours[c.expectedLevel]);
        d.device->SetTexture(0, nullptr);
        texture->Release();
    }

    // Level of detail 1.5 (8 texels x 2^1.5 / 8 over 8 pixels): half of level 1 and half of level 2.
    Device d(8, 8);
    d.ScreenSpace();
    IDirect3DTexture8* texture = MakeTexture(d.device, 8, 8, 0, levels);
    d.device->SetTexture(0, texture);
    SetFilter(d.device, D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_LINEAR);
    d.Clear(0);
    const float range = 2.8284271f;
    ASSERT_EQ(d.Draw(Quad(0, 0, 8, 8, 0, 0, range, range), {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP), D3D_OK);
    const D3DCOLOR mixed = d.Read().At(3, 3);
    EXPECT_EQ(mixed >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 255u), 128, 1);
    EXPECT_NEAR(static_cast<int>(mixed & 255u), 128, 1);
    EXPECT_EQ((mixed >> 16) & 255u, 0u);
    d.device->SetTexture(0, nullptr);
    texture->Release();
}

// The specialised span routines (four pixels at a time) give exactly the general routine's pixels over
// random triangles and quads (1:1 and scaled): point and bilinear filtering, mip levels, wrap and clamp over sizes that
// are powers of two and others, texel-exact 1:1 quads, flat, white and varying colours, the alpha
// operation on and off, and the blend modes; over random texels and over opaque and clear patches.
TEST(D3D8Sampling, FastPathsMatchTheGeneralPathWhenFiltering)
{
    auto render = [](unsigned seed, bool fast) {
        D3D8Test::SetFastPaths(fast);
        std::mt19937 random(seed);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        Device d(61, 37);
        d.ScreenSpace();
        const UINT tw = pick(2) != 0 ? 16 : 13, th = pick(2) != 0 ? 8 : 7;
        IDirect3DTexture8* texture = nullptr;
        const D3DFORMAT format = pick(2) != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        EXPECT_EQ(d.device->CreateTexture(tw, th, 0, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            UINT lw = 0, lh = 0;
            D3D8Test::GetLevelSize(texture, level, &lw, &lh);
            D3DLOCKED_RECT lr{};
            texture->LockRect(level, &lr, nullptr, 0);
            for (UINT y = 0; y < lh; ++y)
                for (UINT x = 0; x < lw; ++x) {
                    std::uint32_t c = static_cast<std::uint32_t>(random());
                    // A picture of opaque and clear patches (a sprite), where blending keeps or skips
                    // whole groups of pixels.
                    if (seed % 3 == 0)
                        c = (c & 0x00FFFFFFu) | ((x / 3 + y / 2) % 3 == 0 ? 0u : 0xFF000000u);
                    std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &c, 4);
                }
            texture->UnlockRect(level);
        }
        d.Clear(D3DCOLOR_XRGB(90, 160, 30));
        for (int draw = 0; draw < 14; ++draw) {
            const int blendKind = pick(3);
            if (blendKind == 0)
                d.device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            else if (blendKind == 1)
                d.SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
            else
                d.SetBlend(D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR);
            d.device->SetRenderState(D3DRS_ZENABLE, pick(4) == 0 ? D3DZB_TRUE : D3DZB_FALSE);
            d.device->SetTexture(0, pick(6) != 0 ? texture : nullptr);
            d.device->SetTextureStageState(0, D3DTSS_ALPHAOP, pick(2) != 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
            d.device->SetTextureStageState(0, D3DTSS_ADDRESSU, pick(2) != 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
            d.device->SetTextureStageState(0, D3DTSS_ADDRESSV, pick(2) != 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
            const DWORD filters[] = {D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC};
            SetFilter(d.device, filters[pick(3)], filters[pick(3)], static_cast<DWORD>(pick(2) != 0 ? 0 : 1 + pick(2)));
            const int colourKind = pick(3);
            const D3DCOLOR flat = colourKind == 0 ? 0xFFFFFFFFu : static_cast<D3DCOLOR>(random());
            auto colour = [&] { return colourKind == 2 ? static_cast<D3DCOLOR>(random()) : flat; };
            std::vector<Vertex> vertices;
            if (pick(2) != 0) {
                // A quad at whole pixels showing texels 1:1 from a whole texel offset, with the half-texel shift.
                const float x0 = static_cast<float>(pick(50) - 5), y0 = static_cast<float>(pick(30) - 5);
                const float w = static_cast<float>(4 + pick(40)), h = static_cast<float>(1 + pick(20));
                const float u0 = (static_cast<float>(pick(20)) - 6.0f + 0.5f) / tw;
                const float v0 = (static_cast<float>(pick(10)) - 3.0f + 0.5f) / th;
                const D3DCOLOR c = colour();
                // Half of them scaled (texels per pixel other than one).
                const float su = pick(2) != 0 ? 1.0f : uniform(0.3f, 2.5f);
                const float sv = pick(2) != 0 ? 1.0f : uniform(0.3f, 2.5f);
                const float u1 = u0 + w * su / tw, v1 = v0 + h * sv / th;
                vertices = {V(x0, y0, c, 0.5f, u0, v0), V(x0 + w, y0, c, 0.5f, u1, v0), V(x0, y0 + h, c, 0.5f, u0, v1),
                            V(x0 + w, y0 + h, c, 0.5f, u1, v1)};
                EXPECT_EQ(d.Draw(vertices, {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP), D3D_OK);
            } else {
                for (int k = 0; k < 3; ++k)
                    vertices.push_back(
                        V(uniform(-8, 69), uniform(-8, 45), colour(), uniform(0, 1), uniform(-3, 3), uniform(-3, 3)));
                EXPECT_EQ(d.Draw(vertices, {0, 1, 2}), D3D_OK);
            }
        }
        d.device->SetTexture(0, nullptr);
        texture->Release();
        D3D8Test::SetFastPaths(true);
        return d.Read();
    };
    // Both builds of the four-pixel routines: SSE2, and AVX2 where the processor has it.
    for (bool wide : {false, true}) {
        if (wide && !D3D8Test::WideSpansAvailable())
            continue;
        D3D8Test::SetWideSpans(wide);
        for (unsigned seed = 1; seed <= 80; ++seed) {
            const D3D8Test::Image fast = render(seed, true);
            const D3D8Test::Image general = render(seed, false);
            ASSERT_EQ(fast.pixels, general.pixels) << "seed " << seed << (wide ? ", AVX2" : ", SSE2");
        }
    }
    D3D8Test::SetWideSpans(true);
}

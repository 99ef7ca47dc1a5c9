// Managed textures of the software device: levels, pitches, locking, block-compressed data, and
// texel-exact drawing with the engine's half-texel shift.

#include "compat/support/D3D8Fixture.h"

#include <gtest/gtest.h>

#include <cstring>

using D3D8Fixture::Device;
using D3D8Fixture::V;

namespace {

// Writes one 32-bit colour at column x, row y of a locked level. Rows are stepped by the returned
// Pitch rather than by width times four, so it also works inside a sub-rectangle lock. It assumes
// a four-byte format. For example, with Pitch 64, texel (3, 2) lands 2 * 64 + 3 * 4 = 140 bytes
// past pBits.
void WriteTexel(const D3DLOCKED_RECT& lr, UINT x, UINT y, D3DCOLOR c)
{
    // y is widened to size_t before the multiply, so the row offset is computed in size_t rather
    // than in 32-bit unsigned arithmetic.
    std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + static_cast<std::size_t>(y) * lr.Pitch + x * 4, &c, 4);
}

} // namespace

// Each case creates a managed texture and checks the level count, the pitch of level 0, and the
// size and pitch of the last level. Levels 0 asks for a full chain: 64x16 halves to 32x8, 16x4,
// 8x2, 4x1, 2x1 and 1x1, which is 7 levels with height held at 1. A request for 20 levels on 8x8
// stops at 1x1 after 4 levels. With 3 levels, 64x16 ends at 16x4, whose pitch is 16 * 4 = 64.
TEST(D3D8Texture, LevelsAndPitches)
{
    Device d(4, 4);
    // For DXT formats, pitch0 and lastPitch count one row of 4x4 blocks: 12 wide DXT3 is 3 blocks
    // of 16 bytes, so 48.
    struct Case {
        UINT width, height, levels;
        D3DFORMAT format;
        UINT expectedLevels;
        INT pitch0;
        UINT lastWidth, lastHeight;
        INT lastPitch;
    } cases[] = {
        {64, 16, 0, D3DFMT_A8R8G8B8, 7, 256, 1, 1, 4},
        {64, 16, 3, D3DFMT_X8R8G8B8, 3, 256, 16, 4, 64},
        {8, 8, 20, D3DFMT_A8R8G8B8, 4, 32, 1, 1, 4},
        {16, 8, 0, D3DFMT_DXT1, 5, 32, 1, 1, 8},  // 4 blocks of 8 bytes; small levels keep one block
        {16, 8, 0, D3DFMT_DXT5, 5, 64, 1, 1, 16}, // 16-byte blocks
        {12, 4, 1, D3DFMT_DXT3, 1, 48, 12, 4, 48},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case's size and numeric format.
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " format " + std::to_string(c.format));
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(d.device->CreateTexture(c.width, c.height, c.levels, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
        ASSERT_EQ(texture->GetLevelCount(), c.expectedLevels);
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
        EXPECT_EQ(lr.Pitch, c.pitch0);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        // expectedLevels is at least 1 in every case, so last never wraps.
        const UINT last = c.expectedLevels - 1;
        UINT w = 0, h = 0;
        D3D8Test::GetLevelSize(texture, last, &w, &h);
        EXPECT_EQ(w, c.lastWidth);
        EXPECT_EQ(h, c.lastHeight);
        ASSERT_EQ(texture->LockRect(last, &lr, nullptr, 0), D3D_OK);
        EXPECT_EQ(lr.Pitch, c.lastPitch);
        ASSERT_EQ(texture->UnlockRect(last), D3D_OK);
        texture->Release();
    }
}

// The configured limits of 256 by 128 must be installed before the Device is created. Within those
// limits, a width of 512 and a height of 256 are refused, as are a zero width, R5G6B5 and the
// default pool. Every refusal leaves the out pointer null.
TEST(D3D8Texture, CreationAndLockingErrors)
{
    D3D8Test::Config config;
    config.maxTextureWidth = 256;
    config.maxTextureHeight = 128;
    D3D8Test::SetConfig(config);
    {
        Device d(4, 4);
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(d.device->CreateTexture(512, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
                  D3DERR_INVALIDCALL);
        EXPECT_EQ(d.device->CreateTexture(16, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
                  D3DERR_INVALIDCALL);
        EXPECT_EQ(d.device->CreateTexture(0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
        EXPECT_EQ(d.device->CreateTexture(16, 16, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
        EXPECT_EQ(d.device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture), D3DERR_INVALIDCALL);
        EXPECT_EQ(texture, nullptr);

        ASSERT_EQ(d.device->CreateTexture(16, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT lr{};
        // A two-level texture has levels 0 and 1 only, and level 0 has not been locked yet, so
        // both calls fail.
        EXPECT_EQ(texture->LockRect(2, &lr, nullptr, 0), D3DERR_INVALIDCALL);
        EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
        // The right edge 17 is past the 16-texel width, since RECT right is exclusive.
        const RECT outside{0, 0, 17, 8};
        EXPECT_EQ(texture->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
        ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
        auto* base = static_cast<std::uint8_t*>(lr.pBits);
        // A second lock of the same level is refused while the first is held.
        EXPECT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL); // already locked
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        const RECT part{3, 2, 5, 4};
        ASSERT_EQ(texture->LockRect(0, &lr, &part, 0), D3D_OK);
        // A sub-rectangle lock points into the same storage at the rectangle's corner: the pitch
        // is 16 * 4 = 64, so (3, 2) is 2 * 64 + 3 * 4 = 140 bytes past the full-lock base.
        EXPECT_EQ(static_cast<std::uint8_t*>(lr.pBits), base + 2 * 64 + 3 * 4);
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        texture->Release();

        // Block-compressed rectangles start on a block.
        ASSERT_EQ(d.device->CreateTexture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), D3D_OK);
        // The left edge 2 is not a multiple of the 4-texel block width.
        const RECT unaligned{2, 0, 8, 4};
        EXPECT_EQ(texture->LockRect(0, &lr, &unaligned, 0), D3DERR_INVALIDCALL);
        // The rectangle (4, 8) is block column 1, block row 2. A 16-wide DXT1 level has 4 blocks
        // of 8 bytes per block row, a pitch of 32, so the expected offset is 2 * 32 + 1 * 8 = 72.
        const RECT block{4, 8, 8, 12};
        ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
        base = static_cast<std::uint8_t*>(lr.pBits);
        texture->UnlockRect(0);
        ASSERT_EQ(texture->LockRect(0, &lr, &block, 0), D3D_OK);
        EXPECT_EQ(static_cast<std::uint8_t*>(lr.pBits), base + 2 * 32 + 8);
        texture->UnlockRect(0);
        texture->Release();
    }
    // Restores the default limits for the tests that follow.
    D3D8Test::ResetConfig();
}

// The engine draws a picture 1:1 with an orthographic camera and moves the texture coordinates by
// half a texel (+0.5 / width in u, -0.5 / height in v, through the texture matrix). Every pixel
// then samples the centre of its own texel. Row 0 of the level is the picture's bottom line.
TEST(D3D8Texture, HalfTexelShiftReproducesTexelsExactly)
{
    // Both four-byte formats are run. X8R8G8B8 texels are written with their top byte cleared, so
    // reading them as opaque comes from the format and not from the stored byte.
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
        SCOPED_TRACE(format);
        const UINT tw = 16, th = 8;
        Device d(tw, th);
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(d.device->CreateTexture(tw, th, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
        // Gives every texel a distinct colour that stays within each channel: x * 15 is at most
        // 225, y * 31 is at most 217 for th = 8, and blue is masked to eight bits.
        auto texel = [](UINT x, UINT y) { return D3DCOLOR_ARGB(255, x * 15, y * 31, (x * 7 + y * 13) & 255); };
        for (UINT y = 0; y < th; ++y)
            for (UINT x = 0; x < tw; ++x)
                WriteTexel(lr, x, y, texel(x, y) & (format == D3DFMT_X8R8G8B8 ? 0x00FFFFFFu : 0xFFFFFFFFu));
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

        // The GUI camera's device projection: orthographic over (0, 0)-(tw, th), near 1500, far -1500.
        D3DMATRIX projection{};
        // x' = 2x / tw - 1 and y' = 2y / th - 1 map 0..tw and 0..th onto -1..1. z' = z / 3000 +
        // 0.5 puts a vertex depth of 0 at 0.5, inside the 0..1 depth range.
        projection._11 = 2.0f / tw;
        projection._22 = 2.0f / th;
        projection._33 = 1.0f / 3000.0f;
        projection._41 = -1.0f;
        projection._42 = -1.0f;
        projection._43 = 0.5f;
        projection._44 = 1.0f;
        d.ScreenSpace();
        d.device->SetTransform(D3DTS_PROJECTION, &projection);
        d.device->SetTexture(0, texture);
        D3DMATRIX shift = D3D8Fixture::Identity();
        // With the default texture stage set-up, row 3 of the texture matrix acts as the offset
        // added to (u, v). Here that is 0.5 / 16 = 0.03125 in u and -0.5 / 8 = -0.0625 in v.
        shift._31 = 0.5f / tw;
        shift._32 = -0.5f / th;
        d.device->SetTransform(D3DTS_TEXTURE0, &shift);
        // Without COUNT2, the texture matrix is not applied and the shift has no effect.
        d.device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        // Blending keeps the test honest about alpha: X8R8G8B8 texels read as opaque.
        d.SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        d.Clear(0);
        const D3DCOLOR white = 0xFFFFFFFFu;
        // y = th maps to the top of the target and carries v = 1, so pixel row 0 reads level row
        // th - 1. Samples are taken at whole pixel positions. Pixel (0, 0) therefore gets u = 0.5
        // / 16 and v = 1 - 0.5 / 8, the centres of texel column 0 and row 7.
        ASSERT_EQ(d.Draw({V(0, th, white, 0, 0, 1), V(tw, th, white, 0, 1, 1), V(0, 0, white, 0, 0, 0),
                          V(tw, 0, white, 0, 1, 0)},
                         {0, 1, 2, 1, 3, 2}),
                  D3D_OK);
        const D3D8Test::Image image = d.Read();
        for (UINT y = 0; y < th; ++y)
            for (UINT x = 0; x < tw; ++x)
                ASSERT_EQ(image.At(x, y), texel(x, th - 1 - y)) << x << "," << y;
        // The texture is unbound before Release, so the device holds no pointer to the freed
        // texture.
        d.device->SetTexture(0, nullptr);
        texture->Release();
    }
}

// Wrap repeats the texture, clamp holds the edge texels; the diffuse colour modulates the texel.
TEST(D3D8Texture, AddressModesAndModulation)
{
    // The 2x1 texture holds red in texel 0 and green in texel 1, so the sampled texel index is
    // floor(2u).
    Device d(8, 2);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(d.device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
    WriteTexel(lr, 0, 0, 0xFFFF0000u);
    WriteTexel(lr, 1, 0, 0xFF00FF00u);
    texture->UnlockRect(0);
    d.ScreenSpace();
    d.device->SetTexture(0, texture);
    // u from -1 to 3 over 8 pixels: pixel x samples u = x / 2 - 1 + 1/4 (a quarter texel in).
    auto draw = [&](DWORD address, D3DCOLOR diffuse) {
        d.device->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
        d.Clear(0);
        // u runs linearly from -0.875 at x = 0 to 3.125 at x = 8, so whole pixel x samples u = x /
        // 2 - 0.875.
        return d.Draw({V(0, 0, diffuse, 0.5f, -1.0f + 0.125f, 0), V(8, 0, diffuse, 0.5f, 3.0f + 0.125f, 0),
                       V(0, 2, diffuse, 0.5f, -1.0f + 0.125f, 0), V(8, 2, diffuse, 0.5f, 3.0f + 0.125f, 0)},
                      {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP);
    };
    const D3DCOLOR r = 0xFFFF0000u, g = 0xFF00FF00u;
    ASSERT_EQ(draw(D3DTADDRESS_WRAP, 0xFFFFFFFFu), D3D_OK);
    std::vector<D3DCOLOR> row;
    for (UINT x = 0; x < 8; ++x)
        row.push_back(d.Read().At(x, 1));
    // With wrap, x = 1 gives u = -0.375, which wraps to 0.625, so texel 1 (green). x = 2 gives
    // 0.125, so texel 0 (red).
    EXPECT_EQ(row, (std::vector<D3DCOLOR>{r, g, r, g, r, g, r, g}));
    ASSERT_EQ(draw(D3DTADDRESS_CLAMP, 0xFFFFFFFFu), D3D_OK);
    row.clear();
    for (UINT x = 0; x < 8; ++x)
        row.push_back(d.Read().At(x, 1));
    // With clamp, x = 0 and 1 (u below 0) hold texel 0. x = 2 (u = 0.125) is red and x = 3 (u =
    // 0.625) is green. From x = 4 on, u is at least 1.125 and is held at texel 1.
    EXPECT_EQ(row, (std::vector<D3DCOLOR>{r, r, r, g, g, g, g, g}));
    ASSERT_EQ(draw(D3DTADDRESS_CLAMP, D3DCOLOR_XRGB(128, 64, 255)), D3D_OK);
    // Modulation multiplies per channel: diffuse (128, 64, 255) times red gives (128, 0, 0), and
    // times green gives (0, 64, 0).
    EXPECT_EQ(d.Read().At(0, 0), D3DCOLOR_XRGB(128, 0, 0));
    EXPECT_EQ(d.Read().At(7, 0), D3DCOLOR_XRGB(0, 64, 0));
    d.device->SetTexture(0, nullptr);
    texture->Release();
}

// A DXT1 block and a DXT5 block decode at unlock and draw as their texels.
TEST(D3D8Texture, CompressedBlocksDecode)
{
    // Each case writes exactly one block into a 4x4 texture, checks the first row's colours in one
    // draw, then checks their alphas in a second draw.
    struct Case {
        D3DFORMAT format;
        std::vector<std::uint8_t> block;
        D3DCOLOR expected[4]; // texels (0,0), (1,0), (2,0), (3,0)
    } cases[] = {
        // Colours 0xF800 (red) and 0x001F (blue), indices 0, 1, 2, 3 in the first row.
        {D3DFMT_DXT1,
         {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00},
         {0xFFFF0000u, 0xFF0000FFu, 0xFFAA0055u, 0xFF5500AAu}},
        // c0 < c1: three colours and transparent black.
        {D3DFMT_DXT1,
         {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00},
         {0xFF0000FFu, 0xFFFF0000u, 0xFF7F007Fu, 0x00000000u}},
        // DXT5: alphas 255 and 0 (eight-step mode) with indices 0, 1, 2, 7; colour white throughout.
        {D3DFMT_DXT5,
         {0xFF, 0x00, 0x88, 0x0E, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00},
         {0xFFFFFFFFu, 0x00FFFFFFu, 0xDAFFFFFFu, 0x24FFFFFFu}},
        // DXT3: explicit alpha nibbles 0, 15, 15, 8 (low nibble first) over white.
        {D3DFMT_DXT3,
         {0xF0, 0x8F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {0x00FFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x88FFFFFFu}},
        // DXT4 stays premultiplied: colour 0x4208 (66, 65, 66) at alpha 128 is not divided back.
        {D3DFMT_DXT4,
         {0x80, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x42, 0x08, 0x42, 0x00, 0x00, 0x00, 0x00},
         {0x80424142u, 0x80424142u, 0x80424142u, 0x80424142u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Device d(4, 4);
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(d.device->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
        // A 4x4 level is a single block, so these 8 or 16 bytes fill the whole level.
        std::memcpy(lr.pBits, c.block.data(), c.block.size());
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        d.ScreenSpace();
        d.device->SetTexture(0, texture);
        // ONE / ZERO shows the texel colour; SRCALPHA / ZERO of white shows the texel alpha.
        d.SetBlend(D3DBLEND_ONE, D3DBLEND_ZERO);
        d.Clear(0);
        const D3DCOLOR white = 0xFFFFFFFFu;
        auto draw = [&] {
            // The 0.125 offset is half of a texel that is 0.25 wide, so each whole pixel x samples
            // the centre of texel x.
            return d.Draw({V(0, 0, white, 0.5f, 0.125f, 0.125f), V(4, 0, white, 0.5f, 1.125f, 0.125f),
                           V(0, 4, white, 0.5f, 0.125f, 1.125f), V(4, 4, white, 0.5f, 1.125f, 1.125f)},
                          {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP);
        };
        ASSERT_EQ(draw(), D3D_OK);
        for (UINT x = 0; x < 4; ++x)
            EXPECT_EQ(d.Read().At(x, 0), 0xFF000000u | (c.expected[x] & 0x00FFFFFFu)) << x;
        // The colour becomes the white diffuse, while the alpha still comes from the texture
        // through stage 0's default alpha set-up. SRCALPHA / ZERO then writes (a, a, a).
        d.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2); // diffuse white
        d.SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_ZERO);
        d.Clear(0);
        ASSERT_EQ(draw(), D3D_OK);
        for (UINT x = 0; x < 4; ++x) {
            const std::uint32_t a = c.expected[x] >> 24;
            EXPECT_EQ(d.Read().At(x, 0), D3DCOLOR_XRGB(a, a, a)) << x;
        }
        d.device->SetTexture(0, nullptr);
        texture->Release();
    }
}

// The stage chain as the engine sets it up: MODULATE on every unit, alpha MODULATE of texture and
// diffuse on unit 0 and disabled elsewhere. Unbound units read opaque white.
TEST(D3D8Texture, StageChainTable)
{
    // Colour is traced at pixel (2, 2). Unit 0 modulates texture and diffuse: 200 * 200 / 255
    // rounds to 157, and 100 and 50 stay, giving (157, 100, 50). A bound second texel of 128 then
    // gives 157 * 128 / 255 = 79, then 50 and 25. Alpha is 128 * 128 / 255, which rounds to 64, on
    // unit 0.
    const D3DCOLOR diffuse = D3DCOLOR_ARGB(128, 200, 255, 255);
    struct Case {
        const char* name;
        bool bindSecond;
        DWORD secondColorOp;
        DWORD secondAlphaOp;
        D3DCOLOR expectedColor;
        int expectedAlpha;
    } cases[] = {
        {"one texture, the other units pass through", false, D3DTOP_MODULATE, D3DTOP_DISABLE,
         D3DCOLOR_XRGB(157, 100, 50), 64},
        {"a second texture modulates", true, D3DTOP_MODULATE, D3DTOP_DISABLE, D3DCOLOR_XRGB(79, 50, 25), 64},
        {"an unbound unit selecting its texture reads white", false, D3DTOP_SELECTARG1, D3DTOP_DISABLE,
         D3DCOLOR_XRGB(255, 255, 255), 64},
        {"an unbound unit taking the diffuse alpha", false, D3DTOP_MODULATE, D3DTOP_SELECTARG2,
         D3DCOLOR_XRGB(157, 100, 50), 128},
        {"a bound unit taking the texture alpha", true, D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DCOLOR_XRGB(79, 50, 25),
         64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device d(4, 4);
        d.ScreenSpace();
        // Builds a 1x1 managed texture holding one texel. The caller owns it and releases it at
        // the end of the case.
        auto oneTexel = [&](D3DCOLOR texel) {
            IDirect3DTexture8* t = nullptr;
            EXPECT_EQ(d.device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
            D3DLOCKED_RECT lr{};
            t->LockRect(0, &lr, nullptr, 0);
            WriteTexel(lr, 0, 0, texel);
            t->UnlockRect(0);
            return t;
        };
        IDirect3DTexture8* first = oneTexel(D3DCOLOR_ARGB(128, 200, 100, 50));
        IDirect3DTexture8* second = oneTexel(D3DCOLOR_ARGB(64, 128, 128, 128));
        // All eight units are set, so the result shows how units past the one under test pass the
        // value on. Their alpha is disabled while their colour op stays MODULATE.
        for (DWORD unit = 0; unit < 8; ++unit) {
            d.device->SetTextureStageState(unit, D3DTSS_COLOROP, D3DTOP_MODULATE);
            d.device->SetTextureStageState(unit, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            d.device->SetTextureStageState(unit, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            d.device->SetTextureStageState(unit, D3DTSS_ALPHAOP, unit == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
        }
        // Unit 1 alone is varied per case. SELECTARG2 with ALPHAARG2 set to diffuse yields 128.
        // SELECTARG1 with a bound second texel yields its alpha of 64.
        d.device->SetTextureStageState(1, D3DTSS_COLOROP, c.secondColorOp);
        d.device->SetTextureStageState(1, D3DTSS_ALPHAOP, c.secondAlphaOp);
        d.device->SetTexture(0, first);
        if (c.bindSecond)
            d.device->SetTexture(1, second);
        const std::vector<D3D8Fixture::Vertex> quad{V(0, 0, diffuse), V(4, 0, diffuse), V(0, 4, diffuse),
                                                    V(4, 4, diffuse)};
        d.Clear(0);
        ASSERT_EQ(d.Draw(quad, {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP), D3D_OK);
        EXPECT_EQ(d.Read().At(2, 2), c.expectedColor);
        // Clearing to white and blending ZERO / SRCALPHA leaves 255 * a / 255 = a in every
        // channel, so the pixel shows the computed alpha.
        d.Clear(D3DCOLOR_XRGB(255, 255, 255));
        d.SetBlend(D3DBLEND_ZERO, D3DBLEND_SRCALPHA);
        ASSERT_EQ(d.Draw(quad, {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP), D3D_OK);
        EXPECT_EQ(d.Read().At(2, 2), D3DCOLOR_XRGB(c.expectedAlpha, c.expectedAlpha, c.expectedAlpha));
        d.device->SetTexture(0, nullptr);
        d.device->SetTexture(1, nullptr);
        first->Release();
        second->Release();
    }
}

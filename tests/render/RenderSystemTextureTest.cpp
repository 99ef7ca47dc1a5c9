/*
 * Checks how the Direct3D 8 render system turns engine pictures into device textures, using the
 * render fixture's recording device double. Picture builds small images with predictable bytes.
 * Texels reads a texture's level 0 back through a read-only lock. Each test compares the two, or
 * inspects the double's call log and bound textures. Covered are byte order and formats, creation
 * deferred to the first bind, retry after a failed or released device copy, creation held back
 * while the device is lost, mip chains, and screenshot size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "compat/d3d8/D3D8Test.h"
#include "engine/render/Image.h"
#include "engine/render/d3d8/Texture2D_D3D8.h"
#include "render/support/RenderFixture.h"

using namespace LumoraEngine;
using D3D8Test::Call;
using RenderTest::RenderFixture;

namespace {

// A 2 x 2 picture whose bytes count up from `first`, rows bottom-up as pictures keep them.
Image* Picture(u32 bits, i32 format = 0, u8 first = 10)
{
    auto* image = new Image();
    image->Create(2, 2, bits, true, 0, format);
    // Bytes run first, first + 1 and so on over the whole buffer, so a 24-bit picture starting at
    // 10 holds 10 to 21 and each texel's source bytes can be traced.
    for (u32 i = 0; i < image->GetByteSize(); ++i) {
        image->GetData()[i] = static_cast<u8>(first + i);
    }
    return image;
}

// The bytes of a texture's level 0, row by row.
std::vector<u8> Texels(Texture2D_D3D8* texture, u32 width, u32 height)
{
    std::vector<u8> bytes;
    IDirect3DTexture8* d = texture->GetD3DTexture();
    D3DLOCKED_RECT locked{};
    // A missing device texture or a failed lock gives an empty vector, which no expected byte list
    // matches.
    if (d == nullptr || FAILED(d->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        return bytes;
    }
    for (u32 y = 0; y < height; ++y) {
        // Rows are stepped by the lock's Pitch, which can be wider than width * 4. Only the 4
        // bytes per texel of each row are kept.
        const u8* row = static_cast<const u8*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch;
        bytes.insert(bytes.end(), row, row + width * 4);
    }
    d->UnlockRect(0);
    return bytes;
}

TEST_F(RenderFixture, TexturesUploadTheirPicturesInTheDeviceByteOrder)
{
    Make();
    // 24 bits: blue, green, red and an opaque alpha, into an X8R8G8B8 texture; row 0 first.
    std::unique_ptr<Texture2D> rgb(rs->CreateTexture2DFromImages("rgb", Picture(24), nullptr, false, false, 0, false));
    auto* t = static_cast<Texture2D_D3D8*>(rgb.get());
    ASSERT_NE(t->GetD3DTexture(), nullptr);
    EXPECT_EQ(D3D8Test::GetTextureFormat(t->GetD3DTexture()), D3DFMT_X8R8G8B8);
    // 2 x 2 texels at 4 bytes each.
    EXPECT_EQ(t->GetMemorySize(), 16u);
    // Each 3-byte source pixel is reversed and given alpha 255, so picture bytes 10, 11, 12 become
    // texel bytes 12, 11, 10, 255.
    const std::vector<u8> expected24{12, 11, 10, 255, 15, 14, 13, 255, 18, 17, 16, 255, 21, 20, 19, 255};
    EXPECT_EQ(Texels(t, 2, 2), expected24);

    // 32 bits of format code 5 are copied unchanged.
    std::unique_ptr<Texture2D> raw(
        rs->CreateTexture2DFromImages("raw", Picture(32, 5), nullptr, false, false, 0, false));
    auto* r = static_cast<Texture2D_D3D8*>(raw.get());
    EXPECT_EQ(D3D8Test::GetTextureFormat(r->GetD3DTexture()), D3DFMT_A8R8G8B8);
    std::vector<u8> expected32(16);
    for (u8 i = 0; i < 16; ++i) {
        expected32[i] = static_cast<u8>(10 + i);
    }
    EXPECT_EQ(Texels(r, 2, 2), expected32);

    // An 8-bit alpha picture fills the alpha of a 24-bit colour picture.
    std::unique_ptr<Texture2D> alpha(
        rs->CreateTexture2DFromImages("alpha", Picture(24), Picture(8, 0, 200), false, false, 0, false));
    const std::vector<u8> texels = Texels(static_cast<Texture2D_D3D8*>(alpha.get()), 2, 2);
    ASSERT_EQ(texels.size(), 16u);
    EXPECT_EQ(texels[0], 12);
    // The alpha picture's bytes 200 to 203 land in byte 3 of each texel, so the last texel ends in
    // 203. Byte 0 is still the reversed colour byte 12.
    EXPECT_EQ(texels[3], 200);
    EXPECT_EQ(texels[15], 203);
}

TEST_F(RenderFixture, DeferredTextureIsMadeAtItsFirstBind)
{
    Make();
    std::unique_ptr<Texture2D> texture(
        rs->CreateTexture2DFromImages("late", Picture(24), nullptr, false, true, 0, false));
    // With the fifth argument true, nothing exists on the device yet: no memory and no identity.
    EXPECT_EQ(texture->GetMemorySize(), 0u);
    EXPECT_EQ(texture->GetDeviceIdentity(), 0u);
    const std::size_t mark = D3D8Test::CallLog().size();
    rs->SetTexture(0, texture.get());
    EXPECT_EQ(texture->GetMemorySize(), 16u);
    const auto binds = CallsSince(mark, Call::SetTexture);
    // Exactly one SetTexture reaches the device, issued after the texture has been made.
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_NE(D3D8Test::GetTexture(rs->GetDevice(), 0), nullptr);
    // Unit 0 is emptied before the texture goes out of scope.
    rs->SetTexture(0, nullptr);
}

TEST_F(RenderFixture, TextureWhoseDeviceCopyFailedOrWasReleasedIsBoundAgain)
{
    Make();
    IDirect3DDevice8* device = rs->GetDevice();
    std::unique_ptr<Texture2D> texture(
        rs->CreateTexture2DFromImages("flaky", Picture(24), nullptr, false, true, 0, false));

    // The next CreateTexture on this device returns E_OUTOFMEMORY.
    D3D8Test::ScriptResults(device, Call::CreateTexture, {E_OUTOFMEMORY});
    rs->SetTexture(1, texture.get());
    EXPECT_EQ(D3D8Test::GetTexture(device, 1), nullptr); // the failed creation binds nothing
    // The failure is reported once through the fixture's error list.
    EXPECT_EQ(Errors().size(), 1u);

    rs->SetTexture(1, texture.get()); // the same texture, tried again
    IDirect3DBaseTexture8* first = D3D8Test::GetTexture(device, 1);
    EXPECT_NE(first, nullptr);
    const std::size_t mark = D3D8Test::CallLog().size();
    rs->SetTexture(1, texture.get());
    EXPECT_TRUE(CallsSince(mark, Call::SetTexture).empty()); // bound: cached now

    // The cache frees the device copy; the next bind makes and binds a new one.
    texture->Release();
    rs->SetTexture(1, texture.get());
    // The mark was taken before the third bind, so the one SetTexture counted is the rebind that
    // follows Release.
    EXPECT_EQ(CallsSince(mark, Call::SetTexture).size(), 1u);
    EXPECT_NE(D3D8Test::GetTexture(device, 1), nullptr);
    EXPECT_GT(texture->GetMemorySize(), 0u);
    rs->SetTexture(1, nullptr);
}

TEST_F(RenderFixture, NoDeviceTextureWhileTheDeviceIsNotReady)
{
    Make();
    // Marking the device lost and running Update makes the render system treat it as not ready.
    D3D8Test::SetDeviceState(rs->GetDevice(), D3D8Test::DeviceState::Lost);
    rs->Update();
    ASSERT_FALSE(rs->IsDeviceReady());
    std::unique_ptr<Texture2D> texture(
        rs->CreateTexture2DFromImages("early", Picture(24), nullptr, false, false, 0, false));
    auto* t = static_cast<Texture2D_D3D8*>(texture.get());
    // A texture asked for now gets no device copy.
    EXPECT_EQ(t->GetD3DTexture(), nullptr);
    D3D8Test::SetDeviceState(rs->GetDevice(), D3D8Test::DeviceState::NotReset);
    rs->Update();
    ASSERT_TRUE(rs->IsDeviceReady());
    // After the NotReset state and an Update, the device is ready again and the texture has gained
    // its device copy, with the picture's size.
    EXPECT_NE(t->GetD3DTexture(), nullptr);
    EXPECT_EQ(t->GetWidth(), 2u);
}

TEST_F(RenderFixture, MipMappedTextureFillsTheDeviceChain)
{
    Make();
    auto* picture = new Image();
    picture->Create(4, 4, 32, true);
    // The fourth argument true asks for mip-maps.
    std::unique_ptr<Texture2D> texture(rs->CreateTexture2DFromImages("mips", picture, nullptr, true, false, 0, false));
    auto* t = static_cast<Texture2D_D3D8*>(texture.get());
    ASSERT_NE(t->GetD3DTexture(), nullptr);
    EXPECT_TRUE(texture->HasMipmaps());
    EXPECT_EQ(t->GetD3DTexture()->GetLevelCount(), 3u); // 4 x 4 down to 1 x 1
    // Levels 4 x 4, 2 x 2 and 1 x 1 hold 16 + 4 + 1 texels of 4 bytes each, 84 bytes in all.
    EXPECT_EQ(texture->GetMemorySize(), (16u + 4u + 1u) * 4u);
}

TEST_F(RenderFixture, ScreenshotTakesTheModeSize)
{
    InstallWindow(320, 200, 1920, 1080);
    Make();
    Image shot;
    // The shot takes the first size given to the window (320 x 200), not the second, and has 32
    // bits per pixel.
    rs->TakeScreenshot(shot);
    EXPECT_EQ(shot.GetWidth(), 320u);
    EXPECT_EQ(shot.GetHeight(), 200u);
    EXPECT_EQ(shot.GetBits(), 32u);
}

} // namespace

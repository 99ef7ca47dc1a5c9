// The software device's interface side: creation and capabilities, formats, reference counts,
// frame calls, a scripted lost device with its reset, and the call log.

#include "compat/support/D3D8Fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

using D3D8Fixture::Device;
using D3D8Fixture::V;

namespace {

// Each test starts from the default configuration with no scripted results, an empty call log and
// logging off, and leaves them that way. TearDown runs after the test body and its locals are
// gone, and it fails if any texture or device is still alive, so every test must drop all it
// creates. A device fixture's own release has to let go of anything still bound to it.
class D3D8Device : public ::testing::Test {
protected:
    void SetUp() override
    {
        D3D8Test::ResetConfig();
        D3D8Test::ClearScripts();
        D3D8Test::ClearCallLog();
        D3D8Test::EnableCallLog(false);
    }
    void TearDown() override
    {
        D3D8Test::ResetConfig();
        D3D8Test::ClearScripts();
        D3D8Test::ClearCallLog();
        D3D8Test::EnableCallLog(false);
        EXPECT_EQ(D3D8Test::LiveTextureCount(), 0u);
        EXPECT_EQ(D3D8Test::LiveDeviceCount(), 0u);
    }
};

// Windowed, one X8R8G8B8 back buffer of w by h, with a D16 auto depth buffer and no stencil. Tests
// copy the result and change single fields to build bad cases.
D3DPRESENT_PARAMETERS Parameters(UINT w, UINT h, BOOL windowed = TRUE)
{
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    pp.Windowed = windowed;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    return pp;
}

// Makes a one-level managed A8R8G8B8 texture and hands its single reference to the caller. Texel
// (x, y) is seed + y * 0x010203 + x * 0x030201, written 4 bytes apart along a row and Pitch bytes
// apart between rows. For seed 0x00102030 at (3, 2) that is 0x00102030 + 0x020406 + 0x090603 =
// 0x001B2A39.
IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, UINT w, UINT h, D3DCOLOR seed)
{
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            // Unsigned arithmetic, so a large seed wraps modulo 2^32 rather than overflowing.
            const D3DCOLOR c = seed + y * 0x010203u + x * 0x030201u;
            std::memcpy(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &c, 4);
        }
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return texture;
}

} // namespace

// The configuration is set before Direct3DCreate8, and GetDeviceCaps reports from it.
TEST_F(D3D8Device, CapabilitiesFollowTheConfiguration)
{
    // The reported unit count is the configured one held to the range 4 to 8. So 2 reports 4 and
    // 12 reports 8, while 4, 6 and 8 pass through unchanged.
    struct Case {
        DWORD units;
        DWORD expected;
    } cases[] = {{2, 4}, {4, 4}, {6, 6}, {8, 8}, {12, 8}};
    for (const Case& c : cases) {
        D3D8Test::Config config;
        config.maxSimultaneousTextures = c.units;
        config.maxTextureWidth = 2048;
        config.maxTextureHeight = 1024;
        config.maxAnisotropy = 4;
        config.hardwareTransformAndLight = false;
        D3D8Test::SetConfig(config);
        IDirect3D8* d3d = Direct3DCreate8(120);
        ASSERT_NE(d3d, nullptr);
        D3DCAPS8 caps{};
        ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
        EXPECT_EQ(caps.MaxSimultaneousTextures, c.expected);
        EXPECT_EQ(caps.MaxTextureWidth, 2048u);
        EXPECT_EQ(caps.MaxTextureHeight, 1024u);
        EXPECT_EQ(caps.MaxAnisotropy, 4u);
        // Turning hardware transform and lighting off in the configuration clears this capability
        // bit.
        EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
        // Only the default adapter answers; adapter 1 is an invalid call even with valid other
        // arguments.
        EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
        d3d->Release();
    }

    D3D8Test::Config config;
    config.failCreate = true;
    D3D8Test::SetConfig(config);
    // failCreate makes creation return null even for the SDK version.
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
    D3D8Test::ResetConfig();
    // After the reset, 120 is accepted elsewhere in this test, but 31 still yields no object.
    EXPECT_EQ(Direct3DCreate8(31), nullptr);
}

// A format passes only if it is in the configured list and the device also stores it. R5G6B5 is
// configured but still refused, so the list alone does not make a format available.
TEST_F(D3D8Device, CheckDeviceFormatAnswersForTheEngineFormats)
{
    D3D8Test::Config config;
    config.textureFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_DXT1, D3DFMT_DXT5, D3DFMT_R5G6B5};
    D3D8Test::SetConfig(config);
    IDirect3D8* d3d = Direct3DCreate8(120);
    ASSERT_NE(d3d, nullptr);
    struct Case {
        D3DFORMAT format;
        HRESULT expected;
    } cases[] = {
        {D3DFMT_R8G8B8, D3DERR_NOTAVAILABLE}, {D3DFMT_X8R8G8B8, D3D_OK},          {D3DFMT_A8R8G8B8, D3D_OK},
        {D3DFMT_A4R4G4B4, D3DERR_NOTAVAILABLE}, {D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE}, // not stored by this device
        {D3DFMT_DXT1, D3D_OK},                {D3DFMT_DXT2, D3DERR_NOTAVAILABLE}, {D3DFMT_DXT3, D3DERR_NOTAVAILABLE},
        {D3DFMT_DXT4, D3DERR_NOTAVAILABLE},   {D3DFMT_DXT5, D3D_OK},
    };
    // Streaming the format makes a failing case name its format value.
    for (const Case& c : cases)
        EXPECT_EQ(d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                         c.format),
                  c.expected)
            << c.format;
    // The texture-only rule holds: A8R8G8B8 passes as a texture but is refused as a surface
    // resource.
    EXPECT_EQ(d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE,
                                     D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE);
    d3d->Release();
}

TEST_F(D3D8Device, CreateDeviceChecksItsArguments)
{
    D3D8Test::Config config;
    config.hardwareTransformAndLight = false;
    D3D8Test::SetConfig(config);
    IDirect3D8* d3d = Direct3DCreate8(120);
    ASSERT_NE(d3d, nullptr);
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS pp = Parameters(64, 32);
    // With hardware transform and lighting off, asking for hardware vertex processing is refused
    // as not available, and the out pointer stays null.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    // Flags of 0 name no vertex-processing mode, so the call is invalid rather than unavailable.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3DERR_INVALIDCALL);
    // A zero back-buffer width is invalid even with every other field valid.
    D3DPRESENT_PARAMETERS bad = Parameters(0, 32);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &bad, &device),
              D3DERR_INVALIDCALL);
    bad = Parameters(64, 32);
    // D24S8 is well formed but not offered by this device, so the answer is not available rather
    // than invalid.
    bad.AutoDepthStencilFormat = D3DFMT_D24S8;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &bad, &device),
              D3DERR_NOTAVAILABLE);

    // The engine's two tries: a scripted failure of the first, then full screen on the second.
    D3D8Test::ScriptResults(nullptr, D3D8Test::Call::CreateDevice, {D3DERR_NOTAVAILABLE});
    // The script was registered with a null device, so it answers this CreateDevice call on the
    // IDirect3D8 object. It is used up after one answer, and the next creation runs normally.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
              D3DERR_NOTAVAILABLE);
    // Full screen is the Windowed FALSE variant of the same parameters. The window handle is never
    // used here except to compare it with what the device recorded.
    D3DPRESENT_PARAMETERS full = Parameters(64, 32, FALSE);
    auto* window = reinterpret_cast<HWND>(0x1234);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &full, &device), D3D_OK);
    EXPECT_EQ(D3D8Test::GetFocusWindow(device), window);
    EXPECT_EQ(D3D8Test::GetPresentParameters(device).Windowed, FALSE);
    // The back buffer takes its size from the present parameters, 64 by 32.
    const D3D8Test::Image image = D3D8Test::ReadBackBuffer(device);
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 32u);
    // The device is released before the object that made it, and each Release returns 0 because it
    // drops the last reference.
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

// The device holds its own reference to every bound texture and lets it go when unbound, when the
// device is reset and when the device goes away.
TEST_F(D3D8Device, BoundTexturesAreReferenced)
{
    // Counts below: the caller holds 1, and each distinct unit binding adds 1.
    Device d(8, 8);
    IDirect3DTexture8* texture = MakeTexture(d.device, 4, 4, 0);
    EXPECT_EQ(D3D8Test::GetRefCount(texture), 1u);
    ASSERT_EQ(d.device->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(D3D8Test::GetRefCount(texture), 2u);
    // Binding the texture already on unit 0 again adds no reference.
    ASSERT_EQ(d.device->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(D3D8Test::GetRefCount(texture), 2u);
    ASSERT_EQ(d.device->SetTexture(1, texture), D3D_OK);
    EXPECT_EQ(D3D8Test::GetRefCount(texture), 3u);
    // Release returns the remaining count, 2, which is the device's two bindings, so the texture
    // stays alive.
    EXPECT_EQ(texture->Release(), 2u);
    EXPECT_EQ(D3D8Test::LiveTextureCount(), 1u);
    ASSERT_EQ(d.device->SetTexture(1, nullptr), D3D_OK);
    ASSERT_EQ(d.device->SetTexture(0, nullptr), D3D_OK);
    // Unbinding both units drops the last references and destroys the texture.
    EXPECT_EQ(D3D8Test::LiveTextureCount(), 0u);

    // Units beyond the reported count are refused.
    EXPECT_EQ(d.device->SetTexture(8, nullptr), D3DERR_INVALIDCALL);

    // Left bound when the device is released.
    IDirect3DTexture8* kept = MakeTexture(d.device, 2, 2, 0);
    // After the caller's Release, only the device's binding on unit 3 keeps this texture alive.
    // TearDown's live count of zero then depends on the device freeing it when the fixture goes
    // away.
    d.device->SetTexture(3, kept);
    kept->Release();
    EXPECT_EQ(D3D8Test::LiveTextureCount(), 1u);
}

TEST_F(D3D8Device, FrameCallsAndPresentedFrame)
{
    Device d(4, 2);
    // Before any successful Present, the presented frame has no pixels.
    EXPECT_EQ(D3D8Test::ReadPresentedFrame(d.device).pixels.size(), 0u);
    // EndScene without a matching BeginScene is refused.
    EXPECT_EQ(d.device->EndScene(), D3DERR_INVALIDCALL);
    // Clear works outside a scene. The X8R8G8B8 back buffer reads back with alpha 0xFF, so
    // 0x00123456 is later seen as 0xFF123456.
    EXPECT_EQ(d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00123456u, 1.0f, 0), D3D_OK);
    // The D16 depth buffer has no stencil, so a stencil clear is refused.
    EXPECT_EQ(d.device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // The rectangle runs from x 1 to 2 and y 0 to 1, so it covers only pixel (1, 0).
    const D3DRECT rect{1, 0, 2, 1};
    EXPECT_EQ(d.device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFABCDEFu, 1.0f, 0), D3D_OK);
    ASSERT_EQ(d.device->BeginScene(), D3D_OK);
    // Scenes do not nest; a second BeginScene while one is open is refused.
    EXPECT_EQ(d.device->BeginScene(), D3DERR_INVALIDCALL);
    // Present is refused while a scene is open, and the failed call is not counted.
    EXPECT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(d.device->EndScene(), D3D_OK);
    ASSERT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const D3D8Test::Image frame = D3D8Test::ReadPresentedFrame(d.device);
    ASSERT_EQ(frame.width, 4u);
    ASSERT_EQ(frame.height, 2u);
    EXPECT_EQ(frame.At(0, 0), 0xFF123456u);
    EXPECT_EQ(frame.At(1, 0), 0xFFABCDEFu);
    EXPECT_EQ(frame.At(3, 1), 0xFF123456u);
    // Only the Present that succeeded is counted.
    EXPECT_EQ(D3D8Test::PresentCount(d.device), 1u);

    // The back buffer moves on; the presented frame stays until the next Present.
    d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    EXPECT_EQ(D3D8Test::ReadPresentedFrame(d.device).At(0, 0), 0xFF123456u);
    EXPECT_EQ(D3D8Test::ReadBackBuffer(d.device).At(0, 0), 0xFF000000u);
}

// What Present shows in the window: the frame copied onto the window's surface (here a surface of our
// own, in the window surfaces' usual formats), as it is at the same size and scaled (nearest) at others.
TEST_F(D3D8Device, PresentedFrameShownOnASurface)
{
    Device d(4, 2);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface, nullptr);
    // Returns false while there is no presented frame, leaving the surface untouched.
    EXPECT_FALSE(D3D8Test::ShowPresentedFrameOn(d.device, surface)); // nothing presented yet
    SDL_FreeSurface(surface);
    for (UINT x = 0; x < 4; ++x) {
        const D3DRECT rect{static_cast<LONG>(x), 0, static_cast<LONG>(x + 1), 1};
        // Column x gets red 0x40 * (x + 1) and blue 0x11 * x in row 0 only. For example, x = 1
        // gives 0xFF800011.
        d.device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF000000u | (0x40u * (x + 1)) << 16 | 0x11u * x, 1.0f, 0);
    }
    ASSERT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const D3D8Test::Image frame = D3D8Test::ReadPresentedFrame(d.device);
    struct Case {
        int width, height;
        Uint32 format;
    } cases[] = {{4, 2, SDL_PIXELFORMAT_RGB888}, {8, 4, SDL_PIXELFORMAT_RGB888}, {8, 4, SDL_PIXELFORMAT_ARGB8888},
                 {2, 1, SDL_PIXELFORMAT_RGB888}};
    for (const Case& c : cases) {
        // The trace labels each failure with the target size and pixel format.
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " " << SDL_GetPixelFormatName(c.format));
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, c.format);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(D3D8Test::ShowPresentedFrameOn(d.device, target));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                Uint32 pixel;
                std::memcpy(&pixel, static_cast<const Uint8*>(target->pixels) + y * target->pitch + x * 4, 4);
                Uint8 r, g, b;
                // SDL_GetRGB decodes through the surface's own format, so the RGB888 and ARGB8888
                // layouts compare the same way.
                SDL_GetRGB(pixel, target->format, &r, &g, &b);
                // Nearest: the source pixel under the target pixel's centre.
                const std::uint32_t expected = frame.At(static_cast<UINT>((2 * x + 1) * 4 / (2 * c.width)),
                                                        static_cast<UINT>((2 * y + 1) * 2 / (2 * c.height)));
                // Only RGB is compared, with alpha forced to 0xFF, because RGB888 carries no
                // alpha. Source pixel = (2 * x + 1) * 4 / (2 * width), using integer division, and
                // likewise for y over 2. At 8 wide, x = 3 maps to 28 / 16 = 1. The 2 by 1 target's
                // single pixel maps to source (1, 1).
                EXPECT_EQ(0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b,
                          expected)
                    << x << ", " << y;
            }
        SDL_FreeSurface(target);
    }
}

// Every refused draw must leave the back buffer untouched, and the last draw shows the minimal
// vertex index working.
TEST_F(D3D8Device, DrawCallsAreChecked)
{
    Device d(4, 4);
    d.ScreenSpace();
    d.Clear(0);
    const std::vector<D3D8Fixture::Vertex> vertices{V(0, 0), V(4, 0), V(0, 4)};
    const std::uint16_t indices[] = {0, 1, 2};
    // Index 3 points past the three given vertices, 0 to 2.
    const std::uint16_t outside[] = {0, 1, 3};
    // Outside a scene.
    EXPECT_EQ(d.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, vertices.data(),
                                               sizeof(D3D8Fixture::Vertex)),
              D3DERR_INVALIDCALL);
    d.device->BeginScene();
    // An index beyond the given vertex range reads nothing and draws nothing.
    EXPECT_EQ(d.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, outside, D3DFMT_INDEX16, vertices.data(),
                                               sizeof(D3D8Fixture::Vertex)),
              D3DERR_INVALIDCALL);
    // With otherwise valid data, a triangle fan is refused.
    EXPECT_EQ(d.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLEFAN, 0, 3, 1, indices, D3DFMT_INDEX16, vertices.data(),
                                               sizeof(D3D8Fixture::Vertex)),
              D3DERR_INVALIDCALL);
    // A 20-byte stride that differs from the vertex size is refused.
    EXPECT_EQ(d.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, vertices.data(),
                                               20),
              D3DERR_INVALIDCALL);
    // A position-only layout is not accepted as a vertex shader.
    EXPECT_EQ(d.device->SetVertexShader(D3DFVF_XYZ), D3DERR_INVALIDCALL);
    // A vertex range beyond the device's maximal index is refused before anything is allocated.
    EXPECT_EQ(d.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 0x1000001, 1, indices, D3DFMT_INDEX16,
                                               vertices.data(), sizeof(D3D8Fixture::Vertex)),
              D3DERR_INVALIDCALL);
    // None of the refused calls drew anything, so the cleared black remains.
    EXPECT_EQ(d.Read().At(0, 0), 0xFF000000u);
    // 32-bit indices with a minimal vertex index.
    const std::uint32_t indices32[] = {5, 6, 7};
    // Five padding vertices come first, so the triangle's vertices sit at positions 5 to 7.
    std::vector<D3D8Fixture::Vertex> shifted(5, V(0, 0));
    shifted.insert(shifted.end(), vertices.begin(), vertices.end());
    EXPECT_EQ(d.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 5, 3, 1, indices32, D3DFMT_INDEX32, shifted.data(),
                                               sizeof(D3D8Fixture::Vertex)),
              D3D_OK);
    d.device->EndScene();
    // The triangle (0,0), (4,0), (0,4) covers the top-left pixel but not (3, 3), which lies past
    // its diagonal.
    EXPECT_EQ(d.Read().At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(d.Read().At(3, 3), 0xFF000000u);
}

// A lost device as the engine meets it: scripted answers come out in order; the device's own loss
// state drives TestCooperativeLevel, Present and Reset; managed textures keep their contents and
// still draw after the reset, while device states return to their defaults.
TEST_F(D3D8Device, ScriptedLossAndResetSequence)
{
    // The texture binding and the non-default lighting value are set up so the final reset can be
    // seen clearing them.
    Device d(8, 8);
    IDirect3DTexture8* texture = MakeTexture(d.device, 8, 8, 0x00102030u);
    d.device->SetTexture(0, texture);
    d.device->SetRenderState(D3DRS_LIGHTING, FALSE);

    // Each call kind has its own queue of answers, used in order one per call. When a queue is
    // empty, the device answers from its own state.
    D3D8Test::ScriptResults(d.device, D3D8Test::Call::TestCooperativeLevel,
                            {D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET});
    D3D8Test::ScriptResults(d.device, D3D8Test::Call::Reset, {D3DERR_INVALIDCALL});
    D3D8Test::ScriptResults(d.device, D3D8Test::Call::Present, {D3DERR_DEVICELOST});
    D3D8Test::ScriptResults(d.device, D3D8Test::Call::BeginScene, {D3DERR_INVALIDCALL});
    // The scripted failure opens no scene.
    EXPECT_EQ(d.device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(d.device->EndScene(), D3DERR_INVALIDCALL); // the failed begin began nothing
    // The scripted loss answers Present and is not counted as a present.
    EXPECT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(D3D8Test::PresentCount(d.device), 0u);
    EXPECT_EQ(d.device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(d.device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(d.device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS pp = Parameters(16, 8);
    // The 16 by 8 size is refused by the script, so the device keeps waiting for a reset.
    EXPECT_EQ(d.device->Reset(&pp), D3DERR_INVALIDCALL);
    // A failed reset leaves the device waiting for another one.
    EXPECT_EQ(d.device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // The Present queue is empty by now. The device's own state, still waiting for a reset,
    // answers with DEVICELOST.
    EXPECT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // With its queue empty, Reset runs for real, resizes the device to 16 by 8 and makes it
    // operational.
    EXPECT_EQ(d.device->Reset(&pp), D3D_OK);
    EXPECT_EQ(d.device->TestCooperativeLevel(), D3D_OK);

    // The device's own state machine.
    D3D8Test::SetDeviceState(d.device, D3D8Test::DeviceState::Lost);
    // Set directly, the lost state drives all three calls. Reset while lost fails with DEVICELOST
    // and does not change the state.
    EXPECT_EQ(d.device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(d.device->Reset(&pp), D3DERR_DEVICELOST);
    EXPECT_EQ(d.device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // Drawing while lost succeeds and changes nothing.
    EXPECT_EQ(d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
    // The Clear while lost was a no-op, so the buffer still holds the black it had after the
    // reset.
    EXPECT_EQ(D3D8Test::ReadBackBuffer(d.device).At(0, 0), 0xFF000000u);
    D3D8Test::SetDeviceState(d.device, D3D8Test::DeviceState::NotReset);
    EXPECT_EQ(d.device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // The reset restores the 8 by 8 size that the 8 by 8 textured draw below relies on.
    pp = Parameters(8, 8);
    EXPECT_EQ(d.device->Reset(&pp), D3D_OK);
    EXPECT_EQ(d.device->TestCooperativeLevel(), D3D_OK);

    // A scripted success presents even while the device is lost.
    D3D8Test::SetDeviceState(d.device, D3D8Test::DeviceState::Lost);
    // One scripted success overrides the lost state for a single Present, and that Present is
    // counted. The next Present falls back to the state and reports DEVICELOST.
    D3D8Test::ScriptResults(d.device, D3D8Test::Call::Present, {D3D_OK});
    EXPECT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(D3D8Test::PresentCount(d.device), 1u);
    EXPECT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3D8Test::ScriptResults(d.device, D3D8Test::Call::Reset, {D3D_OK});
    // The scripted success still performs the reset. The draw below reaching the back buffer shows
    // the device is no longer lost.
    EXPECT_EQ(d.device->Reset(&pp), D3D_OK);

    // States are back to their defaults and the texture is no longer bound (nor referenced).
    EXPECT_EQ(D3D8Test::GetRenderState(d.device, D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
    // The reset unbinds every unit and drops the device's reference, leaving only the caller's.
    EXPECT_EQ(D3D8Test::GetTexture(d.device, 0), nullptr);
    EXPECT_EQ(D3D8Test::GetRefCount(texture), 1u);

    // The managed texture kept its texels and draws them.
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    D3DCOLOR texel;
    // Texel (3, 2) sits two rows down (2 * Pitch) and three texels in (3 * 4 bytes). Its expected
    // value is 0x001B2A39.
    std::memcpy(&texel, static_cast<std::uint8_t*>(lr.pBits) + 2 * lr.Pitch + 3 * 4, 4);
    EXPECT_EQ(texel, 0x00102030u + 2 * 0x010203u + 3 * 0x030201u);
    texture->UnlockRect(0);
    d.ScreenSpace();
    d.device->SetTexture(0, texture);
    D3DMATRIX shift = D3D8Fixture::Identity();
    // With COUNT2, the matrix's third row carries the 2D translation. This shifts u and v by half
    // a texel, 0.5 / 8 for an 8-texel-wide texture.
    shift._31 = 0.5f / 8;
    shift._32 = 0.5f / 8;
    d.device->SetTransform(D3DTS_TEXTURE0, &shift);
    d.device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    d.Clear(0);
    ASSERT_EQ(d.Draw({V(0, 0, 0xFFFFFFFFu, 0.5f, 0, 0), V(8, 0, 0xFFFFFFFFu, 0.5f, 1, 0),
                      V(0, 8, 0xFFFFFFFFu, 0.5f, 0, 1), V(8, 8, 0xFFFFFFFFu, 0.5f, 1, 1)},
                     {0, 1, 2, 3}, D3DPT_TRIANGLESTRIP),
              D3D_OK);
    // Pixel (3, 2) shows texel (3, 2) under a white diffuse colour. The texel's zero alpha reads
    // as 0xFF, giving 0xFF1B2A39.
    EXPECT_EQ(d.Read().At(3, 2), 0xFF000000u | (0x00102030u + 2 * 0x010203u + 3 * 0x030201u));
    ASSERT_EQ(d.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The presented frame matches the back buffer at the same pixel.
    EXPECT_EQ(D3D8Test::ReadPresentedFrame(d.device).At(3, 2), d.Read().At(3, 2));
    d.device->SetTexture(0, nullptr);
    // The texture is unbound before the caller's Release, so TearDown finds no live texture.
    texture->Release();
}

TEST_F(D3D8Device, CallLogRecordsStateCalls)
{
    Device d(4, 4);
    // This call happens while logging is off and never appears in the log; neither does the one
    // after logging is turned off again.
    d.device->SetRenderState(D3DRS_ZENABLE, TRUE); // before the log is on
    D3D8Test::EnableCallLog(true);
    d.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d.device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    D3DMATRIX m = D3D8Fixture::Identity();
    m._31 = 0.5f;
    d.device->SetTransform(D3DTS_TEXTURE1, &m);
    // State 300 is not a known render state. It is logged by number, with the failing HRESULT
    // appended in hex, while successful entries carry no result.
    d.device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(300), 1);
    d.device->LightEnable(2, TRUE);
    D3D8Test::EnableCallLog(false);
    d.device->SetRenderState(D3DRS_ZENABLE, FALSE);

    const std::vector<std::string> expected = {
        "SetRenderState(D3DRS_SRCBLEND, 5)",
        "SetTextureStageState(1, D3DTSS_ALPHAOP, 1)",
        "SetTransform(D3DTS_TEXTURE1, {1 0 0 0 0 1 0 0 0.5 0 1 0 0 0 0 1})",
        "SetRenderState(300, 1) -> 0x8876086C",
        "LightEnable(2, 1)",
    };
    // Enums are printed by name with their values as numbers, so D3DBLEND_SRCALPHA shows as 5. A
    // matrix is printed as its 16 floats row by row, which puts _31 = 0.5 ninth.
    EXPECT_EQ(D3D8Test::CallLogText(), expected);
    // Filtering by call kind keeps only the matching entries.
    EXPECT_EQ(D3D8Test::CallLogText(D3D8Test::Call::LightEnable), std::vector<std::string>{"LightEnable(2, 1)"});
    // Raw arguments are kept as 64-bit integers in call order: the state first, then its value.
    EXPECT_EQ(D3D8Test::CallLog()[0].args, (std::vector<std::uint64_t>{D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}));
}

// The plain layout (32 bytes, no colour) draws with a white diffuse colour; managed textures can be
// made while the device is lost.
TEST_F(D3D8Device, PlainVertexLayout)
{
    // Matches D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1: three position floats, three normal floats
    // and two texture coordinates, 32 bytes in all.
    struct Plain {
        float x, y, z, nx, ny, nz, u, v;
    };
    static_assert(sizeof(Plain) == 32);
    Device d(4, 4);
    d.ScreenSpace();
    D3D8Test::SetDeviceState(d.device, D3D8Test::DeviceState::Lost);
    // Creating a managed texture succeeds while the device is lost, and its single texel is the
    // seed 0x80406080.
    IDirect3DTexture8* texture = MakeTexture(d.device, 1, 1, 0x80406080u);
    D3D8Test::SetDeviceState(d.device, D3D8Test::DeviceState::Operational);
    d.device->SetTexture(0, texture);
    ASSERT_EQ(d.device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1), D3D_OK);
    const Plain quad[] = {{0, 0, 0.5f, 0, 0, -1, 0, 0}, {4, 0, 0.5f, 0, 0, -1, 1, 0}, {0, 4, 0.5f, 0, 0, -1, 0, 1},
                          {4, 4, 0.5f, 0, 0, -1, 1, 1}};
    const std::uint16_t indices[] = {0, 1, 2, 3};
    d.Clear(0);
    d.device->BeginScene();
    // A stride shorter than the layout is refused.
    EXPECT_EQ(d.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, 4, 2, indices, D3DFMT_INDEX16, quad, 28),
              D3DERR_INVALIDCALL);
    // Two strip triangles over indices 0 to 3 cover the whole 4 by 4 target.
    ASSERT_EQ(d.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, 4, 2, indices, D3DFMT_INDEX16, quad, sizeof(Plain)),
              D3D_OK);
    d.device->EndScene();
    // The texel's RGB under the white diffuse colour, with alpha read as 0xFF: 0xFF406080. The
    // texel's 0x80 alpha does not show.
    EXPECT_EQ(d.Read().At(2, 2), 0xFF406080u);
    d.device->SetTexture(0, nullptr);
    texture->Release();
}

/*
 * Tests the Direct3D 8 render system against the recording test device: the default states written
 * after creation and after each reset, capabilities and format support, back-buffer sizing, how
 * lost devices and failed resets are handled over time, error logging, state caching and a quad
 * drawn and read back from the presented frame. The fixture supplies `rs`, `window`, the clock
 * `now`, Make(), InstallWindow() and the logged Errors(). Test configuration set through D3D8Test
 * must be in place before Make() creates the device. The helpers below build the expected
 * default-state sequence and search the global call log from a mark, so that each check sees only
 * the calls made by the step under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "compat/d3d8/D3D8Test.h"
#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/VertexBuffer.h"
#include "render/support/RenderFixture.h"

using namespace LumoraEngine;
using D3D8Test::Call;
using RenderTest::RenderFixture;

namespace {

// One expected call log record: the call kind plus its exact arguments, compared in full with a
// record's args.
struct Expected {
    Call call;
    std::vector<std::uint64_t> args;
};

// The states every (re)created device gets, in order.
std::vector<Expected> DefaultStateCalls(u32 units)
{
    // The order matters, because ExpectDefaultStatesAt compares the log position by position. The
    // per-unit states come in two separate loops, with the cull, lighting, z and stencil states
    // between them.
    std::vector<Expected> e;
    e.push_back({Call::SetMaterial, {}});
    e.push_back({Call::SetTransform, {D3DTS_VIEW}});
    e.push_back({Call::SetTransform, {D3DTS_WORLD}});
    e.push_back({Call::SetRenderState, {D3DRS_AMBIENT, 0xFF000000u}});
    e.push_back({Call::SetRenderState, {D3DRS_ALPHABLENDENABLE, 0}});
    e.push_back({Call::SetRenderState, {D3DRS_SRCBLEND, D3DBLEND_ZERO}});
    e.push_back({Call::SetRenderState, {D3DRS_DESTBLEND, D3DBLEND_ZERO}});
    for (u32 u = 0; u < units; ++u) {
        // Every unit starts with no texture bound (0), followed by its filter, address and
        // texture-transform states.
        e.push_back({Call::SetTexture, {u, 0}});
        e.push_back({Call::SetTextureStageState, {u, D3DTSS_MAXANISOTROPY, 1}});
        e.push_back({Call::SetTextureStageState, {u, D3DTSS_MAGFILTER, D3DTEXF_LINEAR}});
        e.push_back({Call::SetTextureStageState, {u, D3DTSS_MINFILTER, D3DTEXF_LINEAR}});
        e.push_back({Call::SetTextureStageState, {u, D3DTSS_MIPFILTER, D3DTEXF_NONE}});
        e.push_back({Call::SetTextureStageState, {u, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP}});
        e.push_back({Call::SetTextureStageState, {u, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP}});
        e.push_back({Call::SetTransform, {D3DTS_TEXTURE0 + u}});
    }
    e.push_back({Call::SetRenderState, {D3DRS_CULLMODE, D3DCULL_NONE}});
    e.push_back({Call::SetRenderState, {D3DRS_LIGHTING, 0}});
    e.push_back({Call::SetRenderState, {D3DRS_NORMALIZENORMALS, 0}});
    e.push_back({Call::SetRenderState, {D3DRS_ZENABLE, 0}});
    e.push_back({Call::SetRenderState, {D3DRS_ZWRITEENABLE, 1}});
    e.push_back({Call::SetRenderState, {D3DRS_STENCILENABLE, 0}});
    for (u32 u = 0; u < units; ++u) {
        e.push_back({Call::SetTextureStageState, {u, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2}});
        e.push_back({Call::SetTextureStageState, {u, D3DTSS_TEXCOORDINDEX, 0}});
        e.push_back({Call::SetTextureStageState, {u, D3DTSS_COLOROP, D3DTOP_MODULATE}});
        e.push_back({Call::SetTextureStageState, {u, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}});
        e.push_back({Call::SetTextureStageState, {u, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}});
        // Only unit 0 modulates alpha. Every later unit starts with its alpha stage disabled.
        e.push_back({Call::SetTextureStageState,
                     {u, D3DTSS_ALPHAOP, static_cast<std::uint64_t>(u == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE)}});
    }
    e.push_back({Call::SetRenderState, {D3DRS_COLORVERTEX, 1}});
    e.push_back({Call::SetRenderState, {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1}});
    e.push_back({Call::SetRenderState, {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1}});
    return e;
}

// The default states must follow record `first` of the call log, complete and in order.
void ExpectDefaultStatesAt(std::size_t first, u32 units)
{
    const auto& log = D3D8Test::CallLog();
    const auto expected = DefaultStateCalls(units);
    // Stops the test before indexing past the end of the log if the block is cut short.
    ASSERT_LE(first + expected.size(), log.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& r = log[first + i];
        EXPECT_TRUE(r.call == expected[i].call && r.args == expected[i].args)
            << "call " << i << ": " << r.ToString();
        // Each call must also have succeeded on the device, not just have been issued.
        EXPECT_TRUE(SUCCEEDED(r.result)) << r.ToString();
    }
    // The material is the fixed one: diffuse white, ambient 0.6 grey, specular 0, emissive black.
    const std::vector<float> material{1, 1, 1, 1, 0.6f, 0.6f, 0.6f, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    // The 17 floats are the diffuse, ambient, specular and emissive colours (4 each) and a power
    // of 0.
    EXPECT_EQ(log[first].values, material);
    // The identity view reaches the device with its z column negated.
    const std::vector<float> view{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    EXPECT_EQ(log[first + 1].values, view);
}

// Returns log.size() when no such call is found, so callers compare the result with the log size
// before using it as an index.
std::size_t FindCall(Call call, std::size_t from = 0)
{
    const auto& log = D3D8Test::CallLog();
    for (std::size_t i = from; i < log.size(); ++i) {
        if (log[i].call == call) {
            return i;
        }
    }
    return log.size();
}

std::size_t CountCalls(Call call, std::size_t from = 0)
{
    std::size_t n = 0;
    const auto& log = D3D8Test::CallLog();
    for (std::size_t i = from; i < log.size(); ++i) {
        n += log[i].call == call ? 1 : 0;
    }
    return n;
}

// ---- Creation and defaults -------------------------------------------------------------------------

TEST_F(RenderFixture, DefaultStatesReachTheDeviceAfterCreationAndAfterEveryReset)
{
    // The device's texture unit count comes from this configuration, which must be set before
    // Make() creates the device.
    auto config = D3D8Test::GetConfig();
    config.maxSimultaneousTextures = 4;
    D3D8Test::SetConfig(config);
    Make();
    ASSERT_TRUE(rs->IsDeviceReady());
    EXPECT_EQ(rs->GetTextureUnitCount(), 4u);
    // The first SetMaterial marks the start of the default-state block after creation.
    ExpectDefaultStatesAt(FindCall(Call::SetMaterial), 4);

    // Two rounds show that every reset writes the defaults again, not only the first one.
    for (int round = 0; round < 2; ++round) {
        const std::size_t mark = D3D8Test::CallLog().size();
        // The NotReset state makes the next Update() reset the device.
        D3D8Test::SetDeviceState(rs->GetDevice(), D3D8Test::DeviceState::NotReset);
        rs->Update();
        ASSERT_TRUE(rs->IsDeviceReady());
        const std::size_t reset = FindCall(Call::Reset, mark);
        ASSERT_LT(reset, D3D8Test::CallLog().size());
        // SetMaterial must come directly after Reset, with no other call between the reset and the
        // defaults.
        EXPECT_EQ(FindCall(Call::SetMaterial, mark), reset + 1);
        ExpectDefaultStatesAt(reset + 1, 4);
    }
}

TEST_F(RenderFixture, CapabilitiesAndSupportedFormatsComeFromTheDevice)
{
    auto config = D3D8Test::GetConfig();
    config.maxTextureWidth = 2048;
    config.maxTextureHeight = 1024;
    config.maxAnisotropy = 8;
    // Without hardware transform and lighting, the device must be created with software vertex
    // processing, as checked below.
    config.hardwareTransformAndLight = false;
    config.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_DXT2, D3DFMT_DXT5};
    D3D8Test::SetConfig(config);
    Make();
    EXPECT_EQ(rs->GetMaxTextureWidth(), 2048u);
    EXPECT_EQ(rs->GetMaxTextureHeight(), 1024u);
    EXPECT_EQ(rs->GetMaxAnisotropy(), 8u);
    EXPECT_EQ(D3D8Test::GetBehaviorFlags(rs->GetDevice()) & D3DCREATE_SOFTWARE_VERTEXPROCESSING,
              D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    // Exactly three of the 13 engine format ids report support, one for each of the three formats
    // configured above.
    for (u32 id = 0; id < 13; ++id) {
        EXPECT_EQ(rs->IsTextureFormatSupported(id), id == 3 || id == 8 || id == 11) << id;
    }
    // There are 10 device queries for 13 ids, so some ids are answered without asking the device.
    EXPECT_EQ(CountCalls(Call::CheckDeviceFormat), 10u);
}

TEST_F(RenderFixture, WithoutDirect3DConstructionIsFatal)
{
    InstallWindow(64, 48, 1920, 1080);
    auto config = D3D8Test::GetConfig();
    config.failCreate = true;
    D3D8Test::SetConfig(config);
    // The failure to create Direct3D itself ends construction with FatalError.
    EXPECT_THROW({ RenderSystem_D3D8 broken(false, false); }, FatalError);
    D3D8Test::ResetConfig();
    // Both device creation tries fail here, so there is no fallback left and construction is fatal
    // again.
    D3D8Test::ScriptResults(nullptr, Call::CreateDevice, {D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE});
    EXPECT_THROW({ RenderSystem_D3D8 broken(false, false); }, FatalError);
}

// ---- Back-buffer size ------------------------------------------------------------------------------

TEST_F(RenderFixture, BackBufferSizeFollowsModeDesktopAndFullScreen)
{
    struct Case {
        int modeWidth, modeHeight;
        unsigned desktopWidth, desktopHeight;
        bool fullScreen;
        unsigned width, height;
    };
    // The window keeps the mode's aspect ratio when it is shrunk, for example 930 / 698 ≈ 1024 /
    // 768 and 1241 / 698 ≈ 1366 / 768. In full screen the back buffer takes the desktop size
    // whatever the mode.
    const Case cases[] = {
        {1366, 768, 1280, 1024, false, 1160, 652}, // too wide: 90 % of the desktop width, aspect kept
        {800, 600, 1920, 1080, false, 800, 600},   // fits with room to spare
        {1024, 768, 1024, 768, false, 930, 698},   // as tall as the desktop: 90 % of its height
        {1366, 768, 1366, 768, false, 1241, 698},  // the game's mode on a screen of its size
        {1024, 768, 1074, 900, false, 974, 730},   // 50 pixels to spare is not enough (dw = -50)
        {800, 600, 1920, 1080, true, 1920, 1080},  // full screen: the desktop size
    };
    // Each case installs a fresh window and makes a new render system. The window's width is
    // expected to follow the back buffer.
    for (const Case& c : cases) {
        InstallWindow(c.modeWidth, c.modeHeight, c.desktopWidth, c.desktopHeight, c.fullScreen);
        Make();
        const D3DPRESENT_PARAMETERS p = D3D8Test::GetPresentParameters(rs->GetDevice());
        EXPECT_EQ(p.BackBufferWidth, c.width) << c.modeWidth << "x" << c.modeHeight;
        EXPECT_EQ(p.BackBufferHeight, c.height) << c.modeWidth << "x" << c.modeHeight;
        EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
        EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_COPY_VSYNC);
        EXPECT_TRUE(p.EnableAutoDepthStencil);
        EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
        EXPECT_TRUE(p.Windowed); // the first try always makes a windowed device
        EXPECT_EQ(window->GetWidth(), static_cast<i32>(c.width));
        // The render system's full-screen flag follows the setting even though the device itself
        // was made windowed.
        EXPECT_EQ(rs->GetCurrentDevice()->fullScreen, c.fullScreen);
    }
}

TEST_F(RenderFixture, SecondCreationTryAllowsExclusiveFullScreenAndResetsKeepIt)
{
    InstallWindow(800, 600, 1920, 1080, true);
    // One scripted failure makes the first, windowed try fail, so the second try creates an
    // exclusive full-screen device.
    D3D8Test::ScriptResults(nullptr, Call::CreateDevice, {D3DERR_NOTAVAILABLE});
    Make();
    EXPECT_TRUE(rs->IsExclusiveFullScreenAllowed());
    EXPECT_FALSE(D3D8Test::GetPresentParameters(rs->GetDevice()).Windowed);
    // The failing first try is logged, the second is not.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find(L"Direct3D Subsystem (RenderSystem_D3D8::CreateDevice): Not available"), std::wstring::npos);

    // A reset after this must keep the exclusive full-screen mode rather than falling back to
    // windowed.
    D3D8Test::SetDeviceState(rs->GetDevice(), D3D8Test::DeviceState::NotReset);
    rs->Update();
    ASSERT_TRUE(rs->IsDeviceReady());
    EXPECT_FALSE(D3D8Test::GetPresentParameters(rs->GetDevice()).Windowed);
}

// ---- Loss and reset --------------------------------------------------------------------------------

TEST_F(RenderFixture, LostDeviceWaitsUntilItCanBeReset)
{
    Make();
    IDirect3DDevice8* device = rs->GetDevice();
    D3D8Test::SetDeviceState(device, D3D8Test::DeviceState::Lost);
    const std::size_t mark = D3D8Test::CallLog().size();
    // Several updates show that waiting lasts while the device reports a loss: no Reset is issued,
    // and no state flag is raised.
    for (int i = 0; i < 3; ++i) {
        rs->Update();
        EXPECT_FALSE(rs->IsDeviceReady());
        EXPECT_FALSE(rs->IsDeviceLost());
        EXPECT_FALSE(rs->NeedsReset());
    }
    EXPECT_EQ(CountCalls(Call::Reset, mark), 0u);
    // Drawing and frame calls do nothing meanwhile.
    rs->BeginScene();
    rs->EndScene();
    rs->SwapBuffers();
    EXPECT_EQ(CountCalls(Call::BeginScene, mark) + CountCalls(Call::Present, mark), 0u);

    // Resettable: the same frame's update resets, restoring the window before and after.
    D3D8Test::SetDeviceState(device, D3D8Test::DeviceState::NotReset);
    const int restores = window->restoreCount;
    rs->Update();
    EXPECT_TRUE(rs->IsDeviceReady());
    EXPECT_FALSE(rs->IsDeviceLost());
    EXPECT_FALSE(rs->NeedsReset());
    // The window is restored once before the reset and once after it.
    EXPECT_EQ(window->restoreCount, restores + 2);
    EXPECT_EQ(CountCalls(Call::Reset, mark), 1u);
}

TEST_F(RenderFixture, SuspendedWindowIsNotReset)
{
    Make();
    D3D8Test::SetDeviceState(rs->GetDevice(), D3D8Test::DeviceState::NotReset);
    window->SetSuspended(true);
    const std::size_t mark = D3D8Test::CallLog().size();
    rs->Update();
    // A direct reset request is also held back while the window is suspended. The device stays
    // lost until an update after the window resumes.
    rs->RestoreDevice(kRestoreReset);
    EXPECT_EQ(CountCalls(Call::Reset, mark), 0u);
    EXPECT_TRUE(rs->IsDeviceLost());
    window->SetSuspended(false);
    rs->Update();
    EXPECT_TRUE(rs->IsDeviceReady());
}

TEST_F(RenderFixture, FailedResetsRetryEvery3000MsThenMinimiseOnceAndWaitForTheUser)
{
    Make();
    IDirect3DDevice8* device = rs->GetDevice();
    D3D8Test::SetDeviceState(device, D3D8Test::DeviceState::NotReset);
    // 40 scripted failures are more than the 16 tries this test makes, so every reset in the first
    // round fails.
    D3D8Test::ScriptResults(device, Call::Reset, std::vector<HRESULT>(40, D3DERR_INVALIDCALL));
    const std::size_t mark = D3D8Test::CallLog().size();

    rs->Update(); // first try: at once
    EXPECT_EQ(CountCalls(Call::Reset, mark), 1u);
    EXPECT_EQ(rs->GetFailedResetCount(), 1u);
    EXPECT_TRUE(rs->IsDeviceLost());
    for (u32 tries = 2; tries <= 16; ++tries) {
        // 2999 ms after the last try is too early, and 2 ms later (3001 ms) the retry happens, so
        // the gap lies between those two values.
        now += 2999;
        rs->Update(); // too early
        EXPECT_EQ(CountCalls(Call::Reset, mark), tries - 1);
        now += 2;
        rs->Update();
        EXPECT_EQ(CountCalls(Call::Reset, mark), tries);
        EXPECT_FALSE(rs->IsDeviceReady());
        // The window is minimised once, together with the 16th failed try, and not before.
        EXPECT_EQ(window->minimizeCount, tries == 16 ? 1 : 0) << tries;
    }
    // Given up: minimised once, no more tries while the window stays minimised.
    EXPECT_FALSE(rs->IsDeviceLost());
    EXPECT_TRUE(rs->IsResetGivenUp());
    // Twenty updates 5000 ms apart make no further tries while the window stays minimised.
    for (int frame = 0; frame < 20; ++frame) {
        now += 5000;
        rs->Update();
    }
    EXPECT_EQ(CountCalls(Call::Reset, mark), 16u);
    EXPECT_EQ(window->minimizeCount, 1);

    // The user brings the window back: a new round starts with an immediate try.
    D3D8Test::ClearScripts();
    // Restoring the window starts a new round: the try is immediate, with no wait, and the failure
    // count returns to 0.
    window->UserRestores();
    rs->Update();
    EXPECT_EQ(CountCalls(Call::Reset, mark), 17u);
    EXPECT_TRUE(rs->IsDeviceReady());
    EXPECT_FALSE(rs->IsResetGivenUp());
    EXPECT_EQ(rs->GetFailedResetCount(), 0u);
    // Reset failures are not logged.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RenderFixture, FullScreenChangeResetsAndAFailedResetIsNotTakenForSuccess)
{
    InstallWindow(800, 600, 1920, 1080, false);
    Make();
    IDirect3DDevice8* device = rs->GetDevice();
    // Calling this without a changed setting asks for no reset.
    rs->ChangeVideoMode();
    EXPECT_FALSE(rs->NeedsReset()); // unchanged setting

    SetFullScreenSetting(true);
    rs->ChangeVideoMode();
    ASSERT_TRUE(rs->NeedsReset());
    // One failing reset shows that a failure leaves the reset pending and the device lost rather
    // than being counted as done.
    D3D8Test::ScriptResults(device, Call::Reset, {D3DERR_INVALIDCALL});
    rs->RestoreDevice(kRestoreReset);
    EXPECT_FALSE(rs->IsDeviceReady());
    EXPECT_TRUE(rs->NeedsReset());
    EXPECT_TRUE(rs->IsDeviceLost());
    EXPECT_EQ(rs->GetFailedResetCount(), 1u);

    // The retry after the gap takes the desktop size.
    now += 3001;
    rs->Update();
    ASSERT_TRUE(rs->IsDeviceReady());
    EXPECT_FALSE(rs->NeedsReset());
    const D3DPRESENT_PARAMETERS p = D3D8Test::GetPresentParameters(device);
    EXPECT_EQ(p.BackBufferWidth, 1920u);
    EXPECT_EQ(p.BackBufferHeight, 1080u);
    EXPECT_TRUE(rs->GetCurrentDevice()->fullScreen);
    EXPECT_TRUE(window->IsFullScreen());
}

TEST_F(RenderFixture, FailingFrameCallsDoNotStopDrawingForGood)
{
    Make();
    IDirect3DDevice8* device = rs->GetDevice();
    struct Case {
        Call call;
        HRESULT result;
    };
    // Both a generic error and a device loss reported by Present must lead to recovery.
    const Case cases[] = {{Call::BeginScene, D3DERR_INVALIDCALL},
                          {Call::EndScene, D3DERR_DRIVERINTERNALERROR},
                          {Call::Present, D3DERR_INVALIDCALL},
                          {Call::Present, D3DERR_DEVICELOST}};
    for (const Case& c : cases) {
        // Only the next matching call fails, so the recovery frame that follows runs normally.
        D3D8Test::ScriptResults(device, c.call, {c.result});
        rs->BeginScene();
        rs->EndScene();
        rs->SwapBuffers();
        EXPECT_FALSE(rs->IsDeviceReady()) << D3D8Test::CallName(c.call);
        // The next frame's update brings the device back (by a reset when the device did not
        // report a loss), and the frame after draws and presents.
        rs->Update();
        EXPECT_TRUE(rs->IsDeviceReady()) << D3D8Test::CallName(c.call);
        // The present count is taken before the recovery frame, which must add exactly one.
        const unsigned presents = D3D8Test::PresentCount(device);
        rs->BeginScene();
        rs->EndScene();
        rs->SwapBuffers();
        EXPECT_EQ(D3D8Test::PresentCount(device), presents + 1) << D3D8Test::CallName(c.call);
    }
}

TEST_F(RenderFixture, FailedCallsAreLoggedWithTheirOperationAndText)
{
    Make();
    D3D8Test::ScriptResults(rs->GetDevice(), Call::Clear, {D3DERR_INVALIDCALL});
    rs->BeginScene();
    // A failing clear inside BeginScene is logged under BeginScene's name, as the text checked
    // below shows, but it does not take the device out of the ready state.
    EXPECT_TRUE(rs->IsDeviceReady()); // a failing clear is only logged
    rs->EndScene();
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find(L"Direct3D Subsystem (RenderSystem_D3D8::BeginScene): Invalid call"), std::wstring::npos);
    EXPECT_EQ(RenderSystem_D3D8::GetErrorText(D3DERR_DEVICELOST), L"Device lost");
    EXPECT_EQ(RenderSystem_D3D8::GetErrorText(D3DERR_DEVICENOTRESET), L"Device not reset");
    EXPECT_EQ(RenderSystem_D3D8::GetErrorText(E_OUTOFMEMORY), L"Out of memory");
    // A code with no known text is shown as "Unknown error" followed by its value in hex.
    EXPECT_EQ(RenderSystem_D3D8::GetErrorText(static_cast<HRESULT>(0x80001234u)), L"Unknown error 0x80001234");
    // The log is emptied so that the next check sees only what LogResult writes for a success,
    // which is nothing.
    MessageManager::Instance()->ClearMessages();
    RenderSystem_D3D8::LogResult("x", D3D_OK);
    EXPECT_TRUE(Errors().empty());
}

// ---- Render states ---------------------------------------------------------------------------------

TEST_F(RenderFixture, StatesReachTheDeviceOnlyWhenTheyChange)
{
    Make();
    IDirect3DDevice8* device = rs->GetDevice();
    std::size_t mark = D3D8Test::CallLog().size();
    rs->SetZ(true);
    rs->SetZ(true);
    rs->SetCullMode(CullClockwise);
    rs->SetCullMode(CullClockwise);
    rs->SetTextureFilter(1, FilterPoint);
    rs->SetTextureFilter(1, FilterPoint);
    rs->SetAmbientColor(Color(0.5f, 0.25f, 1.0f, 1.0f));
    rs->SetAmbientColor(Color(0.50005f, 0.25f, 1.0f, 1.0f)); // within the tolerance
    // SetZ changes one state, the cull mode one, the point filter three (mag, min and mip) and the
    // ambient colour one. Each repeated call sends nothing, and the second ambient colour is
    // within the tolerance.
    EXPECT_EQ(CallsSince(mark).size(), 1u + 1u + 3u + 1u);
    // The ambient colour packs as alpha, red, green, blue, with 0.5 becoming 0x7F and 0.25
    // becoming 0x3F. This is each value times 255 with the fraction dropped (127.5 to 127, 63.75
    // to 63), unlike the rounding of PackColor in the vertex buffer tests.
    EXPECT_EQ(D3D8Test::GetRenderState(device, D3DRS_AMBIENT), 0xFF7F3FFFu);

    mark = D3D8Test::CallLog().size();
    // A change of 0.00005 from the default is within the tolerance and sends nothing. A change of
    // 0.0002 is outside it and sends one transform.
    rs->SetTextureMatrix(0, 1, 1, 0, 0.00005f);
    EXPECT_EQ(CallsSince(mark).size(), 0u);
    rs->SetTextureMatrix(0, 1, 1, 0, 0.0002f);
    EXPECT_EQ(CallsSince(mark).size(), 1u);
    rs->SetTextureMatrix(0, 2, 2, 0.5f, 0);
    const D3DMATRIX t = D3D8Test::GetTransform(device, D3DTS_TEXTURE0);
    // With two texture coordinates the offset sits in the third row, so (u, v, 1) picks it up.
    // Scale 2, 2 and offset 0.5 give _11 = 2, _22 = 2 and _31 = 0.5.
    const float rows[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(t.m[i / 4][i % 4], rows[i]) << i;
    }

    // The world matrix is transposed into the device's layout.
    Matrix4 world;
    MatrixTranslation(&world, Vector3(3, 4, 5));
    rs->SetWorldMatrix(world);
    const D3DMATRIX w = D3D8Test::GetTransform(device, D3DTS_WORLD);
    // After the transpose, the translation lands in _41.._43 of the device's row-vector layout,
    // and _14 stays 0.
    EXPECT_EQ(w._41, 3.0f);
    EXPECT_EQ(w._42, 4.0f);
    EXPECT_EQ(w._43, 5.0f);
    EXPECT_EQ(w._14, 0.0f);
}

TEST_F(RenderFixture, BlendFactorsAndCullModesMapToTheDevice)
{
    Make();
    IDirect3DDevice8* device = rs->GetDevice();
    // Factors 0..10 map one to one to device factors. Out-of-range ids, such as 11 and 1000, give
    // ZERO.
    const std::pair<u32, DWORD> blends[] = {
        {0, D3DBLEND_ZERO},          {1, D3DBLEND_ONE},           {2, D3DBLEND_DESTCOLOR},
        {3, D3DBLEND_INVDESTCOLOR},  {4, D3DBLEND_SRCALPHA},      {5, D3DBLEND_INVSRCALPHA},
        {6, D3DBLEND_DESTALPHA},     {7, D3DBLEND_INVDESTALPHA},  {8, D3DBLEND_SRCALPHASAT},
        {9, D3DBLEND_SRCCOLOR},      {10, D3DBLEND_INVSRCCOLOR},  {11, D3DBLEND_ZERO},
        {1000, D3DBLEND_ZERO},
    };
    for (const auto& [factor, device_factor] : blends) {
        // The second argument sets the destination factor and the first the source factor. Each
        // call changes the pair, so none is skipped by the state cache.
        rs->SetBlend(factor, 1);
        rs->SetBlend(1, factor);
        EXPECT_EQ(D3D8Test::GetRenderState(device, D3DRS_DESTBLEND), device_factor) << factor;
        rs->SetBlend(factor, 0);
        EXPECT_EQ(D3D8Test::GetRenderState(device, D3DRS_SRCBLEND), device_factor) << factor;
    }
    // Cull mode 1 maps to clockwise, 2 to counter-clockwise, and 3 or any other value, such as 0,
    // to none.
    const std::pair<i32, DWORD> culls[] = {{1, D3DCULL_CW}, {2, D3DCULL_CCW}, {3, D3DCULL_NONE}, {0, D3DCULL_NONE}};
    for (const auto& [mode, device_mode] : culls) {
        rs->SetCullMode(mode);
        EXPECT_EQ(D3D8Test::GetRenderState(device, D3DRS_CULLMODE), device_mode) << mode;
    }
}

TEST_F(RenderFixture, AnisotropyIsClampedAndAChangedOptionReachesMipmappedFilters)
{
    Make(); // device maximum 16
    IDirect3DDevice8* device = rs->GetDevice();
    // The anisotropy setting is clamped into 1..16 (16 being the device maximum), and the clamped
    // value is written back to the setting. 0 becomes 1 and 99 becomes 16.
    SetAnisotropySetting(0);
    rs->Update();
    EXPECT_EQ(GetAnisotropySetting(), 1);
    SetAnisotropySetting(99);
    rs->Update();
    EXPECT_EQ(GetAnisotropySetting(), 16);
    EXPECT_EQ(D3D8Test::GetTextureStageState(device, 2, D3DTSS_MAXANISOTROPY), 16u);

    SetAnisotropySetting(4);
    rs->Update();
    // With anisotropy above 1, a mipmapped filter uses anisotropic magnification and minification
    // with linear mip filtering. The linear filter on unit 1 uses no mip filtering.
    rs->SetTextureFilter(0, FilterMipmapped);
    rs->SetTextureFilter(1, FilterLinear);
    EXPECT_EQ(D3D8Test::GetTextureStageState(device, 0, D3DTSS_MAGFILTER), DWORD(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(D3D8Test::GetTextureStageState(device, 0, D3DTSS_MINFILTER), DWORD(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(D3D8Test::GetTextureStageState(device, 0, D3DTSS_MIPFILTER), DWORD(D3DTEXF_LINEAR));

    // The option changes while the unit keeps its filter: the next frame hands the filter over again.
    SetAnisotropySetting(1);
    rs->Update();
    EXPECT_EQ(D3D8Test::GetTextureStageState(device, 0, D3DTSS_MAGFILTER), DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(D3D8Test::GetTextureStageState(device, 0, D3DTSS_MINFILTER), DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(D3D8Test::GetTextureStageState(device, 1, D3DTSS_MIPFILTER), DWORD(D3DTEXF_NONE));
    // A further update with an unchanged option sends no texture stage states at all.
    const std::size_t mark = D3D8Test::CallLog().size();
    rs->Update();
    EXPECT_TRUE(CallsSince(mark, Call::SetTextureStageState).empty());
    SetAnisotropySetting(8);
    rs->Update();
    EXPECT_EQ(D3D8Test::GetTextureStageState(device, 0, D3DTSS_MAGFILTER), DWORD(D3DTEXF_ANISOTROPIC));
}

// ---- Drawing ---------------------------------------------------------------------------------------

TEST_F(RenderFixture, QuadDrawnThroughTheRenderSystemLandsOnItsPixels)
{
    InstallWindow(64, 48, 1920, 1080);
    Make();
    IDirect3DDevice8* device = rs->GetDevice();

    // Pixel coordinates with y growing down, by a projection straight onto the device.
    D3DMATRIX projection{};
    // The projection maps x in 0..64 to -1..1 and y in 0..48 to 1..-1, with z passed through
    // unchanged. It is set on the device directly, bypassing the render system.
    projection._11 = 2.0f / 64;
    projection._22 = -2.0f / 48;
    projection._33 = 1.0f;
    projection._41 = -1.0f;
    projection._42 = 1.0f;
    projection._44 = 1.0f;
    ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    rs->SetViewMatrix(Matrix4::Identity());
    rs->SetWorldMatrix(Matrix4::Identity());

    VertexBuffer* vertices = rs->CreateVertexBuffer(0, 1, 4);
    IndexBuffer* indices = rs->CreateIndexBuffer(0, 6);
    auto* v = vertices->LockVertices<ColouredVertex>(0, 4);
    // The rectangle spans x 10..30 and y 8..20 in pixels.
    const float corners[4][2] = {{10, 8}, {30, 8}, {30, 20}, {10, 20}};
    for (int i = 0; i < 4; ++i) {
        // The render system's view turns z around for the device: -0.5 reaches it as 0.5.
        v[i] = ColouredVertex{Vector3(corners[i][0], corners[i][1], -0.5f), Vector3(0, 0, 1), 0, 0, 0};
    }
    vertices->Unlock();
    // The colour is set after unlocking, for every vertex at once.
    vertices->SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    const u32 quad[6] = {0, 1, 2, 0, 2, 3};
    indices->SetIndices(0, 6, quad);

    // The blue clear colour is what every pixel outside the quad must show.
    rs->SetClearColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
    rs->BeginScene();
    rs->DrawIndexedPrimitive(PrimitiveTriangleList, indices, vertices, 2);
    rs->EndScene();
    rs->SwapBuffers();
    // The first logged error is narrowed to a plain string only so that it appears in the failure
    // message.
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : std::string(Errors()[0].begin(), Errors()[0].end()));

    const D3D8Test::Image frame = D3D8Test::ReadPresentedFrame(device);
    ASSERT_EQ(frame.width, 64u);
    ASSERT_EQ(frame.height, 48u);
    const u32 red = 0xFFFF0000u;
    const u32 blue = 0xFF0000FFu;
    // Pixel centres at integer coordinates, top-left fill: columns 10..29 and rows 8..19.
    EXPECT_EQ(frame.At(10, 8), red);
    EXPECT_EQ(frame.At(29, 19), red);
    EXPECT_EQ(frame.At(20, 14), red);
    EXPECT_EQ(frame.At(9, 8), blue);
    EXPECT_EQ(frame.At(30, 8), blue);
    EXPECT_EQ(frame.At(10, 7), blue);
    EXPECT_EQ(frame.At(10, 20), blue);
    int covered = 0;
    for (u32 y = 0; y < 48; ++y) {
        for (u32 x = 0; x < 64; ++x) {
            covered += frame.At(x, y) == red ? 1 : 0;
        }
    }
    // Counting every pixel checks that exactly the quad is red, with no stray pixels.
    EXPECT_EQ(covered, 20 * 12);

    // While the device is not ready nothing is drawn.
    const std::size_t mark = D3D8Test::CallLog().size();
    // The lost state is set first, so after this update the device is not ready and the draw must
    // not reach it.
    D3D8Test::SetDeviceState(device, D3D8Test::DeviceState::Lost);
    rs->Update();
    rs->DrawIndexedPrimitive(PrimitiveTriangleList, indices, vertices, 2);
    EXPECT_EQ(CountCalls(Call::DrawIndexedPrimitiveUP, mark), 0u);
    // These buffers came back as raw pointers, so the test deletes them itself.
    delete vertices;
    delete indices;
}

} // namespace

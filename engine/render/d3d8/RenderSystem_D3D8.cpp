/*
 * Runs the Direct3D 8 back end. Construction builds one adapter, device and mode record, picks a
 * video mode, and creates the device, trying windowed before exclusive presentation. Each frame,
 * Update polls the device; BeginScene, EndScene and SwapBuffers run only while m_deviceReady, and
 * a failed call marks the device for a reset. RestoreDevice then retries resets on a timed
 * schedule and minimises the window when out of tries. The system also creates the D3D8 cameras,
 * buffers, textures and lights, draws indexed geometry from system memory, and turns device
 * results into log text.
 */
#include "engine/render/d3d8/RenderSystem_D3D8.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "engine/platform/Window.h"
#include "engine/render/Image.h"
#include "compat/d3d8/d3d8_ext.h"
#include "engine/render/d3d8/Camera_D3D8.h"
#include "engine/render/d3d8/IndexBuffer_D3D8.h"
#include "engine/render/d3d8/Light_D3D8.h"
#include "engine/render/d3d8/Texture2D_D3D8.h"
#include "engine/render/d3d8/VertexBuffer_D3D8.h"

namespace LumoraEngine {

namespace {

u32 SystemTicks()
{
    using namespace std::chrono;
    return static_cast<u32>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A file-wide clock read by GetTicks and replaced by SetTickSource; every RenderSystem_D3D8 shares
// it.
RenderSystem_D3D8::TickSource g_tickSource = &SystemTicks;

void Log(const wchar_t* text)
{
    MessageManager::Instance()->Log(text);
}

// The device's warnings (a drawing worker that could not start) enter the log.
void LogDeviceWarning(const char* message)
{
    // Warnings are dropped while no message manager exists.
    if (MessageManager* log = MessageManager::Instance()) {
        log->LogWarning(CStringToWide(message));
    }
}

// True once now is later than the given time (wrap-safe).
bool TimePassed(u32 now, u32 time)
{
    // The difference is read as signed, so now = 5 and time = 0xFFFFFFF0 give 21 and the result
    // stays true across the 32-bit wrap. Equal times give false.
    return static_cast<i32>(now - time) > 0;
}

struct ErrorText {
    HRESULT code;
    const wchar_t* text;
};

// GetErrorText searches these entries in order; codes not listed get a hexadecimal text.
const ErrorText kErrorTexts[] = {
    {D3DERR_WRONGTEXTUREFORMAT, L"Wrong texture format"},
    {D3DERR_UNSUPPORTEDCOLOROPERATION, L"Unsupported color operation"},
    {D3DERR_UNSUPPORTEDCOLORARG, L"Unsupported color argument"},
    {D3DERR_UNSUPPORTEDALPHAOPERATION, L"Unsupported alpha operation"},
    {D3DERR_UNSUPPORTEDALPHAARG, L"Unsupported alpha argument"},
    {D3DERR_TOOMANYOPERATIONS, L"Too many operations"},
    {D3DERR_CONFLICTINGTEXTUREFILTER, L"Conflicting texture filter"},
    {D3DERR_UNSUPPORTEDFACTORVALUE, L"Unsupported factor value"},
    {D3DERR_CONFLICTINGRENDERSTATE, L"Conflicting render state"},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, L"Unsupported texture filter"},
    {D3DERR_CONFLICTINGTEXTUREPALETTE, L"Conflicting texture palette"},
    {D3DERR_DRIVERINTERNALERROR, L"Driver internal error"},
    {D3DERR_NOTFOUND, L"Not found"},
    {D3DERR_MOREDATA, L"More data"},
    {D3DERR_DEVICELOST, L"Device lost"},
    {D3DERR_DEVICENOTRESET, L"Device not reset"},
    {D3DERR_NOTAVAILABLE, L"Not available"},
    {D3DERR_OUTOFVIDEOMEMORY, L"Out of video memory"},
    {D3DERR_INVALIDDEVICE, L"Invalid device"},
    {D3DERR_INVALIDCALL, L"Invalid call"},
    {D3DERR_DRIVERINVALIDCALL, L"Driver invalid call"},
    {E_FAIL, L"Undetermined error"},
    {E_NOTIMPL, L"Not implemented"},
    {E_OUTOFMEMORY, L"Out of memory"},
    {E_INVALIDARG, L"Invalid argument"},
};

// Parallel to kCheckedFormatIds: entry i of each names the same format. CreateDevice sets bit
// kCheckedFormatIds[i] of m_supportedFormats when the device accepts kCheckedFormats[i].
constexpr D3DFORMAT kCheckedFormats[] = {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4,
                                         D3DFMT_R5G6B5, D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,
                                         D3DFMT_DXT4,   D3DFMT_DXT5};
constexpr u32 kCheckedFormatIds[] = {TextureFormatR8G8B8, TextureFormatX8R8G8B8, TextureFormatA8R8G8B8,
                                     TextureFormatA4R4G4B4, TextureFormatR5G6B5, TextureFormatDXT1,
                                     TextureFormatDXT2,     TextureFormatDXT3,    TextureFormatDXT4,
                                     TextureFormatDXT5};

u32 ChannelByte(f32 c)
{
    // Truncated toward zero, low 8 bits kept; out-of-range values stay defined.
    f32 v = c * 255.0f;
    // The negated test also catches NaN, which ends up at the lower bound.
    if (!(v > -2147483520.0f)) {
        v = -2147483520.0f;
    }
    if (v > 2147483520.0f) {
        v = 2147483520.0f;
    }
    // For example, 1.0 gives 255, 2.0 gives 510 and keeps 0xFE, and -0.5 truncates to -127 and
    // keeps 0x81.
    return static_cast<u32>(static_cast<i32>(v)) & 0xFFu;
}

} // namespace

// ---- Construction ----------------------------------------------------------------------------------

RenderSystem_D3D8::RenderSystem_D3D8(bool firstFlag, bool secondFlag) : RenderSystem(firstFlag, secondFlag)
{
    // Startup order: warning hook, Direct3D interface, adapter records, device, then RestoreStates
    // pushes the cached states.
    Log(L"\nInitialization of Direct3D subsystem...");
    D3D8Ext_SetWarningHook(&LogDeviceWarning);
    m_d3d = Direct3DCreate8(120);
    if (m_d3d == nullptr) {
        MessageManager::Instance()->LogFatal(L"RenderSystem_D3D8: Failed to initialize Direct3D");
    }
    if (!BuildAdapters()) {
        Fail(L"RenderSystem_D3D8: Failed to find any compatible Direct3D devices");
    }
    if (!CreateDevice()) {
        Fail(L"RenderSystem_D3D8: Failed to create Direct3D device");
    }
    RestoreStates();
    Log(L" ");
}

RenderSystem_D3D8::~RenderSystem_D3D8()
{
    Log(L"\nDirect3D Subsystem destroying:");
    if (m_device != nullptr) {
        Log(L"...Releasing device...");
        m_device->Release();
        m_device = nullptr;
    }
    if (m_d3d != nullptr) {
        Log(L"...Releasing interface...");
        m_d3d->Release();
        m_d3d = nullptr;
    }
}

// Releases the device before the interface that created it, then logs the message as fatal.
void RenderSystem_D3D8::Fail(const wchar_t* message)
{
    // The destructor does not run for a constructor that throws: release what was made.
    if (m_device != nullptr) {
        m_device->Release();
        m_device = nullptr;
    }
    if (m_d3d != nullptr) {
        m_d3d->Release();
        m_d3d = nullptr;
    }
    MessageManager::Instance()->LogFatal(message);
}

// Returns null when there is no current adapter or device.
ModeInfo* RenderSystem_D3D8::CurrentMode()
{
    DeviceInfo* device = CurrentDevice();
    return device != nullptr ? device->currentMode : nullptr;
}

DeviceInfo* RenderSystem_D3D8::CurrentDevice()
{
    return m_currentAdapter != nullptr ? m_currentAdapter->currentDevice : nullptr;
}

const ModeInfo* RenderSystem_D3D8::GetCurrentMode() const
{
    const DeviceInfo* device = GetCurrentDevice();
    return device != nullptr ? device->currentMode : nullptr;
}

const DeviceInfo* RenderSystem_D3D8::GetCurrentDevice() const
{
    return m_currentAdapter != nullptr ? m_currentAdapter->currentDevice : nullptr;
}

bool RenderSystem_D3D8::FullScreenSetting() const
{
    // Returns false when no video settings or no full-screen option are attached.
    return m_video != nullptr && m_video->fullScreen != nullptr && *m_video->fullScreen;
}

// Replaces the records with one adapter holding one device with one mode, each marked current.
// SelectVideoMode fills in the mode's size later. This function always returns true.
bool RenderSystem_D3D8::BuildAdapters()
{
    DeleteAdapters();
    auto* adapter = new AdapterInfo_D3D8();
    auto* device = new DeviceInfo_D3D8();
    auto* mode = new ModeInfo_D3D8();
    device->modes.push_back(mode);
    device->currentMode = mode;
    adapter->devices.push_back(device);
    adapter->currentDevice = device;
    m_adapters.push_back(adapter);
    m_currentAdapter = adapter;
    return true;
}

// Full screen takes the desktop size. A window that comes within 50 pixels of the desktop in
// either direction is shrunk to about 90 percent along the side that overruns more.
bool RenderSystem_D3D8::SelectVideoMode()
{
    Window* window = Window::Instance();
    ModeInfo* mode = CurrentMode();
    DeviceInfo* device = CurrentDevice();
    if (window == nullptr || mode == nullptr) {
        return false;
    }
    const bool fullScreen = FullScreenSetting();
    i64 width = window->GetModeWidth();
    i64 height = window->GetModeHeight();
    u32 desktopWidth = 0;
    u32 desktopHeight = 0;
    window->GetDesktopSize(desktopWidth, desktopHeight);
    if (fullScreen) {
        width = desktopWidth;
        height = desktopHeight;
    } else if (width > 0 && height > 0) {
        const i64 dw = width - static_cast<i64>(desktopWidth);
        const i64 dh = height - static_cast<i64>(desktopHeight);
        // For example, a 1920x1080 window on a 1920x1080 desktop gives dw = dh = 0. The height
        // branch then gives 1080 - 100 = 980, and the width becomes 980 * 1920 / 1080 = 1742.
        if (dw >= -50 || dh >= -50) {
            // The window would not fit with 50 pixels to spare: shrink it, keeping its aspect.
            const f32 a = static_cast<f32>(width) / static_cast<f32>(height);
            if (dw > dh) {
                // Ten percent is taken from the width divided by 100 with integer division, so
                // 1366 gives 130.
                width = desktopWidth - (desktopWidth / 100) * 10;
                height = static_cast<i64>(static_cast<f32>(width) / a);
            } else {
                height = desktopHeight - (desktopHeight / 100) * 10;
                width = static_cast<i64>(static_cast<f32>(height) * a);
            }
        }
    }
    // A zero or negative size, or one above 65535, makes the mode unusable.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
        return false;
    }
    // A child window never goes full screen.
    device->fullScreen = fullScreen && window->GetParentWindow() == nullptr;
    mode->width = static_cast<u32>(width);
    mode->height = static_cast<u32>(height);
    // The mode is always recorded as 32 bits per pixel.
    mode->bitsPerPixel = 32;
    return true;
}

// The parameters are rebuilt from scratch on each call. The flag is kept so RestoreDevice resets
// with the same kind of presentation the device was made with.
void RenderSystem_D3D8::FillPresentParameters(bool exclusiveFullScreen)
{
    m_exclusiveFullScreen = exclusiveFullScreen;
    Window* window = Window::Instance();
    const ModeInfo* mode = CurrentMode();
    D3DPRESENT_PARAMETERS& p = m_presentParameters;
    p = D3DPRESENT_PARAMETERS{};
    const bool child = window != nullptr && window->GetParentWindow() != nullptr;
    // A child window uses its own size rather than the mode's, and always stays windowed.
    if (child) {
        p.BackBufferWidth = static_cast<UINT>(std::max(0, window->GetWidth()));
        p.BackBufferHeight = static_cast<UINT>(std::max(0, window->GetHeight()));
    } else if (mode != nullptr) {
        p.BackBufferWidth = mode->width;
        p.BackBufferHeight = mode->height;
    }
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    p.hDeviceWindow = window != nullptr ? window->GetHandle() : nullptr;
    // Presentation is exclusive full screen only when it was asked for and the full-screen option
    // is set; otherwise it is windowed.
    p.Windowed = child ? TRUE : ((exclusiveFullScreen && FullScreenSetting()) ? FALSE : TRUE);
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
}

// Picks the mode and changes the display, then creates the device windowed first and exclusive if
// that fails. On success, it records the device's limits and supported texture formats.
bool RenderSystem_D3D8::CreateDevice()
{
    Log(L"...Creating device...");
    if (!SelectVideoMode()) {
        Fail(L"RenderSystem_D3D8: Failed to find compatible video mode");
    }
    Window* window = Window::Instance();
    const ModeInfo* mode = CurrentMode();
    window->ChangeDisplayMode(static_cast<i32>(mode->width), static_cast<i32>(mode->height), FullScreenSetting(),
                              true);

    D3DCAPS8 caps{};
    if (FAILED(m_d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
        return false;
    }
    // Hardware vertex processing is used when the device can transform and light; otherwise
    // software.
    const DWORD behavior = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                                          : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    Log(L"...1...");
    FillPresentParameters(false);
    HRESULT hr = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window->GetHandle(), behavior,
                                     &m_presentParameters, &m_device);
    // Only the first attempt's failure is logged before the retry.
    LogResult("RenderSystem_D3D8::CreateDevice", hr);
    if (FAILED(hr)) {
        Log(L"...2...");
        FillPresentParameters(true);
        hr = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window->GetHandle(), behavior,
                                 &m_presentParameters, &m_device);
        if (FAILED(hr)) {
            // The output pointer is cleared after a failed creation.
            m_device = nullptr;
            return false;
        }
    }
    if (behavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) {
        Log(L"......Vertex Processing: Hardware");
    } else if (behavior & D3DCREATE_MIXED_VERTEXPROCESSING) {
        Log(L"......Vertex Processing: Mixed (Hardware and Software)");
    } else {
        Log(L"......Vertex Processing: Software");
    }
    Log(L"........................................................");
    Log(L"......Capabilities:");
    // These limits come from the default adapter's HAL caps, read before the device was created.
    m_textureUnitCount = caps.MaxSimultaneousTextures;
    Log((L".........Maximal texture units: " + UIntToWString(m_textureUnitCount)).c_str());
    m_maxTextureWidth = caps.MaxTextureWidth;
    m_maxTextureHeight = caps.MaxTextureHeight;
    Log((L".........Maximal texture size: " + UIntToWString(m_maxTextureWidth) + L"x" +
         UIntToWString(m_maxTextureHeight))
            .c_str());
    m_maxAnisotropy = caps.MaxAnisotropy;
    Log((L".........Maximal texture anisotropy: " + UIntToWString(m_maxAnisotropy)).c_str());

    m_supportedFormats = 0;
    for (std::size_t i = 0; i < std::size(kCheckedFormats); ++i) {
        // Each format is checked as a texture against an X8R8G8B8 display, the same format as the
        // back buffer.
        if (SUCCEEDED(m_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0,
                                               D3DRTYPE_TEXTURE, kCheckedFormats[i]))) {
            // For example, if only DXT1 passes, just bit TextureFormatDXT1 is set.
            m_supportedFormats |= 1u << kCheckedFormatIds[i];
        }
    }
    return true;
}

// ---- Device test and reset -------------------------------------------------------------------------

void RenderSystem_D3D8::Update()
{
    // Polled every frame. A lost device clears both ready and lost while it waits to come back; a
    // device that is not reset is marked lost and due for a reset.
    const HRESULT hr = m_device->TestCooperativeLevel();
    if (FAILED(hr)) {
        m_deviceReady = false;
        m_deviceLost = false;
        if (hr == D3DERR_DEVICENOTRESET) {
            m_deviceLost = true;
            m_needsReset = true;
        }
    } else if (!m_deviceReady && !m_needsReset) {
        // A frame call failed, yet the device reports itself usable and no reset is pending: draw again.
        m_deviceReady = true;
    }
    // The base update runs whatever state the device is in.
    RenderSystem::Update();
}

void RenderSystem_D3D8::RestoreDevice(u32 flags)
{
    Window* window = Window::Instance();
    // Nothing is reset while the window is suspended.
    if (window != nullptr && window->IsSuspended()) {
        return;
    }
    bool reset = false;
    // A reset is tried only when asked for, and after a failure only once the retry time has
    // passed.
    if ((flags & kRestoreReset) && (m_failedResetCount == 0 || TimePassed(GetTicks(), m_nextResetTime))) {
        // Rebuilding the records and the mode picks up a changed desktop size or full-screen
        // option.
        BuildAdapters();
        if (SelectVideoMode()) {
            const ModeInfo* mode = CurrentMode();
            if (window != nullptr) {
                window->ChangeDisplayMode(static_cast<i32>(mode->width), static_cast<i32>(mode->height),
                                          FullScreenSetting(), false);
            }
            // Uses the same presentation kind the device was made with.
            FillPresentParameters(m_exclusiveFullScreen);
            // Whatever the device was before, it is ready only after a reset that succeeded: a failed
            // reset while the device was still ready (a full-screen change) is a failure too.
            m_deviceReady = false;
            // A reset drops the device's states, so a successful one pushes every cached state
            // again.
            if (SUCCEEDED(m_device->Reset(&m_presentParameters))) {
                RestoreStates();
                reset = true;
            }
        } else {
            m_deviceReady = false;
        }
        // Only a ready device clears the failure count and the lost and given-up flags.
        if (m_deviceReady) {
            m_failedResetCount = 0;
            m_deviceLost = false;
            m_resetGivenUp = false;
        } else if (m_failedResetCount < kMaxResetTries) {
            ++m_failedResetCount;
            m_nextResetTime = GetTicks() + kResetRetryMs;
            // The device stays marked lost, so a later pass tries the reset again.
            m_deviceLost = true;
        } else {
            // Out of tries: minimise once and wait until the user brings the window back.
            if (window != nullptr) {
                window->Minimize();
            }
            m_deviceLost = false;
            m_resetGivenUp = true;
        }
    }
    // The base restore runs only after a reset in this pass that left the device ready.
    if (reset && m_deviceReady) {
        RenderSystem::RestoreDevice(flags);
    }
}

// ---- Frame calls -----------------------------------------------------------------------------------

void RenderSystem_D3D8::FrameCallFailed(HRESULT result)
{
    // Further frame calls stop until the device is ready again.
    m_deviceReady = false;
    if (result != D3DERR_DEVICELOST && result != D3DERR_DEVICENOTRESET) {
        // Not a loss the device test will report: a reset brings the device back to a known state.
        m_deviceLost = true;
        m_needsReset = true;
    }
}

void RenderSystem_D3D8::BeginScene()
{
    // Every frame call is skipped while the device is not ready.
    if (!m_deviceReady) {
        return;
    }
    if (m_clearFlags != 0) {
        DWORD flags = 0;
        if (m_clearFlags & kClearTarget) {
            flags |= D3DCLEAR_TARGET;
        }
        if (m_clearFlags & kClearDepth) {
            flags |= D3DCLEAR_ZBUFFER;
        }
        // The stencil is cleared whenever the device has one, but only when m_clearFlags asks for
        // the target or the depth as well.
        if (m_hasStencil) {
            flags |= D3DCLEAR_STENCIL;
        }
        // Depth is cleared to 1.0 and stencil to 0.
        LogResult("RenderSystem_D3D8::BeginScene",
                  m_device->Clear(0, nullptr, flags, ColorToArgb(m_clearColor), 1.0f, 0));
    }
    const HRESULT hr = m_device->BeginScene();
    LogResult("RenderSystem_D3D8::BeginScene", hr);
    if (FAILED(hr)) {
        FrameCallFailed(hr);
    }
}

void RenderSystem_D3D8::EndScene()
{
    if (!m_deviceReady) {
        return;
    }
    const HRESULT hr = m_device->EndScene();
    LogResult("RenderSystem_D3D8::EndScene", hr);
    if (FAILED(hr)) {
        FrameCallFailed(hr);
    }
}

void RenderSystem_D3D8::SwapBuffers()
{
    if (!m_deviceReady) {
        return;
    }
    const HRESULT hr = m_device->Present(nullptr, nullptr, nullptr, nullptr);
    LogResult("RenderSystem_D3D8::SwapBuffers", hr);
    if (FAILED(hr)) {
        FrameCallFailed(hr);
    }
}

// ---- Errors, clock, colours ------------------------------------------------------------------------

std::wstring RenderSystem_D3D8::GetErrorText(HRESULT result)
{
    // A linear search; the first matching entry wins.
    for (const ErrorText& e : kErrorTexts) {
        if (e.code == result) {
            return e.text;
        }
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Unknown error 0x%08X", static_cast<unsigned>(result));
    return CStringToWide(buffer);
}

void RenderSystem_D3D8::LogResult(const char* operation, HRESULT result)
{
    // Successful results are not logged, including success codes other than S_OK.
    if (!FAILED(result)) {
        return;
    }
    if (MessageManager* log = MessageManager::Instance()) {
        log->LogError(L"Direct3D Subsystem (" + CStringToWide(operation) + L"): " + GetErrorText(result));
    }
}

void RenderSystem_D3D8::SetTickSource(TickSource source)
{
    // A null source puts back the steady clock in milliseconds.
    g_tickSource = source != nullptr ? source : &SystemTicks;
}

u32 RenderSystem_D3D8::GetTicks()
{
    // The millisecond count wraps after about 49.7 days, so compare times with TimePassed.
    return g_tickSource();
}

u32 RenderSystem_D3D8::ColorToArgb(const Color& color)
{
    // For example, r 1, g 0.5, b 0, a 1 gives 0xFFFF7F00.
    return (ChannelByte(color.a) << 24) | (ChannelByte(color.r) << 16) | (ChannelByte(color.g) << 8) |
           ChannelByte(color.b);
}

// ---- Factories and drawing -------------------------------------------------------------------------

Camera* RenderSystem_D3D8::CreateCamera(i32 orthographic)
{
    return new Camera_D3D8(this, orthographic);
}

VertexBuffer* RenderSystem_D3D8::CreateVertexBuffer(i32 dynamic, i32 coloured, u32 count)
{
    auto* buffer = new VertexBuffer_D3D8(this, dynamic, coloured, count);
    // Zeroed data would read as transparent black, so coloured buffers start white; SetColor does
    // nothing to plain ones.
    buffer->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    return buffer;
}

VertexBuffer* RenderSystem_D3D8::CreateVertexBufferCopy(i32 dynamic, i32 coloured, VertexBuffer* source)
{
    const u32 count = source->GetVertexCount();
    auto* buffer = new VertexBuffer_D3D8(this, dynamic, coloured, count);
    u8* to = buffer->Lock(0, count);
    const u8* from = source->Lock(0, count);
    const bool fromColoured = source->IsColored() != 0;
    const bool toColoured = coloured != 0;
    // When both layouts match, one block copy of count * stride bytes covers all vertices.
    if (fromColoured == toColoured) {
        std::memcpy(to, from, static_cast<std::size_t>(count) * buffer->GetStride());
    } else {
        const std::size_t sourceStride = source->GetStride();
        const std::size_t stride = buffer->GetStride();
        for (u32 i = 0; i < count; ++i) {
            const u8* s = from + i * sourceStride;
            u8* d = to + i * stride;
            std::memcpy(d, s, 24); // position and normal
            if (fromColoured) {
                // Coloured to plain: the texture coordinates move from byte 28 to byte 24, and the
                // colour is dropped.
                std::memcpy(d + 24, s + 28, 8);
            } else {
                // Plain to coloured: the texture coordinates move from byte 24 to byte 28, and the
                // colour stays zero until SetColor below.
                std::memcpy(d + 28, s + 24, 8);
            }
        }
    }
    // Both ranges are unlocked before SetColor locks the new buffer again.
    source->Unlock();
    buffer->Unlock();
    if (!fromColoured && toColoured) {
        buffer->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    return buffer;
}

VertexBuffer* RenderSystem_D3D8::CloneVertexBuffer(VertexBuffer* source)
{
    const u32 count = source->GetVertexCount();
    // Same flags and count, so the strides match and one copy covers every vertex.
    auto* buffer = new VertexBuffer_D3D8(this, source->IsDynamic(), source->IsColored(), count);
    u8* to = buffer->Lock(0, count);
    std::memcpy(to, source->Lock(0, count), static_cast<std::size_t>(count) * buffer->GetStride());
    source->Unlock();
    buffer->Unlock();
    return buffer;
}

IndexBuffer* RenderSystem_D3D8::CreateIndexBuffer(i32 dynamic, u32 count)
{
    return new IndexBuffer_D3D8(dynamic, count);
}

IndexBuffer* RenderSystem_D3D8::CreateIndexBufferCopy(i32 dynamic, IndexBuffer* source)
{
    return new IndexBuffer_D3D8(dynamic, *source);
}

IndexBuffer* RenderSystem_D3D8::CloneIndexBuffer(IndexBuffer* source)
{
    // The clone keeps the source's dynamic flag.
    return new IndexBuffer_D3D8(source->IsDynamic(), *source);
}

Texture2D* RenderSystem_D3D8::CreateTexture2DFromImages(const std::string& name, Image* colour, Image* alpha,
                                                        bool mipmaps, bool deferred, i32 idleLimit, bool showMipMaps)
{
    return new Texture2D_D3D8(this, name, colour, alpha, mipmaps, deferred, idleLimit, showMipMaps);
}

Texture2D* RenderSystem_D3D8::CreateTexture2D(const std::string& name, bool mipmaps, bool skipSizeProbe,
                                              bool deferred, i32 idleLimit, bool showMipMaps)
{
    return new Texture2D_D3D8(this, name, mipmaps, skipSizeProbe, deferred, idleLimit, showMipMaps);
}

Light* RenderSystem_D3D8::CreateLight(u32 deviceLightIndex)
{
    return new Light_D3D8(this, deviceLightIndex);
}

void RenderSystem_D3D8::DrawIndexedPrimitive(i32 kind, IndexBuffer* indices, VertexBuffer* vertices,
                                             u32 primitiveCount)
{
    if (!m_deviceReady || indices == nullptr || vertices == nullptr || primitiveCount == 0) {
        return;
    }
    // The device reads the arrays as given: a draw that would read past either one is refused.
    const u64 needed = kind != 0 ? static_cast<u64>(primitiveCount) + 2 : static_cast<u64>(primitiveCount) * 3;
    // Vertices from the minimum index through the span must exist. These sums are taken in u64 so
    // they cannot wrap.
    const u64 span = static_cast<u64>(indices->GetMinIndex()) + indices->GetVertexSpan();
    if (indices->GetStartIndex() + needed > indices->GetCapacity() ||
        span > vertices->GetVertexCount()) {
        LogResult("RenderSystem_D3D8::DrawIndexedPrimitive", D3DERR_INVALIDCALL);
        return;
    }
    // Both buffers are set up before the draw; for vertices this sets the device's vertex format.
    vertices->Use();
    indices->Use();
    // The index and vertex arrays go to the device directly from system memory, with the vertex
    // buffer's stride.
    const HRESULT hr = m_device->DrawIndexedPrimitiveUP(
        kind != 0 ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST, indices->GetMinIndex(), indices->GetVertexSpan(),
        primitiveCount, indices->GetIndexData(), indices->Is32Bit() ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
        vertices->GetVertexData(), vertices->GetStride());
    // A failed draw is only logged; it does not clear m_deviceReady.
    LogResult("RenderSystem_D3D8::DrawIndexedPrimitive", hr);
}

bool RenderSystem_D3D8::CaptureWindow(Image& image)
{
    Window* window = Window::Instance();
    RECT client{};
    // Nothing is captured while the device is lost or the client area cannot be read.
    if (m_device == nullptr || window == nullptr || IsDeviceLost() || !GetClientRect(window->GetHandle(), &client)) {
        return false;
    }
    const LONG width = client.right - client.left;
    const LONG height = client.bottom - client.top;
    if (width <= 0 || height <= 0) {
        return false;
    }
    const u32 w = static_cast<u32>(width);
    const u32 h = static_cast<u32>(height);
    std::vector<u32> frame(static_cast<std::size_t>(w) * h);
    // The pitch is w * 4 bytes, one 32-bit pixel per column.
    if (FAILED(D3D8Ext_CopyPresentedFrame(m_device, w, h, frame.data(), w * 4))) {
        return false;
    }
    // X8R8G8B8 rows from the top into R, G, B, A rows from the bottom.
    image.Create(w, h, 32, true, 0, Image::FormatRGBA);
    u8* out = image.GetData();
    for (u32 y = 0; y < h; ++y) {
        // Output row 0 takes the bottom frame row, h - 1.
        const u32* row = frame.data() + static_cast<std::size_t>(h - 1 - y) * w;
        for (u32 x = 0; x < w; ++x, out += 4) {
            // Red comes from bits 16 to 23, green from 8 to 15 and blue from 0 to 7. The unused
            // top byte is replaced by opaque alpha.
            out[0] = static_cast<u8>(row[x] >> 16);
            out[1] = static_cast<u8>(row[x] >> 8);
            out[2] = static_cast<u8>(row[x]);
            out[3] = 255;
        }
    }
    return true;
}

void RenderSystem_D3D8::TakeScreenshot(Image& image)
{
    const ModeInfo* mode = CurrentMode();
    if (mode == nullptr || mode->width == 0 || mode->height == 0) {
        return;
    }
    // The image is created at the mode's size; 32 bits per pixel stays 32, and any other depth
    // becomes 24.
    image.Create(mode->width, mode->height, mode->bitsPerPixel == 32 ? 32 : 24, true);
    Window* window = Window::Instance();
    // Windowed screenshots, and full-screen ones whose aspects match, keep the image as created.
    if (window == nullptr || !window->IsFullScreen()) {
        return;
    }
    // The band of the picture that the mode's aspect shows on the desktop, scaled to the full size.
    const f32 modeAspect = window->GetModeAspect();
    const f32 desktopAspect = window->GetDesktopAspect();
    u32 x = 0, y = 0, w = mode->width, h = mode->height;
    if (window->IsDesktopWider()) {
        // For example, a 1024x768 mode (aspect 1.333) on a 1.778 desktop gives w = 1024 * 1.333 /
        // 1.778 = 768 and x = 128.
        w = static_cast<u32>(static_cast<f32>(mode->width) * modeAspect / desktopAspect);
        x = (mode->width - w) / 2;
    } else if (window->IsDesktopNarrower()) {
        h = static_cast<u32>(static_cast<f32>(mode->height) * desktopAspect / modeAspect);
        y = (mode->height - h) / 2;
    } else {
        return;
    }
    if (w == 0 || h == 0) {
        return;
    }
    Image band;
    image.CropTo(x, y, w, h, band);
    // The band is stretched back to the full mode size and written into image.
    band.ResizeTo(mode->width, mode->height, 0, image);
}

} // namespace LumoraEngine

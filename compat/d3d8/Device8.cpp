/*
 * Implements the software Direct3D 8 device: it checks present parameters, creates and resets the
 * device, brackets scenes, clears, stores transforms, lights, materials and states, binds
 * textures, draws indexed triangles and presents frames. Each public call hands Entry two lambdas:
 * a body that receives the Script for this call and returns the result, and one that builds the
 * CallArgs for the call log. ApplyParameters must run before any drawing, because it sizes the
 * back and depth buffers and points the band renderer at them. A draw or clear either writes
 * straight into the back buffer or, while m_bands records, is queued there; Present then finishes
 * the bands into m_presented or copies the back buffer.
 */
#include "compat/d3d8/Device8.h"

#include "compat/win32/win32_ext.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace D3D8Soft {

namespace {

// Largest back buffer width or height CheckParameters accepts. It caps a buffer at 8192 × 8192 =
// 67,108,864 pixels.
constexpr UINT kMaxBackBufferSide = 8192;
// Bounds the light index, so m_lights.resize(index + 1) never grows past 4096 entries.
constexpr DWORD kMaxLights = 4096;

// The only two vertex formats SetVertexShader accepts. Position 12 bytes, normal 12 and one
// texture pair 8 give the 32-byte minimum stride; the diffuse DWORD adds 4 for 36.
constexpr DWORD kFvfPlain = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD kFvfColoured = kFvfPlain | D3DFVF_DIFFUSE;

// Returns the IEEE bit pattern of a float so it can be logged among integer arguments (1.0f gives
// 0x3F800000). The memcpy avoids the aliasing a pointer cast would need.
std::uint32_t FloatBits(float f)
{
    std::uint32_t u;
    static_assert(sizeof u == sizeof f);
    __builtin_memcpy(&u, &f, sizeof u);
    return u;
}

} // namespace

// Worker count when the config gives 0: LM_RENDER_WORKERS if it is a whole decimal number from 1
// to 256, otherwise FreeCores().
int DefaultRenderWorkers()
{
    if (const char* text = std::getenv("LM_RENDER_WORKERS")) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        // end != text rejects an empty string, and *end == '\0' rejects trailing text such as
        // "4x"; "0" or "300" fall through to FreeCores().
        if (end != text && *end == '\0' && n >= 1 && n <= 256)
            return static_cast<int>(n);
    }
    return FreeCores();
}

Device8::Device8()
{
    // Paired with the -1 in the destructor, so the count rises and falls once per device.
    CountObject(ObjectKind::Device, 1);
}

Device8::~Device8()
{
    // What was recorded goes before the textures it reads.
    m_bands.Discard();
    // Drops the reference the device holds on each bound texture.
    ReleaseTextures();
    ForgetObject(this);
    CountObject(ObjectKind::Device, -1);
}

// Shared by Create and Reset. Sides must be 1 to 8192, the format X8R8G8B8 (or UNKNOWN when
// windowed), at most one back buffer, no multisampling. A depth format other than D16 or
// D16_LOCKABLE gives D3DERR_NOTAVAILABLE rather than D3DERR_INVALIDCALL.
HRESULT Device8::CheckParameters(const D3DPRESENT_PARAMETERS& p)
{
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || p.BackBufferWidth > kMaxBackBufferSide ||
        p.BackBufferHeight > kMaxBackBufferSide)
        return D3DERR_INVALIDCALL;
    if (p.BackBufferFormat != D3DFMT_X8R8G8B8 && !(p.Windowed && p.BackBufferFormat == D3DFMT_UNKNOWN))
        return D3DERR_INVALIDCALL;
    if (p.BackBufferCount > 1 || p.MultiSampleType != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    // The range test depends on the swap effect enumerators being consecutive from DISCARD to
    // COPY_VSYNC.
    if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
        return D3DERR_INVALIDCALL;
    if (p.EnableAutoDepthStencil && p.AutoDepthStencilFormat != D3DFMT_D16 &&
        p.AutoDepthStencilFormat != D3DFMT_D16_LOCKABLE)
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

// *device is nulled first, so every failure leaves it null. Validation runs before the allocation,
// so a failed create allocates nothing.
HRESULT Device8::Create(HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters,
                        const Config& config, Device8** device)
{
    *device = nullptr;
    const HRESULT hr = CheckParameters(parameters);
    if (FAILED(hr))
        return hr;
    auto* d = new Device8();
    d->m_focusWindow = focusWindow;
    d->m_behaviorFlags = behaviorFlags;
    d->m_config = config;
    // A renderWorkers of 0 in the config means the environment variable or the free core count
    // decides.
    d->m_bands.Configure(config.renderWorkers != 0 ? static_cast<int>(config.renderWorkers) : DefaultRenderWorkers(),
                         static_cast<int>(config.bandRows), config.bandMinPixels, config.failWorkerStart);
    d->ApplyParameters(parameters);
    *device = d;
    return D3D_OK;
}

void Device8::SetRenderWorkers(int workers)
{
    // Only the worker count changes; band rows, the minimum pixel count and failWorkerStart stay
    // as the config gave them.
    m_bands.Configure(workers, static_cast<int>(m_config.bandRows), m_config.bandMinPixels, m_config.failWorkerStart);
}

void Device8::ApplyParameters(const D3DPRESENT_PARAMETERS& parameters)
{
    // The recorded frame belongs to the buffers about to go.
    m_bands.Discard();
    // The stored copy is normalised (UNKNOWN becomes X8R8G8B8, a count of 0 becomes 1), so
    // GetPresentParameters reports what was made, not what was asked.
    m_parameters = parameters;
    if (m_parameters.BackBufferFormat == D3DFMT_UNKNOWN)
        m_parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (m_parameters.BackBufferCount == 0)
        m_parameters.BackBufferCount = 1;
    m_width = parameters.BackBufferWidth;
    m_height = parameters.BackBufferHeight;
    // Size computed in size_t so width times height cannot wrap in UINT arithmetic.
    const std::size_t pixels = static_cast<std::size_t>(m_width) * m_height;
    // A new or reset back buffer starts opaque black, and the depth buffer starts at 0xFFFF, the
    // far value.
    m_backBuffer.assign(pixels, 0xFF000000u);
    if (parameters.EnableAutoDepthStencil)
        m_depthBuffer.assign(pixels, 0xFFFFu);
    else
        m_depthBuffer.clear();
    // The target holds raw pointers into the two vectors. assign may reallocate them, so SetTarget
    // has to follow every resize here; an older target would point at freed storage.
    RenderTarget target;
    target.color = m_backBuffer.data();
    target.depth = m_depthBuffer.empty() ? nullptr : m_depthBuffer.data();
    target.width = static_cast<int>(m_width);
    target.height = static_cast<int>(m_height);
    m_bands.SetTarget(target);
    m_pacer.Restart();
    // A reset while inside BeginScene ends the scene, and SetDefaultStates then returns every
    // state to its default.
    m_inScene = false;
    SetDefaultStates();
}

// Shows the presented frame in the device window; a vsync swap effect shows at most one frame per
// refresh of the window's display. Headless video drivers show nothing and wait for nothing; the
// presented frame stays readable either way.
void Device8::ShowInWindow()
{
    if (!win32compat::DisplayShowsWindows())
        return;
    // hDeviceWindow takes precedence over the focus window; with neither there is nowhere to show
    // the frame.
    HWND window = m_parameters.hDeviceWindow != nullptr ? m_parameters.hDeviceWindow : m_focusWindow;
    if (window == nullptr)
        return;
    // Pacing runs only for a swap effect that SwapEffectWaits reports as waiting for vsync.
    const bool vsync = SwapEffectWaits(m_parameters);
    if (vsync)
        m_pacer.BeforeShow(win32compat::GetWindowRefreshRate(window), m_rendererWaits);
    // A renderer whose vsync was found not to wait is not asked to: the pacing alone waits.
    const win32compat::FrameShown shown =
        win32compat::PresentFrame(window, m_presented.data(), static_cast<int>(m_presentedWidth),
                                  static_cast<int>(m_presentedHeight), vsync && m_pacer.TrustsRenderer());
    // Remembered for the next Present, whose BeforeShow call receives it.
    m_rendererWaits = shown.rendererWaits;
}

void Device8::ReleaseTextures()
{
    // Each slot is nulled after its release, so a second call releases nothing twice.
    for (Texture8*& t : m_textures) {
        if (t != nullptr)
            t->Release();
        t = nullptr;
    }
}

ULONG Device8::AddRef()
{
    return ++m_refs;
}

ULONG Device8::Release()
{
    // The count is copied before a possible delete, because the member is gone once the object is
    // deleted.
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Device8::TestCooperativeLevel()
{
    // A scripted code is returned unchanged. Otherwise Lost maps to D3DERR_DEVICELOST, NotReset to
    // D3DERR_DEVICENOTRESET and Operational to D3D_OK.
    return Entry(
        this, Call::TestCooperativeLevel,
        [&](const Script& script) -> HRESULT {
            if (script.taken)
                return script.result; // a scripted code is the answer as it is
            if (m_lossState == DeviceState::Lost)
                return D3DERR_DEVICELOST;
            if (m_lossState == DeviceState::NotReset)
                return D3DERR_DEVICENOTRESET;
            return D3D_OK;
        },
        [] { return CallArgs{}; });
}

HRESULT Device8::Reset(D3DPRESENT_PARAMETERS* p)
{
    const auto body = [&](const Script& script) -> HRESULT {
        // A null p always fails, even when scripted. Unscripted, a Lost device answers
        // D3DERR_DEVICELOST and otherwise the parameters decide. A scripted success still has its
        // parameters checked: scripted D3D_OK with a width of 0 gives D3DERR_INVALIDCALL.
        HRESULT hr = script.result;
        if (p == nullptr)
            hr = D3DERR_INVALIDCALL;
        else if (!script.taken)
            hr = m_lossState == DeviceState::Lost ? D3DERR_DEVICELOST : CheckParameters(*p);
        else if (SUCCEEDED(hr) && FAILED(CheckParameters(*p)))
            hr = CheckParameters(*p);
        // Lost stays Lost after a failure; only an Operational device moves to NotReset. A success
        // from any state makes the device Operational again.
        if (SUCCEEDED(hr)) {
            // Managed textures live outside the device and are untouched; states return to defaults.
            ApplyParameters(*p);
            m_lossState = DeviceState::Operational;
        } else if (m_lossState == DeviceState::Operational) {
            // A failed reset, a scripted one too, leaves the device waiting for another reset.
            m_lossState = DeviceState::NotReset;
        }
        return hr;
    };
    const auto args = [&] {
        // Logged as width, height and Windowed.
        return p != nullptr ? CallArgs{p->BackBufferWidth, p->BackBufferHeight, static_cast<std::uint64_t>(p->Windowed)}
                            : CallArgs{};
    };
    return Entry(this, Call::Reset, body, args, true);
}

HRESULT Device8::Present(const RECT* sourceRect, const RECT* destRect, HWND, const RGNDATA* dirtyRegion)
{
    return Entry(
        this, Call::Present,
        [&](const Script& script) -> HRESULT {
            // Subrectangles, a dirty region and presenting inside BeginScene/EndScene are all
            // rejected before the loss state is looked at.
            if (sourceRect != nullptr || destRect != nullptr || dirtyRegion != nullptr || m_inScene)
                return D3DERR_INVALIDCALL;
            // A scripted success presents whatever the loss state.
            if (!script.taken && m_lossState != DeviceState::Operational)
                return D3DERR_DEVICELOST;
            // While recording, the back buffer has not been drawn yet; Finish writes the finished
            // frame into m_presented.
            if (m_bands.Recording()) {
                // The bands draw the rest of the frame and copy it, each its own rows.
                m_presented.resize(m_backBuffer.size());
                m_bands.Finish(m_presented.data());
            } else {
                // A copy, so later drawing into the back buffer does not change the frame
                // ReadPresentedFrame returns.
                m_presented = m_backBuffer;
            }
            // A failed worker start is taken once and reported as a warning.
            const std::string failure = m_bands.TakeStartFailure();
            if (!failure.empty())
                ReportWarning(("Direct3D device: a drawing worker could not be started (" + failure +
                               "); frames are drawn on one thread")
                                  .c_str());
            // The frame keeps its own size, so a later Reset that changes the buffers does not
            // change how the last frame is read or shown.
            m_presentedWidth = m_width;
            m_presentedHeight = m_height;
            ++m_presentCount;
            ShowInWindow();
            return script.Success();
        },
        [] { return CallArgs{}; });
}

HRESULT Device8::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                               IDirect3DTexture8** texture)
{
    // *texture is nulled before Entry, so a rejected or scripted failure leaves the caller with
    // null. The logged serial is 0 whenever no texture was created.
    Texture8* created = nullptr;
    if (texture != nullptr)
        *texture = nullptr;
    return Entry(
        this, Call::CreateTexture,
        [&](const Script&) -> HRESULT {
            const auto& formats = m_config.textureFormats;
            // Only managed textures with usage 0 and a format listed in m_config.textureFormats
            // are accepted.
            if (texture == nullptr || usage != 0 || pool != D3DPOOL_MANAGED ||
                std::find(formats.begin(), formats.end(), format) == formats.end())
                return D3DERR_INVALIDCALL;
            const HRESULT hr = Texture8::Create(width, height, levels, format, m_config.maxTextureWidth,
                                                m_config.maxTextureHeight, &created);
            *texture = created;
            return hr;
        },
        [&] {
            return CallArgs{width, height, levels, usage, static_cast<std::uint64_t>(format),
                            static_cast<std::uint64_t>(pool), created != nullptr ? created->Serial() : 0};
        });
}

HRESULT Device8::BeginScene()
{
    return Entry(
        this, Call::BeginScene,
        [&](const Script& script) -> HRESULT {
            // Nesting is rejected: a second BeginScene without EndScene fails and leaves the
            // device in the scene.
            if (m_inScene)
                return D3DERR_INVALIDCALL;
            m_inScene = true;
            return script.Success();
        },
        [] { return CallArgs{}; });
}

HRESULT Device8::EndScene()
{
    return Entry(
        this, Call::EndScene,
        [&](const Script& script) -> HRESULT {
            // EndScene without BeginScene fails.
            if (!m_inScene)
                return D3DERR_INVALIDCALL;
            m_inScene = false;
            return script.Success();
        },
        [] { return CallArgs{}; });
}

HRESULT Device8::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    return Entry(
        this, Call::Clear,
        [&](const Script& script) -> HRESULT {
            const bool hasDepth = !m_depthBuffer.empty();
            // There is no stencil buffer, so D3DCLEAR_STENCIL is always rejected. D3DCLEAR_ZBUFFER
            // needs a depth buffer, and the !(z >= 0 && z <= 1) form rejects NaN along with values
            // outside 0..1.
            if ((count != 0 && rects == nullptr) ||
                (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || (flags & D3DCLEAR_STENCIL) ||
                ((flags & D3DCLEAR_ZBUFFER) && !hasDepth) || !(z >= 0.0f && z <= 1.0f))
                return D3DERR_INVALIDCALL;
            // Validation and the result do not depend on Drawing(); only the pixel work does.
            if (Drawing())
                ClearRects(count, rects, flags, color, z);
            return script.Success();
        },
        [&] { return CallArgs{count, flags, color, FloatBits(z), stencil}; });
}

void Device8::ClearRects(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z)
{
    // A count of 0 clears the whole target once.
    const D3DRECT whole{0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
    const DWORD n = count == 0 ? 1 : count;
    // Depth quantised to 16 bits with rounding: z = 0.5 gives 0.5 × 65535 + 0.5 = 32768, and z = 1
    // gives 65535.
    const std::uint16_t depth = static_cast<std::uint16_t>(z * 65535.0f + 0.5f);
    for (DWORD i = 0; i < n; ++i) {
        const D3DRECT& r = count == 0 ? whole : rects[i];
        // Each rectangle is clipped to the target. On an 800 × 600 target, {-10, 590, 50, 700}
        // becomes x 0..50, y 590..600.
        const LONG x1 = std::max<LONG>(r.x1, 0), y1 = std::max<LONG>(r.y1, 0);
        const LONG x2 = std::min<LONG>(r.x2, static_cast<LONG>(m_width));
        const LONG y2 = std::min<LONG>(r.y2, static_cast<LONG>(m_height));
        if (x1 >= x2 || y1 >= y2)
            continue; // a rectangle outside the target clears nothing
        // While recording, a clear is queued with the draws so the bands apply it in order. The
        // colour is forced opaque in both paths.
        if (m_bands.Recording()) {
            m_bands.RecordClear(x1, y1, x2, y2, (flags & D3DCLEAR_TARGET) != 0, (flags & D3DCLEAR_ZBUFFER) != 0,
                                color | 0xFF000000u, depth);
            continue;
        }
        for (LONG y = y1; y < y2; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * m_width;
            if (flags & D3DCLEAR_TARGET)
                std::fill(m_backBuffer.begin() + row + x1, m_backBuffer.begin() + row + x2, color | 0xFF000000u);
            if (flags & D3DCLEAR_ZBUFFER)
                std::fill(m_depthBuffer.begin() + row + x1, m_depthBuffer.begin() + row + x2, depth);
        }
    }
}

HRESULT Device8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    return Entry(
        this, Call::SetTransform,
        [&](const Script& script) -> HRESULT {
            if (matrix == nullptr)
                return D3DERR_INVALIDCALL;
            // World is kept apart from the rest. View, projection and texture 0 to 7 are stored by
            // their state value, and any other state fails.
            if (state == D3DTS_WORLD)
                m_world = *matrix;
            else if (state == D3DTS_VIEW || state == D3DTS_PROJECTION ||
                     (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7))
                m_transforms[state] = *matrix;
            else
                return D3DERR_INVALIDCALL;
            return script.Success();
        },
        [&] {
            // Logs the state and the 16 matrix floats row by row, or no floats for a null matrix.
            return CallArgs{{static_cast<std::uint64_t>(state)},
                            matrix != nullptr ? &matrix->m[0][0] : nullptr,
                            matrix != nullptr ? 16u : 0u};
        });
}

HRESULT Device8::SetMaterial(const D3DMATERIAL8* material)
{
    return Entry(
        this, Call::SetMaterial,
        [&](const Script& script) -> HRESULT {
            if (material == nullptr)
                return D3DERR_INVALIDCALL;
            m_material = *material;
            return script.Success();
        },
        [&] { return CallArgs{{}, material != nullptr ? &material->Diffuse.r : nullptr, material != nullptr ? 17u : 0u}; });
}

HRESULT Device8::SetLight(DWORD index, const D3DLIGHT8* light)
{
    return Entry(
        this, Call::SetLight,
        [&](const Script& script) -> HRESULT {
            // The type test depends on POINT through DIRECTIONAL being consecutive. !(Range >= 0)
            // rejects NaN as well as negative ranges.
            if (light == nullptr || index >= kMaxLights || light->Type < D3DLIGHT_POINT ||
                light->Type > D3DLIGHT_DIRECTIONAL || !(light->Range >= 0.0f))
                return D3DERR_INVALIDCALL;
            // Setting light 10 on an empty list grows it to 11 entries; enabled flags of existing
            // entries are kept.
            if (index >= m_lights.size())
                m_lights.resize(index + 1);
            m_lights[index].light = *light;
            return script.Success();
        },
        [&] {
            // Type as a float, then the 25 floats from Diffuse to Phi.
            float values[26] = {};
            // D3DLIGHT8 is 26 four-byte fields; the assertion ties the layout to the array before
            // the bytewise copy after Type.
            static_assert(sizeof(D3DLIGHT8) == sizeof values);
            if (light != nullptr) {
                values[0] = static_cast<float>(light->Type);
                __builtin_memcpy(values + 1, &light->Diffuse, sizeof(D3DLIGHT8) - sizeof(D3DLIGHTTYPE));
            }
            return CallArgs{{index}, light != nullptr ? values : nullptr, light != nullptr ? 26u : 0u};
        });
}

HRESULT Device8::LightEnable(DWORD index, BOOL enable)
{
    return Entry(
        this, Call::LightEnable,
        [&](const Script& script) -> HRESULT {
            if (index >= kMaxLights)
                return D3DERR_INVALIDCALL;
            // Only the entry at index gets the default light; an index already in the list keeps
            // whatever it holds.
            if (index >= m_lights.size()) {
                // Enabling a light never set gives the default light: white, directional, along +z.
                m_lights.resize(index + 1);
                D3DLIGHT8& l = m_lights[index].light;
                l.Type = D3DLIGHT_DIRECTIONAL;
                l.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
                l.Direction = D3DVECTOR{0, 0, 1};
            }
            m_lights[index].enabled = enable != FALSE;
            return script.Success();
        },
        [&] { return CallArgs{index, static_cast<std::uint64_t>(enable != FALSE)}; });
}

HRESULT Device8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    return Entry(
        this, Call::SetRenderState,
        [&](const Script& script) -> HRESULT {
            // Rejects states beyond the stored array; any value within range is accepted
            // unchecked.
            if (state >= static_cast<DWORD>(kRenderStates))
                return D3DERR_INVALIDCALL;
            m_renderStates[state] = value;
            return script.Success();
        },
        [&] { return CallArgs{static_cast<std::uint64_t>(state), value}; });
}

HRESULT Device8::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    // Only textures made by this device type pass the cast; a foreign non-null texture makes the
    // call fail.
    Texture8* ours = texture != nullptr ? dynamic_cast<Texture8*>(texture) : nullptr;
    return Entry(
        this, Call::SetTexture,
        [&](const Script& script) -> HRESULT {
            if (stage >= m_config.maxSimultaneousTextures || (texture != nullptr && ours == nullptr))
                return D3DERR_INVALIDCALL;
            // Binding the texture already in the stage changes no reference counts.
            if (m_textures[stage] != ours) {
                // The device holds its own reference to every bound texture.
                if (ours != nullptr)
                    ours->AddRef();
                if (m_textures[stage] != nullptr)
                    m_textures[stage]->Release();
                m_textures[stage] = ours;
            }
            return script.Success();
        },
        [&] { return CallArgs{stage, ours != nullptr ? ours->Serial() : 0}; });
}

HRESULT Device8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return Entry(
        this, Call::SetTextureStageState,
        [&](const Script& script) -> HRESULT {
            // Both indices bound the m_stageStates array; values are stored unchecked.
            if (stage >= static_cast<DWORD>(kMaxStages) || type >= static_cast<DWORD>(kStageStates))
                return D3DERR_INVALIDCALL;
            m_stageStates[stage][type] = value;
            return script.Success();
        },
        [&] { return CallArgs{stage, static_cast<std::uint64_t>(type), value}; });
}

HRESULT Device8::SetVertexShader(DWORD handle)
{
    return Entry(
        this, Call::SetVertexShader,
        [&](const Script& script) -> HRESULT {
            // m_fvf stays 0 until one of the two accepted formats is set, and drawing refuses
            // while it is 0.
            if (handle != kFvfPlain && handle != kFvfColoured)
                return D3DERR_INVALIDCALL;
            m_fvf = handle;
            return script.Success();
        },
        [&] { return CallArgs{handle}; });
}

HRESULT Device8::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertexIndices,
                                        UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                        const void* vertexData, UINT stride)
{
    return Entry(
        this, Call::DrawIndexedPrimitiveUP,
        [&](const Script& script) -> HRESULT {
            const bool indices32 = indexFormat == D3DFMT_INDEX32;
            // The checks are: inside a scene, a triangle list or strip, 16- or 32-bit indices, a
            // vertex format set, a stride large enough for that format, at most kMaxVertexIndex +
            // 1 vertices, and minVertexIndex + numVertexIndices fitting in 32 bits.
            if (!m_inScene || (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP) || indexData == nullptr ||
                vertexData == nullptr || (indexFormat != D3DFMT_INDEX16 && !indices32) || m_fvf == 0 ||
                stride < (m_fvf == kFvfColoured ? 36u : 32u) || numVertexIndices > kMaxVertexIndex + 1 ||
                static_cast<std::uint64_t>(minVertexIndex) + numVertexIndices > 0xFFFFFFFFull)
                return D3DERR_INVALIDCALL;
            // No primitives succeed without the index data being read.
            if (primitiveCount == 0)
                return script.Success();
            DrawCall call;
            call.type = type;
            call.minVertex = minVertexIndex;
            call.vertexCount = numVertexIndices;
            call.primitiveCount = primitiveCount;
            call.indices = indexData;
            call.indices32 = indices32;
            call.vertices = static_cast<const std::uint8_t*>(vertexData);
            call.stride = stride;
            call.fvf = m_fvf;
            // Every index is checked before anything is drawn, so one stray index rejects the
            // whole call and nothing is drawn.
            if (!IndicesInRange(call))
                return D3DERR_INVALIDCALL;
            if (Drawing()) {
                // The draw state is rebuilt from the current states for each draw. The sink sends
                // triangles to the bands while recording; null draws them at once.
                BuildDrawState(m_drawState);
                m_pipeline.SetSink(m_bands.Recording() ? &m_bands : nullptr);
                m_pipeline.Draw(m_drawState, call);
            }
            return script.Success();
        },
        [&] {
            return CallArgs{static_cast<std::uint64_t>(type), minVertexIndex, numVertexIndices, primitiveCount,
                            static_cast<std::uint64_t>(indexFormat), stride};
        });
}

// Every index must lie in the vertex range the caller gave; nothing outside it is read.
bool Device8::IndicesInRange(const DrawCall& call)
{
    // A list uses 3 indices per triangle and a strip uses count + 2: a strip of 4 triangles reads
    // 6 indices.
    const std::size_t indexCount = call.type == D3DPT_TRIANGLELIST ? static_cast<std::size_t>(call.primitiveCount) * 3
                                                                   : call.primitiveCount + std::size_t{2};
    const auto* bytes = static_cast<const std::uint8_t*>(call.indices);
    for (std::size_t k = 0; k < indexCount; ++k) {
        UINT i;
        if (call.indices32) {
            std::uint32_t v;
            // memcpy reads indices at any alignment of the caller's buffer.
            __builtin_memcpy(&v, bytes + k * 4, 4);
            i = v;
        } else {
            std::uint16_t v;
            __builtin_memcpy(&v, bytes + k * 2, 2);
            i = v;
        }
        // With minVertex 10 and vertexCount 5, indices 10 to 14 pass; 9 fails the first test and
        // 15 the second.
        if (i < call.minVertex || i - call.minVertex >= call.vertexCount)
            return false;
    }
    return true;
}

} // namespace D3D8Soft

#include "compat/d3d8/Device8.h"

#include "compat/d3d8/Hooks.h"
#include "compat/win32/win32_ext.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace D3D8Soft {

using D3D8Test::Call;
using D3D8Test::DeviceState;

namespace {

constexpr UINT kMaxBackBufferSide = 8192;
constexpr DWORD kMaxLights = 4096;

constexpr DWORD kFvfPlain = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD kFvfColoured = kFvfPlain | D3DFVF_DIFFUSE;

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

std::uint32_t FloatBits(float f)
{
    std::uint32_t u;
    static_assert(sizeof u == sizeof f);
    __builtin_memcpy(&u, &f, sizeof u);
    return u;
}

} // namespace

Device8::Device8()
{
    CountDevice(1);
}

Device8::~Device8()
{
    ReleaseTextures();
    ForgetScripts(this);
    CountDevice(-1);
}

HRESULT Device8::CheckParameters(const D3DPRESENT_PARAMETERS& p)
{
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || p.BackBufferWidth > kMaxBackBufferSide ||
        p.BackBufferHeight > kMaxBackBufferSide)
        return D3DERR_INVALIDCALL;
    if (p.BackBufferFormat != D3DFMT_X8R8G8B8 && !(p.Windowed && p.BackBufferFormat == D3DFMT_UNKNOWN))
        return D3DERR_INVALIDCALL;
    if (p.BackBufferCount > 1 || p.MultiSampleType != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
        return D3DERR_INVALIDCALL;
    if (p.EnableAutoDepthStencil && p.AutoDepthStencilFormat != D3DFMT_D16 &&
        p.AutoDepthStencilFormat != D3DFMT_D16_LOCKABLE)
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT Device8::Create(HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters,
                        const D3D8Test::Config& config, Device8** device)
{
    *device = nullptr;
    const HRESULT hr = CheckParameters(parameters);
    if (FAILED(hr))
        return hr;
    auto* d = new Device8();
    d->m_focusWindow = focusWindow;
    d->m_behaviorFlags = behaviorFlags;
    d->m_config = config;
    d->ApplyParameters(parameters);
    *device = d;
    return D3D_OK;
}

void Device8::ApplyParameters(const D3DPRESENT_PARAMETERS& parameters)
{
    m_parameters = parameters;
    if (m_parameters.BackBufferFormat == D3DFMT_UNKNOWN)
        m_parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (m_parameters.BackBufferCount == 0)
        m_parameters.BackBufferCount = 1;
    m_width = parameters.BackBufferWidth;
    m_height = parameters.BackBufferHeight;
    const std::size_t pixels = static_cast<std::size_t>(m_width) * m_height;
    m_backBuffer.assign(pixels, 0xFF000000u);
    if (parameters.EnableAutoDepthStencil)
        m_depthBuffer.assign(pixels, 0xFFFFu);
    else
        m_depthBuffer.clear();
    m_inScene = false;
    SetDefaultStates();
}

// Copies an X8R8G8B8 frame onto an SDL surface of any format, scaled (nearest) when the sizes differ.
bool CopyFrameToSurface(const std::uint32_t* frame, UINT width, UINT height, SDL_Surface* target)
{
    if (frame == nullptr || target == nullptr || width == 0 || height == 0)
        return false;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(frame), static_cast<int>(width),
                                                             static_cast<int>(height), 32, static_cast<int>(width * 4),
                                                             SDL_PIXELFORMAT_RGB888);
    if (source == nullptr)
        return false;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    int result = 0;
    if (target->w == source->w && target->h == source->h)
        result = SDL_BlitSurface(source, nullptr, target, nullptr);
    else
        result = SDL_BlitScaled(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    return result == 0;
}

// Copies the presented frame into the device window, scaled when the client size differs. Headless
// video drivers show nothing; the presented frame stays readable either way.
void Device8::ShowInWindow()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0)
        return;
    HWND window = m_parameters.hDeviceWindow != nullptr ? m_parameters.hDeviceWindow : m_focusWindow;
    SDL_Window* sdl = window != nullptr ? win32compat::GetSdlWindow(window) : nullptr;
    if (sdl == nullptr)
        return;
    if (CopyFrameToSurface(m_presented.data(), m_presentedWidth, m_presentedHeight, SDL_GetWindowSurface(sdl)))
        SDL_UpdateWindowSurface(sdl);
}

void Device8::SetDefaultStates()
{
    std::fill(std::begin(m_renderStates), std::end(m_renderStates), 0u);
    DWORD* rs = m_renderStates;
    rs[D3DRS_ZENABLE] = m_parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILFAIL] = 1; // keep
    rs[D3DRS_STENCILZFAIL] = 1;
    rs[D3DRS_STENCILPASS] = 1;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_COLORWRITEENABLE] = 0xFu;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

    for (int stage = 0; stage < kMaxStages; ++stage) {
        DWORD* ts = m_stageStates[stage];
        std::fill(ts, ts + kStageStates, 0u);
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(stage);
        ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ts[D3DTSS_MAXANISOTROPY] = 1;
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    m_world = Identity();
    for (D3DMATRIX& m : m_transforms)
        m = Identity();
    m_material = D3DMATERIAL8{};
    m_lights.clear();
    ReleaseTextures();
    m_fvf = 0;
}

void Device8::ReleaseTextures()
{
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
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Device8::TestCooperativeLevel()
{
    HRESULT hr = D3D_OK;
    if (!TakeScripted(this, Call::TestCooperativeLevel, &hr)) {
        if (m_lossState == DeviceState::Lost)
            hr = D3DERR_DEVICELOST;
        else if (m_lossState == DeviceState::NotReset)
            hr = D3DERR_DEVICENOTRESET;
    }
    if (CallLogEnabled())
        LogCall(Call::TestCooperativeLevel, {}, nullptr, 0, hr);
    return hr;
}

HRESULT Device8::Reset(D3DPRESENT_PARAMETERS* p)
{
    HRESULT hr = D3D_OK;
    const bool scripted = TakeScripted(this, Call::Reset, &hr);
    if (p == nullptr) {
        hr = D3DERR_INVALIDCALL;
    } else if (!scripted) {
        hr = m_lossState == DeviceState::Lost ? D3DERR_DEVICELOST : CheckParameters(*p);
    } else if (SUCCEEDED(hr) && FAILED(CheckParameters(*p))) {
        hr = CheckParameters(*p);
    }
    if (SUCCEEDED(hr)) {
        // Managed textures live outside the device and are untouched; states return to defaults.
        ApplyParameters(*p);
        m_lossState = DeviceState::Operational;
    } else if (m_lossState == DeviceState::Operational) {
        // A failed reset leaves the device waiting for another reset.
        m_lossState = DeviceState::NotReset;
    }
    if (CallLogEnabled()) {
        if (p != nullptr)
            LogCall(Call::Reset, {p->BackBufferWidth, p->BackBufferHeight, static_cast<std::uint64_t>(p->Windowed)},
                    nullptr, 0, hr);
        else
            LogCall(Call::Reset, {}, nullptr, 0, hr);
    }
    return hr;
}

HRESULT Device8::Present(const RECT* sourceRect, const RECT* destRect, HWND, const RGNDATA* dirtyRegion)
{
    HRESULT hr = D3D_OK;
    const bool scripted = TakeScripted(this, Call::Present, &hr);
    if (scripted && FAILED(hr)) {
    } else if (sourceRect != nullptr || destRect != nullptr || dirtyRegion != nullptr || m_inScene) {
        hr = D3DERR_INVALIDCALL;
    } else if (!scripted && m_lossState != DeviceState::Operational) {
        hr = D3DERR_DEVICELOST;
    } else {
        m_presented = m_backBuffer;
        m_presentedWidth = m_width;
        m_presentedHeight = m_height;
        ++m_presentCount;
        ShowInWindow();
    }
    if (CallLogEnabled())
        LogCall(Call::Present, {}, nullptr, 0, hr);
    return hr;
}

HRESULT Device8::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                               IDirect3DTexture8** texture)
{
    HRESULT hr = D3D_OK;
    Texture8* created = nullptr;
    if (texture != nullptr)
        *texture = nullptr;
    if (TakeScripted(this, Call::CreateTexture, &hr) && FAILED(hr)) {
    } else if (texture == nullptr || usage != 0 || pool != D3DPOOL_MANAGED ||
               std::find(m_config.textureFormats.begin(), m_config.textureFormats.end(), format) ==
                   m_config.textureFormats.end()) {
        hr = D3DERR_INVALIDCALL;
    } else {
        hr = Texture8::Create(width, height, levels, format, m_config.maxTextureWidth, m_config.maxTextureHeight,
                              &created);
        *texture = created;
    }
    if (CallLogEnabled())
        LogCall(Call::CreateTexture,
                {width, height, levels, usage, static_cast<std::uint64_t>(format), static_cast<std::uint64_t>(pool),
                 created != nullptr ? created->Serial() : 0},
                nullptr, 0, hr);
    return hr;
}

HRESULT Device8::BeginScene()
{
    HRESULT hr = D3D_OK;
    if (TakeScripted(this, Call::BeginScene, &hr) && FAILED(hr)) {
    } else if (m_inScene) {
        hr = D3DERR_INVALIDCALL;
    } else {
        m_inScene = true;
    }
    if (CallLogEnabled())
        LogCall(Call::BeginScene, {}, nullptr, 0, hr);
    return hr;
}

HRESULT Device8::EndScene()
{
    HRESULT hr = D3D_OK;
    if (TakeScripted(this, Call::EndScene, &hr) && FAILED(hr)) {
    } else if (!m_inScene) {
        hr = D3DERR_INVALIDCALL;
    } else {
        m_inScene = false;
    }
    if (CallLogEnabled())
        LogCall(Call::EndScene, {}, nullptr, 0, hr);
    return hr;
}

HRESULT Device8::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    HRESULT hr = D3D_OK;
    const bool hasDepth = !m_depthBuffer.empty();
    if (TakeScripted(this, Call::Clear, &hr) && FAILED(hr)) {
    } else if ((count != 0 && rects == nullptr) || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) ||
               (flags & D3DCLEAR_STENCIL) || ((flags & D3DCLEAR_ZBUFFER) && !hasDepth) || !(z >= 0.0f && z <= 1.0f)) {
        hr = D3DERR_INVALIDCALL;
    } else if (Drawing()) {
        const D3DRECT whole{0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
        const DWORD n = count == 0 ? 1 : count;
        const std::uint16_t depth = static_cast<std::uint16_t>(z * 65535.0f + 0.5f);
        for (DWORD i = 0; i < n; ++i) {
            const D3DRECT& r = count == 0 ? whole : rects[i];
            const LONG x1 = std::max<LONG>(r.x1, 0), y1 = std::max<LONG>(r.y1, 0);
            const LONG x2 = std::min<LONG>(r.x2, static_cast<LONG>(m_width));
            const LONG y2 = std::min<LONG>(r.y2, static_cast<LONG>(m_height));
            for (LONG y = y1; y < y2; ++y) {
                const std::size_t row = static_cast<std::size_t>(y) * m_width;
                if (flags & D3DCLEAR_TARGET)
                    std::fill(m_backBuffer.begin() + row + x1, m_backBuffer.begin() + row + x2, color | 0xFF000000u);
                if (flags & D3DCLEAR_ZBUFFER)
                    std::fill(m_depthBuffer.begin() + row + x1, m_depthBuffer.begin() + row + x2, depth);
            }
        }
    }
    if (CallLogEnabled())
        LogCall(Call::Clear, {count, flags, color, FloatBits(z), stencil}, nullptr, 0, hr);
    return hr;
}

HRESULT Device8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    HRESULT hr = D3D_OK;
    if (TakeScripted(this, Call::SetTransform, &hr) && FAILED(hr)) {
    } else if (matrix == nullptr) {
        hr = D3DERR_INVALIDCALL;
    } else if (state == D3DTS_WORLD) {
        m_world = *matrix;
    } else if (state == D3DTS_VIEW || state == D3DTS_PROJECTION ||
               (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)) {
        m_transforms[state] = *matrix;
    } else {
        hr = D3DERR_INVALIDCALL;
    }
    if (CallLogEnabled())
        LogCall(Call::SetTransform, {static_cast<std::uint64_t>(state)}, matrix != nullptr ? &matrix->m[0][0] : nullptr,
                matrix != nullptr ? 16 : 0, hr);
    return hr;
}

HRESULT Device8::SetMaterial(const D3DMATERIAL8* material)
{
    HRESULT hr = D3D_OK;
    if (TakeScripted(this, Call::SetMaterial, &hr) && FAILED(hr)) {
    } else if (material == nullptr) {
        hr = D3DERR_INVALIDCALL;
    } else {
        m_material = *material;
    }
    if (CallLogEnabled())
        LogCall(Call::SetMaterial, {}, material != nullptr ? &material->Diffuse.r : nullptr, material != nullptr ? 17 : 0,
                hr);
    return hr;
}

HRESULT Device8::SetLight(DWORD index, const D3DLIGHT8* light)
{
    HRESULT hr = D3D_OK;
    if (TakeScripted(this, Call::SetLight, &hr) && FAILED(hr)) {
    } else if (light == nullptr || index >= kMaxLights || light->Type < D3DLIGHT_POINT ||
               light->Type > D3DLIGHT_DIRECTIONAL || !(light->Range >= 0.0f)) {
        hr = D3DERR_INVALIDCALL;
    } else {
        if (index >= m_lights.size())
            m_lights.resize(index + 1);
        m_lights[index].light = *light;
    }
    if (CallLogEnabled()) {
        // Type as a float, then the 25 floats from Diffuse to Phi.
        float values[26] = {};
        static_assert(sizeof(D3DLIGHT8) == sizeof values);
        if (light != nullptr) {
            values[0] = static_cast<float>(light->Type);
            __builtin_memcpy(values + 1, &light->Diffuse, sizeof(D3DLIGHT8) - sizeof(D3DLIGHTTYPE));
        }
        LogCall(Call::SetLight, {index}, light != nullptr ? values : nullptr, light != nullptr ? 26 : 0, hr);
    }
    return hr;
}

HRESULT Device8::LightEnable(DWORD index, BOOL enable)
{
    HRESULT hr = D3D_OK;
    if (TakeScripted(this, Call::LightEnable, &hr) && FAILED(hr)) {
    } else if (index >= kMaxLights) {
        hr = D3DERR_INVALIDCALL;
    } else {
        if (index >= m_lights.size()) {
            // Enabling a light never set gives the default light: white, directional, along +z.
            m_lights.resize(index + 1);
            D3DLIGHT8& l = m_lights[index].light;
            l.Type = D3DLIGHT_DIRECTIONAL;
            l.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
            l.Direction = D3DVECTOR{0, 0, 1};
        }
        m_lights[index].enabled = enable != FALSE;
    }
    if (CallLogEnabled())
        LogCall(Call::LightEnable, {index, static_cast<std::uint64_t>(enable != FALSE)}, nullptr, 0, hr);
    return hr;
}

HRESULT Device8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    HRESULT hr = D3D_OK;
    if (TakeScripted(this, Call::SetRenderState, &hr) && FAILED(hr)) {
    } else if (state >= static_cast<DWORD>(kRenderStates)) {
        hr = D3DERR_INVALIDCALL;
    } else {
        m_renderStates[state] = value;
    }
    if (CallLogEnabled())
        LogCall(Call::SetRenderState, {static_cast<std::uint64_t>(state), value}, nullptr, 0, hr);
    return hr;
}

HRESULT Device8::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    HRESULT hr = D3D_OK;
    Texture8* ours = texture != nullptr ? dynamic_cast<Texture8*>(texture) : nullptr;
    if (TakeScripted(this, Call::SetTexture, &hr) && FAILED(hr)) {
    } else if (stage >= m_config.maxSimultaneousTextures || (texture != nullptr && ours == nullptr)) {
        hr = D3DERR_INVALIDCALL;
    } else if (m_textures[stage] != ours) {
        // The device holds its own reference to every bound texture.
        if (ours != nullptr)
            ours->AddRef();
        if (m_textures[stage] != nullptr)
            m_textures[stage]->Release();
        m_textures[stage] = ours;
    }
    if (CallLogEnabled())
        LogCall(Call::SetTexture, {stage, ours != nullptr ? ours->Serial() : 0}, nullptr, 0, hr);
    return hr;
}

HRESULT Device8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    HRESULT hr = D3D_OK;
    if (TakeScripted(this, Call::SetTextureStageState, &hr) && FAILED(hr)) {
    } else if (stage >= static_cast<DWORD>(kMaxStages) || type >= static_cast<DWORD>(kStageStates)) {
        hr = D3DERR_INVALIDCALL;
    } else {
        m_stageStates[stage][type] = value;
    }
    if (CallLogEnabled())
        LogCall(Call::SetTextureStageState, {stage, static_cast<std::uint64_t>(type), value}, nullptr, 0, hr);
    return hr;
}

HRESULT Device8::SetVertexShader(DWORD handle)
{
    HRESULT hr = D3D_OK;
    if (TakeScripted(this, Call::SetVertexShader, &hr) && FAILED(hr)) {
    } else if (handle != kFvfPlain && handle != kFvfColoured) {
        hr = D3DERR_INVALIDCALL;
    } else {
        m_fvf = handle;
    }
    if (CallLogEnabled())
        LogCall(Call::SetVertexShader, {handle}, nullptr, 0, hr);
    return hr;
}

void Device8::BuildDrawState(DrawState& s) const
{
    s.target.color = const_cast<std::uint32_t*>(m_backBuffer.data());
    s.target.depth = m_depthBuffer.empty() ? nullptr : const_cast<std::uint16_t*>(m_depthBuffer.data());
    s.target.width = static_cast<int>(m_width);
    s.target.height = static_cast<int>(m_height);

    const DWORD* rs = m_renderStates;
    s.world = m_world;
    s.view = m_transforms[D3DTS_VIEW];
    s.projection = m_transforms[D3DTS_PROJECTION];
    s.lighting = rs[D3DRS_LIGHTING] != FALSE;
    s.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != FALSE;
    s.colorVertex = rs[D3DRS_COLORVERTEX] != FALSE;
    s.diffuseSource = rs[D3DRS_DIFFUSEMATERIALSOURCE];
    s.ambientSource = rs[D3DRS_AMBIENTMATERIALSOURCE];
    s.specularSource = rs[D3DRS_SPECULARMATERIALSOURCE];
    s.emissiveSource = rs[D3DRS_EMISSIVEMATERIALSOURCE];
    s.ambient = rs[D3DRS_AMBIENT];
    s.material = m_material;
    s.lights.clear();
    if (s.lighting)
        for (const LightSlot& slot : m_lights)
            if (slot.enabled)
                s.lights.push_back(LightState{slot.light});

    // The chain up to the first disabled colour operation. A stage without a texture (it reads opaque
    // white) whose operations give back the current colour and alpha changes no pixel and is left out:
    // the engine enables MODULATE on every unit, mostly with nothing bound.
    s.stageCount = 0;
    for (int i = 0; i < kMaxStages; ++i) {
        const DWORD* ts = m_stageStates[i];
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        const Texture8* texture = i < static_cast<int>(m_config.maxSimultaneousTextures) ? m_textures[i] : nullptr;
        if (texture == nullptr) {
            const bool diffuseIsCurrent = s.stageCount == 0;
            auto isCurrent = [&](DWORD arg) {
                return arg == D3DTA_CURRENT || (diffuseIsCurrent && arg == D3DTA_DIFFUSE);
            };
            auto identity = [&](DWORD op, DWORD arg1, DWORD arg2) {
                switch (op) {
                case D3DTOP_SELECTARG1: return isCurrent(arg1);
                case D3DTOP_SELECTARG2: return isCurrent(arg2);
                case D3DTOP_MODULATE:
                    return (arg1 == D3DTA_TEXTURE && isCurrent(arg2)) || (isCurrent(arg1) && arg2 == D3DTA_TEXTURE);
                default: return false;
                }
            };
            const bool alphaIdentity = ts[D3DTSS_ALPHAOP] == D3DTOP_DISABLE ||
                                       identity(ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2]);
            if (alphaIdentity && identity(ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2]))
                continue;
        }
        StageState& st = s.stages[s.stageCount++];
        st.colorOp = ts[D3DTSS_COLOROP];
        st.colorArg1 = ts[D3DTSS_COLORARG1];
        st.colorArg2 = ts[D3DTSS_COLORARG2];
        st.alphaOp = ts[D3DTSS_ALPHAOP];
        st.alphaArg1 = ts[D3DTSS_ALPHAARG1];
        st.alphaArg2 = ts[D3DTSS_ALPHAARG2];
        st.addressU = ts[D3DTSS_ADDRESSU];
        st.addressV = ts[D3DTSS_ADDRESSV];
        st.magFilter = ts[D3DTSS_MAGFILTER];
        st.minFilter = ts[D3DTSS_MINFILTER];
        st.mipFilter = ts[D3DTSS_MIPFILTER];
        st.hasTexture = texture != nullptr;
        st.texture = texture;
        st.levelCount = 0;
        if (texture != nullptr) {
            st.levelCount = static_cast<int>(std::min<UINT>(texture->LevelCountValue(), kMaxLevels));
            for (int k = 0; k < st.levelCount; ++k)
                st.levels[k] = texture->Level(static_cast<UINT>(k));
        }
        const DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFFu;
        st.transform = flags != D3DTTFF_DISABLE;
        const D3DMATRIX& m = m_transforms[D3DTS_TEXTURE0 + i];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                st.matrix[r][c] = m.m[r][c];
    }
    s.textureFactor = rs[D3DRS_TEXTUREFACTOR];
    s.cull = rs[D3DRS_CULLMODE];
    s.zTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE && !m_depthBuffer.empty();
    s.zWrite = s.zTest && rs[D3DRS_ZWRITEENABLE] != FALSE;
    s.zFunc = rs[D3DRS_ZFUNC];
    s.blend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
    s.srcBlend = rs[D3DRS_SRCBLEND];
    s.destBlend = rs[D3DRS_DESTBLEND];
}

HRESULT Device8::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertexIndices,
                                        UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                        const void* vertexData, UINT stride)
{
    HRESULT hr = D3D_OK;
    const bool indices32 = indexFormat == D3DFMT_INDEX32;
    if (TakeScripted(this, Call::DrawIndexedPrimitiveUP, &hr) && FAILED(hr)) {
    } else if (!m_inScene || (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP) || indexData == nullptr ||
               vertexData == nullptr || (indexFormat != D3DFMT_INDEX16 && !indices32) || m_fvf == 0 ||
               stride < (m_fvf == kFvfColoured ? 36u : 32u) ||
               numVertexIndices > kMaxVertexIndex + 1 ||
               static_cast<std::uint64_t>(minVertexIndex) + numVertexIndices > 0xFFFFFFFFull) {
        hr = D3DERR_INVALIDCALL;
    } else if (primitiveCount != 0) {
        const std::size_t indexCount =
            type == D3DPT_TRIANGLELIST ? static_cast<std::size_t>(primitiveCount) * 3 : primitiveCount + std::size_t{2};
        // Every index must lie in the vertex range the caller gave; nothing outside it is read.
        for (std::size_t k = 0; k < indexCount && SUCCEEDED(hr); ++k) {
            UINT i;
            if (indices32) {
                std::uint32_t v;
                __builtin_memcpy(&v, static_cast<const std::uint8_t*>(indexData) + k * 4, 4);
                i = v;
            } else {
                std::uint16_t v;
                __builtin_memcpy(&v, static_cast<const std::uint8_t*>(indexData) + k * 2, 2);
                i = v;
            }
            if (i < minVertexIndex || i - minVertexIndex >= numVertexIndices)
                hr = D3DERR_INVALIDCALL;
        }
        if (SUCCEEDED(hr) && Drawing()) {
            BuildDrawState(m_drawState);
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
            m_pipeline.Draw(m_drawState, call);
        }
    }
    if (CallLogEnabled())
        LogCall(Call::DrawIndexedPrimitiveUP,
                {static_cast<std::uint64_t>(type), minVertexIndex, numVertexIndices, primitiveCount,
                 static_cast<std::uint64_t>(indexFormat), stride},
                nullptr, 0, hr);
    return hr;
}

} // namespace D3D8Soft

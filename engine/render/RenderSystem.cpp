/*
 * Implements the base render system: the frame update with anisotropy clamping and lost-device
 * recovery, owned display records, do-nothing factories and draw calls, and the render-state
 * cache. Each cached setter compares against its stored value and calls the matching virtual
 * Update... only on a change or while m_force is set. RestoreStates must size the per-unit vectors
 * before any per-unit setter or Update runs, because those index them by unit up to
 * m_textureUnitCount. SetDefaultStates uses m_force to push every state once.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Config.h"
#include "engine/platform/Window.h"
#include "engine/render/Texture2D.h"

namespace LumoraEngine {

DeviceInfo::~DeviceInfo()
{
    for (ModeInfo* mode : modes) {
        delete mode;
    }
}

AdapterInfo::~AdapterInfo()
{
    for (DeviceInfo* device : devices) {
        delete device;
    }
}

RenderSystem::RenderSystem(bool firstFlag, bool secondFlag) : m_firstFlag(firstFlag), m_secondFlag(secondFlag)
{
    // Without a Config instance m_video stays null, and every later use checks for that.
    if (Config* config = Config::Instance()) {
        m_video = config->GetVideoVariables();
    }
    m_ambient = Color(0.0f, 0.0f, 0.0f, 1.0f);
}

RenderSystem::~RenderSystem()
{
    DeleteAdapters();
    m_supportedFormats = 0;
}

void RenderSystem::DeleteAdapters()
{
    for (AdapterInfo* adapter : m_adapters) {
        delete adapter;
    }
    m_adapters.clear();
    // Cleared along with the list, so it cannot point at a deleted record.
    m_currentAdapter = nullptr;
}

i32 RenderSystem::GetAnisotropySetting() const
{
    if (m_video == nullptr || m_video->textureAnisotropy == nullptr) {
        return 1;
    }
    // A stored 0 or negative option reads as 1, meaning no anisotropy.
    return std::max(1, *m_video->textureAnisotropy);
}

void RenderSystem::Update()
{
    // 1. The option within 1 and the device maximum, written back.
    const i32 maximum = static_cast<i32>(std::clamp<u32>(m_maxAnisotropy, 1u, 0x7FFFFFFFu));
    // The device maximum above is clamped as a u32 first, so a maximum of 0 becomes 1 and one
    // above 0x7FFFFFFF cannot turn negative as an i32. For example, a maximum of 16 and an option
    // of 32 give 16, which is written back to the option; an option of 0 gives 1.
    i32 anisotropy = 1;
    if (m_video != nullptr && m_video->textureAnisotropy != nullptr) {
        anisotropy = std::clamp(*m_video->textureAnisotropy, 1, maximum);
        *m_video->textureAnisotropy = anisotropy;
    }

    // 2. Every unit's level.
    for (u32 unit = 0; unit < m_textureUnitCount; ++unit) {
        // The cached setter skips units already at this level, so an unchanged option costs no
        // back-end call.
        SetMaxTextureAnisotropy(unit, static_cast<u32>(anisotropy));
    }

    // The mip-mapped filter depends on the option: when it crossed 1, hand those filters over again
    // (their cached value did not change, so the setter would not).
    const bool anisotropic = anisotropy > 1;
    // For example, when the option rises from 1 to 4, anisotropic becomes true and every unit
    // using FilterMipmapped is sent again directly through UpdateTextureFilter.
    if (anisotropic != m_filterAnisotropic) {
        m_filterAnisotropic = anisotropic;
        for (u32 unit = 0; unit < m_textureUnitCount; ++unit) {
            if (m_filters[unit] == FilterMipmapped) {
                UpdateTextureFilter(unit);
            }
        }
    }

    // 3. Recovery of a lost device.
    Window* window = Window::Instance();
    // There is nothing to recover while the device is ready or not lost, or while the window is
    // suspended.
    if (m_deviceReady || !m_deviceLost || (window != nullptr && window->IsSuspended())) {
        return;
    }
    if (m_resetGivenUp) {
        // The window was minimised when the tries ran out; a new round starts when the user brings
        // it back, not every frame.
        if (window != nullptr && window->IsMinimized()) {
            return;
        }
        m_resetGivenUp = false;
        // Bringing the window back starts a fresh round with the failure count reset to zero.
        m_failedResetCount = 0;
    }
    if (window != nullptr) {
        window->Restore();
    }
    if (m_needsReset) {
        // Only a pending reset is tried here.
        RestoreDevice(kRestoreReset);
    }
    // The window is restored a second time only once the reset has marked the device ready.
    if (m_deviceReady && window != nullptr) {
        window->Restore();
    }
}

void RenderSystem::BeginScene() {}
void RenderSystem::EndScene() {}
void RenderSystem::SwapBuffers() {}

void RenderSystem::ChangeVideoMode()
{
    if (m_video == nullptr || m_video->fullScreen == nullptr || m_currentAdapter == nullptr ||
        m_currentAdapter->currentDevice == nullptr) {
        return;
    }
    // Only records the request; RestoreDevice with kRestoreReset is what clears it.
    if (*m_video->fullScreen != m_currentAdapter->currentDevice->fullScreen) {
        m_needsReset = true;
    }
}

void RenderSystem::RestoreDevice(u32 flags)
{
    // In this base class a reset always succeeds: the request is cleared and the device is marked
    // ready.
    if (flags & kRestoreReset) {
        m_needsReset = false;
        m_deviceReady = true;
    }
}

// The base draws nothing, and its factories below return null; they do real work only when
// overridden.
void RenderSystem::DrawIndexedPrimitive(i32, IndexBuffer*, VertexBuffer*, u32) {}

Camera* RenderSystem::CreateCamera(i32) { return nullptr; }
VertexBuffer* RenderSystem::CreateVertexBuffer(i32, i32, u32) { return nullptr; }
VertexBuffer* RenderSystem::CreateVertexBufferCopy(i32, i32, VertexBuffer*) { return nullptr; }
VertexBuffer* RenderSystem::CloneVertexBuffer(VertexBuffer*) { return nullptr; }
IndexBuffer* RenderSystem::CreateIndexBuffer(i32, u32) { return nullptr; }
IndexBuffer* RenderSystem::CreateIndexBufferCopy(i32, IndexBuffer*) { return nullptr; }
IndexBuffer* RenderSystem::CloneIndexBuffer(IndexBuffer*) { return nullptr; }
Texture2D* RenderSystem::CreateTexture2DFromImages(const std::string&, Image*, Image*, bool, bool, i32, bool)
{
    return nullptr;
}
Texture2D* RenderSystem::CreateTexture2D(const std::string&, bool, bool, bool, i32, bool) { return nullptr; }
Light* RenderSystem::CreateLight(u32) { return nullptr; }
void RenderSystem::TakeScreenshot(Image&) {}

bool RenderSystem::CaptureWindow(Image&) { return false; }

void RenderSystem::RestoreStates()
{
    const u32 n = m_textureUnitCount;
    // resize keeps the entries of existing units and fills new ones with the given value, so every
    // unit below m_textureUnitCount can be indexed afterwards.
    m_textures.resize(n, nullptr);
    m_textureIdentities.resize(n, 0);
    m_anisotropy.resize(n, 0);
    m_filters.resize(n, 0);
    m_addressU.resize(n, 0);
    m_addressV.resize(n, 0);
    m_textureTransforms.resize(n);
    m_deviceReady = true;
    // Matches the filter flag to the current option, so the next Update does not re-send mipmapped
    // filters for a crossing that never happened.
    m_filterAnisotropic = GetAnisotropySetting() > 1;
    // Called last, because its per-unit setters index the vectors sized above.
    SetDefaultStates();
}

void RenderSystem::SetDefaultStates()
{
    // SetMaterial is not a cached setter, so it runs before m_force is raised.
    SetMaterial(Color(0.6f, 0.6f, 0.6f, 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f), Color(0.0f, 0.0f, 0.0f, 0.0f),
                Color(0.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    // While m_force is set, every setter below reaches the back end even if its cached value
    // already matches. It must be lowered at the end, or caching stops working.
    m_force = true;
    SetViewMatrix(Matrix4::Identity());
    SetWorldMatrix(Matrix4::Identity());
    SetAmbientColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    SetAlphaBlend(false);
    SetBlend(BlendZero, BlendZero);
    // Each unit is reset to no texture, level 1, linear filtering, wrap addressing and an identity
    // transform (scale 1, offset 0).
    for (u32 unit = 0; unit < m_textureUnitCount; ++unit) {
        SetTexture(unit, nullptr);
        SetMaxTextureAnisotropy(unit, 1);
        SetTextureFilter(unit, FilterLinear);
        SetTextureAdressU(unit, AddressWrap);
        SetTextureAdressV(unit, AddressWrap);
        SetTextureMatrix(unit, 1.0f, 1.0f, 0.0f, 0.0f);
    }
    SetCullMode(CullNone);
    SetLighting(false);
    SetNormalizeNormals(false);
    SetZ(false);
    SetZWrite(true);
    SetStencil(false);
    m_force = false;
}

void RenderSystem::SetMaterial(const Color&, const Color&, const Color&, const Color&, f32) {}

// ---- Cached setters -------------------------------------------------------------------------------

void RenderSystem::SetViewMatrix(const Matrix4& view)
{
    if (!m_force && m_view.Equals(view)) {
        return;
    }
    m_view = view;
    UpdateViewMatrix();
}

void RenderSystem::SetWorldMatrix(const Matrix4& world)
{
    if (!m_force && m_world.Equals(world)) {
        return;
    }
    m_world = world;
    UpdateWorldMatrix();
}

void RenderSystem::SetAmbientColor(const Color& color)
{
    if (!m_force && !m_ambient.NotEqual(color)) {
        return;
    }
    m_ambient = color;
    UpdateAmbientColor();
}

void RenderSystem::SetAlphaBlend(bool on)
{
    if (!m_force && m_alphaBlend == on) {
        return;
    }
    m_alphaBlend = on;
    UpdateAlphaBlend();
}

void RenderSystem::SetBlend(u32 source, u32 destination)
{
    if (!m_force && m_sourceBlend == source && m_destinationBlend == destination) {
        return;
    }
    m_sourceBlend = source;
    m_destinationBlend = destination;
    UpdateBlend();
}

void RenderSystem::SetTexture(u32 unit, Texture2D* texture)
{
    // The same texture counts as bound only while the device texture handed over is still the one
    // it holds: a texture whose device copy failed, was released or was made again is bound anew.
    if (!m_force && m_textures[unit] == texture &&
        (texture == nullptr ||
         (texture->GetDeviceIdentity() != 0 && texture->GetDeviceIdentity() == m_textureIdentities[unit]))) {
        return;
    }
    // For example, a texture whose device identity is 0, meaning no device copy, is rebound on
    // every call even when it is the cached one.
    m_textures[unit] = texture;
    // The identity is zeroed here and recorded by the back end through SetBoundTextureIdentity.
    // Until that happens, setting the same texture again rebinds it.
    m_textureIdentities[unit] = 0;
    UpdateTexture(unit);
}

void RenderSystem::SetMaxTextureAnisotropy(u32 unit, u32 anisotropy)
{
    if (!m_force && m_anisotropy[unit] == anisotropy) {
        return;
    }
    m_anisotropy[unit] = anisotropy;
    UpdateMaxTextureAnisotropy(unit);
}

void RenderSystem::SetTextureFilter(u32 unit, i32 filter)
{
    if (!m_force && m_filters[unit] == filter) {
        return;
    }
    m_filters[unit] = filter;
    UpdateTextureFilter(unit);
}

void RenderSystem::SetTextureAdressU(u32 unit, i32 mode)
{
    if (!m_force && m_addressU[unit] == mode) {
        return;
    }
    m_addressU[unit] = mode;
    UpdateTextureAdressU(unit);
}

void RenderSystem::SetTextureAdressV(u32 unit, i32 mode)
{
    if (!m_force && m_addressV[unit] == mode) {
        return;
    }
    m_addressV[unit] = mode;
    UpdateTextureAdressV(unit);
}

void RenderSystem::SetTextureMatrix(u32 unit, f32 scaleU, f32 scaleV, f32 offsetU, f32 offsetV)
{
    f32* t = m_textureTransforms[unit].v;
    const f32 values[4] = {scaleU, scaleV, offsetU, offsetV};
    if (!m_force) {
        bool equal = true;
        for (int i = 0; i < 4; ++i) {
            // The call is skipped only when all four values lie within kEpsilon of the cached
            // ones, so tiny float drift does not trigger a back-end call.
            if (std::fabs(t[i] - values[i]) > kEpsilon) {
                equal = false;
            }
        }
        if (equal) {
            return;
        }
    }
    // The new values are stored first, because the Update... calls hand over the cached value.
    std::copy(values, values + 4, t);
    UpdateTextureMatrix(unit);
}

void RenderSystem::SetCullMode(i32 mode)
{
    if (!m_force && m_cullMode == mode) {
        return;
    }
    m_cullMode = mode;
    UpdateCullMode();
}

void RenderSystem::SetLighting(bool on)
{
    if (!m_force && m_lighting == on) {
        return;
    }
    m_lighting = on;
    UpdateLighting();
}

void RenderSystem::SetNormalizeNormals(bool on)
{
    if (!m_force && m_normalizeNormals == on) {
        return;
    }
    m_normalizeNormals = on;
    UpdateNormalizeNormals();
}

void RenderSystem::SetZ(bool on)
{
    if (!m_force && m_z == on) {
        return;
    }
    m_z = on;
    UpdateZ();
}

void RenderSystem::SetZWrite(bool on)
{
    if (!m_force && m_zWrite == on) {
        return;
    }
    m_zWrite = on;
    UpdateZWrite();
}

void RenderSystem::SetStencil(bool on)
{
    if (!m_force && m_stencil == on) {
        return;
    }
    m_stencil = on;
    UpdateStencil();
}

// The base versions do nothing. Each one is the single point where the cached value of its state
// is handed to the device.
void RenderSystem::UpdateProjectionMatrix() {}
void RenderSystem::UpdateViewMatrix() {}
void RenderSystem::UpdateWorldMatrix() {}
void RenderSystem::UpdateAmbientColor() {}
void RenderSystem::UpdateAlphaBlend() {}
void RenderSystem::UpdateBlend() {}
void RenderSystem::UpdateTexture(u32) {}
void RenderSystem::UpdateMaxTextureAnisotropy(u32) {}
void RenderSystem::UpdateTextureFilter(u32) {}
void RenderSystem::UpdateTextureAdressU(u32) {}
void RenderSystem::UpdateTextureAdressV(u32) {}
void RenderSystem::UpdateTextureMatrix(u32) {}
void RenderSystem::UpdateCullMode() {}
void RenderSystem::UpdateLighting() {}
void RenderSystem::UpdateNormalizeNormals() {}
void RenderSystem::UpdateZ() {}
void RenderSystem::UpdateZWrite() {}
void RenderSystem::UpdateStencil() {}

} // namespace LumoraEngine

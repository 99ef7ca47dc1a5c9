#pragma once

#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class Camera;
class Image;
class IndexBuffer;
class Light;
class Texture2D;
class VertexBuffer;
struct VideoVariables;

// ---- Render-state vocabulary ----------------------------------------------------------------------

// Blend factors; any other value is treated as zero.
enum BlendFactor : u32 {
    BlendZero = 0,
    BlendOne = 1,
    BlendDestColor = 2,
    BlendInvDestColor = 3,
    BlendSrcAlpha = 4,
    BlendInvSrcAlpha = 5,
    BlendDestAlpha = 6,
    BlendInvDestAlpha = 7,
    BlendSrcAlphaSat = 8,
    BlendSrcColor = 9,
    BlendInvSrcColor = 10,
};

enum CullMode : i32 {
    CullNone = 0,
    CullClockwise = 1,
    CullCounterClockwise = 2,
};

// Other values change nothing.
enum TextureFilter : i32 {
    FilterPoint = 0,     // point sampling, point mip filtering
    FilterLinear = 1,    // linear sampling, no mip filtering
    FilterMipmapped = 2, // linear (anisotropic when "r_texture_anisotropy" is above 1), linear mip filtering
};

// Non-zero wraps (repeats), zero clamps.
enum TextureAddress : i32 {
    AddressClamp = 0,
    AddressWrap = 1,
};

enum PrimitiveKind : i32 {
    PrimitiveTriangleList = 0,
    PrimitiveTriangleStrip = 1,
};

// Engine texture format ids: bit numbers of the supported-format set.
enum TextureFormatId : u32 {
    TextureFormatR8G8B8 = 1,
    TextureFormatX8R8G8B8 = 2,
    TextureFormatA8R8G8B8 = 3,
    TextureFormatA4R4G4B4 = 4,
    TextureFormatR5G6B5 = 6,
    TextureFormatDXT1 = 7,
    TextureFormatDXT2 = 8,
    TextureFormatDXT3 = 9,
    TextureFormatDXT4 = 10,
    TextureFormatDXT5 = 11,
};

// Bits of the clear flags.
constexpr u32 kClearTarget = 1;
constexpr u32 kClearDepth = 2;

// RestoreDevice flag: reset the device (and clear "needs reset" on success).
constexpr u32 kRestoreReset = 1;

// ---- Display records ------------------------------------------------------------------------------

class ModeInfo {
public:
    virtual ~ModeInfo() = default;
    u32 width = 0;
    u32 height = 0;
    u32 bitsPerPixel = 0;
};

class DeviceInfo {
public:
    virtual ~DeviceInfo();
    std::vector<ModeInfo*> modes; // owned
    ModeInfo* currentMode = nullptr;
    bool fullScreen = false;
};

class AdapterInfo {
public:
    virtual ~AdapterInfo();
    std::vector<DeviceInfo*> devices; // owned
    DeviceInfo* currentDevice = nullptr;
};

// ---- The render system ----------------------------------------------------------------------------

// The abstract renderer between the engine and the graphics interface: frame calls, device-loss
// recovery, resource factories, the single draw call and a cache of render states. A state reaches
// the back end (one virtual Update... call) only when its cached value changes, or while the default
// states are written.
class RenderSystem : public GlobalPointerHolder<RenderSystem> {
public:
    // The two flags come from the engine settings; nothing depends on them.
    RenderSystem(bool firstFlag, bool secondFlag);
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;
    virtual ~RenderSystem();

    // Once per frame: anisotropy clamp and device recovery.
    virtual void Update();
    virtual void BeginScene();
    virtual void EndScene();
    virtual void SwapBuffers();
    // Asks for a reset when "v_fullscreen" differs from the current device's full-screen flag.
    virtual void ChangeVideoMode();
    virtual void RestoreDevice(u32 flags);
    // kind: PrimitiveTriangleList or PrimitiveTriangleStrip.
    virtual void DrawIndexedPrimitive(i32 kind, IndexBuffer* indices, VertexBuffer* vertices, u32 primitiveCount);

    virtual Camera* CreateCamera(i32 orthographic);
    virtual VertexBuffer* CreateVertexBuffer(i32 dynamic, i32 coloured, u32 count);
    // Copy converting between the plain and the coloured layout.
    virtual VertexBuffer* CreateVertexBufferCopy(i32 dynamic, i32 coloured, VertexBuffer* source);
    virtual VertexBuffer* CloneVertexBuffer(VertexBuffer* source);
    virtual IndexBuffer* CreateIndexBuffer(i32 dynamic, u32 count);
    virtual IndexBuffer* CreateIndexBufferCopy(i32 dynamic, IndexBuffer* source);
    virtual IndexBuffer* CloneIndexBuffer(IndexBuffer* source);
    // The texture's picture source takes ownership of both images (alpha may be null).
    virtual Texture2D* CreateTexture2DFromImages(const std::string& name, Image* colour, Image* alpha, bool mipmaps,
                                                 bool deferred, i32 idleLimit, bool showMipMaps);
    virtual Texture2D* CreateTexture2D(const std::string& name, bool mipmaps, bool skipSizeProbe, bool deferred,
                                       i32 idleLimit, bool showMipMaps);
    virtual Light* CreateLight(u32 deviceLightIndex);
    virtual void TakeScreenshot(Image& image);
    // The picture the game window shows (the last presented frame at the window's client size):
    // 32 bits, R, G, B, A with alpha 255, rows bottom-up. False when there is none (no frame
    // presented yet, device lost); the image is then left as it was.
    virtual bool CaptureWindow(Image& image);

    // Sizes the per-unit caches, marks the device ready and writes the default states.
    virtual void RestoreStates();
    virtual void SetDefaultStates();
    virtual void SetMaterial(const Color& ambient, const Color& diffuse, const Color& specular, const Color& emissive,
                             f32 power);

    // Cached setters.
    void SetViewMatrix(const Matrix4& view);
    void SetWorldMatrix(const Matrix4& world);
    void SetAmbientColor(const Color& color);
    void SetAlphaBlend(bool on);
    void SetBlend(u32 source, u32 destination);
    void SetTexture(u32 unit, Texture2D* texture);
    void SetMaxTextureAnisotropy(u32 unit, u32 anisotropy);
    void SetTextureFilter(u32 unit, i32 filter);
    void SetTextureAdressU(u32 unit, i32 mode);
    void SetTextureAdressV(u32 unit, i32 mode);
    void SetTextureMatrix(u32 unit, f32 scaleU, f32 scaleV, f32 offsetU, f32 offsetV);
    void SetCullMode(i32 mode);
    void SetLighting(bool on);
    void SetNormalizeNormals(bool on);
    void SetZ(bool on);
    void SetZWrite(bool on);
    void SetStencil(bool on);

    bool IsDeviceReady() const { return m_deviceReady; }
    bool NeedsReset() const { return m_needsReset; }
    bool IsDeviceLost() const { return m_deviceLost; }
    bool HasStencil() const { return m_hasStencil; }
    u32 GetTextureUnitCount() const { return m_textureUnitCount; }
    u32 GetMaxTextureWidth() const { return m_maxTextureWidth; }
    u32 GetMaxTextureHeight() const { return m_maxTextureHeight; }
    u32 GetMaxAnisotropy() const { return m_maxAnisotropy; }
    bool IsTextureFormatSupported(u32 formatId) const
    {
        return formatId < 32 && (m_supportedFormats & (1u << formatId)) != 0;
    }
    void SetClearFlags(u32 flags) { m_clearFlags = flags; }
    void SetClearColor(const Color& color) { m_clearColor = color; }
    u32 GetClearFlags() const { return m_clearFlags; }
    const Color& GetClearColor() const { return m_clearColor; }

    // Cached values, as last handed to the back end.
    const Matrix4& GetProjectionMatrix() const { return m_projection; }
    const Matrix4& GetViewMatrix() const { return m_view; }
    const Matrix4& GetWorldMatrix() const { return m_world; }
    const Color& GetAmbientColor() const { return m_ambient; }
    bool GetAlphaBlend() const { return m_alphaBlend; }
    u32 GetSourceBlend() const { return m_sourceBlend; }
    u32 GetDestinationBlend() const { return m_destinationBlend; }
    Texture2D* GetTexture(u32 unit) const { return m_textures[unit]; }
    u32 GetMaxTextureAnisotropy(u32 unit) const { return m_anisotropy[unit]; }
    i32 GetTextureFilter(u32 unit) const { return m_filters[unit]; }
    i32 GetTextureAdressU(u32 unit) const { return m_addressU[unit]; }
    i32 GetTextureAdressV(u32 unit) const { return m_addressV[unit]; }
    const f32* GetTextureMatrix(u32 unit) const { return m_textureTransforms[unit].v; }
    i32 GetCullMode() const { return m_cullMode; }
    bool GetLighting() const { return m_lighting; }
    bool GetNormalizeNormals() const { return m_normalizeNormals; }
    bool GetZ() const { return m_z; }
    bool GetZWrite() const { return m_zWrite; }
    bool GetStencil() const { return m_stencil; }

    // "r_texture_anisotropy" as clamped by the last Update (at least 1).
    i32 GetAnisotropySetting() const;

protected:
    // Hand the cached value of one state to the device.
    virtual void UpdateProjectionMatrix();
    virtual void UpdateViewMatrix();
    virtual void UpdateWorldMatrix();
    virtual void UpdateAmbientColor();
    virtual void UpdateAlphaBlend();
    virtual void UpdateBlend();
    virtual void UpdateTexture(u32 unit);
    virtual void UpdateMaxTextureAnisotropy(u32 unit);
    virtual void UpdateTextureFilter(u32 unit);
    virtual void UpdateTextureAdressU(u32 unit);
    virtual void UpdateTextureAdressV(u32 unit);
    virtual void UpdateTextureMatrix(u32 unit);
    virtual void UpdateCullMode();
    virtual void UpdateLighting();
    virtual void UpdateNormalizeNormals();
    virtual void UpdateZ();
    virtual void UpdateZWrite();
    virtual void UpdateStencil();

    // The device identity of the texture bound to a unit when it was last handed over (0: none).
    void SetBoundTextureIdentity(u32 unit, u64 identity) { m_textureIdentities[unit] = identity; }
    void DeleteAdapters();

    struct TextureTransform {
        f32 v[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // scale u, scale v, offset u, offset v
    };

    VideoVariables* m_video = nullptr;
    std::vector<AdapterInfo*> m_adapters; // owned
    AdapterInfo* m_currentAdapter = nullptr;
    bool m_hasStencil = false;
    u32 m_clearFlags = kClearTarget | kClearDepth;
    Color m_clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    u32 m_maxTextureWidth = 0;
    u32 m_maxTextureHeight = 0;
    u32 m_textureUnitCount = 0;
    u32 m_maxAnisotropy = 0;
    u32 m_supportedFormats = 0;
    bool m_deviceReady = false;
    bool m_needsReset = false;
    bool m_force = false;
    Matrix4 m_projection;
    Matrix4 m_view;
    Matrix4 m_world;
    Color m_ambient;
    bool m_alphaBlend = false;
    u32 m_sourceBlend = 0;
    u32 m_destinationBlend = 0;
    std::vector<Texture2D*> m_textures;
    std::vector<u64> m_textureIdentities;
    std::vector<u32> m_anisotropy;
    std::vector<i32> m_filters;
    std::vector<i32> m_addressU;
    std::vector<i32> m_addressV;
    std::vector<TextureTransform> m_textureTransforms;
    i32 m_cullMode = 0;
    bool m_lighting = false;
    bool m_normalizeNormals = false;
    bool m_z = false;
    bool m_zWrite = false;
    bool m_stencil = false;
    bool m_deviceLost = false;
    u32 m_failedResetCount = 0;
    u32 m_nextResetTime = 0;
    // After the last allowed reset try failed: no further tries while the window stays minimised.
    bool m_resetGivenUp = false;
    // Whether the filters were last handed over with "r_texture_anisotropy" above 1.
    bool m_filterAnisotropic = false;

private:
    bool m_firstFlag = false;
    bool m_secondFlag = false;
};

} // namespace LumoraEngine

/*
 * Chooses the TextureDevice the texture code talks to. Without an override it is a forwarding
 * object that passes every call to the RenderSystem singleton; an override replaces it until
 * cleared, and a null override means no device at all.
 */
#include "engine/render/TextureDevice.h"

#include "engine/render/RenderSystem.h"

namespace LumoraEngine {

namespace {

// The render system seen as a texture device.
class RenderSystemTextures : public TextureDevice {
public:
    // Each call looks up the render system anew, so these calls expect one to exist, as
    // GetTextureDevice checks before handing this object out.
    u32 GetMaxTextureWidth() const override { return RenderSystem::Instance()->GetMaxTextureWidth(); }
    u32 GetMaxTextureHeight() const override { return RenderSystem::Instance()->GetMaxTextureHeight(); }
    bool IsTextureFormatSupported(u32 format) const override
    {
        return RenderSystem::Instance()->IsTextureFormatSupported(format);
    }
    Texture2D* CreateTexture2D(const std::string& name, bool mipMaps, bool skipSizeProbe, bool deferred,
                               i32 idleLimit, bool showMipMaps) override
    {
        return RenderSystem::Instance()->CreateTexture2D(name, mipMaps, skipSizeProbe, deferred, idleLimit,
                                                         showMipMaps);
    }
    Texture2D* CreateTexture2DFromImages(const std::string& name, Image* color, Image* alpha, bool mipMaps,
                                         bool deferred, i32 idleLimit, bool showMipMaps) override
    {
        return RenderSystem::Instance()->CreateTexture2DFromImages(name, color, alpha, mipMaps, deferred, idleLimit,
                                                                   showMipMaps);
    }
};

// The flag is kept apart from the pointer so that a null override means no device, not a fallback
// to the render system.
bool g_overridden = false;
TextureDevice* g_override = nullptr;

} // namespace

TextureDevice::~TextureDevice()
{
    // Destroying the override device leaves the override set but null, so later callers get null
    // and not the render system.
    if (g_override == this) {
        g_override = nullptr;
    }
}

TextureDevice* GetTextureDevice()
{
    if (g_overridden) {
        return g_override;
    }
    // This check comes before the static object is first made, so no forwarding object exists
    // until a render system has.
    if (RenderSystem::Instance() == nullptr) {
        return nullptr;
    }
    static RenderSystemTextures renderSystem;
    return &renderSystem;
}

void OverrideTextureDevice(TextureDevice* device)
{
    g_overridden = true;
    g_override = device;
}

void ClearTextureDeviceOverride()
{
    // Clearing restores the render system path.
    g_overridden = false;
    g_override = nullptr;
}

} // namespace LumoraEngine

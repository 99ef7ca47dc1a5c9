#pragma once

#include <string>

#include "engine/core/Types.h"

namespace LumoraEngine {

class Image;
class Texture2D;

// What the texture classes need of the render system: the device's texture limits and formats and
// the two texture factories. It is the render system while one exists; without one the texture
// readers take their software paths and no texture can be made. Tests put their own in its place.
class TextureDevice {
public:
    TextureDevice() = default;
    TextureDevice(const TextureDevice&) = delete;
    TextureDevice& operator=(const TextureDevice&) = delete;
    virtual ~TextureDevice();

    virtual u32 GetMaxTextureWidth() const = 0;
    virtual u32 GetMaxTextureHeight() const = 0;
    // Format codes of the render system (1 R8G8B8 ... 7 to 11 DXT1 to DXT5).
    virtual bool IsTextureFormatSupported(u32 format) const = 0;
    virtual Texture2D* CreateTexture2D(const std::string& name, bool mipMaps, bool skipSizeProbe, bool deferred,
                                       i32 idleLimit, bool showMipMaps) = 0;
    // The texture takes both pictures (the alpha one may be null).
    virtual Texture2D* CreateTexture2DFromImages(const std::string& name, Image* color, Image* alpha, bool mipMaps,
                                                 bool deferred, i32 idleLimit, bool showMipMaps) = 0;
};

// The current texture device: the override when one is set, else the render system, else null.
TextureDevice* GetTextureDevice();
// Puts a device (not owned; null for none at all) in place of the render system until cleared.
void OverrideTextureDevice(TextureDevice* device);
void ClearTextureDeviceOverride();

} // namespace LumoraEngine

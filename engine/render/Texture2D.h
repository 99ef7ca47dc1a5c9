#pragma once

#include <string>

#include "engine/core/Types.h"

namespace LumoraEngine {

class Image;
class TextureImage;

// A 2D texture: its picture source (a TextureImage) and, in the back end, a device texture in the
// managed pool that comes and goes (deferred creation, release by the texture cache). Created only
// through the render system's factories; the texture cache owns and counts them.
//
// Of TextureImage the textures use: the two constructors (name, mip-maps, show mip-maps) and
// (colour, alpha, mip-maps, show mip-maps), ReadInfo, Load, ReleaseImages, GetLevelCount,
// GetImage (level), GetAlphaImage (level), GetWidth, GetHeight, GetBits, GetFormat, HasMipmaps.
class Texture2D {
public:
    static constexpr std::size_t kMaxNameLength = 259;

    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;
    // Deletes the texture image; back ends release their device texture first.
    virtual ~Texture2D();

    // Frees the device texture (memory size 0); the texture is made again when it is next bound.
    virtual void Release();
    // Fills the device texture from the texture image.
    virtual void Upload();

    const std::string& GetName() const { return m_name; }
    u32 GetWidth() const { return m_width; }
    u32 GetHeight() const { return m_height; }
    u32 GetMemorySize() const { return m_memorySize; }
    bool IsDeferred() const { return m_deferred; }
    void AddRef() { ++m_refCount; }
    // Returns the count left.
    i32 RemoveRef() { return --m_refCount; }
    i32 GetRefCount() const { return m_refCount; }
    void AddIdleFrame() { ++m_idleFrames; }
    void MarkUsed() { m_idleFrames = 0; }
    u32 GetIdleFrames() const { return m_idleFrames; }
    i32 GetIdleLimit() const { return m_idleLimit; }
    TextureImage* GetTextureImage() const { return m_image; }
    bool HasMipmaps() const;

    // Identity of the current device texture: a number unique to each device texture made, 0 while
    // the texture has none. The render system's texture cache compares it, so a texture whose device
    // copy was (re)made is bound again.
    u64 GetDeviceIdentity() const { return m_deviceIdentity; }

protected:
    // From the name's files; a deferred texture that does not skip the size probe reads its size now.
    Texture2D(const std::string& name, bool mipmaps, bool skipSizeProbe, bool deferred, i32 idleLimit,
              bool showMipMaps);
    // From pictures handed in (owned from here on; alpha may be null).
    Texture2D(const std::string& name, Image* colour, Image* alpha, bool mipmaps, bool deferred, i32 idleLimit,
              bool showMipMaps);

    // Marks a new device texture (a fresh identity) or none.
    void SetDeviceTextureMade(bool made);

    std::string m_name;
    TextureImage* m_image = nullptr; // owned
    bool m_deferred = false;
    u32 m_width = 0;
    u32 m_height = 0;
    u32 m_memorySize = 0;
    i32 m_refCount = 1;
    u32 m_idleFrames = 0;
    i32 m_idleLimit = 0;
    u64 m_deviceIdentity = 0;
};

} // namespace LumoraEngine

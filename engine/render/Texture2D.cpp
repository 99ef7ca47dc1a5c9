/*
 * Holds the texture's name, size, reference and idle counts and its TextureImage, which this class
 * owns and deletes. Device-texture state here is only a memory size and an identity number; back
 * ends derived from it do the uploading and releasing.
 */
#include "engine/render/Texture2D.h"

#include "engine/render/Image.h"
#include "engine/render/TextureImage.h"

namespace LumoraEngine {

namespace {
u64 NextDeviceIdentity()
{
    // The first identity is 1, so 0 is free to mean no device texture.
    static u64 counter = 0;
    return ++counter;
}
} // namespace

// Names longer than kMaxNameLength are cut; a 300-character name keeps its first 259.
Texture2D::Texture2D(const std::string& name, bool mipmaps, bool skipSizeProbe, bool deferred, i32 idleLimit,
                     bool showMipMaps)
    : m_name(name.substr(0, kMaxNameLength)), m_deferred(deferred), m_idleLimit(idleLimit)
{
    m_image = new TextureImage(m_name, mipmaps, showMipMaps);
    // A texture that is not deferred, or that skips the probe, keeps width and height 0 here.
    if (deferred && !skipSizeProbe) {
        m_image->ReadInfo();
        m_width = m_image->GetWidth();
        m_height = m_image->GetHeight();
    }
}

Texture2D::Texture2D(const std::string& name, Image* colour, Image* alpha, bool mipmaps, bool deferred,
                     i32 idleLimit, bool showMipMaps)
    : m_name(name.substr(0, kMaxNameLength)), m_deferred(deferred), m_idleLimit(idleLimit)
{
    // The size comes from the pictures at once.
    m_image = new TextureImage(colour, alpha, mipmaps, showMipMaps);
    m_width = m_image->GetWidth();
    m_height = m_image->GetHeight();
}

Texture2D::~Texture2D()
{
    delete m_image;
}

void Texture2D::Release()
{
    SetDeviceTextureMade(false);
    m_memorySize = 0;
}

// The base texture has no device copy to fill.
void Texture2D::Upload() {}

bool Texture2D::HasMipmaps() const
{
    return m_image != nullptr && m_image->HasMipmaps();
}

void Texture2D::SetDeviceTextureMade(bool made)
{
    // Each new device texture gets a fresh number, so a remade texture never matches a cached
    // identity.
    m_deviceIdentity = made ? NextDeviceIdentity() : 0;
}

} // namespace LumoraEngine

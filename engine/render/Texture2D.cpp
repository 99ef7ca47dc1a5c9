#include "engine/render/Texture2D.h"


#include "engine/render/Image.h"

// The texture image (the picture source) belongs to the texture cache; until it is part of the
// build, textures carry none and make no device copy.
#if __has_include("engine/render/TextureImage.h")
#include "engine/render/TextureImage.h"
#define LM_HAS_TEXTURE_IMAGE 1
#else
#define LM_HAS_TEXTURE_IMAGE 0
#endif

namespace LumoraEngine {

namespace {
u64 NextDeviceIdentity()
{
    static u64 counter = 0;
    return ++counter;
}
} // namespace

Texture2D::Texture2D(const std::string& name, bool mipmaps, bool skipSizeProbe, bool deferred, i32 idleLimit,
                     bool showMipMaps)
    : m_name(name.substr(0, kMaxNameLength)), m_deferred(deferred), m_idleLimit(idleLimit)
{
#if LM_HAS_TEXTURE_IMAGE
    m_image = new TextureImage(m_name, mipmaps, showMipMaps);
    if (deferred && !skipSizeProbe) {
        m_image->ReadInfo();
        m_width = m_image->GetWidth();
        m_height = m_image->GetHeight();
    }
#else
    (void)mipmaps;
    (void)skipSizeProbe;
    (void)showMipMaps;
#endif
}

Texture2D::Texture2D(const std::string& name, Image* colour, Image* alpha, bool mipmaps, bool deferred,
                     i32 idleLimit, bool showMipMaps)
    : m_name(name.substr(0, kMaxNameLength)), m_deferred(deferred), m_idleLimit(idleLimit)
{
#if LM_HAS_TEXTURE_IMAGE
    m_image = new TextureImage(colour, alpha, mipmaps, showMipMaps);
    m_width = m_image->GetWidth();
    m_height = m_image->GetHeight();
#else
    (void)mipmaps;
    (void)showMipMaps;
    delete colour;
    delete alpha;
#endif
}

Texture2D::~Texture2D()
{
#if LM_HAS_TEXTURE_IMAGE
    delete m_image;
#endif
}

void Texture2D::Release()
{
    SetDeviceTextureMade(false);
    m_memorySize = 0;
}

void Texture2D::Upload() {}

bool Texture2D::HasMipmaps() const
{
#if LM_HAS_TEXTURE_IMAGE
    return m_image != nullptr && m_image->HasMipmaps();
#else
    return false;
#endif
}

void Texture2D::SetDeviceTextureMade(bool made)
{
    m_deviceIdentity = made ? NextDeviceIdentity() : 0;
}

} // namespace LumoraEngine

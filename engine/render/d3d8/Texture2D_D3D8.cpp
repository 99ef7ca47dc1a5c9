/*
 * Makes and fills a Direct3D 8 texture in the managed pool from a texture image. Create loads the
 * image, sizes the device texture from it and makes either one level or a full chain when the
 * image has several. It then calls Upload and releases the image data again. GetD3DTexture calls
 * Create on demand, so a texture that was deferred, or asked for while the device was not ready,
 * is made on its first use. Upload copies each level (compressed data as it is, other data turned
 * into four bytes per texel) and adds the bytes written to m_memorySize.
 */
#include "engine/render/d3d8/Texture2D_D3D8.h"

#include <algorithm>
#include <cstring>

#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextureImage.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"

namespace LumoraEngine {

namespace {

constexpr char kOperation[] = "Texture2D_D3D8::Texture2D_D3D8";

// True for every format value from DXT1 to DXT5 inclusive; these levels are copied block by block
// without conversion.
bool IsCompressedFormat(i32 format)
{
    return format >= static_cast<i32>(TextureFormatDXT1) && format <= static_cast<i32>(TextureFormatDXT5);
}

D3DFORMAT DeviceFormat(i32 format, u32 bits)
{
    switch (format) {
    case TextureFormatDXT1:
        return D3DFMT_DXT1;
    case TextureFormatDXT2:
        return D3DFMT_DXT2;
    case TextureFormatDXT3:
        return D3DFMT_DXT3;
    case TextureFormatDXT4:
        return D3DFMT_DXT4;
    case TextureFormatDXT5:
        return D3DFMT_DXT5;
    default:
        // For uncompressed images, only a 24-bit image gets the format without alpha; any other
        // bit count gets A8R8G8B8. The bit count is the texture image's own, not that of a single
        // level.
        return bits == 24 ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
    }
}

} // namespace

Texture2D_D3D8::Texture2D_D3D8(RenderSystem_D3D8* renderSystem, const std::string& name, bool mipmaps,
                               bool skipSizeProbe, bool deferred, i32 idleLimit, bool showMipMaps)
    : Texture2D(name, mipmaps, skipSizeProbe, deferred, idleLimit, showMipMaps), m_renderSystem(renderSystem)
{
    // A deferred texture has no device texture until GetD3DTexture asks for it.
    if (!deferred) {
        Create();
    }
}

Texture2D_D3D8::Texture2D_D3D8(RenderSystem_D3D8* renderSystem, const std::string& name, Image* colour,
                               Image* alpha, bool mipmaps, bool deferred, i32 idleLimit, bool showMipMaps)
    : Texture2D(name, colour, alpha, mipmaps, deferred, idleLimit, showMipMaps), m_renderSystem(renderSystem)
{
    if (!deferred) {
        Create();
    }
}

Texture2D_D3D8::~Texture2D_D3D8()
{
    Release();
}

void Texture2D_D3D8::Release()
{
    // The device texture goes before the base class releases its own data.
    if (m_texture != nullptr) {
        m_texture->Release();
        m_texture = nullptr;
    }
    Texture2D::Release();
}

IDirect3DTexture8* Texture2D_D3D8::GetD3DTexture()
{
    if (m_texture == nullptr) {
        Create();
    }
    return m_texture;
}

void Texture2D_D3D8::Create()
{
    // While the device is not ready, m_texture stays null, so the next GetD3DTexture call tries
    // again.
    if (m_texture != nullptr || !m_renderSystem->IsDeviceReady()) {
        return;
    }
    // Cleared before the image check, so a texture without an image reports zero bytes.
    m_memorySize = 0;
    if (m_image == nullptr) {
        return;
    }
    m_image->Load();
    m_width = m_image->GetWidth();
    m_height = m_image->GetHeight();
    const u32 bits = m_image->GetBits();
    // A level count of 0 makes Direct3D build the whole chain down to 1 x 1; 1 makes only the top
    // level.
    const UINT levels = m_image->GetLevelCount() > 1 ? 0 : 1;
    IDirect3DTexture8* texture = nullptr;
    const HRESULT hr = m_renderSystem->GetDevice()->CreateTexture(
        m_width, m_height, levels, 0, DeviceFormat(m_image->GetFormat(), bits), D3DPOOL_MANAGED, &texture);
    // Called on every result; the header states that it logs failures only.
    RenderSystem_D3D8::LogResult(kOperation, hr);
    if (SUCCEEDED(hr) && texture != nullptr) {
        m_texture = texture;
        SetDeviceTextureMade(true);
        Upload();
    }
    // The image data is dropped whether or not creation worked; a later Create loads it again
    // through Load.
    m_image->ReleaseImages();
}

void Texture2D_D3D8::Upload()
{
    if (m_texture == nullptr) {
        return;
    }
    m_memorySize = 0;
    const u32 levelCount = m_image->GetLevelCount();
    const bool compressed = IsCompressedFormat(m_image->GetFormat());
    for (u32 level = 0; level < levelCount; ++level) {
        const Image* picture = m_image->GetImage(level);
        if (picture == nullptr) {
            continue;
        }
        const u32 width = picture->GetWidth();
        const u32 height = picture->GetHeight();
        const Image* alpha = m_image->GetAlphaImage(level);
        // An alpha picture of another size is ignored, and the level is then filled as if it had
        // no alpha.
        if (alpha != nullptr && (alpha->GetWidth() != width || alpha->GetHeight() != height)) {
            alpha = nullptr; // never read past a picture of another size
        }
        const RECT rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        D3DLOCKED_RECT locked{};
        const HRESULT hr = m_texture->LockRect(level, &locked, &rect, 0);
        RenderSystem_D3D8::LogResult(kOperation, hr);
        // A level that cannot be locked is skipped and is not unlocked.
        if (FAILED(hr) || locked.pBits == nullptr) {
            continue;
        }
        u8* out = static_cast<u8*>(locked.pBits);
        const u8* src = picture->GetData();
        if (compressed) {
            // Within the level: one pitch per row of 4 x 4 blocks.
            const std::size_t room = static_cast<std::size_t>(locked.Pitch) * ((height + 3) / 4);
            const std::size_t size = std::min<std::size_t>(picture->GetByteSize(), room);
            std::memcpy(out, src, size);
            m_memorySize += static_cast<u32>(size);
        } else if (static_cast<std::size_t>(width) * 4 <= static_cast<std::size_t>(locked.Pitch)) {
            const u32 b = picture->GetBits() / 8;
            const u32 a = alpha != nullptr ? alpha->GetBits() / 8 : 0;
            for (u32 y = 0; y < height; ++y) {
                u8* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(locked.Pitch);
                // Source rows are packed tightly, width x b bytes each, while destination rows
                // step by the locked pitch.
                const u8* s = src + static_cast<std::size_t>(y) * width * b;
                if (alpha == nullptr && b == 4 && picture->GetFormat() == 5) {
                    std::memcpy(row, s, static_cast<std::size_t>(width) * 4);
                    continue;
                }
                const u8* as = alpha != nullptr ? alpha->GetData() + static_cast<std::size_t>(y) * width * a : nullptr;
                for (u32 x = 0; x < width; ++x) {
                    const u8* p = s + static_cast<std::size_t>(x) * b;
                    u8* d = row + static_cast<std::size_t>(x) * 4;
                    if (alpha != nullptr) {
                        // The alpha comes from the fourth byte of a four-byte alpha texel and from
                        // the first byte of any other size.
                        const u8 alphaByte = as[static_cast<std::size_t>(x) * a + (a == 4 ? 3 : 0)];
                        if (b == 4 || b == 3) {
                            // Bytes 0 and 2 are swapped. In memory, A8R8G8B8 holds blue, green,
                            // red, alpha in that order.
                            d[0] = p[2];
                            d[1] = p[1];
                            d[2] = p[0];
                            d[3] = alphaByte;
                        } else if (b == 1) {
                            // A one-byte picture is grey: its byte fills all three colour
                            // channels.
                            d[0] = d[1] = d[2] = p[0];
                            d[3] = alphaByte;
                        }
                    } else if (b == 4) {
                        d[0] = p[2];
                        d[1] = p[1];
                        d[2] = p[0];
                        d[3] = p[3];
                    } else if (b == 3) {
                        d[0] = p[2];
                        d[1] = p[1];
                        d[2] = p[0];
                        // Without an alpha picture, three-byte texels are fully opaque.
                        d[3] = 255;
                    } else if (b == 1) {
                        d[0] = d[1] = d[2] = p[0];
                        d[3] = 255;
                    }
                }
            }
            // Each level that was converted counts width x height x 4 bytes, whatever pitch the
            // device used.
            m_memorySize += width * height * 4;
        }
        // Each level that was locked is unlocked before the next level is locked.
        RenderSystem_D3D8::LogResult(kOperation, m_texture->UnlockRect(level));
    }
}

} // namespace LumoraEngine

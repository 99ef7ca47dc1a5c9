#pragma once

#include "compat/d3d8/d3d8.h"
#include "engine/render/Texture2D.h"

namespace LumoraEngine {

class RenderSystem_D3D8;

// A texture with a device texture in the managed pool (survives a device reset), made from the
// texture image when the device is ready and first needs it.
class Texture2D_D3D8 : public Texture2D {
public:
    // Not deferred: the device texture is made at once.
    Texture2D_D3D8(RenderSystem_D3D8* renderSystem, const std::string& name, bool mipmaps, bool skipSizeProbe,
                   bool deferred, i32 idleLimit, bool showMipMaps);
    Texture2D_D3D8(RenderSystem_D3D8* renderSystem, const std::string& name, Image* colour, Image* alpha,
                   bool mipmaps, bool deferred, i32 idleLimit, bool showMipMaps);
    ~Texture2D_D3D8() override;

    void Release() override;
    void Upload() override;

    // Nothing while a device texture exists or the device is not ready.
    void Create();
    // Makes the device texture when there is none; null while the device is not ready.
    IDirect3DTexture8* GetD3DTexture();

private:
    RenderSystem_D3D8* m_renderSystem = nullptr;
    IDirect3DTexture8* m_texture = nullptr;
};

} // namespace LumoraEngine

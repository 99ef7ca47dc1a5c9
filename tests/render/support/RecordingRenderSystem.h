#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"

namespace RenderTests {

// A texture without a device copy, of a chosen size; counts the live ones for leak checks.
class FakeTexture : public LumoraEngine::Texture2D {
public:
    FakeTexture(const std::string& name, bool mipMaps, bool deferred, LumoraEngine::i32 idleLimit,
                LumoraEngine::u32 width, LumoraEngine::u32 height);
    FakeTexture(const std::string& name, LumoraEngine::Image* colour, LumoraEngine::Image* alpha, bool mipMaps,
                bool deferred, LumoraEngine::i32 idleLimit);
    ~FakeTexture() override;

    // Stands for the back end making its device copy at the first bind.
    void MakeDeviceCopy();

    static int LiveCount();
};

// A render system without a device: its textures are FakeTextures (width x height), and every state
// that reaches the back end is written to a log as text ("Texture 0 name", "TextureMatrix 0 1 1 0 0").
class RecordingRenderSystem : public LumoraEngine::RenderSystem {
public:
    explicit RecordingRenderSystem(LumoraEngine::u32 textureUnits = 4, LumoraEngine::u32 textureWidth = 256,
                                   LumoraEngine::u32 textureHeight = 128);

    LumoraEngine::Texture2D* CreateTexture2DFromImages(const std::string& name, LumoraEngine::Image* colour,
                                                       LumoraEngine::Image* alpha, bool mipmaps, bool deferred,
                                                       LumoraEngine::i32 idleLimit, bool showMipMaps) override;
    LumoraEngine::Texture2D* CreateTexture2D(const std::string& name, bool mipmaps, bool skipSizeProbe, bool deferred,
                                             LumoraEngine::i32 idleLimit, bool showMipMaps) override;

    std::vector<std::string> log;
    // Names of the textures created from files, in order.
    std::vector<std::string> created;

protected:
    void UpdateAlphaBlend() override;
    void UpdateBlend() override;
    void UpdateTexture(LumoraEngine::u32 unit) override;
    void UpdateTextureFilter(LumoraEngine::u32 unit) override;
    void UpdateTextureAdressU(LumoraEngine::u32 unit) override;
    void UpdateTextureAdressV(LumoraEngine::u32 unit) override;
    void UpdateTextureMatrix(LumoraEngine::u32 unit) override;

private:
    LumoraEngine::u32 m_width;
    LumoraEngine::u32 m_height;
};

} // namespace RenderTests

#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
class GUIWindow;
class Shader;
class ShaderDescriptor;
}

namespace GameTools {

// One frame of a texture-pack layer.
struct TexturePackFrame {
    LumoraEngine::i32 texturePage = -1; // index in the material's first stage; -1 shows no texture
    LumoraEngine::Vector2 uv0;
    LumoraEngine::Vector2 uv1;
    bool rotated = false;
    LumoraEngine::Vector2 offset;
    LumoraEngine::u32 maskWidth = 0; // as shown (exchanged after reading for a rotated frame)
    LumoraEngine::u32 maskHeight = 0;
    std::vector<LumoraEngine::u8> mask; // one bit a pixel, rows of maskWidth bits, least significant first
};

struct TexturePackLayer {
    LumoraEngine::f32 speed = 0.0f;
    std::vector<TexturePackFrame> frames;
};

// Named layers of frames cut from the textures of one material ("<pack>.srf" beside the pack file).
// The pack file: the common header ("GFTPF", any version; 102 adds speeds and masks, 103 the rotated
// flag), then the layers. Layers are kept in byte order of their names.
class TexturePack {
public:
    // Loads the material and the file; throws LumoraEngine::Error with the file error's text, and
    // keeps nothing then.
    TexturePack(const std::string& path, bool temporaryTextures);
    // The default pack: one layer "default" of one frame over the whole first texture.
    explicit TexturePack(const LumoraEngine::ShaderDescriptor& material);
    TexturePack(const TexturePack&) = delete;
    TexturePack& operator=(const TexturePack&) = delete;
    virtual ~TexturePack();

    bool HasLayer(const std::string& name) const;
    // An unknown name is logged and counts 1.
    LumoraEngine::u32 GetFrameCount(const std::string& name) const;
    // An unknown name is logged and gives the first layer in name order.
    const TexturePackLayer& GetLayer(const std::string& name) const;
    // A window showing one frame of a layer; a frame index past the layer is logged and shows frame 0.
    LumoraEngine::GUIWindow* CreateFrameWindow(const std::string& layer, LumoraEngine::u32 frame,
                                               LumoraEngine::GUIWindow* parent) const;
    LumoraEngine::Shader* GetShader() const { return m_shader; }
    const std::string& GetPath() const { return m_path; }
    LumoraEngine::u32 GetLayerCount() const { return static_cast<LumoraEngine::u32>(m_layers.size()); }

    // Writes the texture coordinates of a frame onto a quad window, as sprites show it.
    static void SetFrameTextureCoordinates(LumoraEngine::GUIWindow& window, const TexturePackFrame& frame);

private:
    void ReadFile(LumoraEngine::u32 version, LumoraEngine::FileBinary& file);
    void LogMissing(const std::string& layer) const;

    std::string m_path;
    LumoraEngine::Shader* m_shader = nullptr;
    std::map<std::string, std::unique_ptr<TexturePackLayer>> m_layers;
};

} // namespace GameTools

/*
 * Loads a texture pack: first the material beside the pack file, then the pack file's layer table,
 * where each layer is a list of frames. A frame holds a texture page, a UV rectangle, an optional
 * rotation flag, an offset and, from version 102, a hit mask. Layers are looked up by name, and an
 * unknown name is logged and answered with a fallback instead of an error. CreateFrameWindow turns
 * one frame into a GUI window sized from the frame's share of its page, fixes the material's first
 * stage on that page, and writes the frame's coordinates onto the quad through
 * SetFrameTextureCoordinates.
 */
#include "gametools/TexturePack.h"

#include <utility>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileSystem.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Model.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/Texture2D.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"
#include "gametools/FileFormat.h"

namespace GameTools {

using namespace LumoraEngine;

namespace {

// The smallest frame record of each version: page, two corners and the offset; the rotated byte
// from 103; the mask sizes and byte count from 102.
u32 MinimumFrameBytes(u32 version)
{
    // Worked sizes: version 101 gives 4+16+8 = 28 bytes, 102 gives 40, and 103 or later gives 41;
    // ReadFile uses this lower bound to refuse frame counts the remaining bytes cannot hold.
    return 4 + 16 + 8 + (version >= 103 ? 1 : 0) + (version >= 102 ? 12 : 0);
}

} // namespace

TexturePack::TexturePack(const std::string& path, bool temporaryTextures) : m_path(path)
{
    // The material path is the pack path with its extension changed to "srf"; it is loaded before
    // the file, and the catch below releases it again if reading fails.
    std::string materialPath = path;
    ChangeExtension(materialPath, "srf");
    // Without a shader manager m_shader stays null, and every frame window then shows no texture.
    if (ShaderManager* shaders = ShaderManager::Instance()) {
        m_shader = shaders->LoadShader(materialPath, ShaderManager::ShareManaged, !temporaryTextures, false, -1);
    }
    try {
        FileFormat format("GFTPF", 101, false);
        // version starts at 101 and is handed to OpenRead, which may set it to the file's own
        // version; ReadFile picks the record layout from it.
        u32 version = 101;
        std::unique_ptr<FileBinary> file = format.OpenRead(path, true, &version);
        ReadFile(version, *file);
        format.Close(file.get());
    } catch (const FileError& error) {
        // Nothing of a pack that failed stays held.
        m_layers.clear();
        if (ShaderManager* shaders = ShaderManager::Instance()) {
            shaders->DestroyShader(m_shader);
        }
        m_shader = nullptr;
        // The FileError is rethrown as a plain Error carrying the same message.
        throw Error(error.GetMessage());
    }
}

// The copied material is destroyed in the destructor like a loaded one; "default" serves as the
// path in log messages.
TexturePack::TexturePack(const ShaderDescriptor& material) : m_path("default")
{
    if (ShaderManager* shaders = ShaderManager::Instance()) {
        m_shader = shaders->CreateShaderCopy(&material);
    }
    auto layer = std::make_unique<TexturePackLayer>();
    TexturePackFrame frame;
    frame.texturePage = 0;
    frame.uv0 = Vector2(0.0f, 0.0f);
    frame.uv1 = Vector2(1.0f, 1.0f);
    layer->frames.push_back(frame);
    m_layers.emplace("default", std::move(layer));
}

TexturePack::~TexturePack()
{
    m_layers.clear();
    if (ShaderManager* shaders = ShaderManager::Instance()) {
        shaders->DestroyShader(m_shader);
    }
}

void TexturePack::ReadFile(u32 version, FileBinary& file)
{
    const std::wstring where = L"TexturePack ('" + StringToWide(m_path);
    const u32 layerCount = file.ReadUInt32();
    // An empty pack is refused, so every pack that finishes loading holds at least one layer.
    if (layerCount == 0) {
        throw FileError(where + L"'): No textures in pack");
    }
    const u32 minimumFrame = MinimumFrameBytes(version);
    for (u32 l = 0; l < layerCount; ++l) {
        const std::string name = file.ReadString();
        // A repeated name is refused: emplace would otherwise keep the first layer and silently
        // drop the second.
        if (m_layers.count(name) != 0) {
            throw FileError(where + L" '): Layer '" + StringToWide(name) + L"' is dublicated");
        }
        auto layer = std::make_unique<TexturePackLayer>();
        if (version >= 102) {
            layer->speed = file.ReadFloat();
        }
        const u32 frameCount = file.ReadUInt32();
        // Sprites show frame 0 of every layer: an empty layer is refused.
        if (frameCount == 0) {
            throw FileError(where + L"'): Layer '" + StringToWide(name) + L"' has no frames");
        }
        // Dividing the remaining bytes by the smallest record bounds the count before resize. For
        // example, a version 103 file with 410 bytes left allows at most 10 frames (410 / 41), so
        // a count of 11 is refused instead of being allocated.
        if (frameCount > file.GetRemaining() / minimumFrame) {
            throw FileError(where + L"'): Layer '" + StringToWide(name) + L"' has more frames than the file holds");
        }
        layer->frames.resize(frameCount);
        for (TexturePackFrame& frame : layer->frames) {
            frame.texturePage = file.ReadInt32();
            frame.uv0 = file.ReadVector2();
            frame.uv1 = file.ReadVector2();
            if (version >= 103) {
                frame.rotated = file.ReadUInt8() != 0;
            }
            frame.offset = file.ReadVector2();
            if (version >= 102) {
                frame.maskWidth = file.ReadUInt32();
                frame.maskHeight = file.ReadUInt32();
                const u32 bytes = file.ReadUInt32();
                // The byte count is checked against what is left before the mask buffer is
                // resized.
                if (bytes > file.GetRemaining()) {
                    throw FileError(where + L"'): Mask of layer '" + StringToWide(name) + L"' is past the end");
                }
                frame.mask.resize(bytes);
                if (bytes != 0) {
                    file.ReadBytes(frame.mask.data(), bytes);
                }
                // For a rotated frame, width and height are exchanged so they describe the frame
                // as shown, just as CreateFrameWindow exchanges the window size.
                if (frame.rotated) {
                    std::swap(frame.maskWidth, frame.maskHeight);
                }
            }
        }
        // A layer is added only after all its frames are read; a throw partway leaves it out.
        m_layers.emplace(name, std::move(layer));
    }
}

void TexturePack::LogMissing(const std::string& layer) const
{
    LogErrorText(L"Texture pack '" + StringToWide(m_path) + L"' is not contain '" + StringToWide(layer) + L"' layer");
}

bool TexturePack::HasLayer(const std::string& name) const
{
    return m_layers.count(name) != 0;
}

u32 TexturePack::GetFrameCount(const std::string& name) const
{
    const auto found = m_layers.find(name);
    if (found == m_layers.end()) {
        LogMissing(name);
        return 1;
    }
    return static_cast<u32>(found->second->frames.size());
}

const TexturePackLayer& TexturePack::GetLayer(const std::string& name) const
{
    const auto found = m_layers.find(name);
    if (found == m_layers.end()) {
        LogMissing(name);
        // Both constructors leave at least one layer (ReadFile refuses zero, the default pack adds
        // one), so begin() is a real layer whenever a pack exists.
        return *m_layers.begin()->second;
    }
    return *found->second;
}

void TexturePack::SetFrameTextureCoordinates(GUIWindow& window, const TexturePackFrame& frame)
{
    Model* model = window.GetModel();
    // The vertices are locked as ColouredVertex, so only a model flagged with coloured vertices is
    // written; any other model keeps its coordinates.
    if (model == nullptr || (model->GetFlags() & ModelFlags::ColouredVertices) == 0) {
        return;
    }
    VertexBuffer* buffer = model->GetVertexBuffer();
    // Only the first four vertices are written, so a buffer with fewer than four is left alone.
    if (buffer == nullptr || buffer->GetVertexCount() < 4) {
        return;
    }
    const Vector2& a = frame.uv0;
    const Vector2& b = frame.uv1;
    // Per quad corner (0, 0), (1, 0), (0, 1), (1, 1); a rotated frame is turned back.
    const Vector2 plain[4] = {{a.x, a.y}, {b.x, a.y}, {a.x, b.y}, {b.x, b.y}};
    // The turned table reads the frame's rectangle a quarter turn round: corner (0, 0) takes (a.x,
    // b.y) and corner (1, 0) takes (a.x, a.y).
    const Vector2 turned[4] = {{a.x, b.y}, {a.x, a.y}, {b.x, b.y}, {b.x, a.y}};
    const Vector2* uv = frame.rotated ? turned : plain;
    ColouredVertex* v = buffer->LockVertices<ColouredVertex>(0, 4);
    if (v == nullptr) {
        return;
    }
    // The quad's vertices stand at the corners (1, 0), (1, 1), (0, 0), (0, 1).
    const int corner[4] = {1, 3, 0, 2};
    for (int i = 0; i < 4; ++i) {
        v[i].u = uv[corner[i]].x;
        v[i].v = uv[corner[i]].y;
    }
    buffer->Unlock();
}

GUIWindow* TexturePack::CreateFrameWindow(const std::string& layerName, u32 index, GUIWindow* parent) const
{
    GUIManager* gui = GUIManager::Instance();
    if (gui == nullptr) {
        return nullptr;
    }
    const TexturePackLayer& layer = GetLayer(layerName);
    if (index >= layer.frames.size()) {
        LogErrorText(L"Texture pack '" + StringToWide(m_path) + L"': layer '" + StringToWide(layerName) +
                     L"' has no frame " + std::to_wstring(index));
        index = 0;
    }
    const TexturePackFrame& frame = layer.frames[index];
    // A page the material's first stage does not hold shows no texture, like page -1.
    Texture2D* texture = nullptr;
    // The page must be below the first stage's frame count, counted as at least 1. A stage with
    // frameCount 0 still accepts page 0; a stage of 3 accepts pages 0 to 2.
    if (frame.texturePage >= 0 && m_shader != nullptr && m_shader->GetStageCount() > 0 &&
        static_cast<u32>(frame.texturePage) < std::max<u32>(1, m_shader->GetStage(0)->frameCount)) {
        texture = m_shader->GetStageTexture(frame.texturePage, 0);
    }
    const f32 width = texture != nullptr ? static_cast<f32>(texture->GetWidth()) : 1.0f;
    const f32 height = texture != nullptr ? static_cast<f32>(texture->GetHeight()) : 1.0f;
    // Example: a frame spanning u 0.25 to 0.5 on a 512-wide page is 128 pixels wide; without a
    // texture the size is the UV span itself, here 0.25.
    Vector2 size((frame.uv1.x - frame.uv0.x) * width, (frame.uv1.y - frame.uv0.y) * height);
    if (frame.rotated) {
        std::swap(size.x, size.y);
    }
    // The window gets the pack's material only when a texture was found; otherwise it has no
    // material and shows no texture.
    GUIWindow* window = gui->CreateWindow(frame.offset, size, nullptr, texture != nullptr ? m_shader : nullptr, parent);
    if (window != nullptr && texture != nullptr) {
        if (Shader* material = window->GetShaderDescriptor()) {
            if (AnimationControl* animation = material->GetStageAnimation(0)) {
                // The stage animation is stopped before the frame is set, so it does not move the
                // window off the chosen page.
                animation->Stop();
                TextureStage(*material, 0).SetCurrentFrame(frame.texturePage);
            }
            material->Update();
        }
        SetFrameTextureCoordinates(*window, frame);
    }
    return window;
}

} // namespace GameTools

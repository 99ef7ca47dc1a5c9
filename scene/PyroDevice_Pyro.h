#pragma once

#include <memory>
#include <string>
#include <vector>

#include "compat/pyro/Pyro.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
class GUIWindow;
class IndexBuffer;
class Model;
class Shader;
class VertexBuffer;
} // namespace LumoraEngine

namespace SceneTools {

class Pyro;

// The particle kit's effect-file reader over the engine's file layer (disk first, then the packs).
class PyroFileIO : public PyroParticles::IPyroFileIO {
public:
    // Files on disk up to this size are read into memory at once.
    static constexpr LumoraEngine::u32 kThreshold = 2097152;

    // A file that cannot be opened is fatal: the file error's message + " file " + path.
    explicit PyroFileIO(const std::string& path);
    ~PyroFileIO() override;

    std::uint32_t Read(void* buffer, std::uint32_t size) override;
    // Nothing is written.
    std::uint32_t Write(const void* buffer, std::uint32_t size) override;
    int Seek(std::int32_t offset, SeekOrigin origin) override;
    std::uint32_t Tell() override;

private:
    std::unique_ptr<LumoraEngine::FileBinary> m_file;
};

// A kit vertex buffer: the memory block the kit writes, and the engine buffers its quads are drawn
// from (vertex count vertices; vertex count x 6 / 4 indices, filled quad by quad).
class PyroVertexBuffer : public PyroParticles::PyroGraphics::IVertexBuffer {
public:
    PyroVertexBuffer(std::uint32_t vertexCount, std::uint32_t vertexSize, std::uint32_t flags);
    ~PyroVertexBuffer() override;

    void Invalidate() override {}
    void Restore() override {}
    int Lock() override { return PyroParticles::PyroGraphics::kOk; }
    int Unlock() override { return PyroParticles::PyroGraphics::kOk; }
    void* GetBuffer() override { return m_memory.empty() ? nullptr : m_memory.data(); }

    std::uint32_t GetVertexCount() const { return m_vertexCount; }
    std::uint32_t GetVertexSize() const { return m_vertexSize; }
    std::uint32_t GetQuadCount() const { return m_vertexCount / 4; }
    LumoraEngine::VertexBuffer* GetVertices() const { return m_vertices.get(); }
    LumoraEngine::IndexBuffer* GetIndices() const { return m_indices.get(); }

private:
    std::vector<std::uint8_t> m_memory;
    std::uint32_t m_vertexCount = 0;
    std::uint32_t m_vertexSize = 0;
    std::unique_ptr<LumoraEngine::VertexBuffer> m_vertices;
    std::unique_ptr<LumoraEngine::IndexBuffer> m_indices;
};

// A kit picture as an engine texture ("dummy_particle_texture_name_" + a program-wide counter) with a
// material of its own that blends by the device's factors.
class PyroTexture : public PyroParticles::PyroGraphics::ITexture {
public:
    // Sides above this cannot be held by a texture.
    static constexpr std::uint32_t kMaxSide = 32768;
    static constexpr const char* kNamePrefix = "dummy_particle_texture_name_";

    // Creates nothing when a side is 0 or above kMaxSide (IsMade answers false).
    PyroTexture(std::uint32_t width, std::uint32_t height, const std::uint32_t* pixels);
    ~PyroTexture() override;

    void Invalidate() override {}
    void Restore() override {}

    bool IsMade() const { return m_shader != nullptr; }
    // The device's blend factors into the material, then the material applied.
    void Apply(LumoraEngine::u32 source, LumoraEngine::u32 destination);
    LumoraEngine::Shader* GetShader() const { return m_shader; }
    const std::string& GetName() const { return m_name; }

private:
    LumoraEngine::Shader* m_shader = nullptr;
    std::string m_name;
};

// The graphics device the kit draws through for one effect: a quad model of the GUI drawn by a
// callback that renders the effect's emitter, blend factors and the current texture.
class PyroDevice : public PyroParticles::PyroGraphics::IDevice {
public:
    // The engine's blend codes at start: source alpha, one minus source alpha.
    static constexpr LumoraEngine::u32 kDefaultSource = 4;
    static constexpr LumoraEngine::u32 kDefaultDestination = 5;

    PyroDevice(LumoraEngine::GUIWindow* window, Pyro* owner);
    // Releases the model.
    ~PyroDevice() override;

    int Initialize() override { return PyroParticles::PyroGraphics::kOk; }
    // Kit codes 1 to 10 kept, any other stored as 0.
    int SetBlendMode(std::uint32_t source, std::uint32_t destination) override;
    int CreateVertexBuffer(PyroParticles::PyroGraphics::IVertexBuffer** buffer, std::uint32_t vertexCount,
                           std::uint32_t vertexSize, std::uint32_t flags) override;
    int CreateVertexBuffer2(PyroParticles::PyroGraphics::IVertexBuffer2** buffer, std::uint32_t vertexCount,
                            std::uint32_t vertexSize, std::uint32_t flags) override;
    // Pictures by file name are not supported.
    int CreateTextureFromFile(PyroParticles::PyroGraphics::ITexture** texture, const char* name,
                              std::uint32_t flags) override;
    // The new texture becomes the current one; a bitmap too large for a texture is refused.
    int CreateTexture(PyroParticles::PyroGraphics::ITexture** texture, const PyroParticles::PyroGraphics::CBitmap* bitmap,
                      std::uint32_t flags) override;
    int CreateBitmap(PyroParticles::PyroGraphics::CBitmap** bitmap, std::uint32_t width, std::uint32_t height,
                     const std::uint32_t* pixels, std::uint32_t flags) override;
    int EndRender() override { return PyroParticles::PyroGraphics::kOk; }
    int SetTexture(std::uint32_t stage, PyroParticles::PyroGraphics::ITexture* texture) override;
    int DrawQuads(PyroParticles::PyroGraphics::IVertexBuffer* buffer, std::uint32_t quadCount,
                  std::uint32_t drawCount) override;
    int DrawQuads2(PyroParticles::PyroGraphics::IVertexBuffer2* buffer, std::uint32_t quadCount,
                   std::uint32_t drawCount) override;
    std::uint32_t GetCaps() override { return 0; }

    // The model's camera (the window's, else the GUI's) and world matrix: the window's absolute
    // position with offset movement, the origin without.
    void UpdatePlacement();

    LumoraEngine::Model* GetModel() const { return m_model; }
    LumoraEngine::u32 GetBlendSource() const { return m_source; }
    LumoraEngine::u32 GetBlendDestination() const { return m_destination; }
    PyroTexture* GetCurrentTexture() const { return m_texture; }

private:
    static void RenderModel(LumoraEngine::Model* model, void* device);

    LumoraEngine::GUIWindow* m_window = nullptr;
    Pyro* m_owner = nullptr;
    LumoraEngine::u32 m_source = kDefaultSource;
    LumoraEngine::u32 m_destination = kDefaultDestination;
    PyroTexture* m_texture = nullptr;
    LumoraEngine::Model* m_model = nullptr;
};

} // namespace SceneTools

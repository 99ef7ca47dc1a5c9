#pragma once

// A graphics device for the particle kit's tests: logs every call, keeps what the kit hands it and
// can be told to refuse.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compat/pyro/Pyro.h"

namespace PyroRecording {

struct RecordedTexture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels; // copied at creation
    std::string fromFile;              // the name, for textures made by name
    bool alive = true;
};

struct RecordedBuffer {
    std::vector<std::uint8_t> memory;
    std::uint32_t vertexCount = 0;
    std::uint32_t vertexSize = 0;
    int locks = 0;
    bool alive = true;
};

struct RecordedDraw {
    std::uint32_t quadCount = 0;
    std::uint32_t drawCount = 0;
    std::uint32_t blendSource = 0;
    std::uint32_t blendDestination = 0;
    int texture = -1; // index into textures
    std::vector<std::uint8_t> vertices; // the buffer's first quadCount quads at the draw
};

class RecordingDevice final : public PyroParticles::PyroGraphics::IDevice {
public:
    // What the device refuses.
    bool refuseTextures = false;
    bool refuseBitmaps = false;
    bool refuseVertexBuffers = false;
    bool nullBufferMemory = false;
    bool texturesFromFiles = false;

    std::vector<std::string> log;
    // Shared, so they can be read after the kit has deleted its objects.
    std::vector<std::shared_ptr<RecordedTexture>> textures;
    std::vector<std::shared_ptr<RecordedBuffer>> buffers;
    std::vector<RecordedDraw> draws;

    int Initialize() override;
    int SetBlendMode(std::uint32_t source, std::uint32_t destination) override;
    int CreateVertexBuffer(PyroParticles::PyroGraphics::IVertexBuffer** buffer, std::uint32_t vertexCount,
                           std::uint32_t vertexSize, std::uint32_t flags) override;
    int CreateVertexBuffer2(PyroParticles::PyroGraphics::IVertexBuffer2** buffer, std::uint32_t vertexCount,
                            std::uint32_t vertexSize, std::uint32_t flags) override;
    int CreateTextureFromFile(PyroParticles::PyroGraphics::ITexture** texture, const char* name,
                              std::uint32_t flags) override;
    int CreateTexture(PyroParticles::PyroGraphics::ITexture** texture, const PyroParticles::PyroGraphics::CBitmap* bitmap,
                      std::uint32_t flags) override;
    int CreateBitmap(PyroParticles::PyroGraphics::CBitmap** bitmap, std::uint32_t width, std::uint32_t height,
                     const std::uint32_t* pixels, std::uint32_t flags) override;
    int EndRender() override;
    int SetTexture(std::uint32_t stage, PyroParticles::PyroGraphics::ITexture* texture) override;
    int DrawQuads(PyroParticles::PyroGraphics::IVertexBuffer* buffer, std::uint32_t quadCount,
                  std::uint32_t drawCount) override;
    int DrawQuads2(PyroParticles::PyroGraphics::IVertexBuffer2* buffer, std::uint32_t quadCount,
                   std::uint32_t drawCount) override;
    std::uint32_t GetCaps() override;

    int LiveTextures() const;
    int LiveBuffers() const;
    // Log lines that start with prefix.
    int Count(const std::string& prefix) const;

private:
    std::uint32_t m_source = 4;
    std::uint32_t m_destination = 5;
    int m_texture = -1;
};

} // namespace PyroRecording

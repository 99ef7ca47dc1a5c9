/*
 * Implements the particle kit's graphics device so that tests can see what the kit asked for.
 * Every call appends a line to log. Each created buffer or texture is a thin wrapper around a
 * shared record held in buffers or textures; the wrapper's destructor only marks the record dead,
 * so the record stays readable afterwards. SetBlendMode, SetTexture and CreateTexture update the
 * current blend and texture, and DrawQuads copies these, with a snapshot of the buffer's bytes,
 * into draws. The public refuse flags make the matching create calls fail with a null output.
 */
#include "compat/support/RecordingPyroDevice.h"

#include <algorithm>
#include <cstring>

using namespace PyroParticles::PyroGraphics;

namespace PyroRecording {

namespace {

// Vertex buffer whose memory is its record's byte vector; Lock only counts calls and Unlock does
// nothing.
class Buffer final : public IVertexBuffer {
public:
    Buffer(std::shared_ptr<RecordedBuffer> r, bool nullMemory) : m_r(std::move(r)), m_nullMemory(nullMemory) {}
    ~Buffer() override { m_r->alive = false; }
    void Invalidate() override {}
    void Restore() override {}
    int Lock() override
    {
        ++m_r->locks;
        return kOk;
    }
    int Unlock() override { return kOk; }
    // With nullMemory set, GetBuffer returns null even after a successful lock.
    void* GetBuffer() override { return m_nullMemory ? nullptr : m_r->memory.data(); }
    RecordedBuffer& Record() { return *m_r; }

private:
    std::shared_ptr<RecordedBuffer> m_r;
    bool m_nullMemory;
};

class Texture final : public ITexture {
public:
    explicit Texture(std::shared_ptr<RecordedTexture> r, int index) : m_r(std::move(r)), m_index(index) {}
    ~Texture() override { m_r->alive = false; }
    void Invalidate() override {}
    void Restore() override {}
    // The record's position in textures at creation, which SetTexture stores as the current
    // texture.
    int Index() const { return m_index; }

private:
    std::shared_ptr<RecordedTexture> m_r;
    int m_index;
};

} // namespace

int RecordingDevice::Initialize()
{
    log.push_back("Initialize");
    return kOk;
}

int RecordingDevice::SetBlendMode(std::uint32_t source, std::uint32_t destination)
{
    log.push_back("SetBlendMode " + std::to_string(source) + " " + std::to_string(destination));
    m_source = source;
    m_destination = destination;
    return kOk;
}

int RecordingDevice::CreateVertexBuffer(IVertexBuffer** buffer, std::uint32_t vertexCount, std::uint32_t vertexSize,
                                        std::uint32_t)
{
    log.push_back("CreateVertexBuffer " + std::to_string(vertexCount) + " " + std::to_string(vertexSize));
    *buffer = nullptr;
    if (refuseVertexBuffers)
        return kFailed;
    auto r = std::make_shared<RecordedBuffer>();
    // Zero-filled, vertexCount * vertexSize bytes: 100 vertices of 24 bytes give 2400.
    r->memory.assign(static_cast<std::size_t>(vertexCount) * vertexSize, 0);
    r->vertexCount = vertexCount;
    r->vertexSize = vertexSize;
    buffers.push_back(r);
    *buffer = new Buffer(r, nullBufferMemory);
    return kOk;
}

int RecordingDevice::CreateVertexBuffer2(IVertexBuffer2** buffer, std::uint32_t vertexCount, std::uint32_t vertexSize,
                                         std::uint32_t flags)
{
    *buffer = nullptr;
    IVertexBuffer* inner = nullptr;
    // Goes through CreateVertexBuffer, so the log gets one "CreateVertexBuffer" line for either
    // kind and the refuse flags apply to both.
    const int result = CreateVertexBuffer(&inner, vertexCount, vertexSize, flags);
    if (result < 0)
        return result;
    *buffer = new CVertexBuffer2Adaptor(inner, vertexCount, vertexSize);
    return kOk;
}

int RecordingDevice::CreateTextureFromFile(ITexture** texture, const char* name, std::uint32_t)
{
    log.push_back(std::string("CreateTextureFromFile ") + name);
    *texture = nullptr;
    // Unlike the other create calls this one fails unless a test opts in, and it leaves the
    // current texture unchanged.
    if (!texturesFromFiles)
        return kFailed;
    auto r = std::make_shared<RecordedTexture>();
    r->fromFile = name;
    textures.push_back(r);
    *texture = new Texture(r, static_cast<int>(textures.size()) - 1);
    return kOk;
}

int RecordingDevice::CreateTexture(ITexture** texture, const CBitmap* bitmap, std::uint32_t)
{
    log.push_back("CreateTexture " + std::to_string(bitmap->GetWidth()) + "x" + std::to_string(bitmap->GetHeight()));
    *texture = nullptr;
    if (refuseTextures)
        return kFailed;
    auto r = std::make_shared<RecordedTexture>();
    r->width = bitmap->GetWidth();
    r->height = bitmap->GetHeight();
    // Copies width * height pixels from the bitmap.
    r->pixels.assign(bitmap->GetPixels(), bitmap->GetPixels() + static_cast<std::size_t>(r->width) * r->height);
    textures.push_back(r);
    *texture = new Texture(r, static_cast<int>(textures.size()) - 1);
    // Creating a texture also makes it current, so a draw with no SetTexture after creating the
    // third texture records index 2.
    m_texture = static_cast<int>(textures.size()) - 1;
    return kOk;
}

int RecordingDevice::CreateBitmap(CBitmap** bitmap, std::uint32_t width, std::uint32_t height,
                                  const std::uint32_t* pixels, std::uint32_t flags)
{
    log.push_back("CreateBitmap " + std::to_string(width) + "x" + std::to_string(height));
    *bitmap = refuseBitmaps ? nullptr : new CBitmap(width, height, pixels, flags);
    return refuseBitmaps ? kFailed : kOk;
}

int RecordingDevice::EndRender()
{
    log.push_back("EndRender");
    return kOk;
}

int RecordingDevice::SetTexture(std::uint32_t stage, ITexture* texture)
{
    log.push_back("SetTexture " + std::to_string(stage));
    // The cast relies on the texture having been created by this device; null records -1, and the
    // stage only reaches the log.
    m_texture = texture != nullptr ? static_cast<Texture*>(texture)->Index() : -1;
    return kOk;
}

int RecordingDevice::DrawQuads(IVertexBuffer* buffer, std::uint32_t quadCount, std::uint32_t drawCount)
{
    log.push_back("DrawQuads " + std::to_string(quadCount) + " " + std::to_string(drawCount));
    RecordedDraw d{quadCount, drawCount, m_source, m_destination, m_texture, {}};
    const RecordedBuffer& r = static_cast<Buffer*>(buffer)->Record();
    // At most quadCount quads of four vertices: 10 quads of 24-byte vertices ask for 960 bytes,
    // cut to 480 if the buffer holds only 20 vertices.
    const std::size_t bytes = std::min<std::size_t>(r.memory.size(), static_cast<std::size_t>(quadCount) * 4 * r.vertexSize);
    // Copied now, so later writes to the buffer do not change what this draw recorded.
    d.vertices.assign(r.memory.begin(), r.memory.begin() + static_cast<std::ptrdiff_t>(bytes));
    draws.push_back(std::move(d));
    return kOk;
}

int RecordingDevice::DrawQuads2(IVertexBuffer2* buffer, std::uint32_t quadCount, std::uint32_t drawCount)
{
    return DrawQuads(static_cast<CVertexBuffer2Adaptor*>(buffer)->GetInner(), quadCount, drawCount);
}

std::uint32_t RecordingDevice::GetCaps()
{
    // Reports no capability bits.
    return 0;
}

int RecordingDevice::LiveTextures() const
{
    // A record counts as live until its wrapper is deleted; refused creations never add a record.
    return static_cast<int>(std::count_if(textures.begin(), textures.end(), [](const auto& t) { return t->alive; }));
}

int RecordingDevice::LiveBuffers() const
{
    return static_cast<int>(std::count_if(buffers.begin(), buffers.end(), [](const auto& b) { return b->alive; }));
}

int RecordingDevice::Count(const std::string& prefix) const
{
    // rfind at position 0 matches only at the start, so this counts lines that begin with prefix.
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

} // namespace PyroRecording

/*
 * Implements the library entry points. CreateParticleLibrary checks the caller's version and makes
 * a ParticleLibrary. Init fills the library's shared Renderer with a device and a particle vertex
 * buffer, and Release empties it again. LoadPyroFile drains an IPyroFileIO into memory, parses it
 * with ReadEffect and hands the same Renderer to the new PyroFile, so files and their emitters see
 * a device only between Init and Done or the library's deletion. The file also keeps the test call
 * log, a MemoryFileIO reading a block it does not copy, and an adaptor that gives an IVertexBuffer
 * locks by vertex range.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "compat/pyro/PyroFile.h"
#include "compat/pyro/PyroReader.h"
#include "compat/pyro/PyroTest.h"

namespace PyroParticles {

namespace {

std::string VersionText(std::uint32_t v)
{
    // The upper 16 bits become the first number and the next two bytes the other two, so 0x010203
    // reads "1.2.3".
    return std::to_string(v >> 16) + "." + std::to_string(v >> 8 & 0xFF) + "." + std::to_string(v & 0xFF);
}

bool g_logOn = false;
std::vector<std::string> g_log;

class ParticleLibrary final : public IPyroParticleLibrary {
public:
    // The Renderer is made once and kept for the library's whole life. Init and Release change
    // what it holds instead of replacing it, so every PyroFile already sharing it follows the
    // change.
    explicit ParticleLibrary(std::uint32_t options) : m_options(options), m_renderer(std::make_shared<Renderer>()) {}
    ~ParticleLibrary() override
    {
        Release();
        Log("DeleteLibrary");
    }

    // Binds the device and makes the particle vertex buffer through it; without a buffer emitters
    // simulate but draw nothing.
    void Init(PyroGraphics::IDevice* device, std::uint32_t) override
    {
        Log("Init");
        // Releasing first means a second Init drops the buffer made for the earlier device.
        Release();
        m_renderer->device = device;
        if (device == nullptr)
            return;
        device->Initialize();
        PyroGraphics::IVertexBuffer* buffer = nullptr;
        // The buffer holds 1024 quads of 4 vertices, that is 4096 vertices of 28 bytes. When
        // creation fails, quads stays 0.
        if (device->CreateVertexBuffer(&buffer, kParticleBufferQuads * 4, kParticleVertexSize, 0) >= 0 &&
            buffer != nullptr) {
            m_renderer->buffer.reset(buffer);
            m_renderer->quads = kParticleBufferQuads;
        } else {
            // A failing call may still have handed back an object, so it is deleted here.
            delete buffer;
        }
    }

    void Done() override
    {
        Log("Done");
        Release();
    }

    std::unique_ptr<IPyroFile> LoadPyroFile(IPyroFileIO* io) override
    {
        // The whole stream, read as it comes: nothing is allocated beyond what the stream holds.
        std::vector<std::uint8_t> bytes;
        // Each round grows the vector by 64 KiB, reads into the new tail, then trims it to what
        // arrived; a result larger than the chunk is clipped. A null io yields no bytes, so
        // ReadEffect throws when it tries to read the file id.
        constexpr std::uint32_t kChunk = 1u << 16;
        for (;;) {
            const std::size_t at = bytes.size();
            bytes.resize(at + kChunk);
            const std::uint32_t got = io != nullptr ? io->Read(bytes.data() + at, kChunk) : 0;
            bytes.resize(at + std::min(got, kChunk));
            if (got == 0)
                break;
        }
        Log("LoadPyroFile");
        // The kKeepUnusedShapes option tells the file to keep the pictures of shapes that no layer
        // uses.
        return std::make_unique<PyroFile>(ReadEffect(bytes.data(), bytes.size()), m_renderer,
                                          (m_options & kKeepUnusedShapes) != 0);
    }

private:
    void Release()
    {
        // The buffer is freed before the device pointer is cleared; emitters sharing the Renderer
        // then find no buffer to draw into.
        m_renderer->buffer.reset();
        m_renderer->quads = 0;
        m_renderer->device = nullptr;
    }

    std::uint32_t m_options;
    std::shared_ptr<Renderer> m_renderer;
};

} // namespace

bool CallLogOn()
{
    return g_logOn;
}

void Log(const std::string& line)
{
    if (g_logOn)
        g_log.push_back(line);
}

std::string LogNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

namespace PyroTest {

void EnableCallLog(bool enable)
{
    g_logOn = enable;
}

const std::vector<std::string>& CallLog()
{
    return g_log;
}

void ClearCallLog()
{
    g_log.clear();
}

} // namespace PyroTest

std::unique_ptr<IPyroParticleLibrary> CreateParticleLibrary(std::uint32_t version, std::uint32_t options)
{
    Log("CreateParticleLibrary " + std::to_string(version) + " " + std::to_string(options));
    // Any version other than the one this library was built for throws, and the message shows both
    // versions.
    if (version != kPyroVersion)
        throw PyroException("Incompatible Pyro.dll and SDK version (DLL = " + VersionText(kPyroVersion) +
                            ", SDK = " + VersionText(version) + ")");
    return std::make_unique<ParticleLibrary>(options);
}

MemoryFileIO::MemoryFileIO(const void* data, std::size_t size)
    : m_data(static_cast<const std::uint8_t*>(data)), m_size(size)
{
}

std::uint32_t MemoryFileIO::Read(void* buffer, std::uint32_t size)
{
    // Seek never moves m_position past m_size, so this subtraction cannot wrap. At the end it
    // returns 0, which is what ends LoadPyroFile's read loop.
    const std::size_t n = std::min<std::size_t>(size, m_size - m_position);
    if (n > 0)
        std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return static_cast<std::uint32_t>(n);
}

std::uint32_t MemoryFileIO::Write(const void*, std::uint32_t)
{
    return 0;
}

int MemoryFileIO::Seek(std::int32_t offset, SeekOrigin origin)
{
    // Any origin other than current or end counts from the start. For example, with size 100 and
    // position 40, SeekCurrent -50 targets -10 and is refused, leaving the position at 40.
    std::int64_t base = 0;
    if (origin == SeekCurrent)
        base = static_cast<std::int64_t>(m_position);
    else if (origin == SeekEnd)
        base = static_cast<std::int64_t>(m_size);
    const std::int64_t target = base + offset;
    if (target < 0 || target > static_cast<std::int64_t>(m_size))
        return -1;
    m_position = static_cast<std::size_t>(target);
    return 0;
}

std::uint32_t MemoryFileIO::Tell()
{
    return static_cast<std::uint32_t>(m_position);
}

namespace PyroGraphics {

CVertexBuffer2Adaptor::CVertexBuffer2Adaptor(IVertexBuffer* inner, std::uint32_t vertexCount,
                                             std::uint32_t vertexSize)
    : m_inner(inner), m_vertexCount(vertexCount), m_vertexSize(vertexSize)
{
}

// The adaptor owns the inner buffer.
CVertexBuffer2Adaptor::~CVertexBuffer2Adaptor()
{
    delete m_inner;
}

void* CVertexBuffer2Adaptor::Lock(std::uint32_t firstVertex, std::uint32_t count)
{
    // The checks are ordered so no subtraction wraps. With 10 vertices, firstVertex 8 and count 3
    // asks for 3 when only 2 remain, so the lock is refused.
    if (m_inner == nullptr || firstVertex > m_vertexCount || count > m_vertexCount - firstVertex ||
        m_inner->Lock() < 0)
        return nullptr;
    auto* memory = static_cast<std::uint8_t*>(m_inner->GetBuffer());
    // Unlocking here keeps the inner buffer's lock balanced when there is no memory to return.
    if (memory == nullptr) {
        m_inner->Unlock();
        return nullptr;
    }
    // The whole inner buffer stays locked, and the pointer is offset by firstVertex times the
    // vertex size; the caller must call Unlock.
    return memory + static_cast<std::size_t>(firstVertex) * m_vertexSize;
}

int CVertexBuffer2Adaptor::Unlock()
{
    return m_inner != nullptr ? m_inner->Unlock() : kFailed;
}

} // namespace PyroGraphics

} // namespace PyroParticles

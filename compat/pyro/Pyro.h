#pragma once

// Our own stand-in for the particle kit the scenes use: particle libraries, effect files (".pyro")
// read through a caller's file reader, their pictures and meshes made through a caller's graphics
// device, and emitters. Only what the engine calls is declared, under the kit's names; operations of
// the interfaces are in the kit's slot order. The kit throws `PyroParticles::PyroException` for every
// failure; nothing else escapes it.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace PyroParticles {

// The kit version this library is: 1.1.15.
constexpr std::uint32_t kPyroVersion = 0x1010F;

// Library option: keep the pictures of shapes no particle layer uses.
constexpr std::uint32_t kKeepUnusedShapes = 4;

class PyroException : public std::exception {
public:
    explicit PyroException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& GetMessage() const { return m_message; }

private:
    std::string m_message;
};

// Where an effect file comes from.
class IPyroFileIO {
public:
    enum SeekOrigin { SeekBegin = 0, SeekCurrent = 1, SeekEnd = 2 };

    // Bytes read into buffer, fewer at the end of the stream.
    virtual std::uint32_t Read(void* buffer, std::uint32_t size) = 0;
    // Bytes written (readers answer 0).
    virtual std::uint32_t Write(const void* buffer, std::uint32_t size) = 0;
    // 0 on success, -1 on failure.
    virtual int Seek(std::int32_t offset, SeekOrigin origin) = 0;
    virtual std::uint32_t Tell() = 0;
    virtual ~IPyroFileIO() = default;
};

// A reader over a block of memory the caller keeps alive.
class MemoryFileIO final : public IPyroFileIO {
public:
    MemoryFileIO(const void* data, std::size_t size);
    std::uint32_t Read(void* buffer, std::uint32_t size) override;
    std::uint32_t Write(const void* buffer, std::uint32_t size) override;
    int Seek(std::int32_t offset, SeekOrigin origin) override;
    std::uint32_t Tell() override;

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

namespace PyroGraphics {

// Device results: 0 succeeds, anything negative fails.
constexpr int kOk = 0;
constexpr int kFailed = -1;

// Blend codes the kit passes to SetBlendMode (the eleven-factor numbering the engine shares).
enum BlendCode : std::uint32_t {
    BlendZero = 0,
    BlendOne = 1,
    BlendDestColor = 2,
    BlendInvDestColor = 3,
    BlendSrcAlpha = 4,
    BlendInvSrcAlpha = 5,
    BlendDestAlpha = 6,
    BlendInvDestAlpha = 7,
    BlendSrcAlphaSat = 8,
    BlendSrcColor = 9,
    BlendInvSrcColor = 10,
};

// Vertices of the first buffer form: memory the kit fills between Lock and Unlock.
class IVertexBuffer {
public:
    virtual void Invalidate() = 0;
    virtual void Restore() = 0;
    virtual int Lock() = 0;
    virtual int Unlock() = 0;
    // vertex count x vertex size bytes, or null.
    virtual void* GetBuffer() = 0;
    virtual ~IVertexBuffer() = default;
};

// The second buffer form: ranges of vertices locked one at a time.
class IVertexBuffer2 {
public:
    // The first of count vertices, or null when the range is outside the buffer or the lock fails.
    virtual void* Lock(std::uint32_t firstVertex, std::uint32_t count) = 0;
    virtual int Unlock() = 0;
    virtual std::uint32_t GetVertexCount() const = 0;
    virtual std::uint32_t GetVertexSize() const = 0;
    virtual ~IVertexBuffer2() = default;
};

// The kit's second-form buffer over a first-form one, for devices that make only the first form.
class CVertexBuffer2Adaptor final : public IVertexBuffer2 {
public:
    CVertexBuffer2Adaptor(IVertexBuffer* inner, std::uint32_t vertexCount, std::uint32_t vertexSize);
    ~CVertexBuffer2Adaptor() override;
    void* Lock(std::uint32_t firstVertex, std::uint32_t count) override;
    int Unlock() override;
    std::uint32_t GetVertexCount() const override { return m_vertexCount; }
    std::uint32_t GetVertexSize() const override { return m_vertexSize; }
    IVertexBuffer* GetInner() const { return m_inner; }

private:
    IVertexBuffer* m_inner; // owned
    std::uint32_t m_vertexCount;
    std::uint32_t m_vertexSize;
};

class ITexture {
public:
    virtual void Invalidate() = 0;
    virtual void Restore() = 0;
    virtual ~ITexture() = default;
    // Whether the texture can be drawn with; the kit skips shapes whose texture is not.
    virtual bool IsValid() const { return true; }
};

// A picture as the kit hands it to the device: width x height 32-bit pixels
// (alpha << 24 | red << 16 | green << 8 | blue), the top row first. The pixels stay the kit's.
class CBitmap {
public:
    CBitmap(std::uint32_t width, std::uint32_t height, const std::uint32_t* pixels, std::uint32_t flags)
        : m_width(width), m_height(height), m_pixels(pixels), m_flags(flags)
    {
    }
    std::uint32_t GetWidth() const { return m_width; }
    std::uint32_t GetHeight() const { return m_height; }
    const std::uint32_t* GetPixels() const { return m_pixels; }
    std::uint32_t GetFlags() const { return m_flags; }

private:
    std::uint32_t m_width;
    std::uint32_t m_height;
    const std::uint32_t* m_pixels;
    std::uint32_t m_flags;
};

// What the kit draws through. Objects the device makes belong to the kit, which deletes them.
class IDevice {
public:
    // Called once when a library is initialised with the device.
    virtual int Initialize() = 0;
    virtual int SetBlendMode(std::uint32_t source, std::uint32_t destination) = 0;
    virtual int CreateVertexBuffer(IVertexBuffer** buffer, std::uint32_t vertexCount, std::uint32_t vertexSize,
                                   std::uint32_t flags) = 0;
    virtual int CreateVertexBuffer2(IVertexBuffer2** buffer, std::uint32_t vertexCount, std::uint32_t vertexSize,
                                    std::uint32_t flags) = 0;
    // A texture from a picture the device finds by name (shapes with an external bitmap).
    virtual int CreateTextureFromFile(ITexture** texture, const char* name, std::uint32_t flags) = 0;
    virtual int CreateTexture(ITexture** texture, const CBitmap* bitmap, std::uint32_t flags) = 0;
    virtual int CreateBitmap(CBitmap** bitmap, std::uint32_t width, std::uint32_t height, const std::uint32_t* pixels,
                             std::uint32_t flags) = 0;
    // Called after an emitter has drawn.
    virtual int EndRender() = 0;
    virtual int SetTexture(std::uint32_t stage, ITexture* texture) = 0;
    // Draws quads of four vertices each; quadCount quads are set up, drawCount of them drawn.
    virtual int DrawQuads(IVertexBuffer* buffer, std::uint32_t quadCount, std::uint32_t drawCount) = 0;
    virtual int DrawQuads2(IVertexBuffer2* buffer, std::uint32_t quadCount, std::uint32_t drawCount) = 0;
    // Device capability bits; 0 is a device without extras.
    virtual std::uint32_t GetCaps() = 0;
    virtual ~IDevice() = default;
};

} // namespace PyroGraphics

class IPyroParticleEmitter {
public:
    virtual const char* GetName() const = 0;
    // Existing particles advance by step at time.
    virtual void Move(float time, float step) = 0;
    // New particles for step at time, emitted at (x, y, z); flag 0 emits none.
    virtual void Emit(float time, float step, float x, float y, float z, int flag) = 0;
    virtual std::uint32_t GetNumParticles() const = 0;
    // True when one of the emitter's particle layers loops by itself.
    virtual bool HasInfiniteLife() const = 0;
    virtual bool HasParticles() const = 0;
    virtual void Reset() = 0;
    virtual void Render() = 0;
    virtual ~IPyroParticleEmitter() = default;
};

class IPyroFile {
public:
    // The pictures of the used shapes and the mesh pictures, as device textures.
    virtual void CreateDeviceObjects() = 0;
    virtual void DestroyDeviceObjects() = 0;
    virtual std::uint32_t GetNumEmitters() const = 0;
    // The file's emitter of that index, or null.
    virtual IPyroParticleEmitter* GetFileEmitter(std::uint32_t index) = 0;
    // A new instance of the emitter of that name; throws "Unable to find Pyro emitter '<name>'".
    virtual std::unique_ptr<IPyroParticleEmitter> CreateEmitter(const char* name) = 0;
    virtual ~IPyroFile() = default;
};

class IPyroParticleLibrary {
public:
    // Binds the device the library's files and emitters draw through (flags: 0).
    virtual void Init(PyroGraphics::IDevice* device, std::uint32_t flags) = 0;
    // Lets go of the device; files and emitters must be gone first.
    virtual void Done() = 0;
    // Reads a whole effect file; throws PyroException for a bad one.
    virtual std::unique_ptr<IPyroFile> LoadPyroFile(IPyroFileIO* io) = 0;
    virtual ~IPyroParticleLibrary() = default;
};

// A library for the caller's kit version (kPyroVersion); throws "Incompatible Pyro.dll and SDK version
// (DLL = 1.1.15, SDK = a.b.c)" for any other. options: kKeepUnusedShapes or 0.
std::unique_ptr<IPyroParticleLibrary> CreateParticleLibrary(std::uint32_t version, std::uint32_t options);

} // namespace PyroParticles

#pragma once

// The kit's effect file: the data read from it and the device objects made from it. Emitter
// instances share the file's state, so an instance outlives the file object safely.

#include <memory>
#include <string>
#include <vector>

#include "compat/pyro/Pyro.h"
#include "compat/pyro/PyroBitmap.h"
#include "compat/pyro/PyroData.h"

namespace PyroParticles {

// One picture handed to the device: the decoded pixels (kept while the bitmap points at them), the
// device's bitmap record and texture.
struct DevicePicture {
    DecodedBitmap decoded;
    std::unique_ptr<PyroGraphics::CBitmap> bitmap;
    std::unique_ptr<PyroGraphics::ITexture> texture;
};

// What emitters draw with: the library's device and its particle vertex buffer. The library empties
// it when it lets go of the device, so emitters that outlive it draw nothing.
struct Renderer {
    PyroGraphics::IDevice* device = nullptr;
    std::unique_ptr<PyroGraphics::IVertexBuffer> buffer;
    std::uint32_t quads = 0; // quads the buffer holds
};

// Particle vertices: x, y, z, w, colour (0xAARRGGBB), u, v; four per quad, around it.
constexpr std::uint32_t kParticleVertexSize = 28;
constexpr std::uint32_t kParticleBufferQuads = 1024;

struct FileState {
    Data::Effect effect;
    PyroGraphics::IDevice* device = nullptr;
    std::shared_ptr<Renderer> renderer;
    // By index of effect.shapes: one picture per frame (external shapes: one without pixels).
    std::vector<std::vector<DevicePicture>> shapeFrames;
    // By index of effect.geometry.images, for the images the instanced meshes' materials show.
    std::vector<std::unique_ptr<DevicePicture>> meshPictures;
    // By index of effect.geometry.objects: the mesh of an instanced object (x, y, z, u, v per corner).
    std::vector<std::unique_ptr<PyroGraphics::IVertexBuffer2>> meshes;
    bool deviceObjects = false;
};

// Mesh vertices: position and the first texture channel's coordinates, three per face.
constexpr std::uint32_t kMeshVertexSize = 20;

class PyroFile final : public IPyroFile {
public:
    // Drops the pictures of unused shapes (unless keepUnused) and makes the meshes of the instanced
    // objects through the device.
    PyroFile(Data::Effect effect, std::shared_ptr<Renderer> renderer, bool keepUnused);
    ~PyroFile() override;

    void CreateDeviceObjects() override;
    void DestroyDeviceObjects() override;
    std::uint32_t GetNumEmitters() const override;
    IPyroParticleEmitter* GetFileEmitter(std::uint32_t index) override;
    std::unique_ptr<IPyroParticleEmitter> CreateEmitter(const char* name) override;

    const FileState& State() const { return *m_state; }

private:
    void MakeMeshes();
    void FreeDeviceObjects();

    std::shared_ptr<FileState> m_state;
    std::vector<std::unique_ptr<IPyroParticleEmitter>> m_emitters;
};

// The call log of compat/pyro/PyroTest.h; Log adds a line when it is on.
bool CallLogOn();
void Log(const std::string& line);
std::string LogNumber(float value);

// An emitter of a file, simulated on its own; logged ones write their calls into the call log.
std::unique_ptr<IPyroParticleEmitter> MakeEmitterInstance(std::shared_ptr<const FileState> file,
                                                          const Data::Emitter& emitter, bool logged);

} // namespace PyroParticles

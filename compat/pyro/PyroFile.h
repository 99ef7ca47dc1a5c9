#pragma once

// The kit's effect file: the data read from it and the device objects made from it. Emitter
// instances share the file's state, so an instance outlives the file object safely.

#include <memory>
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

struct FileState {
    Data::Effect effect;
    PyroGraphics::IDevice* device = nullptr;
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
    PyroFile(Data::Effect effect, PyroGraphics::IDevice* device, bool keepUnused);
    ~PyroFile() override;

    void CreateDeviceObjects() override;
    void DestroyDeviceObjects() override;
    std::uint32_t GetNumEmitters() const override;
    IPyroParticleEmitter* GetFileEmitter(std::uint32_t index) override;
    std::unique_ptr<IPyroParticleEmitter> CreateEmitter(const char* name) override;

    const FileState& State() const { return *m_state; }

private:
    void MakeMeshes();

    std::shared_ptr<FileState> m_state;
    std::vector<std::unique_ptr<IPyroParticleEmitter>> m_emitters;
};

// An emitter of a file, simulated on its own.
std::unique_ptr<IPyroParticleEmitter> MakeEmitterInstance(std::shared_ptr<const FileState> file,
                                                          const Data::Emitter& emitter);

} // namespace PyroParticles

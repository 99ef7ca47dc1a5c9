// The particle kit's device objects: shape pictures, mesh buffers and mesh pictures made through a
// recording device, and what the kit throws when they cannot be made.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "compat/pyro/Pyro.h"
#include "compat/pyro/PyroReader.h"
#include "compat/support/RecordingPyroDevice.h"
#include "tools/pyro/PyroWriter.h"

using namespace PyroParticles;
using namespace PyroParticles::Data;
using PyroRecording::RecordingDevice;
using PyroWriter::Bytes;

namespace {

struct Loaded {
    std::unique_ptr<IPyroParticleLibrary> library;
    std::unique_ptr<IPyroFile> file;
};

Loaded Load(const Effect& effect, RecordingDevice& device, std::uint32_t options = 0)
{
    const Bytes bytes = PyroWriter::WriteEffect(effect);
    Loaded l;
    l.library = CreateParticleLibrary(kPyroVersion, options);
    l.library->Init(&device, 0);
    MemoryFileIO io(bytes.data(), bytes.size());
    l.file = l.library->LoadPyroFile(&io);
    return l;
}

// The message the kit throws while loading and making the device objects, or "" when none.
std::string ErrorOf(const Effect& effect, RecordingDevice& device, std::uint32_t options = 0)
{
    try {
        Loaded l = Load(effect, device, options);
        l.file->CreateDeviceObjects();
    } catch (const PyroException& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(PyroDeviceObjects, UsedShapesAndMeshesAreMadeThroughTheDevice)
{
    RecordingDevice device;
    const Effect rich = PyroWriter::MakeRichEffect();
    {
        Loaded l = Load(rich, device);
        EXPECT_EQ(device.log.front(), "Initialize");
        // The particle buffer of the library, then one mesh: the instanced object, two faces of
        // three corners (x, y, z, u, v).
        ASSERT_EQ(device.buffers.size(), 2u);
        EXPECT_EQ(device.log[1], "CreateVertexBuffer 4096 28");
        const auto& mesh = *device.buffers[1];
        EXPECT_EQ(mesh.vertexCount, 6u);
        EXPECT_EQ(mesh.vertexSize, 20u);
        float corner[5];
        std::memcpy(corner, mesh.memory.data() + 5 * 20, sizeof corner); // the second face's third corner
        EXPECT_EQ(std::vector<float>(corner, corner + 5), (std::vector<float>{1, 1, 0, 1, 1}));
        EXPECT_EQ(device.Count("CreateTexture "), 0);

        l.file->CreateDeviceObjects();
        // Every frame of the used shape, 8 x 4, and the mesh's picture; the unused shape's garbage
        // frame is gone, the external shape is asked for by name (and refused: not drawn).
        const std::size_t frames = rich.shapes[0].frames.size();
        EXPECT_EQ(device.Count("CreateBitmap 8x4"), static_cast<int>(frames) + 1);
        EXPECT_EQ(device.Count("CreateTexture 8x4"), static_cast<int>(frames) + 1);
        EXPECT_EQ(device.Count("CreateTextureFromFile particles\\flare.png"), 1);
        const PyroWriter::Picture picture = PyroWriter::MakeTestPicture(8, 4, true);
        EXPECT_EQ(device.textures[2]->pixels, picture.pixels); // the PNG frame
        EXPECT_EQ(device.LiveTextures(), static_cast<int>(frames) + 1);

        EXPECT_EQ(l.file->GetNumEmitters(), 2u);
        EXPECT_STREQ(l.file->GetFileEmitter(0)->GetName(), "main");
        EXPECT_EQ(l.file->GetFileEmitter(2), nullptr);
        EXPECT_STREQ(l.file->CreateEmitter("second")->GetName(), "second");
        try {
            l.file->CreateEmitter("nope");
            ADD_FAILURE();
        } catch (const PyroException& e) {
            EXPECT_STREQ(e.what(), "Unable to find Pyro emitter 'nope'");
        }

        l.file->DestroyDeviceObjects();
        EXPECT_EQ(device.LiveTextures(), 0);
        EXPECT_EQ(device.LiveBuffers(), 2);
        l.file->CreateDeviceObjects();
        EXPECT_EQ(device.LiveTextures(), static_cast<int>(frames) + 1);
    }
    EXPECT_EQ(device.LiveTextures(), 0);
    EXPECT_EQ(device.LiveBuffers(), 0);
}

TEST(PyroDeviceObjects, FailuresGiveTheKitsMessages)
{
    Effect garbageFrame = PyroWriter::MakeRichEffect();
    garbageFrame.shapes[0].frames[1].data = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    Effect garbageMeshPicture = PyroWriter::MakeRichEffect();
    garbageMeshPicture.geometry.images[0].data = {1, 2, 3};
    const Effect rich = PyroWriter::MakeRichEffect();

    struct Case {
        const char* name;
        const Effect& effect;
        std::function<void(RecordingDevice&)> setUp;
        std::uint32_t options;
        std::string message;
    };
    const auto none = [](RecordingDevice&) {};
    const std::vector<Case> cases = {
        {"good", rich, none, 0, ""},
        {"garbage frame", garbageFrame, none, 0, "Unable to load bitmap"},
        {"garbage frame of an unused shape, kept", rich, none, kKeepUnusedShapes, "Unable to load bitmap"},
        {"refused texture", rich, [](RecordingDevice& d) { d.refuseTextures = true; }, 0, "Can't create shape texture"},
        {"refused bitmap", rich, [](RecordingDevice& d) { d.refuseBitmaps = true; }, 0, "Can't create shape texture"},
        {"refused vertex buffer", rich, [](RecordingDevice& d) { d.refuseVertexBuffers = true; }, 0,
         "Unable to create mesh vertex buffer"},
        {"buffer without memory", rich, [](RecordingDevice& d) { d.nullBufferMemory = true; }, 0,
         "Can't copy buffer data to mesh vertex buffer"},
        {"garbage mesh picture", garbageMeshPicture, none, 0, "Can't create mesh bitmap"},
    };
    for (const Case& c : cases) {
        RecordingDevice device;
        c.setUp(device);
        EXPECT_EQ(ErrorOf(c.effect, device, c.options), c.message) << c.name;
        // Whatever was made before the failure is released again.
        EXPECT_EQ(device.LiveTextures(), 0) << c.name;
        EXPECT_EQ(device.LiveBuffers(), 0) << c.name;
    }
}

TEST(PyroDeviceObjects, ExternalShapeTakesTheDevicesTextureByName)
{
    RecordingDevice device;
    device.texturesFromFiles = true;
    const Effect rich = PyroWriter::MakeRichEffect();
    Loaded l = Load(rich, device);
    l.file->CreateDeviceObjects();
    // After the frames of the first shape (the second is unused).
    const std::size_t external = rich.shapes[0].frames.size();
    ASSERT_GT(device.textures.size(), external);
    EXPECT_EQ(device.textures[external]->fromFile, "particles\\flare.png");
    EXPECT_EQ(device.textures[external]->width, 0u);
}

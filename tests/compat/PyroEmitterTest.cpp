// The particle kit's emitters: simulation by the layer curves, drawing through the device, the
// call log, and instances that outlive their file and library.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compat/pyro/Pyro.h"
#include "compat/pyro/PyroReader.h"
#include "compat/pyro/PyroTest.h"
#include "compat/support/RecordingPyroDevice.h"
#include "tools/pyro/PyroWriter.h"

using namespace PyroParticles;
using namespace PyroParticles::Data;
using PyroRecording::RecordingDevice;
using PyroWriter::Bytes;

namespace {

Curve Constant(float v)
{
    return Curve{{Key{0, v, {}}}, false};
}

// One layer on the sample's spot shape with the given rate, life, size, speed, direction, spread.
Effect OneLayer(float rate, float life, float size, float speed, float direction, float spread, bool looping,
                float cycle = 1)
{
    Effect e = PyroWriter::MakeSampleEffect();
    ParticleLayer& l = e.emitters[0].layers[0];
    l.flags = looping ? kLayerLooping : 0;
    const float values[6] = {rate, life, size, speed, direction, spread};
    for (int i = 0; i < 6; ++i)
        l.curves[static_cast<std::size_t>(i)] = Constant(values[i]);
    e.emitters[0].curves[0] = Constant(cycle);
    return e;
}

struct Kit {
    RecordingDevice device;
    std::unique_ptr<IPyroParticleLibrary> library;
    std::unique_ptr<IPyroFile> file;
    std::unique_ptr<IPyroParticleEmitter> emitter;

    explicit Kit(const Effect& effect)
    {
        const Bytes bytes = PyroWriter::WriteEffect(effect);
        library = CreateParticleLibrary(kPyroVersion, 0);
        library->Init(&device, 0);
        MemoryFileIO io(bytes.data(), bytes.size());
        file = library->LoadPyroFile(&io);
        file->CreateDeviceObjects();
        emitter = file->CreateEmitter(file->GetFileEmitter(0)->GetName());
    }

    // Runs the emitter from time t for seconds in steps (exact in binary), emitting at (x, y).
    float Run(float t, float seconds, float step = 0.125f, float x = 0, float y = 0)
    {
        for (int n = static_cast<int>(seconds / step + 0.5f); n > 0; --n, t += step) {
            emitter->Move(t, step);
            emitter->Emit(t, step, x, y, 0, 1);
        }
        return t;
    }
};

struct Vertex {
    float x, y, z, w;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex) == 28);

std::vector<Vertex> Vertices(const PyroRecording::RecordedDraw& draw)
{
    std::vector<Vertex> v(draw.vertices.size() / sizeof(Vertex));
    std::memcpy(v.data(), draw.vertices.data(), v.size() * sizeof(Vertex));
    return v;
}

} // namespace

TEST(PyroEmitter, LayersEmitByRateAndLifeAndStopAfterOneCycleUnlessLooping)
{
    struct Case {
        const char* name;
        Effect effect;
        float seconds;
        std::uint32_t particles;
        bool infinite;
    };
    const std::vector<Case> cases = {
        // 40 a second for one second, all still alive.
        {"looping, 1 s", OneLayer(40, 5, 8, 0, 0, 0, true), 1.0f, 40, true},
        // Life 0.5 s: the last half second's particles live.
        {"looping, 2 s", OneLayer(40, 0.5f, 8, 0, 0, 0, true), 2.0f, 20, true},
        // A one-shot layer emits for its 0.5 s cycle, and everything has died 0.3 s later.
        {"one-shot, inside its cycle", OneLayer(40, 0.3f, 8, 0, 0, 0, false, 0.5f), 0.375f, 15, false},
        {"one-shot, after its cycle", OneLayer(40, 0.3f, 8, 0, 0, 0, false, 0.5f), 1.0f, 0, false},
        // No more than the cap live at once.
        {"flood", OneLayer(1e9f, 5, 8, 0, 0, 0, true), 0.1f, 4096, true},
        {"life 0", OneLayer(40, 0, 8, 0, 0, 0, true), 1.0f, 0, true},
    };
    for (const Case& c : cases) {
        Kit kit(c.effect);
        kit.Run(0, c.seconds);
        EXPECT_EQ(kit.emitter->GetNumParticles(), c.particles) << c.name;
        EXPECT_EQ(kit.emitter->HasParticles(), c.particles > 0) << c.name;
        EXPECT_EQ(kit.emitter->HasInfiniteLife(), c.infinite) << c.name;
        kit.emitter->Reset();
        EXPECT_FALSE(kit.emitter->HasParticles()) << c.name;
    }
}

TEST(PyroEmitter, DrawsQuadsAroundMovingParticlesWithColourOverLife)
{
    // Speed 100 to the right and 90 degrees (up: kit y grows downward); size 8 throughout.
    for (const float direction : {0.0f, 90.0f}) {
        Effect e = OneLayer(1, 2, 8, 100, direction, 0, true);
        ParticleLayer& layer = e.emitters[0].layers[0];
        layer.colours.keys = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}};
        e.emitters[0].colour = {1, 1, 1, 0.5f};
        Kit kit(e);
        kit.emitter->Emit(0, 1, 10, 20, 0, 1); // exactly one particle at (10, 20)
        kit.emitter->Move(1, 0.5f);            // a quarter of its life
        kit.emitter->Render();

        ASSERT_EQ(kit.device.draws.size(), 1u);
        const PyroRecording::RecordedDraw& draw = kit.device.draws[0];
        EXPECT_EQ(draw.quadCount, 1u);
        EXPECT_EQ(draw.drawCount, 1u);
        EXPECT_EQ(draw.blendSource, 4u);
        EXPECT_EQ(draw.blendDestination, 5u);
        EXPECT_EQ(draw.texture, 0);
        const float cx = direction == 0 ? 60 : 10;
        const float cy = direction == 0 ? 20 : -30;
        const std::vector<Vertex> v = Vertices(draw);
        ASSERT_EQ(v.size(), 4u);
        const float corners[4][4] = {{cx - 4, cy - 4, 0, 0}, {cx + 4, cy - 4, 1, 0}, {cx + 4, cy + 4, 1, 1}, {cx - 4, cy + 4, 0, 1}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(v[k].x, corners[k][0], 1e-3) << direction << " " << k;
            EXPECT_NEAR(v[k].y, corners[k][1], 1e-3) << direction << " " << k;
            EXPECT_EQ(v[k].u, corners[k][2]);
            EXPECT_EQ(v[k].v, corners[k][3]);
            EXPECT_EQ(v[k].z, 0.0f);
            EXPECT_EQ(v[k].w, 1.0f);
            // A quarter of the way from opaque red to transparent blue, alpha halved by the emitter.
            EXPECT_EQ(v[k].colour, 0x60BF0040u);
        }
        EXPECT_EQ(kit.device.log.back(), "EndRender");
    }
}

TEST(PyroEmitter, FramesFollowTheLifeAndLargeCountsDrawInBatches)
{
    Effect e = OneLayer(2400, 1, 4, 0, 0, 0, true);
    e.shapes[0].frames.push_back({PyroWriter::MakePng(PyroWriter::MakeSpot(16, 0x00FF00)), 0, 0});
    e.emitters[0].layers[0].flags |= 1; // additive
    Kit kit(e);
    kit.Run(0, 0.875f); // 2100 particles, ages 0 to 0.75
    ASSERT_EQ(kit.emitter->GetNumParticles(), 2100u);
    kit.emitter->Render();
    // Younger than half their life: the first frame's texture; older: the second's.
    std::uint32_t first = 0, second = 0;
    for (const auto& d : kit.device.draws) {
        EXPECT_LE(d.quadCount, 1024u);
        EXPECT_EQ(d.blendDestination, 1u);
        (d.texture == 0 ? first : second) += d.quadCount;
    }
    EXPECT_EQ(first, 1200u);
    EXPECT_EQ(second, 900u);
    EXPECT_EQ(kit.device.draws.size(), 3u);
}

TEST(PyroEmitter, InstancesOutliveTheirFileAndLibraryAndDrawNothingThen)
{
    Kit kit(OneLayer(40, 5, 8, 10, 0, 0, true));
    kit.Run(0, 0.5f);
    kit.file->DestroyDeviceObjects();
    kit.emitter->Render();
    kit.file.reset();
    kit.emitter->Render();
    kit.library.reset();
    kit.Run(0.5f, 0.5f);
    kit.emitter->Render();
    EXPECT_TRUE(kit.device.draws.empty());
    EXPECT_EQ(kit.emitter->GetNumParticles(), 40u);
    EXPECT_STREQ(kit.emitter->GetName(), "spark");
    EXPECT_EQ(kit.device.LiveBuffers(), 0);
    EXPECT_EQ(kit.device.LiveTextures(), 0);
}

TEST(PyroEmitter, CallLogRecordsTheKitsCallsInOrder)
{
    PyroParticles::PyroTest::ClearCallLog();
    PyroParticles::PyroTest::EnableCallLog(true);
    {
        Kit kit(PyroWriter::MakeSampleEffect());
        kit.emitter->Move(0, 0.02f);
        kit.emitter->Emit(0, 0.02f, 10, -20, 0, 1);
        kit.emitter->Reset();
        kit.emitter->Render();
        kit.file->DestroyDeviceObjects();
        kit.file.reset();
        kit.emitter.reset();
        kit.library->Done();
    }
    PyroParticles::PyroTest::EnableCallLog(false);
    const std::vector<std::string> expected = {
        "CreateParticleLibrary 65807 0", "Init", "LoadPyroFile", "CreateDeviceObjects", "CreateEmitter spark",
        "Move 0 0.02", "Emit 0 0.02 10 -20 0 1", "Reset", "Render", "DestroyDeviceObjects", "DeleteFile",
        "DeleteEmitter spark", "Done", "DeleteLibrary"};
    EXPECT_EQ(PyroParticles::PyroTest::CallLog(), expected);
    PyroParticles::PyroTest::ClearCallLog();
}

#include <gtest/gtest.h>

#include <filesystem>

#include "compat/d3d8/D3D8Test.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/files/PackWriter.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemFile.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"

#include "host/support/EngineFrames.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;
using LumoraTest::SmallWindowSettings;
using LumoraTest::WriteFileBytes;

namespace {

// A still burst of one white particle, 20 x 20 units, living long.
ParticleFileData StillSpark()
{
    ParticleFileData data;
    data.capacity = 4;
    ParticleEmitterParameters& p = data.parameters;
    p.cycleDuration = 10.0f;
    p.smoothEmission = false;
    p.emission[0] = 1.0f;
    for (u32 t = 0; t < 6; ++t) {
        p.lifetime[t] = 100.0f;
        p.speed[t] = 0.0f;
        p.size[t] = 10.0f;
    }
    return data;
}

TEST(EngineParticles, AParticleBornInAFrameIsDrawnInThatFrame)
{
    const ScratchFolder scratch("engine_particles");
    const std::filesystem::path& root = scratch.Path();
    std::filesystem::create_directories(root / "base" / "data");
    {
        // Only the archive holds the effect.
        const std::vector<u8> archive = BuildPackArchive({{"fx\\spark.psf", EncodeParticleFile(StillSpark())}});
        WriteFileBytes(root / "base" / "data" / "pack0.pak", archive);
    }
    EngineSettings s = SmallWindowSettings(L"Particle Host", root);
    s.baseFolder = (root / "base").wstring();
    {
        Engine engine(s);
        auto* rs = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance());
        rs->SetClearColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
        Camera* camera = CameraManager::Instance()->CreateCamera(1);
        camera->SetNear(1500.0f);
        camera->SetFar(-1500.0f);
        camera->SetViewSize(640.0f, 480.0f);

        ParticleSystemManager* particles = ParticleSystemManager::Instance();
        ASSERT_NE(particles, nullptr);
        ParticleSystem* spark = particles->LoadParticleSystem("data\\fx\\spark.psf", camera, false);
        ASSERT_EQ(spark->GetCapacity(), 4u); // the file's, not the generic stand-in's 100
        spark->SetPosition(Vector3(320.0f, 240.0f, 0.0f));

        IDirect3DDevice8* device = rs->GetDevice();
        const auto frame = [&] { return LumoraTest::RunFrame(engine, device); };
        const auto white = [](const D3D8Test::Image& image) { return LumoraTest::CountPixels(image, 0xFFFFFFFFu); };
        frame(); // the first ready frame draws nothing

        // The particle systems update before the sprite groups rebuild: the quad of the particle
        // born in this frame is on screen at its end.
        particles->StartAndWatch(spark);
        const D3D8Test::Image image = frame();
        EXPECT_EQ(spark->GetLiveCount(), 1u);
        EXPECT_EQ(white(image), 400u);
        EXPECT_EQ(image.At(310, 230), 0xFFFFFFFFu);
        EXPECT_EQ(image.At(329, 249), 0xFFFFFFFFu);
        EXPECT_EQ(image.At(309, 230), 0xFF0000FFu);

        // Stopped with its particle removed: the watch list hides it in the next frame.
        spark->Stop();
        spark->RemoveAllParticles();
        EXPECT_EQ(white(frame()), 0u);
        EXPECT_FALSE(spark->IsVisible());
        EXPECT_TRUE(particles->GetWatchList().empty());
    }
}

} // namespace

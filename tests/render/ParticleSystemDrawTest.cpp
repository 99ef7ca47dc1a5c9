/*
 * Drives the engine's whole frame against the software device and checks the pixels that sprite
 * groups and particle systems put on screen. The fixture advances a fake tick clock, then runs the
 * timer, particle, sprite group and model managers in that order. That order lets systems move
 * their sprites before the groups rebuild quads, and the model manager draws those quads last.
 * Tests cover the group model's buffer layout, quads following their sprites and freezing while
 * hidden, and particles vanishing once they age out. They also cover clones drawing nothing of
 * their source, destruction reaching the group and model, and a material file read beside a
 * particle file and written beside a saved copy.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/render/Camera.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/SpriteGroup.h"
#include "engine/render/SpriteGroupManager.h"
#include "engine/render/VertexBuffer.h"
#include "render/support/ModelFixture.h"
#include "render/support/TempDataTree.h"

using namespace LumoraEngine;
using RenderTest::ModelFixture;

namespace {

// Fake clock read through the tick source; each EngineFrame adds its milliseconds to it, so frame
// times are exact.
u32 g_clock = 0;

// The flag is ignored; every read returns the fake clock.
u32 FakeTick(bool) { return g_clock; }

constexpr u32 kWhite = 0xFFFFFFFFu;

// The engine's frame on the 64 x 48 software device: particles, sprite groups, then the model
// manager's update, drawing and presentation. World units are pixels, y upwards.
class ParticleDrawTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        g_clock = 1000;
        // Hooked in before the timer manager is recreated, so every later timer update reads
        // g_clock.
        SetTickSource(FakeTick);
        TimerManager::Instance(new TimerManager());
        // Each Instance call installs a fresh manager; the returned pointers are kept for the
        // tests' direct calls.
        models = ModelManager::Instance(new ModelManager());
        groups = SpriteGroupManager::Instance(new SpriteGroupManager());
        particles = ParticleSystemManager::Instance(new ParticleSystemManager());
        EngineFrame(10); // the model manager's first ready frame draws nothing
    }
    void TearDown() override
    {
        // Systems, then their groups, then the groups' models.
        ParticleSystemManager::Instance(new ParticleSystemManager());
        SpriteGroupManager::Instance(new SpriteGroupManager());
        ModelManager::Instance(new ModelManager());
        // Unhooks the fake clock before the timer manager is replaced.
        SetTickSource(nullptr);
        TimerManager::Instance(new TimerManager());
        ModelFixture::TearDown();
    }

    // Advances the clock by ms and runs one frame in the engine's order. Particles update before
    // groups so the groups rebuild quads from the newest sprites, and groups before models so the
    // models draw those quads. The blue clear colour keeps red, green and white apart from the
    // background. Returns the presented image.
    D3D8Test::Image EngineFrame(u32 ms)
    {
        g_clock += ms;
        TimerManager::Instance()->Update();
        particles->Update();
        groups->Update();
        rs->SetClearColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
        models->Update();
        models->Render();
        models->Present();
        return Frame();
    }

    // A still system: bursts count particles at its position, none move, all live long.
    ParticleSystem* Still(u32 count, const Vector3& position, f32 size, const Color& color)
    {
        // Capacity 8 takes any burst up to 8. Turning smooth emission off makes key 0's count one
        // burst at the cycle start. Lifetime 100 s and speed 0 keep every particle alive and in
        // place for a whole test.
        ParticleSystem* system = particles->CreateSelfMade(8, nullptr, camera, false);
        ParticleEmitterParameters& p = system->GetParameters();
        p.smoothEmission = false;
        p.emission[0] = static_cast<f32>(count);
        for (u32 t = 0; t < 6; ++t) {
            p.lifetime[t] = 100.0f;
            p.speed[t] = 0.0f;
            p.size[t] = size;
            p.color[t] = color;
        }
        system->SetPosition(position);
        system->SetRunning();
        return system;
    }

    ModelManager* models = nullptr;
    SpriteGroupManager* groups = nullptr;
    ParticleSystemManager* particles = nullptr;
};

TEST_F(ParticleDrawTest, SpriteGroupModelIsBuiltAsTheSpriteLayoutAsks)
{
    // Three sprites need 18 indices and 12 vertices, six and four per sprite.
    SpriteGroup* group = groups->CreateSpriteGroup(3, nullptr, nullptr, false);
    Model* model = group->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetFlags(), SpriteGroup::ModelFlagWord);
    EXPECT_EQ(group->GetCamera(), model->GetCamera());
    EXPECT_NE(group->GetCamera(), nullptr); // the camera manager's default camera
    IndexBuffer* indices = model->GetIndexBuffer();
    VertexBuffer* vertices = model->GetVertexBuffer();
    ASSERT_EQ(indices->GetCapacity(), 18u);
    ASSERT_EQ(vertices->GetVertexCount(), 12u);
    EXPECT_TRUE(vertices->IsColored());
    EXPECT_TRUE(vertices->IsDynamic());
    // Sprite 1's quad uses vertices 4 to 7 as two triangles sharing the 5-6 edge.
    const u32 quad1[6] = {4, 5, 6, 6, 5, 7};
    for (u32 k = 0; k < 6; ++k) {
        EXPECT_EQ(indices->GetIndex(6 + k), quad1[k]);
    }
    const auto* v = reinterpret_cast<const ColouredVertex*>(vertices->GetVertexData());
    // Sprite 2 owns vertices 8 to 11; their texture coordinates are set when the model is built,
    // before any rebuild.
    const f32 uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (u32 j = 0; j < 4; ++j) {
        EXPECT_EQ(v[8 + j].u, uv[j][0]);
        EXPECT_EQ(v[8 + j].v, uv[j][1]);
    }
    EXPECT_EQ(indices->GetIndexCount(), 0u); // nothing drawn before the first rebuild
}

TEST_F(ParticleDrawTest, SpriteQuadsReachTheScreenAndHidingFreezesThem)
{
    SpriteGroup* group = groups->CreateSpriteGroup(4, nullptr, camera, false);
    // A quad reaches size units each way from its centre. Red at (20, 24) with size 4 covers x 16
    // to 24 and y 20 to 28, which are rows 48 - 28 to 48 - 20 because y runs upwards: 8 by 8 = 64
    // pixels. Green with size 2 covers 4 by 4 = 16.
    const i32 red = group->AddSprite(Vector3(20.0f, 24.0f, 0.0f), 4.0f, Color(1.0f, 0.0f, 0.0f, 1.0f));
    group->AddSprite(Vector3(44.0f, 10.0f, 0.0f), 2.0f, Color(0.0f, 1.0f, 0.0f, 1.0f));

    D3D8Test::Image frame = EngineFrame(10);
    // Two sprites, six indices each.
    EXPECT_EQ(group->GetModel()->GetIndexBuffer()->GetIndexCount(), 12u);
    EXPECT_EQ(Count(frame, kRed), 64u);
    EXPECT_TRUE(Filled(frame, kRed, 16, 48 - 28, 24, 48 - 20));
    EXPECT_EQ(Count(frame, kGreen), 16u);

    // Hidden: not drawn, and its quads stay as they were while the sprites change.
    group->SetVisible(false);
    group->GetSprite(red)->position.x = 40.0f;
    frame = EngineFrame(10);
    EXPECT_EQ(Count(frame, kRed), 0u);
    const auto* v = reinterpret_cast<const ColouredVertex*>(group->GetModel()->GetVertexBuffer()->GetVertexData());
    // The two centres are still 20 and 44 (in either order: equal depth keys).
    EXPECT_EQ((v[0].position.x + v[3].position.x + v[4].position.x + v[7].position.x) / 2.0f, 64.0f);

    // Shown again: rebuilt in the next update.
    group->SetVisible(true);
    frame = EngineFrame(10);
    // The red sprite now sits at x 40, so its 8-pixel square spans 36 to 44.
    EXPECT_TRUE(Filled(frame, kRed, 36, 48 - 28, 44, 48 - 20));

    // Clear empties the group, and the next rebuild leaves zero indices, so nothing of either
    // colour is drawn.
    group->Clear();
    frame = EngineFrame(10);
    EXPECT_EQ(group->GetModel()->GetIndexBuffer()->GetIndexCount(), 0u);
    EXPECT_EQ(Count(frame, kRed) + Count(frame, kGreen), 0u);
}

TEST_F(ParticleDrawTest, AParticleSystemShowsItsQuadsUntilTheyDie)
{
    ParticleSystem* system = Still(3, Vector3(32.0f, 24.0f, 0.0f), 3.0f, Color(1.0f, 1.0f, 1.0f, 1.0f));
    // Only key 0's lifetime is shortened, and the burst at the cycle start takes it.
    system->GetParameters().lifetime[0] = 0.25f;
    D3D8Test::Image frame = EngineFrame(100);
    ASSERT_EQ(system->GetLiveCount(), 3u);
    EXPECT_EQ(system->GetModel()->GetIndexBuffer()->GetIndexCount(), 18u);
    // Three particles of size 3 on one spot share a single 6 by 6 square, x 29 to 35, so 36 pixels
    // but 18 indices.
    EXPECT_EQ(Count(frame, kWhite), 36u);
    EXPECT_TRUE(Filled(frame, kWhite, 29, 48 - 27, 35, 48 - 21));

    system->SetVisible(false);
    // A hidden system neither draws nor ages, so this frame does not count towards the 0.25 s.
    EXPECT_EQ(Count(EngineFrame(100), kWhite), 0u);
    system->SetVisible(true);
    // Visible frames age the particles: 0.1 s after the first frame, 0.2 s here and 0.3 s at the
    // next, which is past 0.25 s.
    EngineFrame(100);
    frame = EngineFrame(100); // aged past 0.25 s
    EXPECT_EQ(system->GetLiveCount(), 0u);
    EXPECT_EQ(Count(frame, kWhite), 0u);
}

TEST_F(ParticleDrawTest, ACloneOfARunningSystemDrawsNoGhosts)
{
    ParticleSystem* source = Still(3, Vector3(32.0f, 24.0f, 0.0f), 3.0f, Color(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_EQ(Count(EngineFrame(100), kWhite), 36u);

    // Cloned by the game's own work between the system phase and the render phase: the sprite
    // groups have rebuilt already, the models are drawn next.
    g_clock += 100;
    TimerManager::Instance()->Update();
    particles->Update();
    groups->Update();
    // The clone is made after the groups rebuilt in this frame, so the model draw that follows
    // would show any quads it took from the source. Hiding the source leaves the clone as the only
    // possible source of white.
    ParticleSystem* clone = particles->CloneParticleSystem(source);
    EXPECT_NE(clone->GetModel(), source->GetModel());
    source->SetVisible(false);
    models->Update();
    models->Render();
    models->Present();
    EXPECT_EQ(Count(Frame(), kWhite), 0u);
    // The next full frame draws nothing either, since the clone is not running.
    EXPECT_EQ(Count(EngineFrame(100), kWhite), 0u);

    clone->SetPosition(Vector3(10.0f, 10.0f, 0.0f));
    clone->SetRunning();
    const D3D8Test::Image frame = EngineFrame(100);
    // Size 3 around (10, 10) gives x 7 to 13 and y 7 to 13, which are rows 48 - 13 to 48 - 7.
    EXPECT_TRUE(Filled(frame, kWhite, 7, 48 - 13, 13, 48 - 7));
    EXPECT_EQ(Count(frame, kWhite), 36u);
}

TEST_F(ParticleDrawTest, DestroyingASystemDestroysItsGroupAndModel)
{
    // One system brings exactly one sprite group and one model into being.
    ParticleSystem* system = Still(1, Vector3(), 1.0f, Color(1.0f));
    std::vector<Model*> all;
    models->GetAllModels(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(groups->GetGroupCount(), 1u);
    particles->DestroyParticleSystem(system);
    models->GetAllModels(all);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(groups->GetGroupCount(), 0u);
}

TEST_F(ParticleDrawTest, MaterialIsReadFromBesideTheFileAndSavedBesideTheCopy)
{
    RenderTests::TempDataTree tree("particle_material");
    ShaderDescriptor material;
    material.AddTexture("fx\\spark_tex", false, true);
    material.SetAlphaBlend();
    // Saved at the particle file's path with the .srf extension, which is where loading looks for
    // the material.
    ASSERT_TRUE(material.Save(L"fx\\spark.srf"));
    // Default particle data; only the material beside it differs from the plain case below.
    tree.WriteFile("fx/spark.psf", EncodeParticleFile(ParticleFileData()));

    ParticleSystem* system = particles->LoadParticleSystem("fx\\spark.psf", camera, true);
    ASSERT_NE(system->GetShaderDescriptor(), nullptr);
    ASSERT_EQ(system->GetShaderDescriptor()->GetStageCount(), 1u);
    EXPECT_EQ(system->GetShaderDescriptor()->GetStage(0)->fileName, "fx\\spark_tex");
    EXPECT_TRUE(system->GetShaderDescriptor()->blending);
    EXPECT_EQ(system->GetModel()->GetCamera(), camera);

    // Passing true writes the material too, as out\copy.srf beside the copy.
    ASSERT_TRUE(system->Save(L"out\\copy.psf", true));
    ShaderDescriptor saved("out\\copy.srf");
    ASSERT_EQ(saved.GetStageCount(), 1u);
    EXPECT_EQ(saved.GetStage(0)->fileName, "fx\\spark_tex");

    // Without a material file the default one.
    tree.WriteFile("fx/plain.psf", EncodeParticleFile(ParticleFileData()));
    ParticleSystem* plain = particles->LoadParticleSystem("fx\\plain.psf", camera, true);
    // There is no fx\plain.srf, so the system gets a default descriptor with no stages.
    EXPECT_EQ(plain->GetShaderDescriptor()->GetStageCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(tree.PathOf("out/plain.srf")));
}

} // namespace

/*
 * Exercises ParticleSystem's simulation without models: burst and smooth emission, a particle's
 * first step, seeded random draws and the colour and size life curves. It also covers hiding,
 * floor bounces, stopping and restarting, cycle timing, computed capacity, cloning, a full sprite
 * group, the manager's watch list and the self-made defaults. Frames run over a fake tick clock:
 * each Frame adds its milliseconds, updates the timer manager and then the particle manager, and
 * returns the frame time the systems saw. The random seed is fixed in SetUp and set again inside
 * tests that replay the generator's own draws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Random.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/SpriteGroup.h"
#include "engine/render/SpriteGroupManager.h"

using namespace LumoraEngine;

namespace {

// Milliseconds on the fake clock.
u32 g_now = 0;

u32 FakeTick(bool) { return g_now; }

// Frames come from the timer manager over a fake clock; the sprite groups are model-less.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 5000;
        // Hooked in before the timer manager is recreated, so every update reads g_now.
        SetTickSource(FakeTick);
        TimerManager::Instance(new TimerManager());
        SpriteGroupManager::Instance(new SpriteGroupManager());
        m_manager = ParticleSystemManager::Instance(new ParticleSystemManager());
        // A fixed seed gives the same random spreads, and so the same particles, on every run.
        SetRandomSeed(1234);
    }
    void TearDown() override
    {
        // The systems go before their groups.
        ParticleSystemManager::Instance(new ParticleSystemManager());
        SpriteGroupManager::Instance(new SpriteGroupManager());
        SetTickSource(nullptr);
        TimerManager::Instance(new TimerManager());
    }

    // One frame of ms milliseconds (at most 200) through the timer and the particle manager.
    static f32 Frame(u32 ms)
    {
        // Returns the frame time in seconds; the particle ages checked below equal it.
        g_now += ms;
        TimerManager::Instance()->Update();
        ParticleSystemManager::Instance()->Update();
        return TimerManager::Instance()->GetFrameTime();
    }

    // A registered self-made system moving straight along +x at 100 units a second.
    ParticleSystem* Straight(u32 capacity)
    {
        // Lifetime 10 s keeps every particle alive through these tests, and zero direction spread
        // keeps motion exactly along +x. The speed keys keep their defaults.
        ParticleSystem* system = m_manager->CreateSelfMade(capacity, nullptr, nullptr, false);
        ParticleEmitterParameters& p = system->GetParameters();
        for (u32 i = 0; i < 6; ++i) {
            p.lifetime[i] = 10.0f;
            p.direction[i] = Vector3(1.0f, 0.0f, 0.0f);
            p.directionSpread[i] = Vector3(0.0f);
        }
        return system;
    }

    ParticleSystemManager* m_manager = nullptr;
};

TEST_F(ParticleSystemTest, BurstsComeAtTheStartOfEveryCycleAndKeyFiveNeverBursts)
{
    ParticleSystem* system = Straight(200);
    ParticleEmitterParameters& p = system->GetParameters();
    p.smoothEmission = false;
    // Only key 0's count is burst; key 5's 100 would show as a jump if it were used.
    const f32 emission[6] = {3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f};
    std::copy(emission, emission + 6, p.emission);
    system->SetLooping(true);
    system->SetRunning();

    // Counted in the middle of each cycle, away from the wrap.
    const u32 expected[] = {3, 6, 9, 12};
    // A cycle lasts 10 frames here, so frames 5, 15, 25 and 35 fall mid-cycle. Each cycle adds 3
    // particles, and none dies within 10 s.
    u32 frame = 0;
    for (u32 cycle = 0; cycle < 4; ++cycle) {
        // frame carries over between cycles, so this loop runs up to frame cycle * 10 + 5 in
        // total.
        for (; frame < cycle * 10 + 5; ++frame) {
            Frame(100);
        }
        EXPECT_EQ(system->GetLiveCount(), expected[cycle]) << "cycle " << cycle;
    }
    EXPECT_TRUE(system->IsRunning());
}

TEST_F(ParticleSystemTest, SmoothEmissionCarriesTheFraction)
{
    struct Case {
        f32 rate;
        u32 ms;
        u32 spawned;
        f32 debt;
    };
    // Rate times frame time gives the owed count: the whole part spawns and the fraction carries
    // over. For example, 10 * 0.15 = 1.5 gives 1 and 0.5, 12.5 * 0.2 = 2.5 gives 2, 5 * 0.1 = 0.5
    // gives 0 and 45 * 0.1 = 4.5 gives 4.
    const Case cases[] = {
        {10.0f, 150, 1, 0.5f},
        {12.5f, 200, 2, 0.5f},
        {5.0f, 100, 0, 0.5f},
        {45.0f, 100, 4, 0.5f},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = Straight(50);
        // All six keys are equal, so the rate is the same wherever the cycle is.
        for (f32& key : system->GetParameters().emission) {
            key = c.rate;
        }
        system->SetLooping(true);
        system->SetRunning();
        const f32 dt = Frame(c.ms);
        EXPECT_EQ(system->GetLiveCount(), c.spawned) << c.rate << " per second for " << dt;
        EXPECT_NEAR(system->GetEmissionDebt(), c.debt, 1e-3f) << c.rate;
        // Destroyed so each case starts from a fresh system on the same manager.
        m_manager->DestroyParticleSystem(system);
    }
}

TEST_F(ParticleSystemTest, OwedParticlesBeyondTheFreeSlotsAreDropped)
{
    ParticleSystem* system = Straight(4);
    system->GetParameters().smoothEmission = false;
    system->GetParameters().emission[0] = 10.0f;
    system->SetRunning();
    // A burst of 10 into four slots spawns four, and the other six are not owed later, so the debt
    // is zero.
    Frame(50);
    EXPECT_EQ(system->GetLiveCount(), 4u);
    EXPECT_NEAR(system->GetEmissionDebt(), 0.0f, 1e-6f);
}

TEST_F(ParticleSystemTest, ANewParticleHasAgedAndMovedOnceByTheEndOfItsFrame)
{
    ParticleSystem* system = Straight(8);
    system->GetParameters().smoothEmission = false;
    system->GetParameters().emission[0] = 1.0f;
    system->SetPosition(Vector3(2.0f, 3.0f, 4.0f));
    system->SetRunning();
    // The particle is born and moved in the same update. Its age is one dt, and it has moved 100 *
    // dt along x from the position: 2 + 100 * 0.1 = 12 for a 100 ms frame.
    const f32 dt = Frame(100);
    ASSERT_EQ(system->GetLiveCount(), 1u);
    const Particle& particle = system->GetParticle(0); // index 0 is taken first
    EXPECT_FALSE(particle.free);
    EXPECT_FLOAT_EQ(particle.age, dt);
    const Sprite* sprite = system->GetSpriteGroup()->GetSprite(particle.spriteIndex);
    EXPECT_NEAR(sprite->position.x, 2.0f + 100.0f * dt, 1e-3f);
    EXPECT_FLOAT_EQ(sprite->position.y, 3.0f);
    EXPECT_FLOAT_EQ(sprite->position.z, 4.0f);
}

TEST_F(ParticleSystemTest, ParticleDrawsFollowTheSeededGenerator)
{
    ParticleSystem* system = m_manager->CreateSelfMade(4, nullptr, nullptr, false);
    ParticleEmitterParameters& p = system->GetParameters();
    p.smoothEmission = false;
    p.emission[0] = 1.0f;
    p.lifetime[0] = 5.0f;
    p.lifetimeSpread[0] = 1.0f;
    for (u32 t = 0; t < 6; ++t) {
        p.speed[t] = 2.0f;
        p.speedSpread[t] = 0.5f;
        p.direction[t] = Vector3(0.0f);
        p.directionSpread[t] = Vector3(0.0f);
    }
    // Keys 0 and 3 are drawn; 1, 2, 4 and 5 (direction and spread under 0.05) copy their predecessor.
    p.direction[0] = Vector3(1.0f, 0.0f, 0.0f);
    p.directionSpread[0] = Vector3(0.5f, 0.5f, 0.5f);
    p.direction[3] = Vector3(0.0f, 0.0f, 0.04f);
    p.directionSpread[3] = Vector3(0.0f, 0.3f, 0.0f);
    system->SetEmitterShape(ParticleSystem::ShapeBox);
    system->SetEmissionBox(Vector3(-1.0f, -2.0f, -3.0f), Vector3(1.0f, 2.0f, 3.0f));
    system->SetPosition(Vector3(10.0f, 0.0f, 0.0f));

    // The same seed before running and before the reference draws, so both read one sequence.
    SetRandomSeed(77);
    system->SetRunning();
    Frame(10);

    SetRandomSeed(77);
    // Reference draws in the order the system makes them: box offset x, y, z, then lifetime, key
    // 0's direction, key 3's direction and six speed keys. Any change to that order breaks this
    // test.
    const f32 bx = RandomRange(-1.0f, 1.0f);
    const f32 by = RandomRange(-2.0f, 2.0f);
    const f32 bz = RandomRange(-3.0f, 3.0f);
    const f32 lifetime = RandomSpread(5.0f, 1.0f);
    Vector3 key0;
    key0.x = RandomSpread(1.0f, 0.5f);
    key0.y = RandomSpread(0.0f, 0.5f);
    key0.z = RandomSpread(0.0f, 0.5f);
    // Drawn directions are normalized before the particle uses them.
    key0.Normalize();
    Vector3 key3;
    key3.x = RandomSpread(0.0f, 0.0f);
    key3.y = RandomSpread(0.0f, 0.3f);
    key3.z = RandomSpread(0.04f, 0.0f);
    key3.Normalize();
    f32 speeds[6];
    for (f32& s : speeds) {
        s = RandomSpread(2.0f, 0.5f);
    }

    const Particle& particle = system->GetParticle(0);
    EXPECT_FLOAT_EQ(particle.lifetime, lifetime);
    for (u32 t : {0u, 1u, 2u}) {
        EXPECT_FLOAT_EQ(particle.directionKeys[t].x, key0.x) << t;
        EXPECT_FLOAT_EQ(particle.directionKeys[t].y, key0.y) << t;
    }
    for (u32 t : {3u, 4u, 5u}) {
        EXPECT_FLOAT_EQ(particle.directionKeys[t].y, key3.y) << t;
        EXPECT_FLOAT_EQ(particle.directionKeys[t].z, key3.z) << t;
    }
    for (u32 t = 0; t < 6; ++t) {
        EXPECT_FLOAT_EQ(particle.speedKeys[t], speeds[t]) << t;
    }
    // Born inside the box around the position, then moved once at the speed of its age.
    const Sprite* sprite = system->GetSpriteGroup()->GetSprite(particle.spriteIndex);
    const f32 dt = TimerManager::Instance()->GetFrameTime();
    // f is the position on the six keys at this age. For a 10 ms frame age / lifetime * 5 stays
    // well under 1, so the speed lies between keys 0 and 1 and is scaled by 100.
    const f32 f = 5.0f * particle.age / particle.lifetime;
    const Vector3 moved = key0 * ((speeds[0] * (1.0f - f) + speeds[1] * f) * 100.0f * dt);
    // The birth point is the position plus the box offset, (10 + bx, by, bz).
    EXPECT_NEAR(sprite->position.x, 10.0f + bx + moved.x, 1e-4f);
    EXPECT_NEAR(sprite->position.y, by + moved.y, 1e-4f);
    EXPECT_NEAR(sprite->position.z, bz + moved.z, 1e-4f);
}

TEST_F(ParticleSystemTest, ColourAndSizeFollowTheLifeCurves)
{
    ParticleSystem* system = Straight(4);
    ParticleEmitterParameters& p = system->GetParameters();
    p.smoothEmission = false;
    p.emission[0] = 1.0f;
    // Key t has size t, red 0.2t and alpha 1 - 0.2t, so size and red rise along the life while
    // alpha falls.
    for (u32 t = 0; t < 6; ++t) {
        p.lifetime[t] = 1.0f;
        p.size[t] = static_cast<f32>(t);
        p.color[t] = Color(0.2f * static_cast<f32>(t), 1.0f, 0.0f, 1.0f - 0.2f * static_cast<f32>(t));
    }
    system->SetRunning();
    f32 age = 0.0f;
    for (int i = 0; i < 3; ++i) {
        age += Frame(100);
    }
    // x = age / 1 = 0.3: key 1, halfway to key 2.
    const Particle& particle = system->GetParticle(0);
    ASSERT_NEAR(particle.age, age, 1e-6f);
    const Sprite* sprite = system->GetSpriteGroup()->GetSprite(particle.spriteIndex);
    // With age 0.3, f = 1.5 - 1 = 0.5, which gives size 1.5, red 0.3 and alpha 0.7.
    const f32 f = age * 5.0f - 1.0f;
    EXPECT_NEAR(sprite->size, 1.0f + f, 1e-4f);
    EXPECT_NEAR(sprite->color.r, 0.2f + 0.2f * f, 1e-4f);
    EXPECT_NEAR(sprite->color.a, 0.8f - 0.2f * f, 1e-4f);
}

TEST_F(ParticleSystemTest, AHiddenSystemNeitherEmitsNorAges)
{
    ParticleSystem* system = Straight(8);
    system->GetParameters().smoothEmission = false;
    system->GetParameters().emission[0] = 2.0f;
    system->SetLooping(true);
    system->SetRunning();
    Frame(100);
    ASSERT_EQ(system->GetLiveCount(), 2u);
    // Copied by value so a later change to the particle shows in the comparison.
    const Particle before = system->GetParticle(0);
    const Vector3 position = system->GetSpriteGroup()->GetSprite(before.spriteIndex)->position;
    const f32 time = system->GetTime();

    // Over five hidden frames the age, the sprite position, the system time and the live count
    // must all stay as they were.
    system->SetVisible(false);
    for (int i = 0; i < 5; ++i) {
        Frame(100);
    }
    EXPECT_EQ(system->GetParticle(0).age, before.age);
    EXPECT_EQ(system->GetSpriteGroup()->GetSprite(before.spriteIndex)->position.x, position.x);
    EXPECT_EQ(system->GetTime(), time);
    EXPECT_EQ(system->GetLiveCount(), 2u);
}

TEST_F(ParticleSystemTest, SecondFloorHitStopsTheParticleWhichEndsInTheNextUpdate)
{
    ParticleSystem* system = Straight(4);
    ParticleEmitterParameters& p = system->GetParameters();
    p.smoothEmission = false;
    p.emission[0] = 1.0f;
    for (Vector3& d : p.direction) {
        d = Vector3(0.0f, 0.0f, -1.0f);
    }
    p.gravityOn = true;
    p.gravity = 10.0f;
    p.floorOn = true;
    p.floorHeight = -1.0f;
    p.bounceFactor = 0.5f;
    p.stopThreshold = 0.4f;
    p.dieWhenStopped = true;
    system->SetRunning();

    Frame(100); // falls 20 units: first hit
    const Particle& particle = system->GetParticle(0);
    const Sprite* sprite = system->GetSpriteGroup()->GetSprite(particle.spriteIndex);
    // The hit scales the speed factor by the bounce factor 0.5, sets the sprite 0.001 above the
    // floor at -1, clears the built-up fall speed and turns key 5's direction upwards.
    EXPECT_FLOAT_EQ(particle.speedFactor, 0.5f);
    EXPECT_FLOAT_EQ(sprite->position.z, -0.999f);
    EXPECT_EQ(particle.fallSpeed, 0.0f);
    EXPECT_GT(particle.directionKeys[5].z, 0.0f); // bounced upwards

    Frame(100); // up 5, down 10: second hit, speed factor 0.25 under the threshold
    // The second hit gives 0.5 * 0.5 = 0.25, below the 0.4 threshold, so the factor drops to 0 and
    // dieWhenStopped pushes the age past the lifetime. The particle still counts as live until an
    // update removes it.
    EXPECT_EQ(particle.speedFactor, 0.0f);
    EXPECT_GT(particle.age, particle.lifetime);
    EXPECT_EQ(system->GetLiveCount(), 1u);

    // The next update frees the particle and returns its sprite, leaving all four free.
    system->Stop();
    Frame(100);
    EXPECT_EQ(system->GetLiveCount(), 0u);
    EXPECT_EQ(system->GetSpriteGroup()->GetFreeCount(), 4u);
}

TEST_F(ParticleSystemTest, StopLetsParticlesLiveOnAndRunningRestartsAtTheCycleStart)
{
    ParticleSystem* system = Straight(8);
    ParticleEmitterParameters& p = system->GetParameters();
    p.smoothEmission = false;
    p.emission[0] = 1.0f;
    p.emission[2] = 1.0f;
    // The particle born in the first frame has age 0.2 at Stop and 0.4 two frames later, past
    // 0.35.
    for (f32& life : p.lifetime) {
        life = 0.35f;
    }
    system->SetRunning();
    Frame(100);
    Frame(100);
    // Stop resets the cycle time to 0 but keeps the live particles.
    system->Stop();
    EXPECT_EQ(system->GetTime(), 0.0f);
    EXPECT_EQ(system->GetLiveCount(), 1u);
    Frame(100);
    Frame(100);
    EXPECT_EQ(system->GetLiveCount(), 0u); // died at its age, nothing new
    EXPECT_FALSE(system->IsRunning());

    // Restarting begins again at time 0, so key 0's burst comes in the first frame.
    system->SetRunning();
    Frame(100);
    EXPECT_EQ(system->GetLiveCount(), 1u); // key 0's burst again
}

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsAtTheEndOfItsCycle)
{
    ParticleSystem* system = Straight(8);
    // Self-made systems do not loop by default. A 0.5 s cycle is five 100 ms frames, so within
    // seven frames the cycle ends, the system stops and its time goes back to 0.
    system->GetParameters().cycleDuration = 0.5f;
    system->SetRunning();
    for (int i = 0; i < 7; ++i) {
        Frame(100);
    }
    EXPECT_FALSE(system->IsRunning());
    EXPECT_EQ(system->GetTime(), 0.0f);
}

TEST_F(ParticleSystemTest, CycleDurationOfZeroOrLessStillAdvances)
{
    // Zero, negative, NaN, tiny and infinite durations must neither stall the cycle nor stop
    // emission, and ComputeCapacity must still give at least 1.
    const f32 durations[] = {0.0f, -1.0f, std::nanf(""), 1e-30f, INFINITY};
    for (f32 duration : durations) {
        ParticleSystem* system = Straight(16);
        system->GetParameters().cycleDuration = duration;
        for (f32& key : system->GetParameters().emission) {
            key = 20.0f;
        }
        system->SetLooping(true);
        system->SetRunning();
        for (int i = 0; i < 10; ++i) {
            Frame(100);
        }
        EXPECT_GT(system->GetLiveCount(), 0u) << duration;
        EXPECT_GE(system->ComputeCapacity(), 1u) << duration;
        m_manager->DestroyParticleSystem(system);
    }
}

TEST_F(ParticleSystemTest, AHugeCycleTimeIsFoldedIntoTheCycle)
{
    ParticleSystem* system = Straight(4);
    system->GetParameters().cycleDuration = 0.01f;
    system->SetLooping(true);
    // A time far past the cycle's end must be brought back inside [0, 0.01) by a single update.
    system->SetTime(1e30f);
    system->SetRunning();
    Frame(100);
    EXPECT_LT(system->GetTime(), 0.01f);
}

TEST_F(ParticleSystemTest, ComputedCapacityCoversLongLivedLoopingParticles)
{
    struct Case {
        bool smooth;
        f32 emission;
        f32 lifetime;
        f32 spread;
        f32 duration;
        u32 low;
        u32 high;
    };
    // low and high bound ComputeCapacity. Smooth rates need the rate times the longest life, which
    // is lifetime plus the spread's size, so 4 with spread -1 counts as 5 s and 10 * 5 = 50.
    // Bursts need the burst times the cycles a particle lives through, so 3 per cycle with a 2.5 s
    // life gives 3 * 3 = 9.
    const Case cases[] = {
        {true, 0.0f, 1.0f, 0.0f, 1.0f, 1, 1},      // emits nothing: still 1
        {true, 10.0f, 1.0f, 0.0f, 1.0f, 10, 11},   // one second of particles
        {true, 10.0f, 5.0f, 0.0f, 1.0f, 50, 51},   // five cycles overlap
        {true, 10.0f, 4.0f, -1.0f, 1.0f, 50, 51},  // a negative spread still reaches 5 s
        {false, 3.0f, 0.5f, 0.0f, 1.0f, 3, 3},     // one burst per cycle
        {false, 3.0f, 2.5f, 0.0f, 1.0f, 9, 9},     // bursts of three cycles alive together
        {true, 1e9f, 1.0f, 0.0f, 1.0f, ParticleSystem::MaxCapacity, ParticleSystem::MaxCapacity},
        {true, 1.0f, 1e30f, 0.0f, 0.5f, 1, ParticleSystem::MaxCapacity},
    };
    for (const Case& c : cases) {
        // Built directly rather than through the manager, since only ComputeCapacity is called.
        ParticleSystem system(4, nullptr, nullptr, false);
        ParticleEmitterParameters& p = system.GetParameters();
        p.smoothEmission = c.smooth;
        p.cycleDuration = c.duration;
        for (u32 t = 0; t < 6; ++t) {
            // Without smooth emission only key 0 is set, as the burst size.
            p.emission[t] = c.smooth || t == 0 ? c.emission : 0.0f;
            p.lifetime[t] = c.lifetime;
            p.lifetimeSpread[t] = c.spread;
        }
        const u32 capacity = system.ComputeCapacity();
        EXPECT_GE(capacity, c.low) << c.emission << " / " << c.lifetime;
        EXPECT_LE(capacity, c.high) << c.emission << " / " << c.lifetime;
    }
}

TEST_F(ParticleSystemTest, CloningARunningSystemLeavesNoGhostSprites)
{
    ParticleSystem* source = Straight(6);
    source->GetParameters().smoothEmission = false;
    source->GetParameters().emission[0] = 4.0f;
    source->SetLooping(true);
    source->SetRunning();
    Frame(100);
    ASSERT_EQ(source->GetLiveCount(), 4u);

    // The clone copies the settings but starts stopped, with an empty group of the same capacity
    // that yields no quads. The source keeps its four sprites.
    ParticleSystem* clone = m_manager->CloneParticleSystem(source);
    EXPECT_FALSE(clone->IsRunning());
    EXPECT_EQ(clone->GetLiveCount(), 0u);
    EXPECT_EQ(clone->GetSpriteGroup()->GetFreeCount(), 6u);
    EXPECT_EQ(clone->GetSpriteGroup()->BuildQuads(Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)), 0u);
    EXPECT_EQ(source->GetSpriteGroup()->GetFreeCount(), 2u);

    // The clone fills its own group to the full capacity.
    clone->GetParameters().emission[0] = 6.0f;
    clone->SetRunning();
    Frame(100);
    EXPECT_EQ(clone->GetLiveCount(), 6u);
    EXPECT_EQ(clone->GetSpriteGroup()->GetFreeCount(), 0u);
}

TEST_F(ParticleSystemTest, AFullSpriteGroupDropsTheParticleInsteadOfSharingSlotZero)
{
    ParticleSystem* system = Straight(3);
    system->GetParameters().smoothEmission = false;
    system->GetParameters().emission[0] = 3.0f;
    SpriteGroup* group = system->GetSpriteGroup();
    // Someone else holds two of the three sprites.
    const i32 a = group->AddSprite(Vector3(7.0f), 1.0f, Color(1.0f));
    const i32 b = group->AddSprite(Vector3(7.0f), 1.0f, Color(1.0f));
    system->SetRunning();
    Frame(100);
    // Particles that find no free sprite are dropped rather than put into a taken slot.
    EXPECT_EQ(system->GetLiveCount(), 1u);
    // 200 frames of 100 ms make 20 s, past the 10 s lifetime; freeing the dead particle must not
    // touch sprites a or b.
    for (int i = 0; i < 200; ++i) {
        Frame(100); // the one particle dies after 10 s
    }
    EXPECT_EQ(system->GetLiveCount(), 0u);
    EXPECT_FALSE(group->GetSprite(a)->free);
    EXPECT_FALSE(group->GetSprite(b)->free);
    EXPECT_EQ(group->GetSprite(a)->position.x, 7.0f);
}

TEST_F(ParticleSystemTest, WatchedOneShotIsHiddenWhenStoppedWithNoLiveParticle)
{
    ParticleSystem* system = Straight(4);
    ParticleEmitterParameters& p = system->GetParameters();
    p.smoothEmission = false;
    p.emission[0] = 2.0f;
    p.cycleDuration = 0.5f;
    for (f32& life : p.lifetime) {
        life = 0.75f;
    }
    // StartAndWatch shows the hidden system and starts it; a null pointer is ignored, so the list
    // holds the one system.
    system->SetVisible(false);
    m_manager->StartAndWatch(system);
    m_manager->StartAndWatch(nullptr);
    EXPECT_TRUE(system->IsVisible());
    ASSERT_EQ(m_manager->GetWatchList().size(), 1u);

    // Frames of 50 ms: the cycle ends after 10, the particles born in the first die after 15.
    int frames = 0;
    // The 100-frame cap ends the loop if the list never empties. Each frame checks that the system
    // stays on the list exactly while it runs or has live particles, and that it was never still
    // watched while idle.
    while (!m_manager->GetWatchList().empty() && frames < 100) {
        const bool busy = system->IsRunning() || system->GetLiveCount() > 0;
        Frame(50);
        ++frames;
        const bool done = !system->IsRunning() && system->GetLiveCount() == 0;
        EXPECT_EQ(m_manager->GetWatchList().empty(), done) << "frame " << frames;
        EXPECT_TRUE(busy);
    }
    // Once off the list the system is hidden again. The 0.5 s cycle ends after 10 frames, and
    // particles born in the first frame pass 0.75 s after 15, so the list empties at frame 15 or
    // 16.
    EXPECT_FALSE(system->IsVisible());
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 16);
}

TEST_F(ParticleSystemTest, DeletingAWatchedSystemTakesItOffTheWatchList)
{
    // Unowned: the caller deletes it while it is still being watched.
    ParticleSystem* unowned = m_manager->CreateSelfMadeUnowned(nullptr);
    ParticleSystem* owned = Straight(4);
    m_manager->StartAndWatch(unowned);
    m_manager->StartAndWatch(owned);
    // Watched twice, so the duplicate entry must also go when the system is deleted.
    m_manager->StartAndWatch(unowned);

    // Not held by the manager: left alone.
    m_manager->DestroyParticleSystem(unowned);
    EXPECT_EQ(m_manager->GetSystems().size(), 1u);
    // Still running, because the manager neither stopped it nor deleted it.
    EXPECT_TRUE(unowned->IsRunning());

    // Deleting it takes it off the watch list and releases its sprite group, as the group count
    // below shows.
    delete unowned;
    m_manager->DestroyParticleSystem(owned);
    Frame(100); // would touch freed systems if the list kept them
    EXPECT_TRUE(m_manager->GetWatchList().empty());
    EXPECT_TRUE(m_manager->GetSystems().empty());
    EXPECT_EQ(SpriteGroupManager::Instance()->GetGroupCount(), 0u);
}

TEST_F(ParticleSystemTest, SelfMadeDefaults)
{
    std::unique_ptr<ParticleSystem> generic(m_manager->CreateSelfMadeUnowned(nullptr));
    const ParticleEmitterParameters& b = generic->GetParameters();
    EXPECT_EQ(generic->GetCapacity(), 100u);
    EXPECT_TRUE(b.gravityOn);
    EXPECT_EQ(b.gravity, 1.0f);
    EXPECT_TRUE(b.floorOn);
    EXPECT_EQ(b.emission[3], 10.0f);
    EXPECT_EQ(b.lifetime[5], 1.0f);
    EXPECT_EQ(generic->GetName(), "self_made");

    // The explicit overload starts from plain values instead: gravity is off even though its
    // strength is 10, and there is no emission.
    std::unique_ptr<ParticleSystem> plain(m_manager->CreateSelfMadeUnowned(7, nullptr, nullptr, false));
    const ParticleEmitterParameters& a = plain->GetParameters();
    EXPECT_EQ(plain->GetCapacity(), 7u);
    EXPECT_FALSE(a.gravityOn);
    EXPECT_EQ(a.gravity, 10.0f);
    EXPECT_EQ(a.emission[0], 0.0f);
    EXPECT_EQ(a.directionSpread[2].y, 1.0f);
    EXPECT_EQ(plain->GetEmissionBox().GetMin().x, -0.5f);
    EXPECT_FALSE(plain->IsRunning());
    EXPECT_FALSE(plain->IsLooping());
    EXPECT_TRUE(plain->IsVisible());
}

} // namespace

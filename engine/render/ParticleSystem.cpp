/*
 * Runs a particle emitter on the processor. The constructors read or build the parameters and
 * create the sprite group, then ResetState sizes the particle slots and the free-slot stack from
 * the bounded capacity. Each Update hands the frame time to Step, which advances the cycle clock.
 * While running, Step emits through the shared EmissionStep and TakeWholeParticles helpers, then
 * moves, ages and retires every live particle, writing its position, color and size into its
 * sprite. The emission debt and last key carry fractional and per-key emission from one step to
 * the next, and ComputeCapacity replays the same emission rules to find the capacity that Save
 * writes.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/RenderFiles.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/SpriteGroup.h"
#include "engine/render/SpriteGroupManager.h"

namespace LumoraEngine {

namespace {

// K is the key count of every curve; PositionOf's wrap of the next key to 0 depends on it.
constexpr u32 K = ParticleEmitterParameters::KeyCount;
// The fixed step of the capacity simulation; the factors of 100.0 in ComputeCapacity are its
// inverse and must change with it.
constexpr f32 SimulationStep = 0.01f;
// 10,000 simulated seconds; an emission that has not settled by then is taken as it stands.
constexpr u64 MaxSimulationTicks = 1000000;

// Position of fraction x on a six-key curve: key k, the next key and the blend toward it. x is kept
// within the curve (a NaN or negative fraction reads key 0), so k is always a valid key.
struct KeyPosition {
    // k and next index the curve arrays; f in [0, 1) is the weight given to next.
    u32 k;
    u32 next;
    f32 f;
};

KeyPosition PositionOf(f32 x)
{
    // Fractions from 1 up to 1.2 keep their scaled value and blend key 5 toward key 0; larger ones
    // and infinity are pinned to key 5 exactly. For example x = 0.5 gives scaled 2.5, so k = 2,
    // next = 3, f = 0.5; x = 1.0 gives k = 5, next = 0, f = 0.
    f32 scaled = x * 5.0f;
    if (!(scaled > 0.0f)) {
        scaled = 0.0f;
    } else if (!(scaled < 6.0f)) {
        scaled = 5.0f;
    }
    const u32 k = static_cast<u32>(scaled);
    return KeyPosition{k, k + 1 == K ? 0u : k + 1, scaled - static_cast<f32>(k)};
}

// Linear blend of two neighbouring keys; at f = 0 it returns key k unchanged.
f32 Blend(const f32* keys, const KeyPosition& at) { return keys[at.k] * (1.0f - at.f) + keys[at.next] * at.f; }

Vector3 Blend(const Vector3* keys, const KeyPosition& at)
{
    return keys[at.k] * (1.0f - at.f) + keys[at.next] * at.f;
}

// Each channel, alpha included, is blended separately with the same weight.
Color Blend(const Color* keys, const KeyPosition& at)
{
    const Color& a = keys[at.k];
    const Color& b = keys[at.next];
    const f32 g = 1.0f - at.f;
    return Color(a.r * g + b.r * at.f, a.g * g + b.g * at.f, a.b * g + b.b * at.f, a.a * g + b.a * at.f);
}

// A requested capacity of 0 becomes 1, so the slot and free-slot arrays are never empty.
u32 BoundCapacity(u32 capacity)
{
    if (capacity > ParticleSystem::MaxCapacity) {
        MessageManager::Instance()->LogWarning(L"Particle system of " + std::to_wstring(capacity) +
                                               L" particles cut to " + std::to_wstring(ParticleSystem::MaxCapacity));
        return ParticleSystem::MaxCapacity;
    }
    return capacity == 0 ? 1 : capacity;
}

// The emission of one step, shared by the update and the capacity simulation. Adds to the debt and
// gives the lifetime base and spread of the particles born in the step.
void EmissionStep(const ParticleEmitterParameters& p, const KeyPosition& at, i32 lastKey, f32 dt, f32& debt,
                  f32& lifetimeBase, f32& lifetimeSpread)
{
    // Smooth emission reads the emission curve as a rate per second: a key of 10 with dt 0.01 adds
    // 0.1 particles to the debt. Lifetimes are blended the same way.
    if (p.smoothEmission) {
        debt += Blend(p.emission, at) * dt;
        lifetimeBase = Blend(p.lifetime, at);
        lifetimeSpread = Blend(p.lifetimeSpread, at);
    } else {
        // Stepped emission adds a key's whole count once, on the first step inside that key; a
        // last key of -1 makes the current key count.
        if (static_cast<i32>(at.k) != lastKey) {
            debt += p.emission[at.k];
        }
        lifetimeBase = p.lifetime[at.k];
        lifetimeSpread = p.lifetimeSpread[at.k];
    }
}

// The whole particles owed; the debt keeps the fraction. Never above limit (the rest is dropped).
u32 TakeWholeParticles(f32& debt, u32 limit)
{
    // A debt of 2.7 yields 2 and keeps 0.7; a debt below 1, negative or NaN yields 0 and is left
    // as it is.
    const f32 whole = std::trunc(debt);
    if (!(whole > 0.0f)) {
        return 0;
    }
    debt -= whole;
    return whole >= static_cast<f32>(limit) ? limit : static_cast<u32>(whole);
}

} // namespace

// ---- Construction ---------------------------------------------------------------------------------

ParticleSystem::ParticleSystem(const std::string& path, Camera* camera, bool deferTextures) : m_name(path)
{
    const std::wstring name = StringToWide(path);
    ParticleFileData data;
    try {
        // A FileError from opening or parsing is logged and rethrown as Error, so no object is
        // built from an unreadable file.
        std::unique_ptr<FileBinary> file = OpenDataFile(path, ReadThreshold);
        data = ReadParticleFile(*file, name);
    } catch (const FileError& error) {
        MessageManager::Instance()->LogError(error.GetMessage());
        throw Error(error.GetMessage());
    }
    m_capacity = BoundCapacity(data.capacity);
    m_parameters = data.parameters;
    m_emitterShape = data.emitterShape;
    m_emissionBox.Set(data.boxMin, data.boxMax);

    ShaderDescriptor descriptor;
    // The material sits beside the file with the same name and the srf extension; when it is
    // absent or fails to load, the default descriptor is used instead of failing.
    std::string materialPath = path;
    ChangeExtension(materialPath, "srf");
    if (DataFileExists(materialPath)) {
        try {
            descriptor.Load(materialPath);
        } catch (const Error&) {
            descriptor = ShaderDescriptor();
        }
    }
    // m_capacity must already be set here, because both the sprite group and ResetState are sized
    // from it.
    MakeSpriteGroup(&descriptor, camera, deferTextures);
    ResetState();
}

ParticleSystem::ParticleSystem(u32 capacity, const ShaderDescriptor* descriptor, Camera* camera, bool deferTextures)
    : m_name("self_made"), m_capacity(BoundCapacity(capacity))
{
    const ShaderDescriptor fallback;
    MakeSpriteGroup(descriptor != nullptr ? descriptor : &fallback, camera, deferTextures);
    ResetState();
}

ParticleSystem::ParticleSystem(Camera* camera) : m_name("self_made"), m_capacity(100)
{
    m_parameters.gravityOn = true;
    m_parameters.gravity = 1.0f;
    m_parameters.floorOn = true;
    // Every key of emission and lifetime is set, so the rate and the lifetime stay constant over
    // the whole cycle.
    for (u32 i = 0; i < K; ++i) {
        m_parameters.emission[i] = 10.0f;
        m_parameters.lifetime[i] = 1.0f;
    }
    const ShaderDescriptor descriptor;
    MakeSpriteGroup(&descriptor, camera, false);
    ResetState();
}

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : m_name(other.m_name), m_parameters(other.m_parameters), m_capacity(other.m_capacity),
      m_emitterShape(other.m_emitterShape), m_emissionBox(other.m_emissionBox)
{
    // Without a sprite-group manager the group is copied here and owned by this system, which
    // m_groupRegistered records for the destructor.
    SpriteGroupManager* groups = SpriteGroupManager::Instance();
    m_spriteGroup = groups != nullptr ? groups->CloneSpriteGroup(other.m_spriteGroup)
                                      : new SpriteGroup(*other.m_spriteGroup);
    m_groupRegistered = groups != nullptr;
    // The copy starts without particles, so none of the source's sprites may stay on screen.
    m_spriteGroup->Clear();
    ResetState();
}

ParticleSystem::~ParticleSystem()
{
    if (ParticleSystemManager* manager = ParticleSystemManager::Instance()) {
        manager->StopWatching(this);
    }
    // Only an unregistered group is deleted here; a registered one is handed back to its manager.
    if (!m_groupRegistered) {
        delete m_spriteGroup;
    } else if (SpriteGroupManager* groups = SpriteGroupManager::Instance()) {
        groups->DestroySpriteGroup(m_spriteGroup);
    }
    // A registered group whose manager has gone was deleted with it.
}

ParticleSystem* ParticleSystem::Load(const std::string& path, Camera* camera, bool deferTextures)
{
    return new ParticleSystem(path, camera, deferTextures);
}

ParticleSystem* ParticleSystem::CreateSelfMade(u32 capacity, const ShaderDescriptor* descriptor, Camera* camera,
                                               bool deferTextures)
{
    return new ParticleSystem(capacity, descriptor, camera, deferTextures);
}

void ParticleSystem::MakeSpriteGroup(const ShaderDescriptor* descriptor, Camera* camera, bool deferTextures)
{
    // The branch taken decides ownership: a manager present at creation owns the group.
    if (SpriteGroupManager* groups = SpriteGroupManager::Instance()) {
        m_spriteGroup = groups->CreateSpriteGroup(m_capacity, descriptor, camera, deferTextures);
        m_groupRegistered = true;
    } else {
        m_spriteGroup = new SpriteGroup(m_capacity, descriptor, camera, deferTextures);
        m_groupRegistered = false;
    }
}

void ParticleSystem::ResetState()
{
    // Every slot is reset to free; sprites of earlier particles are not touched here.
    m_particles.assign(m_capacity, Particle());
    // Index 0 ends on top and is used first.
    m_freeSlots.clear();
    m_freeSlots.reserve(m_capacity);
    // With capacity 3 the stack holds 2, 1, 0, with slot 0 at the back.
    for (u32 i = m_capacity; i > 0; --i) {
        m_freeSlots.push_back(static_cast<i32>(i - 1));
    }
    m_time = 0.0f;
    m_looping = false;
    m_running = false;
    m_liveCount = 0;
    m_lastKey = -1;
    m_position = Vector3();
    m_emissionDebt = 0.0f;
}

// ---- Saving ---------------------------------------------------------------------------------------

bool ParticleSystem::Save(const std::wstring& path, bool saveMaterial)
{
    ParticleFileData data;
    // The stored capacity is recomputed from the emission, not taken from the current slot count,
    // so edited parameters are reflected in the file.
    data.capacity = ComputeCapacity();
    data.parameters = m_parameters;
    data.emitterShape = m_emitterShape;
    data.boxMin = m_emissionBox.GetMin();
    data.boxMax = m_emissionBox.GetMax();
    const std::vector<u8> bytes = EncodeParticleFile(data);
    try {
        std::unique_ptr<FileBinary> file = CreateDataFile(path, WriteThreshold);
        file->WriteBytes(bytes.data(), static_cast<u32>(bytes.size()));
        file->Close();
    } catch (const FileError& error) {
        MessageManager::Instance()->LogError(error.GetMessage());
        return false;
    }
    if (saveMaterial) {
        if (const ShaderDescriptor* material = GetShaderDescriptor()) {
            std::wstring materialPath = path;
            ChangeExtensionW(materialPath, L"srf");
            material->Save(materialPath);
        }
    }
    return true;
}

// Simulates the emission in steps of 0.01 s, every particle living its longest (base + |spread|),
// until the live count is periodic: particles live at most maxLife, so from then on each cycle
// repeats the previous one. Two cycles past maxLife also cover the carry of fractional debt.
u32 ParticleSystem::ComputeCapacity() const
{
    const ParticleEmitterParameters& p = m_parameters;
    const f32 duration = GetCycleLength();
    f64 maxLife = 0.0;
    // maxLife is the longest life any key can give: its base plus the size of its spread.
    for (u32 i = 0; i < K; ++i) {
        const f64 life = static_cast<f64>(p.lifetime[i]) + std::fabs(static_cast<f64>(p.lifetimeSpread[i]));
        if (life > maxLife) {
            maxLife = life;
        }
    }
    // For maxLife 2 s and a 1 s cycle this gives (2 + 2) / 0.01 + 1 = 401 ticks; the cap also
    // catches a huge or NaN span.
    const f64 span = (maxLife + 2.0 * static_cast<f64>(duration)) / static_cast<f64>(SimulationStep) + 1.0;
    const u64 lastTick = span < static_cast<f64>(MaxSimulationTicks) ? static_cast<u64>(span) : MaxSimulationTicks;

    // Particles born together share their death tick: (death tick, count), earliest on top.
    using Batch = std::pair<u64, u32>;
    std::priority_queue<Batch, std::vector<Batch>, std::greater<Batch>> dying;
    u64 alive = 0;
    u32 peak = 1;
    f32 debt = 0.0f;
    i32 lastKey = -1;
    for (u64 tick = 1; tick <= lastTick; ++tick) {
        const f32 absolute = static_cast<f32>(tick) * SimulationStep;
        // Absolute time wraps into the cycle as in a looping system, so the simulation assumes
        // looping.
        f32 t = absolute;
        if (t >= duration) {
            t = static_cast<f32>(std::fmod(static_cast<f64>(absolute), static_cast<f64>(duration)));
        }
        const KeyPosition at = PositionOf(t / duration);
        f32 lifetimeBase = 0.0f;
        f32 lifetimeSpread = 0.0f;
        EmissionStep(p, at, lastKey, SimulationStep, debt, lifetimeBase, lifetimeSpread);
        const u32 born = TakeWholeParticles(debt, MaxCapacity);
        // A life of L is counted in ceil(L / 0.01) steps, the step of its birth included.
        const f64 life = static_cast<f64>(lifetimeBase) + std::fabs(static_cast<f64>(lifetimeSpread));
        if (born > 0 && life > 0.0) {
            // The 1e-4 tolerance keeps float error from adding a step: a life of 0.5 gives 50
            // steps, even when 0.5 * 100 lands just above 50. A batch born at tick 1 with 50 steps
            // is removed at tick 51, so it counts in ticks 1 to 50.
            const f64 steps = std::ceil(life * 100.0 - 1e-4);
            // Lives too long for u64 are clamped, and a life shorter than one step rounds up to
            // one step.
            const u64 lifeTicks = steps < 1e15 ? static_cast<u64>(steps < 1.0 ? 1.0 : steps) : u64(1e15);
            dying.push(Batch(tick + lifeTicks, born));
            alive += born;
        }
        // Deaths are taken after the same tick's births, so a one-step batch still counts once
        // toward the peak.
        while (!dying.empty() && dying.top().first <= tick) {
            alive -= dying.top().second;
            dying.pop();
        }
        // Reaching MaxCapacity ends the simulation early, since no larger result can be returned.
        if (alive >= MaxCapacity) {
            return MaxCapacity;
        }
        peak = std::max(peak, static_cast<u32>(alive));
        lastKey = static_cast<i32>(at.k);
    }
    return peak;
}

// ---- Simulation -----------------------------------------------------------------------------------

f32 ParticleSystem::GetCycleLength() const
{
    const f32 duration = m_parameters.cycleDuration;
    // NaN fails the comparison and also gives MinCycleDuration.
    return duration > MinCycleDuration ? duration : MinCycleDuration;
}

void ParticleSystem::Update()
{
    // A hidden system does not step at all: its clock and particles stay frozen until it is shown
    // again.
    if (!IsVisible()) {
        return;
    }
    const TimerManager* timers = TimerManager::Instance();
    // Without a timer manager the step is zero, so particles neither age nor move.
    Step(timers != nullptr ? timers->GetFrameTime() : 0.0f);
}

void ParticleSystem::Step(f32 dt)
{
    const f32 duration = GetCycleLength();
    // The clock only advances while running, but a stopped system still moves its live particles
    // below.
    if (m_running) {
        m_time += dt;
    }
    // An infinite or NaN time, from SetTime or a huge dt, restarts the cycle.
    if (!std::isfinite(m_time)) {
        m_time = 0.0f;
    }
    if (m_looping) {
        // Equal to subtracting the duration repeatedly, without a loop as long as the time is large.
        if (m_time >= duration * 4.0f) {
            m_time = std::fmod(m_time, duration);
        }
        while (m_time >= duration) {
            m_time -= duration;
        }
    } else if (m_time >= duration) {
        m_time = 0.0f;
        m_lastKey = -1;
        m_running = false;
    }
    if (m_running) {
        Emit(dt);
    }
    MoveParticles(dt);
}

void ParticleSystem::Emit(f32 dt)
{
    const KeyPosition at = PositionOf(m_time / GetCycleLength());
    f32 lifetimeBase = 0.0f;
    f32 lifetimeSpread = 0.0f;
    EmissionStep(m_parameters, at, m_lastKey, dt, m_emissionDebt, lifetimeBase, lifetimeSpread);
    // Particles owed beyond the capacity, or beyond the free slots in the loop below, are lost,
    // because the debt has already been reduced by them.
    const u32 owed = TakeWholeParticles(m_emissionDebt, m_capacity);
    for (u32 i = 0; i < owed && !m_freeSlots.empty(); ++i) {
        Spawn(lifetimeBase, lifetimeSpread);
    }
    // Recorded after spawning, so the next stepped emission knows this key was already counted.
    m_lastKey = static_cast<i32>(at.k);
}

void ParticleSystem::Spawn(f32 lifetimeBase, f32 lifetimeSpread)
{
    const ParticleEmitterParameters& p = m_parameters;
    // A free slot is guaranteed here, because Emit checks the stack before every call.
    const i32 index = m_freeSlots.back();
    m_freeSlots.pop_back();

    Vector3 birth;
    // Box births are offset from the position by a random point in the box, origin births ignore
    // the position, and point or any unknown shape value uses the position.
    switch (m_emitterShape) {
    case ShapeBox: {
        const Vector3& min = m_emissionBox.GetMin();
        const Vector3& max = m_emissionBox.GetMax();
        const f32 x = RandomRange(min.x, max.x);
        const f32 y = RandomRange(min.y, max.y);
        const f32 z = RandomRange(min.z, max.z);
        birth = m_position + Vector3(x, y, z);
        break;
    }
    case ShapeOrigin:
        birth = Vector3();
        break;
    default:
        birth = m_position;
        break;
    }

    // The sprite starts with the first size and color keys; MoveParticles overwrites them on its
    // next pass.
    const i32 sprite = m_spriteGroup->AddSprite(birth, p.size[0], p.color[0]);
    if (sprite == SpriteGroup::NoSprite) {
        // The group has no slot left for this particle (its slots are used by others): it is dropped.
        m_freeSlots.push_back(index);
        return;
    }
    Particle& particle = m_particles[static_cast<u32>(index)];
    particle.free = false;
    particle.spriteIndex = sprite;
    particle.lifetime = RandomSpread(lifetimeBase, lifetimeSpread);
    particle.age = 0.0f;
    particle.direction = Vector3();
    for (u32 t = 0; t < K; ++t) {
        // A later key whose direction and spread are both shorter than 0.05 repeats the previous
        // random direction, so unused keys do not turn the particle; key 0 is always drawn.
        if (t > 0 && p.direction[t].Length() < 0.05f && p.directionSpread[t].Length() < 0.05f) {
            particle.directionKeys[t] = particle.directionKeys[t - 1];
        } else {
            const f32 x = RandomSpread(p.direction[t].x, p.directionSpread[t].x);
            const f32 y = RandomSpread(p.direction[t].y, p.directionSpread[t].y);
            const f32 z = RandomSpread(p.direction[t].z, p.directionSpread[t].z);
            particle.directionKeys[t] = Vector3(x, y, z);
        }
        particle.directionKeys[t].Normalize();
    }
    for (u32 t = 0; t < K; ++t) {
        particle.speedKeys[t] = RandomSpread(p.speed[t], p.speedSpread[t]);
    }
    particle.speedFactor = 1.0f;
    particle.fallSpeed = 0.0f;
}

void ParticleSystem::MoveParticles(f32 dt)
{
    const ParticleEmitterParameters& p = m_parameters;
    m_liveCount = 0;
    // The live count is rebuilt from scratch on every pass.
    for (u32 i = 0; i < m_capacity; ++i) {
        Particle& particle = m_particles[i];
        if (particle.free) {
            continue;
        }
        particle.age += dt;
        Sprite* sprite = m_spriteGroup->GetSprite(particle.spriteIndex);
        // A particle whose sprite is no longer in the group is freed just like a dead one.
        if (particle.age >= particle.lifetime || sprite == nullptr) {
            m_spriteGroup->RemoveSprite(particle.spriteIndex);
            particle.free = true;
            m_freeSlots.push_back(static_cast<i32>(i));
            continue;
        }
        // Curves are read by the fraction of the particle's own life, not the emitter's cycle; age
        // below lifetime keeps the fraction under 1.
        const KeyPosition at = PositionOf(particle.age / particle.lifetime);
        const f32 speed = Blend(particle.speedKeys, at) * particle.speedFactor;
        particle.direction = Blend(particle.directionKeys, at);
        particle.direction.Normalize();
        // Speeds are scaled by 100 per second, so a speed of 1 moves 100 units a second along the
        // direction.
        Vector3 movement = particle.direction * speed * 100.0f * dt;
        if (p.gravityOn) {
            // The fall speed grows by gravity each second and is applied with the same factor of
            // 100.
            particle.fallSpeed += p.gravity * dt;
            movement.z -= particle.fallSpeed * 100.0f * dt;
        }
        sprite->position += movement;
        // Below the floor, the sprite is placed just above it, its fall restarts and its speed is
        // scaled by the bounce factor; under the stop threshold it halts.
        if (p.floorOn && p.floorHeight > sprite->position.z) {
            sprite->position.z = p.floorHeight + 0.001f;
            particle.fallSpeed = 0.0f;
            particle.speedFactor *= p.bounceFactor;
            if (p.stopThreshold > particle.speedFactor) {
                particle.speedFactor = 0.0f;
                if (p.dieWhenStopped) {
                    // An age past the lifetime frees the particle on the next pass; this pass
                    // still writes its color and size.
                    particle.age = particle.lifetime + 0.0001f;
                }
            }
            // The bounce direction is the movement with its z made upward, and replacing every key
            // keeps the particle on it for the rest of its life.
            Vector3 bounce = movement;
            bounce.z = std::fabs(bounce.z);
            bounce.Normalize();
            for (Vector3& key : particle.directionKeys) {
                key = bounce;
            }
        }
        sprite->color = Blend(p.color, at);
        sprite->size = Blend(p.size, at);
        ++m_liveCount;
    }
}

// ---- Control --------------------------------------------------------------------------------------

void ParticleSystem::Stop()
{
    m_running = false;
    m_time = 0.0f;
    m_lastKey = -1;
    // The debt is cleared too, so a restart does not carry a fraction over from the stopped cycle.
    m_emissionDebt = 0.0f;
}

void ParticleSystem::RemoveAllParticles()
{
    // Slots are pushed back in index order, so the free-stack order afterwards is the reverse of
    // ResetState's; emission state is not changed.
    for (u32 i = 0; i < m_capacity; ++i) {
        Particle& particle = m_particles[i];
        if (!particle.free) {
            m_spriteGroup->RemoveSprite(particle.spriteIndex);
            particle.free = true;
            m_freeSlots.push_back(static_cast<i32>(i));
        }
    }
    m_liveCount = 0;
}

// Visibility is held by the sprite group, and Update skips the whole step while the group is
// hidden.
void ParticleSystem::SetVisible(bool visible) { m_spriteGroup->SetVisible(visible); }

bool ParticleSystem::IsVisible() const { return m_spriteGroup->IsVisible(); }

Model* ParticleSystem::GetModel() const { return m_spriteGroup->GetModel(); }

void ParticleSystem::SetShaderDescriptor(const ShaderDescriptor& descriptor)
{
    m_spriteGroup->SetShaderDescriptor(descriptor);
}

ShaderDescriptor* ParticleSystem::GetShaderDescriptor() const { return m_spriteGroup->GetShaderDescriptor(); }

void ParticleSystem::SetDepthSort(bool on) { m_spriteGroup->SetDepthSort(on); }

bool ParticleSystem::GetDepthSort() const { return m_spriteGroup->GetDepthSort(); }

void ParticleSystem::SetColor(const Color& color) { m_spriteGroup->SetColor(color); }

const Color& ParticleSystem::GetColor() const { return m_spriteGroup->GetColor(); }

} // namespace LumoraEngine

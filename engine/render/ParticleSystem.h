#pragma once

#include <string>
#include <vector>

#include "engine/core/BoundingBox.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "engine/render/ParticleSystemFile.h"

namespace LumoraEngine {

class Camera;
class Model;
class ShaderDescriptor;
class SpriteGroup;

// One particle slot of a system.
struct Particle {
    bool free = true;
    i32 spriteIndex = -1; // the slot in the sprite group
    f32 lifetime = 0.0f;
    f32 age = 0.0f;
    Vector3 direction;
    Vector3 directionKeys[ParticleEmitterParameters::KeyCount];
    f32 speedKeys[ParticleEmitterParameters::KeyCount] = {};
    f32 speedFactor = 1.0f;
    f32 fallSpeed = 0.0f;
};

// A particle emitter simulated on the processor: particles are spawned over a repeating emission
// cycle, move along randomised direction curves with optional gravity and a bouncing floor, and each
// live particle is one quad of the system's sprite group. Its parameters come from "LMPSF" files
// (with the "srf" material of the same name) or from the self-made defaults.
//
// The cycle duration is used as at least MinCycleDuration (a value of 0 or less, or NaN, would stop
// the cycle from advancing); the slot count is kept within 1 and MaxCapacity.
class ParticleSystem {
public:
    static constexpr u32 ReadThreshold = 8388608;
    static constexpr u32 WriteThreshold = 2097152;
    static constexpr u32 MaxCapacity = 16384;
    static constexpr f32 MinCycleDuration = 0.01f;
    enum EmitterShape : i32 { ShapePoint = 0, ShapeBox = 1, ShapeOrigin = 2 };

    // Reads the file (data-tree name) and its material. Logs and throws Error when the file cannot
    // be read.
    ParticleSystem(const std::string& path, Camera* camera, bool deferTextures);
    // Self-made with a given material (null: the default material); the descriptor stays the
    // caller's. Emits nothing until its emission keys are set.
    ParticleSystem(u32 capacity, const ShaderDescriptor* descriptor, Camera* camera, bool deferTextures);
    // Self-made generic effect: 100 slots, ten particles a second living one second, gravity and
    // floor on, the default material.
    explicit ParticleSystem(Camera* camera);
    // The parameters, shape and box of the other system with a fresh, stopped start state; the
    // sprite group is cloned with every slot free.
    ParticleSystem(const ParticleSystem& other);
    ParticleSystem& operator=(const ParticleSystem&) = delete;
    // Destroys the sprite group and leaves the manager's watch list.
    virtual ~ParticleSystem();

    static ParticleSystem* Load(const std::string& path, Camera* camera, bool deferTextures);
    static ParticleSystem* CreateSelfMade(u32 capacity, const ShaderDescriptor* descriptor, Camera* camera,
                                          bool deferTextures);

    // Writes an "LMPSF" version 204 file with the computed capacity, and the material beside it when
    // asked; false after a logged failure.
    bool Save(const std::wstring& path, bool saveMaterial);
    // The largest number of live particles the emission reaches once it has settled (at least 1, at
    // most MaxCapacity), by simulating it in steps of 0.01 s.
    u32 ComputeCapacity() const;

    // One frame of the timer manager's frame time.
    void Update();

    void SetPosition(const Vector3& position) { m_position = position; }
    const Vector3& GetPosition() const { return m_position; }
    void SetEmitterShape(i32 shape) { m_emitterShape = shape; }
    i32 GetEmitterShape() const { return m_emitterShape; }
    void SetEmissionBox(const Vector3& min, const Vector3& max) { m_emissionBox.Set(min, max); }
    const BoundingBox& GetEmissionBox() const { return m_emissionBox; }
    void SetTime(f32 time) { m_time = time; }
    f32 GetTime() const { return m_time; }
    void SetLooping(bool looping) { m_looping = looping; }
    bool IsLooping() const { return m_looping; }
    void SetRunning() { m_running = true; }
    // Emission stops and the cycle restarts; live particles go on.
    void Stop();
    bool IsRunning() const { return m_running; }
    u32 GetLiveCount() const { return m_liveCount; }
    void RemoveAllParticles();

    void SetVisible(bool visible);
    bool IsVisible() const;
    Model* GetModel() const;
    void SetShaderDescriptor(const ShaderDescriptor& descriptor);
    ShaderDescriptor* GetShaderDescriptor() const;
    void SetDepthSort(bool on);
    bool GetDepthSort() const;
    void SetColor(const Color& color);
    const Color& GetColor() const;

    ParticleEmitterParameters& GetParameters() { return m_parameters; }
    const ParticleEmitterParameters& GetParameters() const { return m_parameters; }
    const std::string& GetName() const { return m_name; }
    u32 GetCapacity() const { return m_capacity; }
    SpriteGroup* GetSpriteGroup() const { return m_spriteGroup; }
    const Particle& GetParticle(u32 index) const { return m_particles[index]; }
    f32 GetEmissionDebt() const { return m_emissionDebt; }

    // The cycle duration as used: at least MinCycleDuration.
    f32 GetCycleLength() const;

private:
    void MakeSpriteGroup(const ShaderDescriptor* descriptor, Camera* camera, bool deferTextures);
    void ResetState();
    void Step(f32 dt);
    void Emit(f32 dt);
    void Spawn(f32 lifetimeBase, f32 lifetimeSpread);
    void MoveParticles(f32 dt);

    std::string m_name;
    ParticleEmitterParameters m_parameters;
    SpriteGroup* m_spriteGroup = nullptr;
    bool m_groupRegistered = false; // with the sprite-group manager; otherwise owned here
    f32 m_time = 0.0f;
    bool m_looping = false;
    bool m_running = false;
    f32 m_emissionDebt = 0.0f;
    std::vector<i32> m_freeSlots; // top at the back
    u32 m_capacity = 0;
    std::vector<Particle> m_particles;
    u32 m_liveCount = 0;
    i32 m_lastKey = -1;
    Vector3 m_position;
    i32 m_emitterShape = ShapePoint;
    BoundingBox m_emissionBox = BoundingBox(Vector3(-0.5f), Vector3(0.5f));
};

} // namespace LumoraEngine

#pragma once

#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/ObjectManager.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class Camera;
class ParticleSystem;
class ShaderDescriptor;

// Owns the registered particle systems, updates them once per frame (before the sprite groups
// rebuild their quads) and hides watched one-shot systems once they have finished.
class ParticleSystemManager : public GlobalPointerHolder<ParticleSystemManager> {
public:
    ParticleSystemManager();
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;
    virtual ~ParticleSystemManager();

    // Every registered system's update, then the watch list: a watched system that is stopped with
    // no live particle is hidden and leaves the list.
    void Update();

    ParticleSystem* CloneParticleSystem(const ParticleSystem* system);
    // A file that cannot be read gives the generic self-made effect with that camera.
    ParticleSystem* LoadParticleSystem(const std::string& path, Camera* camera, bool deferTextures);
    ParticleSystem* CreateSelfMade(u32 capacity, const ShaderDescriptor* descriptor, Camera* camera,
                                   bool deferTextures);
    // A system this manager does not hold is left alone (not deleted).
    void DestroyParticleSystem(ParticleSystem* system);

    // The same systems, not registered: the caller owns them.
    ParticleSystem* CloneParticleSystemUnowned(const ParticleSystem* system);
    ParticleSystem* LoadParticleSystemUnowned(const std::string& path, Camera* camera, bool deferTextures);
    ParticleSystem* CreateSelfMadeUnowned(u32 capacity, const ShaderDescriptor* descriptor, Camera* camera,
                                          bool deferTextures);
    ParticleSystem* CreateSelfMadeUnowned(Camera* camera);

    // Time 0, running and visible, and watched until it has finished. Null is ignored. A system
    // leaves the list by itself when it is deleted, whoever owns it.
    void StartAndWatch(ParticleSystem* system);
    // Takes the system off the watch list (its destructor calls this).
    void StopWatching(const ParticleSystem* system);

    const std::vector<ParticleSystem*>& GetSystems() const { return m_systems.m_objects; }
    const std::vector<ParticleSystem*>& GetWatchList() const { return m_watchList; }

private:
    // Declared first so that it outlives the registry, whose systems leave it while being deleted.
    std::vector<ParticleSystem*> m_watchList;
    ObjectManager<ParticleSystem> m_systems;
};

} // namespace LumoraEngine

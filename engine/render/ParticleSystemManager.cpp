/*
 * Keeps a registry of owned particle systems and a watch list of started one-shot systems. Each
 * frame, Update runs every registered system, then hides and drops watched systems that have
 * stopped with no live particle. The Unowned factories only build a system, and the owned ones
 * build through them and then register the result. Watch entries are nulled on removal and
 * compacted only at the end of Update.
 */
#include "engine/render/ParticleSystemManager.h"

#include <algorithm>

#include "engine/core/Error.h"
#include "engine/render/ParticleSystem.h"

namespace LumoraEngine {

ParticleSystemManager::ParticleSystemManager() = default;

// The body runs before any member is destroyed, so systems that leave the watch list while the
// registry is torn down find it already empty.
ParticleSystemManager::~ParticleSystemManager() { m_watchList.clear(); }

void ParticleSystemManager::Update()
{
    // The loop indexes by position and rereads the size on each pass, so the registry can grow
    // while a system updates without breaking the walk. Null slots are skipped.
    for (std::size_t i = 0; i < m_systems.m_objects.size(); ++i) {
        if (ParticleSystem* system = m_systems.m_objects[i]) {
            system->Update();
        }
    }
    for (ParticleSystem*& watched : m_watchList) {
        // A system counts as finished only when it is both stopped and empty, so a stopped system
        // keeps showing its remaining particles until the last one dies.
        if (watched != nullptr && !watched->IsRunning() && watched->GetLiveCount() == 0) {
            watched->SetVisible(false);
            watched = nullptr;
        }
    }
    // Drops the entries nulled above, together with any nulled by StopWatching since the last
    // update.
    m_watchList.erase(std::remove(m_watchList.begin(), m_watchList.end(), nullptr), m_watchList.end());
}

ParticleSystem* ParticleSystemManager::CloneParticleSystem(const ParticleSystem* system)
{
    ParticleSystem* copy = CloneParticleSystemUnowned(system);
    m_systems.Add(copy);
    return copy;
}

ParticleSystem* ParticleSystemManager::LoadParticleSystem(const std::string& path, Camera* camera, bool deferTextures)
{
    ParticleSystem* system = LoadParticleSystemUnowned(path, camera, deferTextures);
    m_systems.Add(system);
    return system;
}

ParticleSystem* ParticleSystemManager::CreateSelfMade(u32 capacity, const ShaderDescriptor* descriptor,
                                                      Camera* camera, bool deferTextures)
{
    ParticleSystem* system = CreateSelfMadeUnowned(capacity, descriptor, camera, deferTextures);
    m_systems.Add(system);
    return system;
}

void ParticleSystemManager::DestroyParticleSystem(ParticleSystem* system)
{
    // Remove fails for a system that is not in the registry, and such a system is then neither
    // unwatched nor deleted.
    if (!m_systems.Remove(system)) {
        return;
    }
    StopWatching(system);
    delete system;
}

ParticleSystem* ParticleSystemManager::CloneParticleSystemUnowned(const ParticleSystem* system)
{
    return system != nullptr ? new ParticleSystem(*system) : nullptr;
}

ParticleSystem* ParticleSystemManager::LoadParticleSystemUnowned(const std::string& path, Camera* camera,
                                                                 bool deferTextures)
{
    // Only Error and its subclasses are caught, so any other exception reaches the caller.
    try {
        return ParticleSystem::Load(path, camera, deferTextures);
    } catch (const Error&) {
        // Already logged; a generic effect stands in for the broken one.
        return new ParticleSystem(camera);
    }
}

ParticleSystem* ParticleSystemManager::CreateSelfMadeUnowned(u32 capacity, const ShaderDescriptor* descriptor,
                                                             Camera* camera, bool deferTextures)
{
    return ParticleSystem::CreateSelfMade(capacity, descriptor, camera, deferTextures);
}

ParticleSystem* ParticleSystemManager::CreateSelfMadeUnowned(Camera* camera) { return new ParticleSystem(camera); }

void ParticleSystemManager::StartAndWatch(ParticleSystem* system)
{
    if (system == nullptr) {
        return;
    }
    system->SetTime(0.0f);
    system->SetRunning();
    system->SetVisible(true);
    // There is no duplicate check. A system started twice gets two entries, and both are cleared
    // together because every matching entry is nulled.
    m_watchList.push_back(system);
}

void ParticleSystemManager::StopWatching(const ParticleSystem* system)
{
    // Entries become null and are dropped at the end of the next update, so an update walking the
    // list never sees it shrink.
    for (ParticleSystem*& watched : m_watchList) {
        if (watched == system) {
            watched = nullptr;
        }
    }
}

} // namespace LumoraEngine

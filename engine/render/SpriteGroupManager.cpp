/*
 * Keeps the sprite groups in an ObjectManager registry and runs their per-frame rebuild. Create
 * and Clone build a group through their Unowned twins and then register it, so only registered
 * groups are reached by Update and deleted by DestroySpriteGroup.
 */
#include "engine/render/SpriteGroupManager.h"

#include "engine/render/SpriteGroup.h"

namespace LumoraEngine {

SpriteGroupManager::SpriteGroupManager() = default;

SpriteGroupManager::~SpriteGroupManager() = default;

void SpriteGroupManager::Update()
{
    // By index: the vector is the registry's own.
    for (std::size_t i = 0; i < m_groups.m_objects.size(); ++i) {
        // Empty entries in the registry are skipped.
        if (SpriteGroup* group = m_groups.m_objects[i]) {
            group->Update();
        }
    }
}

SpriteGroup* SpriteGroupManager::CreateSpriteGroup(u32 capacity, const ShaderDescriptor* descriptor, Camera* camera,
                                                   bool deferTextures)
{
    SpriteGroup* group = CreateSpriteGroupUnowned(capacity, descriptor, camera, deferTextures);
    // Registering is what lets Update rebuild the group and DestroySpriteGroup delete it.
    m_groups.Add(group);
    return group;
}

SpriteGroup* SpriteGroupManager::CloneSpriteGroup(const SpriteGroup* group)
{
    SpriteGroup* copy = CloneSpriteGroupUnowned(group);
    m_groups.Add(copy);
    return copy;
}

void SpriteGroupManager::DestroySpriteGroup(SpriteGroup* group)
{
    // Deletion depends on Remove finding the group, so an unowned group passed here is not
    // deleted.
    if (m_groups.Remove(group)) {
        delete group;
    }
}

SpriteGroup* SpriteGroupManager::CreateSpriteGroupUnowned(u32 capacity, const ShaderDescriptor* descriptor,
                                                          Camera* camera, bool deferTextures)
{
    return new SpriteGroup(capacity, descriptor, camera, deferTextures);
}

SpriteGroup* SpriteGroupManager::CloneSpriteGroupUnowned(const SpriteGroup* group)
{
    // A null source gives null and allocates nothing.
    return group != nullptr ? new SpriteGroup(*group) : nullptr;
}

} // namespace LumoraEngine

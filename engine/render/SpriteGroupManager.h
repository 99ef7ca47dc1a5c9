#pragma once

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/ObjectManager.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class Camera;
class ShaderDescriptor;
class SpriteGroup;

// Creates, clones, updates and destroys the sprite groups. Registered groups are rebuilt once per
// frame (after the particle systems) and deleted with the manager.
class SpriteGroupManager : public GlobalPointerHolder<SpriteGroupManager> {
public:
    SpriteGroupManager();
    SpriteGroupManager(const SpriteGroupManager&) = delete;
    SpriteGroupManager& operator=(const SpriteGroupManager&) = delete;
    virtual ~SpriteGroupManager();

    // SpriteGroup::Update on every registered group, in registration order.
    void Update();

    SpriteGroup* CreateSpriteGroup(u32 capacity, const ShaderDescriptor* descriptor, Camera* camera,
                                   bool deferTextures);
    SpriteGroup* CloneSpriteGroup(const SpriteGroup* group);
    // A group this manager does not hold is left alone (not deleted).
    void DestroySpriteGroup(SpriteGroup* group);

    // The same groups, not registered: the caller owns them.
    SpriteGroup* CreateSpriteGroupUnowned(u32 capacity, const ShaderDescriptor* descriptor, Camera* camera,
                                          bool deferTextures);
    SpriteGroup* CloneSpriteGroupUnowned(const SpriteGroup* group);

    u32 GetGroupCount() const { return static_cast<u32>(m_groups.m_objects.size()); }

private:
    ObjectManager<SpriteGroup> m_groups;
};

} // namespace LumoraEngine

#pragma once

#include <memory>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

class ShaderDescriptor;
class Texture2D;
class TextureManager;

// The textures of one material stage: one slot per frame file (the frame count for numbered frames,
// otherwise one), each holding one reference of the texture cache. Shared between shader stages by
// reference count; made and released only through the ShaderTexturesManager.
class ShaderTextures {
public:
    // lazy: slots fill at their first use and their textures are deferred. load false: the slots stay
    // empty until a texture is set from outside.
    ShaderTextures(TextureManager* textureManager, const ShaderDescriptor& description, i32 stageIndex, bool lazy,
                   i32 idleLimit, bool load);
    ShaderTextures(const ShaderTextures&) = delete;
    ShaderTextures& operator=(const ShaderTextures&) = delete;
    // Gives every slot's texture back to the cache.
    virtual ~ShaderTextures();

    // Binds the slot's texture (loading a lazy slot first) to a texture unit with its filter; false
    // when the slot holds no texture, in which case the unit is left without one.
    bool Bind(u32 unit, i32 slot, bool filtering);
    // The slot's texture, loading a lazy slot with its size read at once; null for an empty or
    // unknown slot.
    Texture2D* GetTexture(i32 slot);
    // Takes over one cache reference of the texture; the slot's previous texture is given back to the
    // cache. A slot outside the set gives the handed reference back at once.
    void SetTexture(Texture2D* texture, i32 slot);
    // Fills the slot from the cache with the frame's file and gives its texture (null for a slot
    // outside the set or without a cache).
    Texture2D* LoadFrame(i32 slot, bool skipSizeProbe);

    void AddRef() { ++m_refCount; }
    // Gives the count left.
    u32 RemoveRef() { return m_refCount == 0 ? 0 : --m_refCount; }
    u32 GetRefCount() const { return m_refCount; }

    u32 GetSlotCount() const { return static_cast<u32>(m_slots.size()); }
    i32 GetStageIndex() const { return m_stageIndex; }
    const ShaderDescriptor& GetDescription() const { return *m_description; }
    bool IsLazy() const { return m_lazy; }
    bool Loads() const { return m_load; }
    i32 GetIdleLimit() const { return m_idleLimit; }

private:
    bool IsSlot(i32 slot) const { return slot >= 0 && static_cast<size_t>(slot) < m_slots.size(); }
    void GiveBack(Texture2D* texture);

    TextureManager* m_textureManager;
    std::unique_ptr<ShaderDescriptor> m_description;
    i32 m_stageIndex;
    bool m_lazy;
    i32 m_idleLimit;
    bool m_load;
    bool m_mipMaps = false;
    std::vector<Texture2D*> m_slots;
    u32 m_refCount = 0;
};

// Hands out texture sets and deletes each with its last reference.
class ShaderTexturesManager {
public:
    explicit ShaderTexturesManager(TextureManager* textureManager) : m_textureManager(textureManager) {}
    ShaderTexturesManager(const ShaderTexturesManager&) = delete;
    ShaderTexturesManager& operator=(const ShaderTexturesManager&) = delete;
    virtual ~ShaderTexturesManager();

    // A new set holding one reference.
    ShaderTextures* Create(const ShaderDescriptor& description, i32 stageIndex, bool lazy, i32 idleLimit, bool load);
    // The set with one more reference.
    ShaderTextures* AddRef(ShaderTextures* textures);
    // One reference less; the last one deletes the set. Null is ignored.
    void Release(ShaderTextures* textures);

    TextureManager* GetTextureManager() const { return m_textureManager; }
    // Sets alive that came from this manager.
    u32 GetLiveCount() const { return m_liveCount; }

private:
    TextureManager* m_textureManager;
    u32 m_liveCount = 0;
};

} // namespace LumoraEngine

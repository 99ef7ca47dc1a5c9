#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

class Image;
class Texture2D;
struct VideoVariables;

// The texture cache: one counted texture per name, shared by every material naming it, with the
// device memory of its textures kept under a budget by freeing the device copies of textures that
// have idled (they are made again when next bound).
class TextureManager {
public:
    static constexpr u32 DefaultMemoryBudget = 0x10000000;

    TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
    // Deletes every cached texture.
    virtual ~TextureManager();

    // The cached texture of the name with one more reference (the pictures handed in are then
    // deleted), or a new texture made from the pictures. Null when no render system exists.
    Texture2D* CreateTexture(bool mipMaps, const std::string& name, Image* color, Image* alpha, bool deferred,
                             i32 idleLimit);
    // The cached texture of the name with one more reference, or a new one from the name's files.
    Texture2D* CreateTexture(bool mipMaps, const std::string& name, bool skipSizeProbe, bool deferred, i32 idleLimit);
    // One reference less; the last one deletes the texture. Null is ignored.
    void ReleaseTexture(Texture2D* texture);

    // Once a frame: trims to the budget, then counts an idle frame for every deferred or idle-limited
    // texture.
    void Update();

    void SetMemoryBudget(u32 bytes);
    u32 GetMemoryBudget() const { return m_memoryBudget; }
    u64 GetMemoryUsed() const;
    u32 GetTextureCount() const { return static_cast<u32>(m_textures.size()); }
    // Every cached texture in name order.
    void GetTextures(std::vector<Texture2D*>& out) const;

private:
    void TrimToBudget(u64 budget);
    // Frees the longest-idle releasable texture; gives the memory in use afterwards.
    u64 ReleaseLongestIdle();
    bool ShowMipMaps() const;

    VideoVariables* m_video = nullptr;
    u32 m_memoryBudget = DefaultMemoryBudget;
    // Names compare byte by byte.
    std::map<std::string, Texture2D*> m_textures;
};

} // namespace LumoraEngine

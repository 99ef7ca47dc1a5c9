/*
 * Caches Texture2D objects by name with reference counts and keeps their combined memory under a
 * budget. Both CreateTexture overloads either return a cached texture with one more reference or
 * ask the texture device to make one and record it under the name. ReleaseTexture deletes a
 * texture when its count reaches zero. Update runs once a frame: TrimToBudget first releases
 * textures that reached their idle limit, then the longest-idle ones until the sum fits, and only
 * after that are idle frames counted.
 */
#include "engine/render/TextureManager.h"

#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureDevice.h"

namespace LumoraEngine {

namespace {

void LogNoDevice(const std::string& name)
{
    if (MessageManager* log = MessageManager::Instance()) {
        log->LogError(L"Texture Manager: no render system to create '" + StringToWide(name) + L"'");
    }
}

} // namespace

TextureManager::TextureManager()
{
    if (Config* config = Config::Instance()) {
        m_video = config->GetVideoVariables();
    }
}

TextureManager::~TextureManager()
{
    for (auto& entry : m_textures) {
        delete entry.second;
    }
    m_textures.clear();
}

bool TextureManager::ShowMipMaps() const
{
    return m_video != nullptr && m_video->showMipMaps != nullptr && *m_video->showMipMaps;
}

Texture2D* TextureManager::CreateTexture(bool mipMaps, const std::string& name, Image* color, Image* alpha,
                                         bool deferred, i32 idleLimit)
{
    const auto found = m_textures.find(name);
    if (found != m_textures.end()) {
        // On a cache hit or a missing device the pictures are deleted here; otherwise they are
        // passed to the device call.
        delete color;
        delete alpha;
        found->second->AddRef();
        return found->second;
    }
    TextureDevice* device = GetTextureDevice();
    if (device == nullptr) {
        delete color;
        delete alpha;
        LogNoDevice(name);
        return nullptr;
    }
    Texture2D* texture = device->CreateTexture2DFromImages(name, color, alpha, mipMaps, deferred, idleLimit,
                                                           ShowMipMaps());
    // A null result from the device is not cached, so the next call with this name tries again.
    if (texture != nullptr) {
        m_textures[name] = texture;
    }
    return texture;
}

Texture2D* TextureManager::CreateTexture(bool mipMaps, const std::string& name, bool skipSizeProbe, bool deferred,
                                         i32 idleLimit)
{
    const auto found = m_textures.find(name);
    if (found != m_textures.end()) {
        found->second->AddRef();
        return found->second;
    }
    TextureDevice* device = GetTextureDevice();
    if (device == nullptr) {
        LogNoDevice(name);
        return nullptr;
    }
    Texture2D* texture = device->CreateTexture2D(name, mipMaps, skipSizeProbe, deferred, idleLimit, ShowMipMaps());
    if (texture != nullptr) {
        m_textures[name] = texture;
    }
    return texture;
}

void TextureManager::ReleaseTexture(Texture2D* texture)
{
    // Only the last reference removes and deletes the texture; earlier releases just decrement the
    // count.
    if (texture == nullptr || texture->RemoveRef() > 0) {
        return;
    }
    // Found by its name, or by itself when its name is not its key (a name cut to the texture's
    // name field).
    auto found = m_textures.find(texture->GetName());
    if (found == m_textures.end() || found->second != texture) {
        // This linear scan costs one pass over the cache and runs only when the name lookup misses
        // or finds a different texture.
        for (found = m_textures.begin(); found != m_textures.end() && found->second != texture; ++found) {
        }
    }
    if (found != m_textures.end()) {
        m_textures.erase(found);
        delete texture;
    }
}

void TextureManager::Update()
{
    // Trimming uses the idle counts from earlier frames, since counting comes after it.
    TrimToBudget(m_memoryBudget);
    for (auto& entry : m_textures) {
        Texture2D* texture = entry.second;
        if (texture->IsDeferred() || texture->GetIdleLimit() > 0) {
            texture->AddIdleFrame();
        }
    }
}

void TextureManager::TrimToBudget(u64 budget)
{
    for (auto& entry : m_textures) {
        Texture2D* texture = entry.second;
        // Idle-limited textures are released once their idle count reaches the limit, e.g. a limit
        // of 30 after 30 counted frames.
        if (texture->GetIdleLimit() > 0 && texture->GetIdleFrames() >= static_cast<u32>(texture->GetIdleLimit())) {
            texture->Release();
        }
    }
    u64 used = GetMemoryUsed();
    while (used > budget) {
        const u64 remaining = ReleaseLongestIdle();
        // Stops when nothing more could be released, so the loop ends even when the budget cannot
        // be met.
        if (remaining == used) {
            break;
        }
        used = remaining;
    }
}

u64 TextureManager::ReleaseLongestIdle()
{
    u64 sum = 0;
    Texture2D* candidate = nullptr;
    for (auto& entry : m_textures) {
        Texture2D* texture = entry.second;
        sum += texture->GetMemorySize();
        // Candidates are textures without an idle limit, or deferred ones, that have idled at
        // least one frame and still hold memory; on equal idle counts the first in name order is
        // kept.
        if ((texture->GetIdleLimit() == 0 || texture->IsDeferred()) && texture->GetIdleFrames() > 0 &&
            texture->GetMemorySize() > 0 &&
            (candidate == nullptr || texture->GetIdleFrames() > candidate->GetIdleFrames())) {
            candidate = texture;
        }
    }
    if (candidate != nullptr) {
        // The sum was taken before the release, so the candidate's size is subtracted here.
        sum -= candidate->GetMemorySize();
        candidate->Release();
    }
    return sum;
}

void TextureManager::SetMemoryBudget(u32 bytes)
{
    // The new budget takes effect at the next Update.
    m_memoryBudget = bytes;
    if (MessageManager* log = MessageManager::Instance()) {
        log->Log(L"GCache size = " + std::to_wstring(bytes));
    }
}

u64 TextureManager::GetMemoryUsed() const
{
    u64 sum = 0;
    for (const auto& entry : m_textures) {
        sum += entry.second->GetMemorySize();
    }
    return sum;
}

void TextureManager::GetTextures(std::vector<Texture2D*>& out) const
{
    out.clear();
    for (const auto& entry : m_textures) {
        out.push_back(entry.second);
    }
}

} // namespace LumoraEngine

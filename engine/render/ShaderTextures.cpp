/*
 * Holds the textures of one material stage as slots that each own one texture cache reference, and
 * hands the sets out by reference count. Slots are filled in the constructor when the set is
 * eager, or on first Bind or GetTexture when it is lazy. Every slot change goes through
 * SetTexture, which gives the replaced texture back. The manager deletes a set at its last
 * reference and counts the sets alive.
 */
#include "engine/render/ShaderTextures.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureManager.h"

namespace LumoraEngine {

ShaderTextures::ShaderTextures(TextureManager* textureManager, const ShaderDescriptor& description, i32 stageIndex,
                               bool lazy, i32 idleLimit, bool load)
    : m_textureManager(textureManager),
      m_description(std::make_unique<ShaderDescriptor>(description)),
      m_stageIndex(stageIndex),
      m_lazy(lazy),
      m_idleLimit(idleLimit),
      m_load(load)
{
    size_t slotCount = 0;
    // An out-of-range stage index leaves zero slots, so every slot call then gives null or false.
    // Numbered frames get one slot per frame, for example 8 slots for 8 frames and none for 0; any
    // other kind gets one slot.
    if (stageIndex >= 0 && static_cast<u32>(stageIndex) < m_description->GetStageCount()) {
        const ShaderTextureStage* stage = m_description->GetStage(static_cast<u32>(stageIndex));
        m_mipMaps = stage->mipMaps;
        slotCount = stage->kind == ShaderTextureStage::KindNumberedFrames ? stage->frameCount : 1;
    }
    m_slots.assign(slotCount, nullptr);
    if (load && !lazy) {
        for (size_t slot = 0; slot < m_slots.size(); ++slot) {
            LoadFrame(static_cast<i32>(slot), true);
        }
    }
}

ShaderTextures::~ShaderTextures()
{
    for (Texture2D*& texture : m_slots) {
        GiveBack(texture);
        texture = nullptr;
    }
}

void ShaderTextures::GiveBack(Texture2D* texture)
{
    if (texture != nullptr && m_textureManager != nullptr) {
        m_textureManager->ReleaseTexture(texture);
    }
}

Texture2D* ShaderTextures::LoadFrame(i32 slot, bool skipSizeProbe)
{
    if (!IsSlot(slot) || m_textureManager == nullptr) {
        return nullptr;
    }
    const std::string name = m_description->GetFrameFileName(static_cast<u32>(m_stageIndex), static_cast<u32>(slot));
    Texture2D* texture = m_textureManager->CreateTexture(m_mipMaps, name, skipSizeProbe, m_lazy, m_idleLimit);
    SetTexture(texture, slot);
    return texture;
}

bool ShaderTextures::Bind(u32 unit, i32 slot, bool filtering)
{
    Texture2D* texture = nullptr;
    if (IsSlot(slot)) {
        texture = m_slots[static_cast<size_t>(slot)];
        // Only a lazy, loading set fills an empty slot here; in an eager set an empty slot stays
        // empty.
        if (texture == nullptr && m_lazy && m_load) {
            texture = LoadFrame(slot, true);
        }
    }
    RenderSystem* renderer = RenderSystem::Instance();
    if (renderer != nullptr) {
        // The unit is set even to null, so a failed bind clears whatever texture the unit held
        // before.
        renderer->SetTexture(unit, texture);
    }
    if (texture == nullptr) {
        return false;
    }
    texture->MarkUsed();
    if (renderer != nullptr) {
        // Filtering off gives point sampling; otherwise a texture with mip maps gets mip-mapped
        // filtering and one without gets linear.
        const i32 filter = !filtering ? FilterPoint : texture->HasMipmaps() ? FilterMipmapped : FilterLinear;
        renderer->SetTextureFilter(unit, filter);
    }
    return true;
}

Texture2D* ShaderTextures::GetTexture(i32 slot)
{
    if (!IsSlot(slot)) {
        return nullptr;
    }
    Texture2D* texture = m_slots[static_cast<size_t>(slot)];
    if (texture == nullptr && m_lazy && m_load) {
        texture = LoadFrame(slot, false);
    }
    return texture;
}

void ShaderTextures::SetTexture(Texture2D* texture, i32 slot)
{
    if (!IsSlot(slot)) {
        // Giving the reference back keeps a hand-over to a nonexistent slot from holding a cache
        // reference forever.
        GiveBack(texture);
        return;
    }
    Texture2D*& held = m_slots[static_cast<size_t>(slot)];
    Texture2D* previous = held;
    held = texture;
    // The slot held one reference of its own; the new texture brought one, so the old one goes back
    // (for the same texture this leaves exactly the set's one reference).
    GiveBack(previous);
}

ShaderTexturesManager::~ShaderTexturesManager() = default;

ShaderTextures* ShaderTexturesManager::Create(const ShaderDescriptor& description, i32 stageIndex, bool lazy,
                                              i32 idleLimit, bool load)
{
    auto* textures = new ShaderTextures(m_textureManager, description, stageIndex, lazy, idleLimit, load);
    textures->AddRef();
    ++m_liveCount;
    return textures;
}

ShaderTextures* ShaderTexturesManager::AddRef(ShaderTextures* textures)
{
    if (textures != nullptr) {
        textures->AddRef();
    }
    return textures;
}

void ShaderTexturesManager::Release(ShaderTextures* textures)
{
    if (textures == nullptr) {
        return;
    }
    // RemoveRef gives 0 for a set already at zero as well, so such a Release deletes it too.
    if (textures->RemoveRef() == 0) {
        delete textures;
        --m_liveCount;
    }
}

} // namespace LumoraEngine

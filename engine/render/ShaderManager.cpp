/*
 * Turns material descriptions into shaders and lets shaders whose stages name the same files share
 * texture sets. Shared shaders are registered in a multimap under their key, and managed ones also
 * go into the update list that Update walks each frame. DestroyShader takes a shader out of both
 * before deleting it, and the destructor deletes whatever is still registered. The constructor
 * also builds the unregistered bad_texture shader.
 */
#include "engine/render/ShaderManager.h"

#include <unordered_set>

#include "engine/core/Error.h"
#include "engine/render/Image.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderTextures.h"
#include "engine/render/TextureManager.h"

namespace LumoraEngine {

namespace {

// Shaders under one key share texture sets only when the sets would be the same: the key holds frame
// counts and names only, so the slot layout (kind), the cells and the mip-map flag are compared here,
// and the stage count guards against names containing "%".
bool CanShareTextures(const ShaderDescriptor& a, const ShaderDescriptor& b)
{
    // Keys can collide across stage splits: stages 1/"a" and 2/"b" give 1%a2%b, and so does a
    // single stage 1/"a2%b".
    if (a.GetStageCount() != b.GetStageCount()) {
        return false;
    }
    for (u32 i = 0; i < a.GetStageCount(); ++i) {
        const ShaderTextureStage* x = a.GetStage(i);
        const ShaderTextureStage* y = b.GetStage(i);
        if (x->fileName != y->fileName || x->frameCount != y->frameCount || x->kind != y->kind ||
            x->columns != y->columns || x->rows != y->rows || x->mipMaps != y->mipMaps) {
            return false;
        }
    }
    return true;
}

} // namespace

ShaderManager::ShaderManager()
    : m_textureManager(std::make_unique<TextureManager>()),
      m_texturesManager(std::make_unique<ShaderTexturesManager>(m_textureManager.get()))
{
    ShaderDescriptor description;
    description.AddTexture("bad_texture", true, true);
    // ShareNone keeps the placeholder out of the sharing map and the update list, and noTextures
    // stops its set from loading a file named bad_texture. Its slot is filled below with a texture
    // made from the default image.
    m_badTexture = CreateShader(description, ShareNone, true, true, -1);

    auto* image = new Image();
    image->CreateDefault();
    Texture2D* texture = m_textureManager->CreateTexture(true, "bad_texture", image, nullptr, false, -1);
    m_badTexture->SetStageTexture(texture, 0, 0);
}

ShaderManager::~ShaderManager()
{
    DestroyShader(m_badTexture);
    m_badTexture = nullptr;

    // Every shader still registered, once, whether in the sharing map, the update list or both.
    std::unordered_set<Shader*> deleted;
    for (auto& entry : m_sharing) {
        if (deleted.insert(entry.second).second) {
            delete entry.second;
        }
    }
    for (Shader* shader : m_updateList.m_objects) {
        if (deleted.insert(shader).second) {
            delete shader;
        }
    }
    m_sharing.clear();
    m_updateList.m_objects.clear();

    // The texture manager goes last because the texture sets hold a raw pointer to it and give
    // their textures back through it.
    m_texturesManager.reset();
    m_textureManager.reset();
}

void ShaderManager::MakeShaderKey(const ShaderDescriptor& description, std::string& key)
{
    // Example: stages with frame counts 0 and 8 named rock.png and fire.png give
    // 0%rock.png8%fire.png. Reserving 255 only avoids regrowth for short keys.
    key.clear();
    key.reserve(255);
    for (u32 i = 0; i < description.GetStageCount(); ++i) {
        const ShaderTextureStage* stage = description.GetStage(i);
        key += std::to_string(stage->frameCount);
        key += '%';
        key += stage->fileName;
    }
}

void ShaderManager::Register(const std::string& key, Shader* shader, bool updated)
{
    m_sharing.emplace(key, shader);
    if (updated) {
        m_updateList.Add(shader);
    }
}

Shader* ShaderManager::CreateShader(const ShaderDescriptor& description, i32 mode, bool loadNow, bool noTextures,
                                    i32 idleLimit)
{
    const bool lazy = !loadNow;
    const bool load = !noTextures;
    // A stageless shader has nothing to share and stays unregistered whatever the mode;
    // DestroyShader skips the lookup for it likewise.
    if (description.GetStageCount() == 0) {
        return new Shader(description, m_texturesManager.get(), lazy, load, idleLimit);
    }
    if (mode != ShareManaged && mode != ShareUnmanaged) {
        auto* shader = new Shader(description, m_texturesManager.get(), lazy, load, idleLimit);
        shader->SetUnmanaged(true);
        return shader;
    }

    std::string key;
    MakeShaderKey(description, key);
    Shader* existing = nullptr;
    // The first compatible entry under the key, in insertion order, is reused. If none matches, a
    // new shader with new sets is registered beside the others under the same key.
    const auto range = m_sharing.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        if (CanShareTextures(*it->second, description)) {
            existing = it->second;
            break;
        }
    }
    Shader* shader = existing != nullptr ? new Shader(*existing, description)
                                         : new Shader(description, m_texturesManager.get(), lazy, load, idleLimit);
    // ShareUnmanaged shaders are still registered, so the destructor deletes them if the owner has
    // not.
    shader->SetUnmanaged(mode == ShareUnmanaged);
    Register(key, shader, mode == ShareManaged);
    return shader;
}

Shader* ShaderManager::CreateShaderCopy(const ShaderDescriptor* source)
{
    if (source == nullptr) {
        return nullptr;
    }
    Shader* shader = nullptr;
    // A Shader source is copy-constructed. A plain description gets eager, loading sets with idle
    // limit -1.
    if (const auto* original = dynamic_cast<const Shader*>(source)) {
        shader = new Shader(*original);
    } else {
        shader = new Shader(*source, m_texturesManager.get(), false, true, -1);
    }
    shader->SetUnmanaged(false);
    if (shader->GetStageCount() != 0) {
        std::string key;
        MakeShaderKey(*shader, key);
        Register(key, shader, true);
    }
    return shader;
}

Shader* ShaderManager::LoadShader(const std::string& path, i32 mode, bool loadNow, bool noTextures, i32 idleLimit)
{
    std::unique_ptr<ShaderDescriptor> description;
    try {
        description = std::make_unique<ShaderDescriptor>(path);
    } catch (const Error&) {
        // Already logged by the reader.
        description = std::make_unique<ShaderDescriptor>();
    }
    // A failed read reaches CreateShader with zero stages and so yields an unregistered empty
    // shader.
    return CreateShader(*description, mode, loadNow, noTextures, idleLimit);
}

void ShaderManager::DestroyShader(Shader* shader)
{
    if (shader == nullptr) {
        return;
    }
    if (shader->GetStageCount() != 0) {
        // Removal is tried whatever the flag says, so an owner that switched the flag leaves nothing
        // dangling behind.
        m_updateList.Remove(shader);
        std::string key;
        MakeShaderKey(*shader, key);
        // The search by key removes only this shader's entry, leaving other shaders under the same
        // key in place.
        bool erased = false;
        const auto range = m_sharing.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == shader) {
                m_sharing.erase(it);
                erased = true;
                break;
            }
        }
        if (!erased) {
            // A stage name or frame count changed after registration: find the entry by the shader.
            for (auto it = m_sharing.begin(); it != m_sharing.end(); ++it) {
                if (it->second == shader) {
                    m_sharing.erase(it);
                    break;
                }
            }
        }
    }
    delete shader;
}

void ShaderManager::Update()
{
    for (size_t i = 0; i < m_updateList.m_objects.size(); ++i) {
        m_updateList.m_objects[i]->Update();
    }
    m_textureManager->Update();
}

} // namespace LumoraEngine

#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/ObjectManager.h"
#include "engine/core/Types.h"
#include "engine/render/Shader.h"

namespace LumoraEngine {

class ShaderDescriptor;
class ShaderTexturesManager;
class TextureManager;

// The engine's materials: turns descriptions into shaders, lets shaders naming the same textures
// share one set of loaded textures, animates the managed shaders once a frame, owns the texture cache
// and keeps the built-in "bad_texture" material with the checkerboard placeholder.
class ShaderManager : public GlobalPointerHolder<ShaderManager> {
public:
    // Sharing modes of CreateShader.
    enum : i32 {
        ShareManaged = 0,   // textures shared by key; updated every frame
        ShareUnmanaged = 1, // textures shared by key; updated by the owner
        ShareNone = 2,      // own textures; updated by the owner (any other value alike)
    };

    ShaderManager();
    ShaderManager(const ShaderManager&) = delete;
    ShaderManager& operator=(const ShaderManager&) = delete;
    // Deletes every shader still registered, then the texture sets and the texture cache.
    virtual ~ShaderManager();

    // A new shader from the description (the caller keeps it). loadNow false: lazy texture sets;
    // noTextures: the sets load nothing; idleLimit goes to every texture they create (-1: never
    // released for idleness). Only a shader that does not share uses the last three.
    Shader* CreateShader(const ShaderDescriptor& description, i32 mode, bool loadNow, bool noTextures, i32 idleLimit);
    // A copy of a shader sharing its textures, registered and updated every frame. Given a plain
    // description, a new shader with textures of its own, registered the same way. Null for null.
    Shader* CreateShaderCopy(const ShaderDescriptor* source);
    // A shader from an LMSRF file; a file that cannot be read gives a shader without stages.
    Shader* LoadShader(const std::string& path, i32 mode, bool loadNow, bool noTextures, i32 idleLimit);
    // Unregisters and deletes a shader made by this manager. Null is ignored.
    void DestroyShader(Shader* shader);

    // Once a frame: animates the managed shaders, then updates the texture cache.
    void Update();

    TextureManager* GetTextureManager() const { return m_textureManager.get(); }
    ShaderTexturesManager* GetTexturesManager() const { return m_texturesManager.get(); }
    // Entries of the sharing map.
    u32 GetShaderCount() const { return static_cast<u32>(m_sharing.size()); }
    // Shaders updated every frame.
    u32 GetManagedShaderCount() const { return static_cast<u32>(m_updateList.m_objects.size()); }

    // The sharing key: per stage, its frame count in decimal, "%" and its file name.
    static void MakeShaderKey(const ShaderDescriptor& description, std::string& key);

private:
    void Register(const std::string& key, Shader* shader, bool updated);

    std::unique_ptr<TextureManager> m_textureManager;
    std::unique_ptr<ShaderTexturesManager> m_texturesManager;
    // Equal keys keep their order of insertion.
    std::multimap<std::string, Shader*> m_sharing;
    ObjectManager<Shader> m_updateList;
    Shader* m_badTexture = nullptr;
};

} // namespace LumoraEngine

/*
 * Helpers that give a scene effect a GUI window showing one texture. Windows are made and
 * destroyed through the GUI manager and start with a shared default material; SetEffectTexture
 * turns an image into a named texture and gives the window a material holding it. The getters
 * reach back from the window to that texture and its image, so an effect can edit the pixels and
 * push them again with RefreshEffectTexture.
 */
#include "scene/SceneEffectTexture.h"

#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Image.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureImage.h"
#include "engine/render/TextureManager.h"

using namespace LumoraEngine;

namespace SceneTools {

namespace {

const ShaderDescriptor& DefaultMaterial()
{
    // Built once on first use and shared by every window these helpers create.
    static const ShaderDescriptor material;
    return material;
}

} // namespace

bool IsEffectLayerHidden(const GUIWindow* layerWindow)
{
    // A missing window, or a total alpha below 0.0001 (e.g. a layer faded to 0.00005), counts as
    // hidden.
    return layerWindow == nullptr || layerWindow->GetTotalAlpha() < 0.0001f;
}

GUIWindow* CreateEffectWindow(GUIWindow* parent, const Vector2& size)
{
    GUIManager* gui = GUIManager::Instance();
    if (gui == nullptr) {
        return nullptr;
    }
    GUIWindow* window = gui->CreateWindow(Vector2(0.0f, 0.0f), size, nullptr, &DefaultMaterial(), parent);
    if (window != nullptr) {
        window->SetVisible(true);
    }
    return window;
}

// Takes the pointer by reference and nulls it even without a GUI manager, so a second call finds
// null and does nothing.
void DestroyEffectWindow(GUIWindow*& window)
{
    if (window != nullptr) {
        if (GUIManager* gui = GUIManager::Instance()) {
            gui->DestroyWindow(window);
        }
        window = nullptr;
    }
}

bool SetEffectTexture(GUIWindow* window, const std::string& name, Image* picture)
{
    ShaderManager* shaders = ShaderManager::Instance();
    if (window == nullptr || shaders == nullptr || shaders->GetTextureManager() == nullptr) {
        // On this early failure path the picture is deleted here.
        delete picture;
        return false;
    }
    TextureManager* textures = shaders->GetTextureManager();
    Texture2D* texture = textures->CreateTexture(false, name, picture, nullptr, false, -1);
    if (texture == nullptr) {
        return false;
    }
    ShaderDescriptor material;
    material.AddTexture(name, false, true);
    window->SetShader(material);
    // The window's material holds the texture now; the effect lets its own hold go.
    textures->ReleaseTexture(texture);
    return true;
}

Texture2D* GetEffectTexture(const GUIWindow* window)
{
    Shader* shader = window != nullptr ? window->GetShaderDescriptor() : nullptr;
    // Stage 0, texture 0: the single texture SetEffectTexture adds to the window's material.
    return shader != nullptr ? shader->GetStageTexture(0, 0) : nullptr;
}

Image* GetEffectPicture(const GUIWindow* window)
{
    Texture2D* texture = GetEffectTexture(window);
    TextureImage* image = texture != nullptr ? texture->GetTextureImage() : nullptr;
    return image != nullptr ? image->GetImage(0) : nullptr;
}

void RefreshEffectTexture(const GUIWindow* window)
{
    Texture2D* texture = GetEffectTexture(window);
    if (texture == nullptr) {
        return;
    }
    if (TextureImage* image = texture->GetTextureImage()) {
        // The image's mipmaps are rebuilt before the upload; a texture without an image is
        // uploaded as it is.
        image->BuildMipmaps();
    }
    texture->Upload();
}

} // namespace SceneTools

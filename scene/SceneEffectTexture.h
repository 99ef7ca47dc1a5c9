#pragma once

#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIWindow;
class Image;
class Texture2D;
} // namespace LumoraEngine

namespace SceneTools {

// The window and texture work the screen effects share.

// True when the layer window is gone or its total alpha is below 0.0001: the effect releases itself.
bool IsEffectLayerHidden(const LumoraEngine::GUIWindow* layerWindow);
// A visible window at (0, 0) under the parent, of the size, made with the shared default material.
LumoraEngine::GUIWindow* CreateEffectWindow(LumoraEngine::GUIWindow* parent, const LumoraEngine::Vector2& size);
// Destroys the window through the GUI manager and forgets it.
void DestroyEffectWindow(LumoraEngine::GUIWindow*& window);
// The picture becomes the texture of the name (the cache owns it from now on and deletes it when it
// already holds a texture of that name), stage 0 of the window's material; the window keeps the only
// hold on the texture. False when no texture could be made.
bool SetEffectTexture(LumoraEngine::GUIWindow* window, const std::string& name, LumoraEngine::Image* picture);
// The texture in stage 0 of the window's material, or null.
LumoraEngine::Texture2D* GetEffectTexture(const LumoraEngine::GUIWindow* window);
// Level 0 of that texture's picture, or null (a texture made from files keeps none after upload).
LumoraEngine::Image* GetEffectPicture(const LumoraEngine::GUIWindow* window);
// Mipmaps rebuilt and the device copy refreshed from the picture.
void RefreshEffectTexture(const LumoraEngine::GUIWindow* window);

} // namespace SceneTools

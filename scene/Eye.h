#pragma once

#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "scene/SceneEffectBase.h"

namespace LumoraEngine {
class GUIWindow;
} // namespace LumoraEngine

namespace GameTools {
class DataKeeper;
} // namespace GameTools

namespace SceneTools {

class SceneLayer;

// An image (a pupil) that moves on a circle around its layer's origin towards the cursor.
class Eye : public SceneEffectBase {
public:
    static constexpr LumoraEngine::f32 kDefaultRadius = 10.0f;

    // "image" (required: fatal when missing or empty) and "radius".
    Eye(SceneLayer* layer, GameTools::DataKeeper* dataKeeper);
    ~Eye() override;

    void Update(bool paused) override;
    // Image, window and texture, once; an image that does not load is fatal.
    void Init();
    // The window goes; the image belongs to its texture.
    void Release();

    bool IsReady() const { return m_ready; }
    LumoraEngine::GUIWindow* GetWindow() const { return m_window; }
    LumoraEngine::f32 GetRadius() const { return m_radius; }
    const LumoraEngine::Vector2& GetBasePosition() const { return m_basePosition; }

private:
    LumoraEngine::GUIWindow* m_window = nullptr;
    LumoraEngine::GUIWindow* m_layerWindow = nullptr;
    GameTools::DataKeeper* m_dataKeeper = nullptr;
    bool m_ready = false;
    std::string m_imageName;
    // The image's size, kept: the texture cache may delete the image itself once it is handed over.
    LumoraEngine::u32 m_imageWidth = 0;
    LumoraEngine::u32 m_imageHeight = 0;
    LumoraEngine::Vector2 m_basePosition;
    LumoraEngine::f32 m_radius = kDefaultRadius;
};

} // namespace SceneTools

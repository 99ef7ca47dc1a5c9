#pragma once

#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "scene/SceneEffectBase.h"

namespace LumoraEngine {
class GUIWindow;
class Image;
} // namespace LumoraEngine

namespace GameTools {
class DataKeeper;
} // namespace GameTools

namespace SceneTools {

class SceneLayer;
class SceneVariableManager;

// The blur effect of a layer ("effect"="blur"): on request ("_blur_capture") it takes the picture the
// game window shows, scales it to 512 x 256, blurs it and shows it over the visible view in a window
// under the layer's window; "_blur_active" becomes "1" once the picture is there, "_blur_radius"
// changes the strength. Scenes use it as a blurred backdrop behind pop-ups.
class GaussianBlur : public SceneEffectBase {
public:
    static constexpr LumoraEngine::u32 kTextureWidth = 512;
    static constexpr LumoraEngine::u32 kTextureHeight = 256;
    static constexpr LumoraEngine::i32 kDefaultRadius = 16;
    // The largest radius: the weighted sums of 8-bit channels, 255 x (r + 1)^2, still fit 31 bits.
    static constexpr LumoraEngine::i32 kMaxRadius = 2900;
    static const char* const kTextureName;

    // Reads "radius" and binds the three variables; nothing is created yet.
    GaussianBlur(SceneLayer* layer, GameTools::DataKeeper* dataKeeper, SceneVariableManager* variables);
    ~GaussianBlur() override;

    void Update(bool paused) override;
    // Window and transparent texture, once.
    void Init();
    // Capture image and window go, "_blur_active" is emptied.
    void Release();
    // The window's picture at its client size (32 bits, R, G, B, A, rows bottom-up). False (logged)
    // when there is no picture to take; the image is then left as it was.
    static bool CaptureScreen(LumoraEngine::Image& image);
    // Stack blur of a 32-bit image: each channel becomes the average over the (2r + 1)^2 neighbourhood
    // weighted by (r + 1 - |dx|)(r + 1 - |dy|), edges repeated; alpha becomes 255. A radius below 1
    // leaves the image as it is, one above kMaxRadius counts as kMaxRadius.
    static void StackBlur(LumoraEngine::Image& image, LumoraEngine::i32 radius);
    // A radius text read as a base-10 integer ("" and text that is no number give 0), held to
    // 0..kMaxRadius.
    static LumoraEngine::i32 ParseRadius(const std::string& text);

    bool IsReady() const { return m_ready; }
    LumoraEngine::i32 GetRadius() const { return m_radius; }
    LumoraEngine::GUIWindow* GetWindow() const { return m_window; }

private:
    void Capture();

    bool m_ready = false;
    LumoraEngine::GUIWindow* m_window = nullptr;
    LumoraEngine::GUIWindow* m_layerWindow = nullptr;
    SceneVariableManager* m_variables = nullptr;
    std::string* m_captureRequest = nullptr;
    std::string* m_radiusRequest = nullptr;
    std::string* m_active = nullptr;
    std::unique_ptr<LumoraEngine::Image> m_captureImage;
    LumoraEngine::i32 m_radius = kDefaultRadius;
};

} // namespace SceneTools

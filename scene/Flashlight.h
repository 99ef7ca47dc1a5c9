#pragma once

#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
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

// Darkens or covers the scene with a back image and cuts a see-through hole into it: around the
// cursor ("orpheuseye", "night") or around a point that scene variables set ("hole", "static_eye").
// The hole's shape is an 8-bit hole image, or for "hole" a round mask of a radius scripts can change
// ("_flashlight_radius").
class Flashlight : public SceneEffectBase {
public:
    enum Mode : LumoraEngine::i32 { ModeOrpheusEye = 0, ModeNight = 1, ModeHole = 2, ModeStaticEye = 3 };
    static constexpr LumoraEngine::f32 kDefaultRadius = 127.0f;
    // The largest radius: the mask's side stays at most 4096.
    static constexpr LumoraEngine::f32 kMaxRadius = 2048.0f;

    // Reads "back_image", "hole_image" and (mode "hole") "radius", binds the three variables.
    Flashlight(Mode mode, SceneLayer* layer, GameTools::DataKeeper* dataKeeper, SceneVariableManager* variables);
    ~Flashlight() override;

    void Update(bool paused) override;
    // Images, window and texture, once; a missing image file is fatal.
    void Init();
    // Images and window go; variables, radius and hole centre stay.
    void Release();
    // Held to 0..kMaxRadius (not a number: 0); marks the radius changed when it differs.
    void SetRadius(LumoraEngine::f32 radius);
    // The round hole image of the radius: side NextPowerOfTwo(2 x radius), 0 at the centre, growing
    // with the square of the distance, 255 from the radius out.
    void BuildHoleMask();

    Mode GetMode() const { return m_mode; }
    bool IsReady() const { return m_ready; }
    LumoraEngine::f32 GetRadius() const { return m_radius; }
    const LumoraEngine::Vector2& GetHoleCentre() const { return m_holeCentre; }
    const LumoraEngine::Image* GetHoleImage() const { return m_holeImage.get(); }
    const LumoraEngine::Image* GetBackImage() const { return m_backImage.get(); }
    LumoraEngine::GUIWindow* GetWindow() const { return m_window; }
    const std::string& GetBackImageName() const { return m_backImageName; }

private:
    void CutHole(LumoraEngine::Image& target) const;

    Mode m_mode = ModeOrpheusEye;
    std::string m_backImageName;
    std::string m_holeImageName;
    bool m_ready = false;
    std::unique_ptr<LumoraEngine::Image> m_backImage;
    std::unique_ptr<LumoraEngine::Image> m_holeImage;
    LumoraEngine::GUIWindow* m_window = nullptr;
    LumoraEngine::GUIWindow* m_layerWindow = nullptr;
    SceneVariableManager* m_variables = nullptr;
    std::string* m_radiusRequest = nullptr;
    std::string* m_positionRequest = nullptr;
    std::string* m_holePositionRequest = nullptr;
    LumoraEngine::f32 m_radius = kDefaultRadius;
    LumoraEngine::Vector2 m_holeCentre;
    bool m_radiusChanged = false;
};

} // namespace SceneTools

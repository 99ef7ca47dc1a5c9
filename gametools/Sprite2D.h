#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class AnimationControl;
class BoundingBox;
class GUIWindow;
class Model;
class ModelClipper;
class Shader;
class ShaderDescriptor;
} // namespace LumoraEngine

namespace GameTools {

class DataKeeper;
class TexturePack;
class VideoPlayer;
struct TexturePackFrame;
struct TexturePackLayer;
template <class T>
class XMLNode;

// The kind of GUI control that shows a sprite (the scene system numbers its element kinds alike).
enum SpriteType : LumoraEngine::i32 {
    SpriteWindow = 0,
    SpriteButton = 1,
    SpriteCheckBox = 2,
    SpriteSlider = 3,
    SpriteScrollArea = 4,
    SpriteTextLabel = 5,
    SpriteEditBox = 6,
};

// The GUI sound groups a button, check box or edit box sprite plays.
struct SpriteGUISoundNames {
    std::string buttonClick = "gui_default_button_click";
    std::string buttonSelect = "gui_default_button_select";
    std::string editBoxPrint = "gui_default_edit_box_print";
};

// Everything a sprite is built from; read from a sprite description element or filled by the caller.
struct SpriteDescription {
    SpriteType type = SpriteWindow;
    const LumoraEngine::Model* model = nullptr;
    const LumoraEngine::ShaderDescriptor* material = nullptr;
    TexturePack* texturePack = nullptr;
    std::string layerName;
    std::string videoFile; // a video, or the still image under an alpha video
    std::string alphaVideoFile;
    std::string alphaMaskFile;
    std::string soundName;
    std::string movementFile;
    bool positionGiven = false;
    LumoraEngine::Vector2 position;
    LumoraEngine::Vector2 scale = LumoraEngine::Vector2(1.0f, 1.0f);
    LumoraEngine::Vector2 size;
    LumoraEngine::Vector2 uvScale = LumoraEngine::Vector2(1.0f, 1.0f);
    bool mirrorU = false; // left-right
    bool mirrorV = false; // top-bottom
    bool blendingOff = false;
    bool filteringOff = false;
    LumoraEngine::i32 blendSource = 4;
    LumoraEngine::i32 blendDestination = 5;
    SpriteGUISoundNames sounds;
    LumoraEngine::i32 uvQuarterTurns = 0; // the sign gives the direction
    std::string name;

    // Fills the description from a sprite description element (resources from the keeper, which may
    // be none). Movement, video and pack fields as the element names them.
    void Read(DataKeeper* keeper, const XMLNode<char>& element);
};

// The visible object of the game layers: one GUI control plus a description read from XML,
// texture-pack frame animation with a per-pixel hit test, a movement track, a video, rotation about a
// pivot, mirrored and turned texture coordinates, colour, blend settings and clipping. Every sprite
// registers with the sprite manager while it lives; the manager animates and updates it every frame.
class Sprite2D {
public:
    // From a sprite description element (none: a plain window at [0, 0] of size [0, 0]); the
    // element's "color", "alpha", "enabled", "click_priority", "blend_mode", "blend_factor_src",
    // "blend_factor_dst" and "clip" are applied after building. Throws Error when the movement file
    // is bad; an unknown blend mode or factor name is fatal.
    Sprite2D(DataKeeper* keeper, const XMLNode<char>* element);
    // A model sprite: a window; its size is the scale, then scaled again by it.
    Sprite2D(const LumoraEngine::Model* model, const LumoraEngine::ShaderDescriptor* material,
             const LumoraEngine::Vector2& position,
             const LumoraEngine::Vector2& scale = LumoraEngine::Vector2(1.0f, 1.0f));
    // A material sprite (size [-1, -1]: the first texture's pixel size).
    Sprite2D(const LumoraEngine::ShaderDescriptor* material, const LumoraEngine::Vector2& position,
             const LumoraEngine::Vector2& size, const LumoraEngine::Vector2& uvScale);
    // A texture-pack sprite placed at its first frame's offset, or with that frame at the position.
    Sprite2D(TexturePack* pack, const std::string& layer);
    Sprite2D(TexturePack* pack, const std::string& layer, const LumoraEngine::Vector2& position);
    // A plain window.
    Sprite2D(const LumoraEngine::Vector2& position, const LumoraEngine::Vector2& size);
    explicit Sprite2D(const SpriteDescription& description);
    Sprite2D();
    Sprite2D(const Sprite2D&) = delete;
    Sprite2D& operator=(const Sprite2D&) = delete;
    // Destroys the control through the GUI manager by type (a video sprite's player owns its window)
    // and leaves the sprite manager.
    virtual ~Sprite2D();

    // Blend factor names ("zero" 0 ... "one_minus_src_color" 10) to the render system's numbers; -1
    // for any other text.
    static LumoraEngine::i32 ParseBlendFactor(const std::string& name);

    // Creates the control of the sprite's type without a parent; an unknown type is logged and gives a
    // window.
    LumoraEngine::GUIWindow* CreateGUIControl(const LumoraEngine::Vector2& position, const LumoraEngine::Vector2& size,
                                              const LumoraEngine::Model* model,
                                              const LumoraEngine::ShaderDescriptor* material,
                                              const SpriteGUISoundNames& sounds);

    LumoraEngine::GUIWindow* GetWindow() const { return m_control; }
    VideoPlayer* GetVideoPlayer() const { return m_video.get(); }
    void SetVisible(bool visible);
    bool IsVisible() const;
    // Another sprite's control (none detaches) or any GUI window becomes the parent.
    void SetParent(Sprite2D* parent);
    void SetParentWindow(LumoraEngine::GUIWindow* parent);
    LumoraEngine::GUIWindow* GetParentWindow() const;
    void SetDepth(LumoraEngine::i32 layer);
    LumoraEngine::i32 GetDepth() const;

    // Texture-pack sprites keep a pack base, track sprites a track base; others are their control.
    void SetPosition(const LumoraEngine::Vector2& position);
    LumoraEngine::Vector2 GetPosition() const;
    LumoraEngine::Vector2 GetAbsolutePosition() const;
    void SetAbsolutePosition(const LumoraEngine::Vector2& position);
    LumoraEngine::Vector2 GetSize() const;
    // The control's size follows the scale; the unscaled size is kept, so a scale back from 0
    // restores it.
    void SetScale(const LumoraEngine::Vector2& scale);
    const LumoraEngine::Vector2& GetScale() const { return m_scale; }

    void SetColor(const LumoraEngine::Color& color);
    const LumoraEngine::Color& GetColor() const { return m_color; }
    void SetAlpha(LumoraEngine::f32 alpha);
    LumoraEngine::f32 GetAlpha() const { return m_color.a; }
    // Alpha + delta clamped to [0, 1]; answers the new alpha.
    LumoraEngine::f32 ChangeAlpha(LumoraEngine::f32 delta);

    // The shared material of the description, or a private copy; the frame animation becomes the new
    // material's first stage animation.
    void SetShader(const LumoraEngine::ShaderDescriptor& material);
    void SetShaderCopy(const LumoraEngine::ShaderDescriptor& material);

    bool IsHovered() const;
    // Inside the control and, for a texture-pack sprite, on an opaque pixel of the current frame.
    bool HitTest(const LumoraEngine::Vector2& point) const;
    // The current frame's mask at a GUI point; true without a pack or a mask.
    bool IsPixelOpaque(const LumoraEngine::Vector2& point) const;

    // Mirror left-right / top-bottom; each call toggles.
    void FlipU();
    void FlipV();
    bool IsMirroredU() const { return m_mirrorU; }
    bool IsMirroredV() const { return m_mirrorV; }
    // A quarter turn of the texture coordinates; true turns clockwise.
    void RotateUV(bool clockwise);

    // Rotation about half the size, or about a pivot relative to the position; the angle is kept in
    // [0, 360) and rotation is off near 0.
    void SetRotation(LumoraEngine::f32 degrees);
    void SetRotationAbout(LumoraEngine::f32 degrees, const LumoraEngine::Vector2& pivot);
    LumoraEngine::f32 GetRotation() const { return m_angle; }
    const LumoraEngine::Vector2& GetRotationPivot() const { return m_pivot; }
    bool IsRotationOn() const { return m_rotationOn; }
    // The control's transform from position, pivot, angle and size (on only while rotated).
    void UpdateTransform();

    LumoraEngine::AnimationControl* GetTextureAnimationControl() const { return m_frameAnimation; }
    LumoraEngine::AnimationControl* GetModelAnimationControl() const { return m_modelAnimation; }

    // Per frame, from the sprite manager: the frame animation and the hover flag of texture-pack
    // sprites; then, while the alpha is not 0, frames, track, video and the blend and filter switches.
    void UpdateAnimationFrame();
    void Update();
    void ApplyTexturePackFrame();
    void ApplyMovementFrame();

    // Clips the control to its own rectangle (the "clip" attribute).
    void SetClipToOwnRectangle();

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    SpriteType GetType() const { return m_type; }
    TexturePack* GetTexturePack() const { return m_pack; }
    const std::string& GetLayerName() const { return m_layerName; }
    const TexturePackLayer* GetLayer() const { return m_layer; }
    const LumoraEngine::Vector2& GetPackBase() const { return m_packBase; }
    const LumoraEngine::Vector2& GetTrackBase() const { return m_trackBase; }
    const std::vector<LumoraEngine::Vector2>& GetTrackPositions() const { return m_trackPositions; }
    const std::vector<LumoraEngine::Vector2>& GetTrackSizes() const { return m_trackSizes; }
    LumoraEngine::ModelClipper* GetClipper() const { return m_clipper.get(); }
    bool IsBlendingOff() const { return m_blendingOff; }
    bool IsFilteringOff() const { return m_filteringOff; }
    void SetBlendingOff(bool off) { m_blendingOff = off; }
    void SetFilteringOff(bool off) { m_filteringOff = off; }
    LumoraEngine::i32 GetBlendSource() const { return m_blendSource; }
    LumoraEngine::i32 GetBlendDestination() const { return m_blendDestination; }
    // Stores the pair and writes it into the control's material.
    void SetBlendFactors(LumoraEngine::i32 source, LumoraEngine::i32 destination);

private:
    void Init(const SpriteDescription& description);
    // Init, undone again when it throws.
    void Build(const SpriteDescription& description);
    void ApplyElementAttributes(const XMLNode<char>& element);
    void ReadMovementFile(const std::string& file, const LumoraEngine::Vector2& base);
    // The destruction steps; safe to run on a half-built sprite.
    void Release();
    const TexturePackFrame* CurrentFrame() const;
    LumoraEngine::Shader* ControlShader() const;
    // The control is a button or a check box.
    bool IsButtonControl() const;
    // Hands the own texture-pack animation to a button control as its frame animation (or takes it
    // back when another animation selects the frame).
    void LinkButtonFrames();
    // The control's rectangle in GUI space, at z 0.
    LumoraEngine::BoundingBox OwnRectangle() const;

    std::string m_name;
    SpriteType m_type = SpriteWindow;
    LumoraEngine::GUIWindow* m_control = nullptr;
    bool m_rotationOn = false;
    LumoraEngine::f32 m_angle = 0.0f;
    LumoraEngine::Vector2 m_pivot;
    std::unique_ptr<LumoraEngine::ModelClipper> m_clipper;
    bool m_mirrorU = false;
    bool m_mirrorV = false;
    TexturePack* m_pack = nullptr;
    std::string m_layerName;
    const TexturePackLayer* m_layer = nullptr;
    LumoraEngine::i32 m_lastFrame = -1;
    LumoraEngine::Vector2 m_packBase;
    LumoraEngine::Vector2 m_scale = LumoraEngine::Vector2(1.0f, 1.0f);
    // The control's size at scale 1, per component; kept while a scale component is 0.
    LumoraEngine::Vector2 m_unscaledSize;
    LumoraEngine::Color m_color = LumoraEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    std::unique_ptr<VideoPlayer> m_video;
    std::vector<LumoraEngine::Vector2> m_trackPositions;
    std::vector<LumoraEngine::Vector2> m_trackSizes;
    LumoraEngine::Vector2 m_trackBase;
    bool m_blendingOff = false;
    bool m_filteringOff = false;
    LumoraEngine::i32 m_blendSource = 4;
    LumoraEngine::i32 m_blendDestination = 5;
    std::unique_ptr<LumoraEngine::AnimationControl> m_ownAnimation; // texture-pack sprites
    LumoraEngine::AnimationControl* m_frameAnimation = nullptr;
    LumoraEngine::AnimationControl* m_modelAnimation = nullptr;
    bool m_registered = false;
};

} // namespace GameTools

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "gametools/xml/XMLNode.h"

namespace LumoraEngine {
class Camera;
class GUIWindow;
} // namespace LumoraEngine

namespace GameTools {
class DataKeeper;
class Sprite2D;
} // namespace GameTools

namespace SceneTools {

class SceneAnimation;
class SceneAnimationContainer;
class SceneAnimationDescription;
class SceneEventManager;
class SceneLayerContainer;
class SceneLayerState;
class SceneVariableManager;
struct SceneAnimationContext;

// One element of a scene's "layers" section: a named, nestable picture element with its place in
// the layer tree, its cursor, snapping against its parent, a centred row of its children, an
// optional external selection area and the animations it plays.
//
// The layer is shown by its sprite (CreateSprite), or by a GUI window made elsewhere (SetWindow);
// every placement, hover and hit question goes through it. A layer without either answers as
// hidden, not hovered and not hit.
class SceneLayer {
public:
    // Snap modes: 0 none, 1 left / top, 2 right / bottom, 3 and 4 the same against the GUI view,
    // 5 centre.
    enum Snap : LumoraEngine::i32 {
        SnapNone = 0,
        SnapLeft = 1,
        SnapRight = 2,
        SnapLeftAbsolute = 3,
        SnapRightAbsolute = 4,
        SnapCenter = 5,
        SnapTop = 1,
        SnapBottom = 2,
        SnapTopAbsolute = 3,
        SnapBottomAbsolute = 4,
    };
    enum ClickOffsetType : LumoraEngine::i32 { ClickCenter = 0, ClickBottomLeft = 1 };

    // Reads the layer's attributes (a bad snap word is fatal) and joins the parent's children.
    SceneLayer(const std::string& fullPath, GameTools::XMLNode<char>* element, GameTools::DataKeeper* dataKeeper,
               LumoraEngine::GUIWindow* parentWindow, SceneLayer* parent, LumoraEngine::i32 order);
    virtual ~SceneLayer();
    SceneLayer(const SceneLayer&) = delete;
    SceneLayer& operator=(const SceneLayer&) = delete;

    static LumoraEngine::i32 ParseHSnap(const std::string& word);
    static LumoraEngine::i32 ParseVSnap(const std::string& word);

    // The window that shows the layer: attached under the parent layer's window (else the parent
    // window), its GUI layer set to the order, and shown.
    // Replaces the sprite, when the layer has one.
    void SetWindow(LumoraEngine::GUIWindow* window);
    LumoraEngine::GUIWindow* GetWindow() const { return m_window; }
    // The layer's sprite from its element, named after the full path, attached under the parent
    // layer's sprite window (else the parent window), its depth the order, shown. Owned.
    void CreateSprite();
    GameTools::Sprite2D* GetSprite() const { return m_sprite.get(); }
    // The control type of the layer's window: 0 window, 1 button, 2 check box, 3 slider, 4 scroll
    // area, 5 text label, 6 edit box; -1 without a window.
    LumoraEngine::i32 GetControlType() const;
    // The layer's sub-animations (after the windows of all layers exist, so that control kinds find
    // the layers they name).
    void CreateAnimation(const SceneAnimationContext& context);
    SceneAnimation* GetAnimation() const { return m_animation.get(); }
    void SetVariableManager(SceneVariableManager* manager);
    // The scene's "maps" element (or null): every entry of every map named in "maps" subscribes this
    // layer to its event (created when absent) with its animation. Missing maps or animations and
    // entries without "event" or "animation" are fatal.
    void SubscribeToMaps(GameTools::XMLNode<char>* maps, SceneEventManager& events,
                         const SceneAnimationContainer& animations);
    // "external_selection": the layer it names, relative to this one, lends its window as this
    // layer's hover and hit area; not found is fatal.
    void SetExternalSelection(SceneLayerContainer& container);

    // Layer time, the animation, row layout of the children, snapping (errors are fatal at the
    // first update).
    void Update();
    void SetPaused(bool paused);
    // Changes the layer's sub-animations by the description at the current layer time and shows the
    // layer.
    void PlayAnimation(SceneAnimationDescription* animation, LumoraEngine::f32 timeValue,
                       LumoraEngine::f32 startDelay, bool instant);
    // Whether one of the description's sub-animations plays / all of them have just completed (an
    // empty description: not playing, complete). Kinds the layer does not have take no part.
    bool IsAnimationPlaying(SceneAnimationDescription* animation) const;
    bool IsAnimationComplete(SceneAnimationDescription* animation) const;
    // The answers of the sub-animation of that kind; fatal when the layer has none.
    bool IsSubAnimationPlaying(LumoraEngine::i32 typeId) const;
    bool IsSubAnimationComplete(LumoraEngine::i32 typeId) const;

    void SetCamera(LumoraEngine::Camera* camera);
    void SetCameraIgnored(bool ignored) { m_cameraIgnored = ignored; }
    bool IsCameraIgnored() const { return m_cameraIgnored; }
    void SetVisible(bool visible);
    bool IsVisible() const;
    bool IsHovered() const;
    bool HitTest(const LumoraEngine::Vector2& point) const;
    void SetEnabled(bool enabled);
    bool IsEnabled() const;
    // Depth offset; the window's GUI layer becomes offset + order (held within 32 bits).
    void SetDepth(LumoraEngine::i32 offset);
    LumoraEngine::i32 GetDepth() const;
    LumoraEngine::i32 GetDepthOffset() const { return m_depthOffset; }
    LumoraEngine::Vector2 GetClickPoint() const;
    // Mirrors the picture left-right only when its mirror flag differs.
    void SetMirrored(bool mirrored);
    bool IsMirrored() const;
    // Position, scale, alpha and colour of the layer's picture (the sprite's, Sprite2D's rules).
    void SetPosition(const LumoraEngine::Vector2& position);
    LumoraEngine::Vector2 GetPosition() const;
    void SetAbsolutePosition(const LumoraEngine::Vector2& position);
    LumoraEngine::Vector2 GetAbsolutePosition() const;
    void SetScale(const LumoraEngine::Vector2& scale);
    LumoraEngine::Vector2 GetScale() const;
    void SetAlpha(LumoraEngine::f32 alpha);
    LumoraEngine::f32 GetAlpha() const;
    void SetColor(const LumoraEngine::Color& color);

    void SetSelectionUser(SceneLayer* user) { m_selectionUser = user; }
    SceneLayer* GetSelectionUser() const { return m_selectionUser; }
    LumoraEngine::GUIWindow* GetSelectionWindow() const { return m_selectionWindow; }
    void AddChild(SceneLayer* child) { m_children.push_back(child); }
    const std::vector<SceneLayer*>& GetChildren() const { return m_children; }
    SceneLayer* GetParent() const { return m_parent; }

    const std::string& GetName() const { return m_name; }
    const std::string& GetFullPath() const { return m_fullPath; }
    GameTools::XMLNode<char>* GetElement() const { return m_element; }
    LumoraEngine::i32 GetOrder() const { return m_order; }
    const std::string& GetCursorName() const { return m_cursor; }
    void SetCursorName(const std::string& name) { m_cursor = name; }
    // A record with the layer's name and its animation's records; SaveState fills it, LoadState
    // applies it (the mirror flag both ways).
    std::unique_ptr<SceneLayerState> CreateState() const;
    void SaveState(SceneLayerState& state) const;
    void LoadState(const SceneLayerState& state);

    const std::string& GetEmbeddedSceneState() const { return m_embeddedSceneState; }
    void SetEmbeddedSceneState(const std::string& word) { m_embeddedSceneState = word; }
    LumoraEngine::f32 GetLayerTime() const { return m_layerTime; }
    void SetLayerTime(LumoraEngine::f32 seconds) { m_layerTime = seconds; }
    LumoraEngine::i32 GetHSnap() const { return m_hsnap; }
    LumoraEngine::i32 GetVSnap() const { return m_vsnap; }
    LumoraEngine::i32 GetChildrenHSnap() const { return m_childrenHSnap; }
    LumoraEngine::i32 GetChildrenVSnap() const { return m_childrenVSnap; }
    const LumoraEngine::Vector2& GetClickOffset() const { return m_clickOffset; }
    LumoraEngine::i32 GetClickOffsetType() const { return m_clickOffsetType; }
    GameTools::DataKeeper* GetDataKeeper() const { return m_dataKeeper; }

private:
    void LayOutRow();
    void SnapHorizontal();
    void SnapVertical();
    LumoraEngine::GUIWindow* ParentLayerWindow() const;

    std::string m_name;
    std::string m_fullPath;
    GameTools::DataKeeper* m_dataKeeper = nullptr;
    GameTools::XMLNode<char>* m_element = nullptr;
    std::unique_ptr<GameTools::Sprite2D> m_sprite;
    LumoraEngine::GUIWindow* m_window = nullptr;
    LumoraEngine::GUIWindow* m_parentWindow = nullptr;
    SceneLayer* m_parent = nullptr;
    std::vector<SceneLayer*> m_children;
    LumoraEngine::GUIWindow* m_selectionWindow = nullptr;
    SceneLayer* m_selectionUser = nullptr;
    LumoraEngine::i32 m_depthOffset = 0;
    LumoraEngine::i32 m_order = 0;
    std::string m_cursor;
    LumoraEngine::f32 m_layerTime = 0.0f;
    bool m_cameraIgnored = false;
    LumoraEngine::Vector2 m_clickOffset;
    LumoraEngine::i32 m_clickOffsetType = ClickCenter;
    LumoraEngine::i32 m_hsnap = SnapNone;
    LumoraEngine::i32 m_vsnap = SnapNone;
    LumoraEngine::i32 m_childrenHSnap = SnapNone;
    LumoraEngine::i32 m_childrenVSnap = SnapNone;
    std::string m_embeddedSceneState = "close";
    std::unique_ptr<SceneAnimation> m_animation;
    bool m_mirrored = false;
    LumoraEngine::Vector2 m_scale{1.0f, 1.0f};
};

} // namespace SceneTools

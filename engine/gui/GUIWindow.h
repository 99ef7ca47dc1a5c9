#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class Camera;
class Model;
class ModelClipper;
class Shader;
class ShaderDescriptor;

// The base GUI element: a rectangle in GUI space (x right, y up, position relative to the parent)
// with a place in the window tree, a depth (a smaller depth draws in front), visibility, enabled
// state and alpha that children inherit, an optional quad model that draws it, an optional extra
// transform and clip region, and the hit test that sets the hovered flag the game polls.
//
// Windows are created and destroyed only through the GUIManager.
class GUIWindow {
public:
    // Depth of a window without parent; one layer is one depth step below the parent.
    static constexpr f32 kRootDepth = -175.0f;
    static constexpr f32 kLayerStep = 0.01f;

    // The quad: a registered clone of model (coloured vertices, GUI draw list, fixed depth; material
    // replaced when one is given), else a unit square drawn scaled by the size when a material is
    // given, else none.
    GUIWindow(Camera* camera, const Vector2& position, const Vector2& size, const Model* model,
              const ShaderDescriptor* material, GUIWindow* parent);
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;
    // Leaves the parent, orphans the children (depth -175), destroys the quad.
    virtual ~GUIWindow();

    // The hit test: sets the hit and hovered flags; false when the window is hidden, disabled or
    // transparent. The base ignores the two button arguments.
    virtual bool Update(const Vector2& cursor, bool mouseDown, bool mousePressed);
    // The hit test without the clip region.
    virtual bool UpdateHover(const Vector2& cursor, bool mouseDown, bool mousePressed);
    // Changes nothing when both components differ by less than 0.0001.
    virtual void SetPosition(const Vector2& position);
    virtual void SetSize(const Vector2& size);
    // depth = parent's depth - layer x 0.01 (unchanged without parent); children follow.
    virtual void SetLayer(i32 layer);
    virtual void SetCameraRecursive(Camera* camera);
    // Not owned; handed on to every child.
    virtual void SetClipper(ModelClipper* clipper);
    virtual void RefreshVisibility();
    virtual void RefreshEnabled();
    virtual void RefreshAlpha();
    // A control lets go of its links to the window (which is about to be deleted); others hold none.
    virtual void ForgetLinkTo(const GUIWindow* window) { (void)window; }

    // The geometric test alone: no camera mapping, zoom, visibility or clip region.
    bool ContainsPoint(const Vector2& point) const;
    // Alpha, visibility and world matrix of the quad for this frame; false when not effectively visible.
    bool PrepareRender();
    // The world-matrix part of PrepareRender alone, for a visible quad.
    void UpdateWorldMatrix();

    void SetVisible(bool visible);
    bool IsVisible() const { return m_effectiveVisible; }
    // The window's own flag, whatever its parents'.
    bool IsOwnVisible() const { return m_visible; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_effectiveEnabled; }
    bool IsOwnEnabled() const { return m_enabled; }
    void SetAlpha(f32 alpha);
    f32 ChangeAlpha(f32 delta);
    f32 GetAlpha() const { return m_alpha; }
    f32 GetTotalAlpha() const { return m_effectiveAlpha; }
    void SetColor(const Color& color);
    void SetModelColor(const Color& color);
    Color GetColor() const;

    // Refused with a logged error (nothing changes) when the new parent is the window itself or one
    // of its descendants.
    void SetParent(GUIWindow* parent);
    GUIWindow* GetParent() const { return m_parent; }
    u32 GetChildCount() const { return static_cast<u32>(Children().size()); }
    GUIWindow* GetChild(u32 index) const { return index < Children().size() ? m_children[index] : nullptr; }
    bool IsAncestorOf(const GUIWindow* window) const;

    const Vector2& GetPosition() const { return m_position; }
    const Vector2& GetSize() const { return m_size; }
    Vector2 GetParentOrigin() const;
    Vector2 GetAbsolutePosition() const;

    i32 GetLayer() const { return m_layer; }
    i32 GetAbsoluteLayer() const;
    f32 GetDepth() const { return m_depth; }
    // One depth step in front of the other window.
    void PlaceAbove(const GUIWindow* other);

    void SetCamera(Camera* camera);
    Camera* GetCamera() const { return m_camera; }
    ModelClipper* GetClipper() const { return m_clipper; }

    void SetShader(const ShaderDescriptor& material);
    void SetShaderCopy(const ShaderDescriptor& material);
    Shader* GetShaderDescriptor() const;
    void SetUVScale(const Vector2& scale);
    void OffsetUV(const Vector2& offset);
    void FlipTextureU();
    void FlipTextureV();
    // false: a quarter turn counter-clockwise; true: clockwise.
    void RotateTexture(bool clockwise);

    void SetTransformEnabled(bool enabled) { m_transformEnabled = enabled; }
    bool IsTransformEnabled() const { return m_transformEnabled; }
    void SetTransform(const Matrix4& transform) { m_transform = transform; }
    const Matrix4& GetTransform() const { return m_transform; }

    // The controls (sliders, scroll areas) that hold a link to this window, each with its number of
    // links: only these are asked to forget the window, by its destructor.
    const std::unordered_map<GUIWindow*, u32>& GetLinkHolders() const { return m_linkHolders; }

    Model* GetModel() const { return m_model; }
    // Forgets the quad when the model manager that made it is no longer in force (it went with it).
    void ForgetGoneModel();

    bool IsHovered() const { return m_hovered; }
    void SetHovered(bool hovered) { m_hovered = hovered; }
    bool IsHit() const { return m_hit; }
    void SetHoverSetByOwner(bool byOwner) { m_hoverSetByOwner = byOwner; }
    bool IsHoverSetByOwner() const { return m_hoverSetByOwner; }
    // The owner's test of a cursor that hits the window (a texture-pack sprite's opaque pixel). While
    // hover is set by the owner, the hit test asks it, so the hovered flag is this frame's as soon as
    // the GUI's own update reads it (a button pressed in the frame the pointer reached it). Without a
    // test the owner writes the flag after the GUI update.
    void SetHoverTest(std::function<bool(const Vector2&)> test) { m_hoverTest = std::move(test); }
    void SetClickPriority(i32 priority) { m_clickPriority = priority; }
    i32 GetClickPriority() const { return m_clickPriority; }
    const Vector2& GetLastCursor() const { return m_lastCursor; }
    bool IsUnitQuad() const { return m_unitQuad; }
    const Vector2& GetQuadMin() const { return m_quadMin; }
    const Vector2& GetQuadMax() const { return m_quadMax; }

private:
    void LeaveParent();
    void DropLinkHolder(GUIWindow* control);

protected:
    // Points one of this control's links at a window (or none), telling the window that loses the
    // link and the one that gains it.
    template <class W>
    void Relink(W*& link, W* window)
    {
        if (link != nullptr) {
            static_cast<GUIWindow*>(link)->DropLinkHolder(this);
        }
        link = window;
        if (window != nullptr) {
            ++static_cast<GUIWindow*>(window)->m_linkHolders[this];
        }
    }
    // Shared by Update and UpdateHover.
    bool HitTest(const Vector2& cursor, bool useClipper);
    // Re-computes the owned clip region (when this window owns it) after a move; children follow.
    void UpdateClipRegion();
    void SetDepthValue(f32 depth);
    // The children in order, the gaps left by windows that went away closed first.
    std::vector<GUIWindow*>& Children() const;

    bool m_visible = true;
    bool m_effectiveVisible = true;
    bool m_enabled = true;
    bool m_effectiveEnabled = true;
    Vector2 m_position;
    Vector2 m_size;
    GUIWindow* m_parent = nullptr;
    // Read through Children(): a child that left holds an empty slot until the gaps are closed.
    mutable std::vector<GUIWindow*> m_children;
    mutable size_t m_childGaps = 0;
    // This window's slot in its parent's list.
    mutable size_t m_slotInParent = 0;
    std::unordered_map<GUIWindow*, u32> m_linkHolders;
    Camera* m_camera = nullptr;
    i32 m_layer = 1;
    f32 m_depth = kRootDepth;
    bool m_hovered = false;
    bool m_hit = false;
    bool m_hoverSetByOwner = false;
    std::function<bool(const Vector2&)> m_hoverTest;
    i32 m_clickPriority = 0;
    Vector2 m_lastCursor;
    bool m_transformEnabled = false;
    Matrix4 m_transform;
    bool m_unitQuad = true;
    Model* m_model = nullptr;
    // The model manager that made the quad, by its holder's generation: once another is in force, the
    // quad went with it.
    std::uint64_t m_modelOwner = 0;
    ModelClipper* m_clipper = nullptr;
    f32 m_alpha = 1.0f;
    f32 m_effectiveAlpha = 1.0f;
    f32 m_quadAlpha = 1.0f;
    Vector2 m_quadMin = Vector2(0.0f, 0.0f);
    Vector2 m_quadMax = Vector2(1.0f, 1.0f);
};

} // namespace LumoraEngine

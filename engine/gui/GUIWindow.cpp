/*
 * Implements the base GUI window: a node of a parent and child tree that owns at most one model
 * from the model manager, either a clone of a given model or a unit quad built from a material.
 * Visibility, enablement and alpha are each inherited down the tree by Refresh methods that
 * recompute the effective value and recurse into the children. Hit tests map the cursor through
 * the inverse of a custom transform or compare it with the absolute box, undoing camera zoom,
 * while PrepareRender pushes the effective alpha and the world matrix to the model each frame.
 * Children sit in a vector whose emptied slots Children() closes lazily, and each window's depth
 * follows its parent's depth and its layer.
 */
#include "engine/gui/GUIWindow.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/BoundingBox.h"
#include "engine/core/MessageManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/Camera.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelClipper.h"
#include "engine/render/ModelManager.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"

namespace LumoraEngine {

namespace {

// Below this alpha a window counts as hidden for hit tests and drawing; alpha changes larger than
// this are pushed to the model.
constexpr f32 kAlphaEpsilon = 0.0001f;

// Flags of the unit quad: GUI draw list, fixed depth, the vertex-format bits (coloured vertices).
constexpr u32 kQuadFlags = 0xC31;
// A cloned model leaves the lighting, depth-test and visible flags and joins the GUI draw list.
constexpr u32 kCloneRemovedFlags = ModelFlags::Lighting | ModelFlags::DepthTest | ModelFlags::Visible;
constexpr u32 kCloneAddedFlags = ModelFlags::SecondList | ModelFlags::FixedDepth;

// Corner order of the unit quad's vertices.
enum Corner { BottomRight = 0, TopRight = 1, BottomLeft = 2, TopLeft = 3 };

// The quad's four vertices for an in-place change, or null when the quad is not a coloured
// four-vertex mesh.
ColouredVertex* LockQuad(Model* model)
{
    if (model == nullptr || (model->GetFlags() & ModelFlags::ColouredVertices) == 0) {
        return nullptr;
    }
    VertexBuffer* buffer = model->GetVertexBuffer();
    if (buffer == nullptr || buffer->GetVertexCount() < 4) {
        return nullptr;
    }
    // A non-null result stays locked until UnlockQuad.
    return buffer->LockVertices<ColouredVertex>(0, 4);
}

void UnlockQuad(Model* model) { model->GetVertexBuffer()->Unlock(); }

ShaderDescriptor WithAlphaBlend(const ShaderDescriptor& material)
{
    // The caller's material stays unchanged; only the copy gets alpha blending.
    ShaderDescriptor copy(material);
    copy.SetAlphaBlend();
    return copy;
}

} // namespace

GUIWindow::GUIWindow(Camera* camera, const Vector2& position, const Vector2& size, const Model* model,
                     const ShaderDescriptor* material, GUIWindow* parent)
    : m_camera(camera)
{
    // With a source model the window draws a clone; with only a material it builds a unit quad;
    // with neither, or no model manager, it has no model but is still part of the tree.
    ModelManager* models = ModelManager::Instance();
    if (model != nullptr && models != nullptr) {
        m_model = models->CloneModel(model, camera, ModelFlags::ColouredVertices);
        m_model->RemoveFlags(kCloneRemovedFlags);
        m_model->AddFlags(kCloneAddedFlags);
        if (material != nullptr) {
            m_model->SetShader(WithAlphaBlend(*material));
        } else if (Shader* shader = m_model->GetShaderDescriptor()) {
            shader->SetAlphaBlend(); // the clone's shader is its own copy
        }
        // A clone keeps the source's alpha and uses the source's bounding box, in x and y, as its
        // quad extent for hit tests.
        m_alpha = model->GetAlpha();
        m_unitQuad = false;
        const BoundingBox& box = model->GetBoundingBox();
        m_quadMin = Vector2(box.GetMin().x, box.GetMin().y);
        m_quadMax = Vector2(box.GetMax().x, box.GetMax().y);
    } else if (material != nullptr && models != nullptr) {
        const ShaderDescriptor blended = WithAlphaBlend(*material);
        m_model = models->CreateModel(kQuadFlags, 4, 4, 1, &blended, camera, false, false);
        if (ColouredVertex* v = LockQuad(m_model)) {
            // Corners follow the Corner order, each with texture coordinates equal to its
            // position, so the strip 0,1,2,3 covers the unit square with the whole texture.
            const f32 corners[4][2] = {{1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}};
            for (int i = 0; i < 4; ++i) {
                v[i] = ColouredVertex{Vector3(corners[i][0], corners[i][1], 0.0f), Vector3(0.0f, 0.0f, 1.0f),
                                      0xFFFFFFFFu, corners[i][0], corners[i][1]};
            }
            UnlockQuad(m_model);
        }
        const u32 strip[4] = {0, 1, 2, 3};
        if (IndexBuffer* indices = m_model->GetIndexBuffer()) {
            indices->SetIndices(0, 4, strip);
        }
        m_model->UpdateBoundingBox();
    }
    if (m_model != nullptr) {
        // The manager generation is kept so the model is destroyed only by, and forgotten only
        // after, the manager that made it.
        m_modelOwner = ModelManager::Generation();
        m_model->SetVisible(true);
    }
    m_effectiveAlpha = m_alpha;

    // The parent is set before the position, since SetPosition places the clip region at the
    // absolute position, which depends on the parent.
    SetParent(parent);
    GUIWindow::SetPosition(position);
    GUIWindow::SetSize(size);
}

GUIWindow::~GUIWindow()
{
    // Each holder forgets its own links alone, so their order does not matter.
    for (const auto& [holder, links] : std::exchange(m_linkHolders, {})) {
        holder->ForgetLinkTo(this);
    }
    // The slot in the parent's list is emptied rather than erased.
    if (m_parent != nullptr) {
        LeaveParent();
        m_parent = nullptr;
    }
    // Each child is orphaned as SetParent(none) would do it.
    const std::vector<GUIWindow*> children = std::move(Children());
    m_children.clear();
    for (GUIWindow* child : children) {
        child->m_parent = nullptr;
        child->SetParent(nullptr);
    }
    // A model from a manager that is no longer current is not handed back to it.
    if (m_model != nullptr && ModelManager::IsCurrent(m_modelOwner)) {
        ModelManager::Instance()->DestroyModel(m_model);
    }
    m_model = nullptr;
}

void GUIWindow::ForgetGoneModel()
{
    // The pointer is dropped without destroying the model.
    if (!ModelManager::IsCurrent(m_modelOwner)) {
        m_model = nullptr;
    }
}

// ---- hit test --------------------------------------------------------------------------------------

bool GUIWindow::HitTest(const Vector2& cursor, bool useClipper)
{
    m_hit = false;
    if (!m_hoverSetByOwner) {
        m_hovered = false;
    }
    // Returns false only when the window is hidden, disabled or nearly transparent; otherwise
    // true, with the result of the test in m_hit.
    if (!m_effectiveVisible || !m_effectiveEnabled || m_effectiveAlpha < kAlphaEpsilon) {
        m_hovered = false;
        return false;
    }
    m_lastCursor = cursor;
    const bool zoomed = m_camera != nullptr && m_camera->IsZoomed();
    Matrix4 unzoom;
    if (zoomed) {
        unzoom = m_camera->GetZoomMatrix();
        unzoom.Inverse();
    }

    // With a custom transform the cursor is taken into local space and compared with the quad
    // extent; zoom is undone after that.
    if (m_transformEnabled) {
        Matrix4 inverse = m_transform;
        inverse.Inverse();
        const Vector3 local = inverse.TransformPoint(Vector3(cursor.x, cursor.y, 0.0f));
        Vector2 p(local.x, local.y);
        if (zoomed) {
            m_lastCursor.AssignXY(unzoom.TransformPoint(Vector3(m_lastCursor)));
            p.AssignXY(unzoom.TransformPoint(Vector3(p)));
        }
        m_hit = m_quadMin.AllLessOrEqual(p) && p.AllLessOrEqual(m_quadMax);
    } else {
        // Without one the box runs from the absolute position over the size; for a clone it starts
        // at position plus quad min and spans the quad extent times size, so position (5,5), quad
        // (0,0)-(2,1) and size (10,10) give (5,5)-(25,15).
        Vector2 lo = GetAbsolutePosition();
        Vector2 hi = lo + m_size;
        if (!m_unitQuad) {
            lo = lo + m_quadMin;
            hi = lo + (m_quadMax - m_quadMin) * m_size;
        }
        GUIManager* gui = GUIManager::Instance();
        // A camera other than the GUI manager's moves the box by its extra transform.
        if (m_camera != nullptr && (gui == nullptr || m_camera != gui->GetCamera())) {
            const Matrix4& follow = m_camera->GetExtraTransform();
            lo.AssignXY(follow.TransformPoint(Vector3(lo)));
            hi.AssignXY(follow.TransformPoint(Vector3(hi)));
        }
        if (zoomed) {
            m_lastCursor.AssignXY(unzoom.TransformPoint(Vector3(m_lastCursor)));
        }
        m_hit = lo.AllLessOrEqual(m_lastCursor) && m_lastCursor.AllLessOrEqual(hi);
    }

    if (useClipper && m_clipper != nullptr) {
        // The clipper tests the cursor as given, before any unzooming.
        m_hit = m_hit && m_clipper->ContainsPoint(cursor);
    }
    // Hover follows the hit unless the owner sets it; then a given hover test must also pass.
    if (!m_hoverSetByOwner) {
        m_hovered = m_hit;
    } else if (m_hoverTest) {
        m_hovered = m_hit && m_hoverTest(m_lastCursor);
    }
    return true;
}

bool GUIWindow::Update(const Vector2& cursor, bool /*mouseDown*/, bool /*mousePressed*/)
{
    // Unlike UpdateHover, the clip region limits the hit here.
    return HitTest(cursor, true);
}

bool GUIWindow::UpdateHover(const Vector2& cursor, bool /*mouseDown*/, bool /*mousePressed*/)
{
    return HitTest(cursor, false);
}

bool GUIWindow::ContainsPoint(const Vector2& point) const
{
    // Same box as HitTest, without zoom, camera transform or clipper.
    if (m_transformEnabled) {
        Matrix4 inverse = m_transform;
        inverse.Inverse();
        const Vector3 local = inverse.TransformPoint(Vector3(point.x, point.y, 0.0f));
        const Vector2 p(local.x, local.y);
        return m_quadMin.AllLessOrEqual(p) && p.AllLessOrEqual(m_quadMax);
    }
    Vector2 lo = GetAbsolutePosition();
    Vector2 hi = lo + m_size;
    if (!m_unitQuad) {
        lo = lo + m_quadMin;
        hi = lo + (m_quadMax - m_quadMin) * m_size;
    }
    return lo.AllLessOrEqual(point) && point.AllLessOrEqual(hi);
}

// ---- drawing ---------------------------------------------------------------------------------------

bool GUIWindow::PrepareRender()
{
    // False only when hidden; a transparent window still counts as rendered, with its model
    // hidden.
    if (!m_effectiveVisible) {
        return false;
    }
    if (m_model != nullptr) {
        // Alpha is pushed only when it changed from the last value given to the model.
        if (std::fabs(m_effectiveAlpha - m_quadAlpha) > kAlphaEpsilon) {
            m_model->SetAlpha(m_effectiveAlpha);
        }
        m_model->SetVisible(m_effectiveAlpha > kAlphaEpsilon);
        if (m_model->IsVisible()) {
            // The world matrix is rebuilt every frame the model shows.
            UpdateWorldMatrix();
        }
    }
    m_quadAlpha = m_effectiveAlpha;
    return true;
}

void GUIWindow::UpdateWorldMatrix()
{
    if (m_model == nullptr || !m_model->IsVisible()) {
        return;
    }
    m_model->ResetWorldMatrix();
    // A custom transform replaces the position and size matrix.
    if (m_transformEnabled) {
        m_model->ApplyTransform(m_transform);
        return;
    }
    const Vector2 origin = GetAbsolutePosition();
    Matrix4 translation;
    Matrix4 scaling;
    MatrixTranslation(&translation, Vector3(origin.x, origin.y, 0.0f));
    MatrixScaling(&scaling, Vector3(m_size.x, m_size.y, 1.0f));
    // Otherwise the matrix combines a translation to the absolute position with a scaling by the
    // size.
    m_model->ApplyTransform(translation * scaling);
}

// ---- inherited state -------------------------------------------------------------------------------

void GUIWindow::RefreshVisibility()
{
    const bool was = m_effectiveVisible;
    // A window is visible only when it and every ancestor are; hover is cleared on turning visible
    // so a stale hover does not carry over.
    m_effectiveVisible = m_visible && (m_parent == nullptr || m_parent->m_effectiveVisible);
    if (!was && m_effectiveVisible) {
        m_hovered = false;
    }
    if (m_model != nullptr) {
        m_model->SetVisible(m_effectiveVisible);
    }
    for (GUIWindow* child : Children()) {
        child->RefreshVisibility();
    }
}

void GUIWindow::RefreshEnabled()
{
    const bool was = m_effectiveEnabled;
    m_effectiveEnabled = m_enabled && (m_parent == nullptr || m_parent->m_effectiveEnabled);
    if (!was && m_effectiveEnabled) {
        m_hovered = false;
    }
    for (GUIWindow* child : Children()) {
        child->RefreshEnabled();
    }
}

void GUIWindow::RefreshAlpha()
{
    // Alpha multiplies down the tree: 0.5 under a parent at 0.4 gives 0.2.
    m_effectiveAlpha = m_alpha * (m_parent != nullptr ? m_parent->m_effectiveAlpha : 1.0f);
    for (GUIWindow* child : Children()) {
        child->RefreshAlpha();
    }
}

void GUIWindow::SetVisible(bool visible)
{
    m_visible = visible;
    RefreshVisibility();
}

void GUIWindow::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    RefreshEnabled();
}

void GUIWindow::SetAlpha(f32 alpha)
{
    m_alpha = Clamp01(alpha);
    RefreshAlpha();
}

f32 GUIWindow::ChangeAlpha(f32 delta)
{
    m_alpha = Clamp01(m_alpha + delta);
    RefreshAlpha();
    return m_alpha;
}

void GUIWindow::SetColor(const Color& color)
{
    // The colour's alpha becomes the window's own alpha; the model gets the colour with the
    // effective alpha, and m_quadAlpha is updated so PrepareRender does not push it again.
    m_alpha = Clamp01(color.a);
    RefreshAlpha();
    if (m_model != nullptr) {
        m_model->SetColor(Color(color.r, color.g, color.b, m_effectiveAlpha));
        m_quadAlpha = m_effectiveAlpha;
    }
}

void GUIWindow::SetModelColor(const Color& color)
{
    if (m_model != nullptr) {
        m_model->SetColor(Color(color.r, color.g, color.b, m_effectiveAlpha));
        m_quadAlpha = m_effectiveAlpha;
    }
}

Color GUIWindow::GetColor() const
{
    // The colour comes from the first vertex with the window's own alpha; without a model it is
    // white with the effective alpha.
    if (m_model != nullptr && m_model->GetVertexBuffer() != nullptr) {
        Color color = m_model->GetVertexBuffer()->GetVertexColor(0);
        color.a = m_alpha;
        return color;
    }
    return Color(1.0f, 1.0f, 1.0f, m_effectiveAlpha);
}

// ---- tree, layers and depth ------------------------------------------------------------------------

bool GUIWindow::IsAncestorOf(const GUIWindow* window) const
{
    // The walk starts at the window's parent, so a window is not its own ancestor, and null gives
    // false.
    for (const GUIWindow* w = window != nullptr ? window->m_parent : nullptr; w != nullptr; w = w->m_parent) {
        if (w == this) {
            return true;
        }
    }
    return false;
}

// A window leaving its parent empties its slot; the parent closes the gaps, keeping the order, when
// they are half its list or when the list is next read. Taking down many siblings one by one thus
// costs each a constant, where erasing from the middle of the list cost its length.
void GUIWindow::LeaveParent()
{
    std::vector<GUIWindow*>& siblings = m_parent->m_children;
    // A slot that no longer points at this window is searched again after compaction; a window not
    // in the list changes nothing.
    if (m_slotInParent >= siblings.size() || siblings[m_slotInParent] != this) {
        m_parent->Children();
        m_slotInParent = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
        if (m_slotInParent == siblings.size()) {
            return;
        }
    }
    siblings[m_slotInParent] = nullptr;
    // Example: with 10 slots the sixth gap (6 × 2 > 10) triggers compaction.
    if (++m_parent->m_childGaps * 2 > siblings.size()) {
        m_parent->Children();
    }
}

void GUIWindow::DropLinkHolder(GUIWindow* control)
{
    const auto it = m_linkHolders.find(control);
    // Holders are counted; the entry goes when its count reaches zero.
    if (it != m_linkHolders.end() && --it->second == 0) {
        m_linkHolders.erase(it);
    }
}

std::vector<GUIWindow*>& GUIWindow::Children() const
{
    // Compaction keeps the order and renumbers each child's slot.
    if (m_childGaps != 0) {
        size_t kept = 0;
        for (GUIWindow* child : m_children) {
            if (child != nullptr) {
                child->m_slotInParent = kept;
                m_children[kept++] = child;
            }
        }
        m_children.resize(kept);
        m_childGaps = 0;
    }
    return m_children;
}

void GUIWindow::SetParent(GUIWindow* parent)
{
    // Cycles are refused with a logged error, leaving the window where it was.
    if (parent == this || IsAncestorOf(parent)) {
        LogErrorText(L"(GUIWindow::SetParent): a window cannot become a child of itself or of its descendants");
        return;
    }
    if (m_parent != nullptr) {
        LeaveParent();
    }
    m_parent = parent;
    if (parent == nullptr) {
        SetDepthValue(kRootDepth);
    } else {
        // A child is appended, so re-parenting to the same parent moves it to the end; it takes
        // the parent's clipper and its depth from the parent's.
        m_slotInParent = parent->m_children.size();
        parent->m_children.push_back(this);
        if (parent->m_clipper != nullptr) {
            SetClipper(parent->m_clipper);
        }
        SetLayer(m_layer);
    }
    // Inherited visibility, enablement and alpha are recomputed for the new parent.
    RefreshVisibility();
    RefreshEnabled();
    RefreshAlpha();
}

Vector2 GUIWindow::GetParentOrigin() const
{
    return m_parent != nullptr ? m_parent->GetAbsolutePosition() : Vector2(0.0f, 0.0f);
}

// Positions add up along the chain to the root.
Vector2 GUIWindow::GetAbsolutePosition() const { return GetParentOrigin() + m_position; }

void GUIWindow::SetDepthValue(f32 depth)
{
    m_depth = depth;
    if (m_model != nullptr) {
        m_model->SetDepth(depth);
    }
}

void GUIWindow::SetLayer(i32 layer)
{
    m_layer = layer;
    // Depth is the parent's minus layer steps, so a higher layer gives a smaller depth, and a root
    // keeps its depth; children are redone because their depth derives from this one.
    if (m_parent != nullptr) {
        SetDepthValue(m_parent->m_depth - static_cast<f32>(layer) * kLayerStep);
    }
    for (GUIWindow* child : Children()) {
        child->SetLayer(child->m_layer);
    }
}

namespace {

// Layers add up in 64 bits and saturate at the 32-bit range: extreme layers from data never wrap.
i32 SaturatedLayer(i64 layer) { return static_cast<i32>(std::clamp<i64>(layer, INT32_MIN, INT32_MAX)); }

} // namespace

i32 GUIWindow::GetAbsoluteLayer() const
{
    // The sum is kept in 64 bits so a deep chain of large layers cannot overflow before
    // saturation.
    i64 sum = 0;
    for (const GUIWindow* window = this; window != nullptr; window = window->m_parent) {
        sum += window->m_layer;
    }
    return SaturatedLayer(sum);
}

void GUIWindow::PlaceAbove(const GUIWindow* other)
{
    if (other == nullptr) {
        return;
    }
    // The single-precision quotient, truncated toward zero; the sum is taken in double and saturated
    // (the quotient of extreme depths exceeds 32 bits).
    const f32 quotient = (m_depth - other->m_depth) / kLayerStep;
    if (std::isnan(quotient)) {
        return;
    }
    // Example: layer 0 at depth 10, other at 7.5, step 1: quotient 2.5 truncates to 2, giving
    // layer 3 and depth 7, below the other's 7.5.
    const double layer = static_cast<double>(m_layer) + std::trunc(static_cast<double>(quotient)) + 1.0;
    SetLayer(SaturatedLayer(static_cast<i64>(std::clamp(layer, double(INT32_MIN), double(INT32_MAX)))));
}

// ---- geometry --------------------------------------------------------------------------------------

void GUIWindow::SetPosition(const Vector2& position)
{
    // An unchanged position leaves the clip regions alone.
    if (!position.NotEqual(m_position)) {
        return;
    }
    m_position = position;
    UpdateClipRegion();
}

void GUIWindow::SetSize(const Vector2& size) { m_size = size; }

void GUIWindow::UpdateClipRegion()
{
    // Only a window whose clipper is not its parent's sets the clip region, to its own box;
    // children sharing that clipper are skipped but still recursed into.
    if (m_clipper != nullptr && (m_parent == nullptr || m_parent->m_clipper != m_clipper)) {
        const Vector2 origin = GetAbsolutePosition();
        const Vector2 end = origin + m_size;
        m_clipper->SetClipRegion(BoundingBox(Vector3(origin.x, origin.y, 0.0f), Vector3(end.x, end.y, 0.0f)));
    }
    for (GUIWindow* child : Children()) {
        child->UpdateClipRegion();
    }
}

// ---- camera, clip region, material -----------------------------------------------------------------

void GUIWindow::SetCamera(Camera* camera)
{
    // Only this window; SetCameraRecursive covers the subtree.
    m_camera = camera;
    if (m_model != nullptr) {
        m_model->SetCamera(camera);
    }
}

void GUIWindow::SetCameraRecursive(Camera* camera)
{
    SetCamera(camera);
    for (GUIWindow* child : Children()) {
        child->SetCameraRecursive(camera);
    }
}

void GUIWindow::SetClipper(ModelClipper* clipper)
{
    // The clipper goes to every descendant, replacing any of their own.
    m_clipper = clipper;
    if (m_model != nullptr) {
        m_model->SetClipper(clipper);
    }
    for (GUIWindow* child : Children()) {
        child->SetClipper(clipper);
    }
}

void GUIWindow::SetShader(const ShaderDescriptor& material)
{
    if (m_model != nullptr) {
        // Both material setters apply alpha blending.
        m_model->SetShader(WithAlphaBlend(material));
    }
}

void GUIWindow::SetShaderCopy(const ShaderDescriptor& material)
{
    if (m_model != nullptr) {
        const ShaderDescriptor blended = WithAlphaBlend(material);
        m_model->SetShaderCopy(&blended);
    }
}

Shader* GUIWindow::GetShaderDescriptor() const { return m_model != nullptr ? m_model->GetShaderDescriptor() : nullptr; }

void GUIWindow::SetUVScale(const Vector2& scale)
{
    if (m_model != nullptr) {
        m_model->ScaleUV(scale);
    }
}

void GUIWindow::OffsetUV(const Vector2& offset)
{
    if (m_model != nullptr) {
        m_model->OffsetUV(offset);
    }
}

// ---- texture coordinates ---------------------------------------------------------------------------

namespace {

void SwapUV(ColouredVertex& a, ColouredVertex& b, bool u, bool v)
{
    if (u) {
        std::swap(a.u, b.u);
    }
    if (v) {
        std::swap(a.v, b.v);
    }
}

} // namespace

void GUIWindow::FlipTextureU()
{
    if (ColouredVertex* q = LockQuad(m_model)) {
        // Swaps u between the left and right corners of each row, mirroring the texture sideways.
        SwapUV(q[BottomRight], q[BottomLeft], true, false);
        SwapUV(q[TopRight], q[TopLeft], true, false);
        UnlockQuad(m_model);
    }
}

void GUIWindow::FlipTextureV()
{
    if (ColouredVertex* q = LockQuad(m_model)) {
        // Swaps v between the bottom and top corners of each column.
        SwapUV(q[BottomLeft], q[TopLeft], false, true);
        SwapUV(q[BottomRight], q[TopRight], false, true);
        UnlockQuad(m_model);
    }
}

void GUIWindow::RotateTexture(bool clockwise)
{
    ColouredVertex* q = LockQuad(m_model);
    if (q == nullptr) {
        return;
    }
    struct UV {
        f32 u, v;
    };
    auto uv = [&](int corner) { return UV{q[corner].u, q[corner].v}; };
    // All four coordinates are read before any is written, so the cycle never reads one already
    // overwritten.
    const UV br = uv(BottomRight), tr = uv(TopRight), bl = uv(BottomLeft), tl = uv(TopLeft);
    auto set = [&](int corner, const UV& from) {
        q[corner].u = from.u;
        q[corner].v = from.v;
    };
    if (clockwise) {
        set(BottomRight, tr);
        set(TopRight, tl);
        set(TopLeft, bl);
        set(BottomLeft, br);
    } else {
        set(BottomLeft, tl);
        set(TopLeft, tr);
        set(TopRight, br);
        set(BottomRight, bl);
    }
    UnlockQuad(m_model);
}

} // namespace LumoraEngine

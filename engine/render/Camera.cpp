/*
 * Builds each camera's projection, view and frustum once per frame from its viewing parameters and
 * the window's aspect and full-screen state. UpdateMatrices fills the projection (perspective or
 * orthographic) and composes orientation, position, the optional extra transform and the zoom into
 * the view. It then reads the camera axes back out of the view and has the Frustum rebuild its six
 * planes from both matrices. SetZoom and SetPan keep the zoom matrix that ApplyZoom folds into the
 * view, so a zoom change shows only after the next UpdateMatrices.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Window.h"

namespace LumoraEngine {

namespace {

// Column j of a row-major matrix as plane coefficients.
void Column(const Matrix4& m, int j, f32 out[4])
{
    // Element (i, j) sits at m[i * 4 + j], so stepping i walks down column j.
    for (int i = 0; i < 4; ++i) {
        out[i] = m.m[i * 4 + j];
    }
}

Plane PlaneOf(const f32 a[4], const f32 b[4], f32 sign)
{
    // Gives a + sign x b, for example w + x for the left plane, so a point is inside where that
    // sum is positive.
    return Plane(a[0] + sign * b[0], a[1] + sign * b[1], a[2] + sign * b[2], a[3] + sign * b[3]);
}

} // namespace

// ---- Frustum ---------------------------------------------------------------------------------------

void Frustum::Update(const Matrix4& projection, const Matrix4& view)
{
    // Row-vector layout: the columns of view x projection give the clip coordinates x, y, z, w.
    const Matrix4 m = view * projection;
    f32 c[4][4];
    for (int j = 0; j < 4; ++j) {
        Column(m, j, c[j]);
    }
    // Each plane bounds one clip coordinate by w: right keeps x < w (w - x), left keeps x > -w (w
    // + x), bottom and top do the same with y, and far and near with z; the order must match
    // PlaneIndex.
    m_planes[Right] = PlaneOf(c[3], c[0], -1.0f);
    m_planes[Left] = PlaneOf(c[3], c[0], 1.0f);
    m_planes[Bottom] = PlaneOf(c[3], c[1], 1.0f);
    m_planes[Top] = PlaneOf(c[3], c[1], -1.0f);
    m_planes[Far] = PlaneOf(c[3], c[2], -1.0f);
    m_planes[Near] = PlaneOf(c[3], c[2], 1.0f);
}

bool Frustum::IsBoxVisible(const BoundingBox& box) const
{
    const f32 r = box.GetRadius();
    // A box with a near-zero radius always counts as not visible.
    if (r < 0.001f) {
        return false;
    }
    for (const Plane& plane : m_planes) {
        // The box is treated as a sphere of its radius around its centre and dropped once it lies
        // wholly outside any one plane; the negated comparison also treats a NaN distance as
        // outside.
        if (!(plane.DistanceTo(box.GetCentre()) > -r)) {
            return false;
        }
    }
    return true;
}

bool Frustum::IsPointInside(const Vector3& point) const
{
    for (const Plane& plane : m_planes) {
        // A point lying exactly on a plane counts as outside.
        if (!(plane.DistanceTo(point) > 0.0f)) {
            return false;
        }
    }
    return true;
}

// ---- Camera ----------------------------------------------------------------------------------------

Camera::Camera(i32 orthographic) : m_orthographic(orthographic), m_frustum(new Frustum())
{
    m_axes[0] = Vector3(1.0f, 0.0f, 0.0f);
    m_axes[1] = Vector3(0.0f, 1.0f, 0.0f);
    m_axes[2] = Vector3(0.0f, 0.0f, 1.0f);
}

Camera::~Camera()
{
    delete m_frustum;
}

Rect Camera::GetViewRect() const
{
    return Rect(Vector2(m_adjusted.left, m_adjusted.bottom), Vector2(m_adjusted.right, m_adjusted.top));
}

void Camera::SetExtraTransform(const Matrix4& transform)
{
    m_extraTransform = transform;
    // Comparing with the identity lets UpdateMatrices skip the extra multiplication for a
    // transform that would change nothing.
    m_hasExtraTransform = !transform.Equals(Matrix4::Identity());
}

void Camera::SetPan(const Vector2& pan)
{
    // The pan is held between view size x (1 - zoom) and 0 so the zoomed picture still covers the
    // view: for width 800 and zoom 2, pan.x stays within -800 and 0, and at zoom 1 both bounds are
    // 0.
    m_pan.x = Clamp(m_viewWidth * (1.0f - m_zoom), 0.0f, pan.x);
    m_pan.y = Clamp(m_viewHeight * (1.0f - m_zoom), 0.0f, pan.y);
    // A point is scaled by the zoom, then moved by the pan.
    Matrix4 translation;
    Matrix4 scaling;
    MatrixTranslation(&translation, Vector3(m_pan.x, m_pan.y, 0.0f));
    MatrixScaling(&scaling, Vector3(m_zoom, m_zoom, 1.0f));
    m_zoomMatrix = Matrix4::Identity() * translation * scaling;
}

void Camera::SetZoom(f32 zoom, const Vector2& focus)
{
    const f32 old = m_zoom;
    m_zoom = Clamp(1.0f, 2.5f, zoom);
    Vector2 pan(0.0f, 0.0f);
    // At zoom 1 the pan goes back to zero.
    if (m_zoom > 1.0f) {
        // Scaling the old pan by r and adding focus x (1 - r) keeps the focus on the same screen
        // spot: going from zoom 1 to 2 with focus (400, 300) and no pan gives pan (-400, -300),
        // and 400 x 2 - 400 is again 400.
        const f32 r = m_zoom / old;
        pan = m_pan * r + focus * (1.0f - r);
    }
    SetPan(pan);
}

void Camera::ApplyZoom(Matrix4& view)
{
    if (m_zoom > 1.0f) {
        view = view * m_zoomMatrix;
    }
}

void Camera::Apply() {}
void Camera::ApplyZBiased() {}

void Camera::UpdateMatrices()
{
    Window* window = Window::Instance();
    // Without a window the aspect is 1 and the camera counts as windowed; fullScreen is true only
    // when a window exists, so the branches below read the window only then.
    const f32 a = window != nullptr ? window->GetModeAspect() : 1.0f;
    const bool fullScreen = window != nullptr && window->IsFullScreen();

    for (f32& e : m_projection.m) {
        e = 0.0f;
    }
    if (m_orthographic == 0) {
        // Half the near-plane height is tan(field of view x aspect / 4) x near, and the half width
        // is that height times the aspect.
        const f32 t = std::tan(m_fieldOfView * a * 0.25f);
        m_extents.top = t * m_near;
        m_extents.bottom = -m_extents.top;
        m_extents.left = m_extents.bottom * a;
        m_extents.right = m_extents.top * a;
        // In full screen the adjusted extents stretch the horizontal or vertical side by the ratio
        // of desktop and mode aspects; the projection below is built from the unadjusted extents,
        // and the adjusted ones are read through GetViewRect and GetAdjustedExtents.
        m_adjusted = m_extents;
        if (fullScreen) {
            if (window->IsDesktopWider()) {
                const f32 k = window->GetDesktopAspect() / window->GetModeAspect();
                m_adjusted.left *= k;
                m_adjusted.right *= k;
            } else if (window->IsDesktopNarrower()) {
                const f32 k = window->GetModeAspect() / window->GetDesktopAspect();
                m_adjusted.top *= k;
                m_adjusted.bottom *= k;
            }
        }
        const f32 r = m_extents.right, l = m_extents.left, tp = m_extents.top, b = m_extents.bottom;
        const f32 n = m_near, f = m_far;
        // This is the off-centre perspective matrix laid out for row vectors: element 11 makes
        // clip w equal minus view z, and the z terms map view z = -near to -1 and z = -far to +1
        // after the divide.
        m_projection.m[0] = 2.0f * n / (r - l);
        m_projection.m[5] = 2.0f * n / (tp - b);
        m_projection.m[8] = (r + l) / (r - l);
        m_projection.m[9] = (tp + b) / (tp - b);
        m_projection.m[10] = -(f + n) / (f - n);
        m_projection.m[11] = -1.0f;
        m_projection.m[14] = -2.0f * f * n / (f - n);
    } else {
        // Orthographic cameras span the view size with the origin at the bottom left.
        m_extents.top = m_viewHeight;
        m_extents.bottom = 0.0f;
        m_extents.left = 0.0f;
        m_extents.right = m_viewWidth;
        m_adjusted = m_extents;
        if (fullScreen) {
            const f32 d = window->GetDesktopAspect();
            // Worked numbers: width 1280, height 720 and desktop aspect 4/3 give min(160, 128) =
            // 128, so h = 1024 / (4/3) = 768 and dy = -24; the adjusted rectangle grows to bottom
            // -24 and top 744 while left and right move in by 128.
            const f32 margin = std::min((m_viewWidth - m_viewHeight * d) / 2.0f, (m_viewWidth - 1024.0f) / 2.0f);
            const f32 h = (m_viewWidth - 2.0f * margin) / d;
            const f32 dy = (m_viewHeight - h) / 2.0f;
            m_adjusted.bottom += dy;
            m_adjusted.top -= dy;
            m_adjusted.left += margin;
            m_adjusted.right -= margin;
        }
        const f32 r = m_extents.right, l = m_extents.left, tp = m_extents.top, b = m_extents.bottom;
        m_projection.m[0] = 2.0f / (r - l);
        m_projection.m[5] = 2.0f / (tp - b);
        // View z = -near maps to 0 and z = -far maps to 1.
        m_projection.m[10] = 1.0f / (m_near - m_far);
        m_projection.m[12] = -(r + l) / (r - l);
        m_projection.m[13] = -(tp + b) / (tp - b);
        m_projection.m[14] = m_near / (m_near - m_far);
        m_projection.m[15] = 1.0f;
    }

    // The view in the engine's column-vector convention, then into the row-vector layout.
    Matrix4 rotation = m_orientation.ToMatrix();
    // Transposing the rotation inverts it, so the view turns world directions into camera space
    // once the camera has been moved to the origin.
    rotation.Transpose();
    Matrix4 translation;
    MatrixTranslation(&translation, -m_position);
    Matrix4 v = rotation * translation;
    if (m_hasExtraTransform) {
        v = v * m_extraTransform;
    }
    ApplyZoom(v);
    // The zoom is folded in before the transpose because ApplyZoom works in the engine convention.
    v.Transpose();
    m_view = v;

    // The right, up and direction axes are the first three columns of the row-vector view; only
    // the direction is normalised.
    m_axes[0] = Vector3(m_view.m[0], m_view.m[4], m_view.m[8]);
    m_axes[1] = Vector3(m_view.m[1], m_view.m[5], m_view.m[9]);
    m_axes[2] = Vector3(m_view.m[2], m_view.m[6], m_view.m[10]).Normalized();

    // The frustum is rebuilt last, from the finished projection and view.
    m_frustum->Update(m_projection, m_view);
}

} // namespace LumoraEngine

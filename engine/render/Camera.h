#pragma once

#include "engine/core/BoundingBox.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

// The six planes of a camera, normals pointing inwards: right, left, bottom, top, far, near.
class Frustum {
public:
    enum PlaneIndex { Right = 0, Left, Bottom, Top, Far, Near, PlaneCount };

    virtual ~Frustum() = default;

    // From the projection and view in the device's row-vector layout.
    void Update(const Matrix4& projection, const Matrix4& view);
    // False for a box whose radius is below 0.001.
    bool IsBoxVisible(const BoundingBox& box) const;
    bool IsPointInside(const Vector3& point) const;
    const Plane& GetPlane(i32 index) const { return m_planes[index]; }

private:
    Plane m_planes[PlaneCount];
};

// Viewing parameters of one camera and, once per frame, its view, projection, frustum and axes. The
// view and the projection are kept in the device's row-vector layout (translation in elements 12 to
// 14). Created only through the camera manager.
class Camera {
public:
    explicit Camera(i32 orthographic);
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;
    virtual ~Camera();

    virtual void UpdateMatrices();
    // Hand the camera's projection and view to the device (the base does nothing).
    virtual void Apply();
    virtual void ApplyZBiased();
    // view = view x zoom matrix when zoomed (engine convention).
    virtual void ApplyZoom(Matrix4& view);

    void SetNear(f32 value) { m_near = value; }
    void SetFar(f32 value) { m_far = value; }
    void SetFieldOfView(f32 radians) { m_fieldOfView = radians; }
    void SetViewSize(f32 width, f32 height)
    {
        m_viewWidth = width;
        m_viewHeight = height;
    }
    f32 GetNear() const { return m_near; }
    f32 GetFar() const { return m_far; }
    f32 GetFieldOfView() const { return m_fieldOfView; }
    f32 GetViewWidth() const { return m_viewWidth; }
    f32 GetViewHeight() const { return m_viewHeight; }
    Vector2 GetViewSize() const { return Vector2(m_viewWidth, m_viewHeight); }
    // From (adjusted left, adjusted bottom) to (adjusted right, adjusted top).
    Rect GetViewRect() const;
    i32 GetOrthographic() const { return m_orthographic; }

    void SetOrientation(const Quaternion& orientation) { m_orientation = orientation; }
    const Quaternion& GetOrientation() const { return m_orientation; }
    void SetPosition(const Vector3& position) { m_position = position; }
    const Vector3& GetPosition() const { return m_position; }
    const Vector3& GetRight() const { return m_axes[0]; }
    const Vector3& GetUp() const { return m_axes[1]; }
    const Vector3& GetDirection() const { return m_axes[2]; }

    // Applied after the orientation and position; the flag is set only for a non-identity matrix.
    void SetExtraTransform(const Matrix4& transform);
    bool HasExtraTransform() const { return m_hasExtraTransform; }
    const Matrix4& GetExtraTransform() const { return m_extraTransform; }

    // Zoom within 1 and 2.5 around a focus point that keeps its place on the screen.
    void SetZoom(f32 zoom, const Vector2& focus);
    void SetPan(const Vector2& pan);
    bool IsZoomed() const { return m_zoom > 1.0f; }
    f32 GetZoom() const { return m_zoom; }
    const Vector2& GetPan() const { return m_pan; }
    const Matrix4& GetZoomMatrix() const { return m_zoomMatrix; }

    const Matrix4& GetView() const { return m_view; }
    const Matrix4& GetProjection() const { return m_projection; }
    const Frustum& GetFrustum() const { return *m_frustum; }

    // top, bottom, left, right; adjusted for the full-screen aspect.
    struct Extents {
        f32 top = 1.0f;
        f32 bottom = -1.0f;
        f32 left = -1.0f;
        f32 right = 1.0f;
    };
    const Extents& GetExtents() const { return m_extents; }
    const Extents& GetAdjustedExtents() const { return m_adjusted; }

protected:
    f32 m_zoom = 1.0f;
    Vector2 m_pan;
    Matrix4 m_zoomMatrix;
    i32 m_orthographic = 0;
    f32 m_near = 1.0f;
    f32 m_far = 1000.0f;
    f32 m_fieldOfView = 1.57079632679f;
    f32 m_viewWidth = 1.0f;
    f32 m_viewHeight = 1.0f;
    Quaternion m_orientation;
    Vector3 m_position;
    bool m_hasExtraTransform = false;
    Matrix4 m_extraTransform;
    Matrix4 m_projection;
    Matrix4 m_view;
    Extents m_extents;
    Extents m_adjusted;
    Vector3 m_axes[3];
    Frustum* m_frustum = nullptr; // owned
};

} // namespace LumoraEngine

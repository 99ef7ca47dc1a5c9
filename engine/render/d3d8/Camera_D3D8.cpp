/*
 * Builds the device projection from the base camera's adjusted frustum and its near and far
 * planes. UpdateMatrices recomputes both device matrices after the base update. Apply and
 * ApplyZBiased set one of them as the device projection and pass the view on to the render system.
 */
#include "engine/render/d3d8/Camera_D3D8.h"

#include "engine/render/d3d8/RenderSystem_D3D8.h"

namespace LumoraEngine {

namespace {

// Element i goes to row i / 4, column i % 4.
D3DMATRIX ToD3D(const Matrix4& m)
{
    D3DMATRIX d{};
    for (int i = 0; i < 16; ++i) {
        d.m[i / 4][i % 4] = m.m[i];
    }
    return d;
}

} // namespace

Camera_D3D8::Camera_D3D8(RenderSystem_D3D8* renderSystem, i32 orthographic)
    : Camera(orthographic), m_renderSystem(renderSystem)
{
}

Matrix4 Camera_D3D8::DeviceProjection(f32 f) const
{
    const f32 t = m_adjusted.top, b = m_adjusted.bottom, l = m_adjusted.left, r = m_adjusted.right;
    const f32 n = m_near;
    Matrix4 p;
    for (f32& e : p.m) {
        e = 0.0f;
    }
    // In perspective, depth runs from 0 at z = n to 1 at z = f. With n = 1 and f = 101, m[10] =
    // 1.01 and m[14] = -1.01, so z = 101 gives (1.01 * 101 - 1.01) / 101 = 1.
    if (m_orthographic == 0) {
        p.m[0] = 2.0f * n / (r - l);
        p.m[5] = 2.0f * n / (t - b);
        p.m[8] = (r + l) / (l - r);
        p.m[9] = (t + b) / (b - t);
        p.m[10] = f / (f - n);
        // Copies view z into w for the perspective divide.
        p.m[11] = 1.0f;
        p.m[14] = f * n / (n - f);
    } else {
        // Maps x = l to -1 and x = r to 1, and likewise b and t in y.
        p.m[0] = 2.0f / (r - l);
        p.m[5] = 2.0f / (t - b);
        p.m[10] = 1.0f / (n - f);
        p.m[12] = -(r + l) / (r - l);
        p.m[13] = -(t + b) / (t - b);
        p.m[14] = n / (n - f);
        p.m[15] = 1.0f;
    }
    return p;
}

void Camera_D3D8::UpdateMatrices()
{
    // Runs after the base update, so both device matrices are built from whatever frustum and
    // planes it leaves.
    Camera::UpdateMatrices();
    m_deviceProjection = DeviceProjection(m_far);
    // A larger far plane lowers f / (f - n), so every point gets a slightly smaller depth. At z =
    // 50 with n = 1, the depth goes from about 0.9898 to 0.9897.
    m_deviceZBiasedProjection = DeviceProjection(m_far + 1.0f);
}

void Camera_D3D8::Apply()
{
    const D3DMATRIX projection = ToD3D(m_deviceProjection);
    RenderSystem_D3D8::LogResult("Camera_D3D8::Apply",
                                 m_renderSystem->GetDevice()->SetTransform(D3DTS_PROJECTION, &projection));
    m_renderSystem->SetViewMatrix(m_view);
}

void Camera_D3D8::ApplyZBiased()
{
    const D3DMATRIX projection = ToD3D(m_deviceZBiasedProjection);
    RenderSystem_D3D8::LogResult("Camera_D3D8::ApplyZBiased",
                                 m_renderSystem->GetDevice()->SetTransform(D3DTS_PROJECTION, &projection));
    m_renderSystem->SetViewMatrix(m_view);
}

} // namespace LumoraEngine

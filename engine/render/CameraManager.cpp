/*
 * Keeps every camera in an id-indexed table that owns it, reusing freed ids first in, first out,
 * and tracks the ids in use in the order they were handed out. Update refreshes the viewport from
 * the window and rebuilds each camera's matrices. ApplyCamera then hands a camera to the device,
 * skipping repeats until the next Update or a destroy clears the last applied one. WorldToScreen
 * and ScreenToWorld map through the camera's combined view and projection and the current
 * viewport.
 */
#include "engine/render/CameraManager.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace LumoraEngine {

namespace {

// M x (x, y, z, w) for a row-major matrix and a column vector.
void Transform4(const Matrix4& m, const f32 v[4], f32 out[4])
{
    for (int i = 0; i < 4; ++i) {
        out[i] = m.m[i * 4 + 0] * v[0] + m.m[i * 4 + 1] * v[1] + m.m[i * 4 + 2] * v[2] + m.m[i * 4 + 3] * v[3];
    }
}

} // namespace

CameraManager::CameraManager()
{
    if (Window* window = Window::Instance()) {
        m_viewportWidth = static_cast<u32>(std::max(0, window->GetWidth()));
        m_viewportHeight = static_cast<u32>(std::max(0, window->GetHeight()));
    }
    m_defaultCamera = CreateCamera(0);
}

CameraManager::~CameraManager()
{
    DestroyCamera(m_defaultCamera);
    m_defaultCamera = nullptr;
    // Each pass removes the front id, because every in-use id holds a non-null camera, so the loop
    // ends once all of them are destroyed.
    while (!m_inUse.empty()) {
        DestroyCamera(m_cameras[m_inUse.front()]);
    }
    m_cameras.clear();
    m_freeIds.clear();
}

Camera* CameraManager::CreateCamera(i32 orthographic)
{
    RenderSystem* renderSystem = RenderSystem::Instance();
    Camera* camera = renderSystem != nullptr ? renderSystem->CreateCamera(orthographic) : nullptr;
    if (camera == nullptr) {
        return nullptr;
    }
    u32 id = static_cast<u32>(m_cameras.size());
    // Freed ids are reused oldest first: with ids 0, 1 and 2 in use and 1 destroyed, the next
    // camera takes 1 and m_inUse then reads 0, 2, 1.
    if (!m_freeIds.empty()) {
        id = m_freeIds.front();
        m_freeIds.pop_front();
    }
    m_inUse.push_back(id);
    // A new id equals the table size and grows the table; a reused id fills its null slot.
    if (id == m_cameras.size()) {
        m_cameras.push_back(camera);
    } else {
        m_cameras[id] = camera;
    }
    return camera;
}

void CameraManager::DestroyCamera(Camera* camera)
{
    if (camera == nullptr) {
        return;
    }
    // Only cameras listed as in use are destroyed, so a second destroy of the same pointer finds
    // nothing.
    const auto it = std::find_if(m_inUse.begin(), m_inUse.end(), [&](u32 id) { return m_cameras[id] == camera; });
    if (it == m_inUse.end()) {
        return;
    }
    const u32 id = *it;
    delete camera;
    m_cameras[id] = nullptr;
    m_freeIds.push_back(id);
    m_inUse.erase(it);
    // Forgetting the pointer stops ApplyCamera from skipping a later camera that happens to get
    // the same address.
    if (m_lastCamera == camera) {
        m_lastCamera = nullptr;
    }
    if (m_defaultCamera == camera) {
        m_defaultCamera = nullptr;
    }
}

Camera* CameraManager::FindOrthographicCamera() const
{
    for (u32 id : m_inUse) {
        if (m_cameras[id]->GetOrthographic() == 1) {
            return m_cameras[id];
        }
    }
    return nullptr;
}

void CameraManager::Update()
{
    if (Window* window = Window::Instance()) {
        m_viewportX = 0;
        m_viewportY = 0;
        m_viewportWidth = static_cast<u32>(std::max(0, window->GetWidth()));
        m_viewportHeight = static_cast<u32>(std::max(0, window->GetHeight()));
    }
    for (u32 id : m_inUse) {
        m_cameras[id]->UpdateMatrices();
    }
    // Cleared so that the first ApplyCamera of each frame pushes the freshly built matrices.
    m_lastCamera = nullptr;
}

void CameraManager::ApplyCamera(Camera* camera, bool zBiased)
{
    if (camera == nullptr || (camera == m_lastCamera && zBiased == m_lastZBiased)) {
        return;
    }
    m_lastCamera = camera;
    m_lastZBiased = zBiased;
    if (zBiased) {
        camera->ApplyZBiased();
    } else {
        camera->Apply();
    }
}

Vector2 CameraManager::WorldToScreen(const Camera* camera, const Vector3& point) const
{
    Matrix4 m = camera->GetView() * camera->GetProjection();
    // The row-vector product is transposed so that Transform4 can apply it to a column vector.
    m.Transpose();
    const f32 p[4] = {point.x, point.y, point.z, 1.0f};
    f32 c[4];
    Transform4(m, p, c);
    // Clip coordinates are divided by w and mapped from -1..1 to 0..1: a point at device x 0 lands
    // in the middle, pixel 640 of a 1280-wide viewport starting at x 0.
    const f32 sx = c[0] / c[3] * 0.5f + 0.5f;
    const f32 sy = c[1] / c[3] * 0.5f + 0.5f;
    return Vector2(static_cast<f32>(m_viewportWidth) * sx + static_cast<f32>(m_viewportX),
                   static_cast<f32>(m_viewportHeight) * sy + static_cast<f32>(m_viewportY));
}

Vector3 CameraManager::ScreenToWorld(const Camera* camera, const Vector3& screen) const
{
    Matrix4 m = camera->GetView() * camera->GetProjection();
    // Inverting before the transpose gives the column form of the inverse, which takes device
    // coordinates back to world.
    m.Inverse();
    m.Transpose();
    // Screen x and y go back to -1..1 and depth goes from 0..1 to -1..1; the middle of a 1280 x
    // 720 viewport becomes (0, 0).
    const f32 v[4] = {(screen.x - static_cast<f32>(m_viewportX)) * 2.0f / static_cast<f32>(m_viewportWidth) - 1.0f,
                      (screen.y - static_cast<f32>(m_viewportY)) * 2.0f / static_cast<f32>(m_viewportHeight) - 1.0f,
                      screen.z * 2.0f - 1.0f, 1.0f};
    f32 r[4];
    Transform4(m, v, r);
    if (std::fabs(r[3]) < kEpsilon) {
        return Vector3(0.0f, 0.0f, 0.0f);
    }
    return Vector3(r[0] / r[3], r[1] / r[3], r[2] / r[3]);
}

} // namespace LumoraEngine

#pragma once

#include <deque>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class Camera;

// Owns every camera under a reusable id, updates them once per frame, applies the camera of each
// model while drawing and converts between world and screen.
class CameraManager : public GlobalPointerHolder<CameraManager> {
public:
    // The viewport from the window's client size; a perspective default camera.
    CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;
    virtual ~CameraManager();

    // Null when there is no render system.
    Camera* CreateCamera(i32 orthographic);
    // Null, or a camera this manager does not hold, is left alone.
    void DestroyCamera(Camera* camera);
    Camera* GetDefaultCamera() const { return m_defaultCamera; }
    // The first camera in creation order whose orthographic field is exactly 1.
    Camera* FindOrthographicCamera() const;

    // Viewport, every camera's matrices; the last applied camera is forgotten.
    void Update();
    // Applies the camera unless it and the flag equal the last applied ones.
    void ApplyCamera(Camera* camera, bool zBiased);

    // Screen y grows upward from the bottom of the viewport.
    Vector2 WorldToScreen(const Camera* camera, const Vector3& point) const;
    // (0, 0, 0) when the point maps to infinity.
    Vector3 ScreenToWorld(const Camera* camera, const Vector3& screen) const;

    u32 GetViewportX() const { return m_viewportX; }
    u32 GetViewportY() const { return m_viewportY; }
    u32 GetViewportWidth() const { return m_viewportWidth; }
    u32 GetViewportHeight() const { return m_viewportHeight; }
    // Ids in use, in creation order.
    const std::vector<u32>& GetCameraIds() const { return m_inUse; }
    Camera* GetCamera(u32 id) const { return id < m_cameras.size() ? m_cameras[id] : nullptr; }

private:
    u32 m_viewportX = 0;
    u32 m_viewportY = 0;
    u32 m_viewportWidth = 0;
    u32 m_viewportHeight = 0;
    std::deque<u32> m_freeIds;
    std::vector<u32> m_inUse;
    std::vector<Camera*> m_cameras; // owned, by id; empty slots null
    Camera* m_defaultCamera = nullptr;
    Camera* m_lastCamera = nullptr;
    bool m_lastZBiased = false;
};

} // namespace LumoraEngine

#pragma once

#include "compat/d3d8/d3d8.h"
#include "engine/render/Camera.h"

namespace LumoraEngine {

class RenderSystem_D3D8;

// Adds the device's left-handed projections (plain and z-biased, with the far plane one unit further)
// and hands them and the view to the device.
class Camera_D3D8 : public Camera {
public:
    Camera_D3D8(RenderSystem_D3D8* renderSystem, i32 orthographic);

    void UpdateMatrices() override;
    void Apply() override;
    void ApplyZBiased() override;

    const Matrix4& GetDeviceProjection() const { return m_deviceProjection; }
    const Matrix4& GetDeviceZBiasedProjection() const { return m_deviceZBiasedProjection; }

private:
    Matrix4 DeviceProjection(f32 farPlane) const;

    RenderSystem_D3D8* m_renderSystem = nullptr;
    Matrix4 m_deviceProjection;
    Matrix4 m_deviceZBiasedProjection;
};

} // namespace LumoraEngine

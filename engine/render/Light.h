#pragma once

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

enum LightType : i32 {
    LightDirectional = 0,
    LightSpot = 1,
    LightPoint = 2,
};

// The parameters of one light of the device's fixed-function lighting and the device light index it
// occupies. Created only through the light manager.
class Light {
public:
    explicit Light(u32 deviceIndex);
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;
    virtual ~Light() = default;

    // Sends the light to the device (the base does nothing).
    virtual void Refresh() {}

    u32 GetDeviceIndex() const { return m_deviceIndex; }
    void SetEnabled(bool on) { m_enabled = on; }
    bool IsEnabled() const { return m_enabled; }
    void SetType(i32 type) { m_type = type; }
    i32 GetType() const { return m_type; }
    void SetPosition(const Vector3& position) { m_position = position; }
    const Vector3& GetPosition() const { return m_position; }
    void SetDirection(const Vector3& direction) { m_direction = direction; }
    const Vector3& GetDirection() const { return m_direction; }
    void SetRange(f32 range) { m_range = range; }
    f32 GetRange() const { return m_range; }
    void SetAmbient(const Color& c) { m_ambient = c; }
    void SetDiffuse(const Color& c) { m_diffuse = c; }
    void SetSpecular(const Color& c) { m_specular = c; }
    const Color& GetAmbient() const { return m_ambient; }
    const Color& GetDiffuse() const { return m_diffuse; }
    const Color& GetSpecular() const { return m_specular; }
    void SetAttenuation(f32 a0, f32 a1, f32 a2)
    {
        m_attenuation[0] = a0;
        m_attenuation[1] = a1;
        m_attenuation[2] = a2;
    }
    f32 GetAttenuation(i32 i) const { return m_attenuation[i]; }
    // Spot lights only, radians.
    void SetConeAngles(f32 inner, f32 outer)
    {
        m_innerCone = inner;
        m_outerCone = outer;
    }
    f32 GetInnerCone() const { return m_innerCone; }
    f32 GetOuterCone() const { return m_outerCone; }

protected:
    u32 m_deviceIndex = 0;
    bool m_enabled = true;
    i32 m_type = LightPoint;
    Vector3 m_position;
    Vector3 m_direction{0.0f, 0.0f, -1.0f};
    f32 m_range = 0.0f; // the device's greatest range, set by the constructor
    Color m_ambient{1.0f, 1.0f, 1.0f, 1.0f};
    Color m_diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Color m_specular{1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_attenuation[3] = {1.0f, 0.0f, 0.0f};
    f32 m_innerCone = 0.0f;
    f32 m_outerCone = 0.0f;
};

} // namespace LumoraEngine

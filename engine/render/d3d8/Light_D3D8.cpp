/*
 * Turns the engine light into a zeroed D3DLIGHT8 on each Refresh, filling only the fields its type
 * uses, then sets and enables it at its device index. A disabled light is only switched off there.
 * The light holds its own device reference from construction to destruction, so it can switch
 * itself off when destroyed.
 */
#include "engine/render/d3d8/Light_D3D8.h"

#include "engine/render/d3d8/RenderSystem_D3D8.h"

namespace LumoraEngine {

namespace {

D3DCOLORVALUE ToD3D(const Color& c)
{
    return D3DCOLORVALUE{c.r, c.g, c.b, c.a};
}

D3DVECTOR ToD3D(const Vector3& v)
{
    return D3DVECTOR{v.x, v.y, v.z};
}

} // namespace

Light_D3D8::Light_D3D8(RenderSystem_D3D8* renderSystem, u32 deviceIndex)
    : Light(deviceIndex), m_device(renderSystem->GetDevice())
{
    // The light may outlive the render system that made it (its manager goes first at exit).
    m_device->AddRef();
}

Light_D3D8::~Light_D3D8()
{
    // The light is switched off while the device reference is still held, before Release drops it.
    DisableLight();
    m_device->Release();
}

void Light_D3D8::DisableLight()
{
    RenderSystem_D3D8::LogResult("Light_D3D8::DisableLight", m_device->LightEnable(m_deviceIndex, FALSE));
}

void Light_D3D8::Refresh()
{
    // Only the enable flag is cleared, so the device keeps the last parameters it was given.
    if (!m_enabled) {
        DisableLight();
        return;
    }
    // Zeroed each time, so a directional light sends zero position and attenuation, and a point
    // light sends a zero direction.
    D3DLIGHT8 light{};
    light.Diffuse = ToD3D(m_diffuse);
    light.Specular = ToD3D(m_specular);
    light.Ambient = ToD3D(m_ambient);
    // Range is sent for every type.
    light.Range = m_range;
    switch (m_type) {
    case LightDirectional:
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Direction = ToD3D(m_direction);
        break;
    case LightSpot:
        light.Type = D3DLIGHT_SPOT;
        light.Position = ToD3D(m_position);
        light.Direction = ToD3D(m_direction);
        light.Attenuation0 = m_attenuation[0];
        light.Attenuation1 = m_attenuation[1];
        light.Attenuation2 = m_attenuation[2];
        // Theta is the inner cone and Phi the outer one; a Falloff of 1 fades evenly between them.
        light.Theta = m_innerCone;
        light.Phi = m_outerCone;
        light.Falloff = 1.0f;
        break;
    case LightPoint:
        light.Type = D3DLIGHT_POINT;
        light.Position = ToD3D(m_position);
        light.Attenuation0 = m_attenuation[0];
        light.Attenuation1 = m_attenuation[1];
        light.Attenuation2 = m_attenuation[2];
        break;
    default:
        // No light type of the device; sent all the same, the device's answer is logged.
        break;
    }
    // SetLight comes before LightEnable, so the light is switched on with its new parameters.
    RenderSystem_D3D8::LogResult("Light_D3D8::Refresh", m_device->SetLight(m_deviceIndex, &light));
    RenderSystem_D3D8::LogResult("Light_D3D8::Refresh", m_device->LightEnable(m_deviceIndex, TRUE));
}

} // namespace LumoraEngine

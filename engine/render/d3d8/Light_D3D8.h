#pragma once

#include "compat/d3d8/d3d8.h"
#include "engine/render/Light.h"

namespace LumoraEngine {

class RenderSystem_D3D8;

// Sends a light to the Direct3D 8 device in full at every Refresh.
class Light_D3D8 : public Light {
public:
    Light_D3D8(RenderSystem_D3D8* renderSystem, u32 deviceIndex);
    // Disables the light on the device.
    ~Light_D3D8() override;

    void Refresh() override;
    void DisableLight();

private:
    IDirect3DDevice8* m_device = nullptr;
};

} // namespace LumoraEngine

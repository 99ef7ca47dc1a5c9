#pragma once

#include <deque>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class Light;

// Owns every light under a reusable id, holds the scene's ambient colour, sends it and every light
// to the device once per frame and switches device lighting for each model drawn.
class LightManager : public GlobalPointerHolder<LightManager> {
public:
    LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;
    virtual ~LightManager();

    // Takes the smallest device index no light holds. Null when there is no render system.
    Light* CreateLight();
    // Null, or a light this manager does not hold, is left alone.
    void DestroyLight(Light* light);

    void SetAmbientColor(const Color& color) { m_ambient = color; }
    const Color& GetAmbientColor() const { return m_ambient; }

    // The ambient colour to the render system, then every light in creation order.
    void Update();
    void EnableLights(bool on);

    const std::vector<u32>& GetLightIds() const { return m_inUse; }
    Light* GetLight(u32 id) const { return id < m_lights.size() ? m_lights[id] : nullptr; }

private:
    std::deque<u32> m_freeIds;
    std::vector<u32> m_inUse;
    std::vector<Light*> m_lights; // owned, by id; empty slots null
    Color m_ambient{0.0f, 0.0f, 0.0f, 1.0f};
};

} // namespace LumoraEngine

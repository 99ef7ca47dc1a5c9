/*
 * Holds lights in an id-indexed array that owns them. A list of live ids keeps creation order, and
 * a queue holds released ids. CreateLight picks the lowest device index no live light holds and
 * has the render system build the light. DestroyLight deletes a light and queues its id for reuse.
 * Update sends the ambient colour, then refreshes each live light.
 */
#include "engine/render/LightManager.h"

#include <algorithm>

#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"

namespace LumoraEngine {

LightManager::LightManager() = default;

LightManager::~LightManager()
{
    m_freeIds.clear();
    // Only live ids are deleted; released slots already hold null.
    for (u32 id : m_inUse) {
        delete m_lights[id];
    }
    m_lights.clear();
    m_inUse.clear();
}

Light* LightManager::CreateLight()
{
    RenderSystem* renderSystem = RenderSystem::Instance();
    if (renderSystem == nullptr) {
        return nullptr;
    }
    u32 deviceIndex = 0;
    // Linear rescan per candidate: with device indices 0, 1 and 3 held, index 2 is chosen.
    for (;;) {
        const bool taken = std::any_of(m_inUse.begin(), m_inUse.end(),
                                       [&](u32 id) { return m_lights[id]->GetDeviceIndex() == deviceIndex; });
        if (!taken) {
            break;
        }
        ++deviceIndex;
    }
    // A failed creation uses no id.
    Light* light = renderSystem->CreateLight(deviceIndex);
    if (light == nullptr) {
        return nullptr;
    }
    u32 id = static_cast<u32>(m_lights.size());
    // Released ids are reused oldest first, since DestroyLight pushes to the back and this pops
    // from the front.
    if (!m_freeIds.empty()) {
        id = m_freeIds.front();
        m_freeIds.pop_front();
    }
    m_inUse.push_back(id);
    if (id == m_lights.size()) {
        m_lights.push_back(light);
    } else {
        m_lights[id] = light;
    }
    return light;
}

void LightManager::DestroyLight(Light* light)
{
    if (light == nullptr) {
        return;
    }
    const auto it = std::find_if(m_inUse.begin(), m_inUse.end(), [&](u32 id) { return m_lights[id] == light; });
    if (it == m_inUse.end()) {
        return;
    }
    const u32 id = *it;
    delete light;
    // GetLight returns null for this id until CreateLight hands it out again.
    m_lights[id] = nullptr;
    m_freeIds.push_back(id);
    m_inUse.erase(it);
}

void LightManager::Update()
{
    if (RenderSystem* renderSystem = RenderSystem::Instance()) {
        renderSystem->SetAmbientColor(m_ambient);
    }
    for (u32 id : m_inUse) {
        m_lights[id]->Refresh();
    }
}

void LightManager::EnableLights(bool on)
{
    if (RenderSystem* renderSystem = RenderSystem::Instance()) {
        renderSystem->SetLighting(on);
    }
}

} // namespace LumoraEngine

/*
 * Builds a light in one device slot; its range is sqrt(max f32), whose square still fits.
 */
#include "engine/render/Light.h"

#include <cmath>
#include <limits>

namespace LumoraEngine {

Light::Light(u32 deviceIndex)
    : m_deviceIndex(deviceIndex), m_range(std::sqrt(std::numeric_limits<f32>::max()))
{
}

} // namespace LumoraEngine

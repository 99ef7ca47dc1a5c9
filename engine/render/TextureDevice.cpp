#include "engine/render/TextureDevice.h"

namespace LumoraEngine {

namespace {

TextureDevice* g_device = nullptr;

} // namespace

TextureDevice::~TextureDevice()
{
    if (g_device == this) {
        g_device = nullptr;
    }
}

TextureDevice* GetTextureDevice()
{
    return g_device;
}

void SetTextureDevice(TextureDevice* device)
{
    g_device = device;
}

} // namespace LumoraEngine

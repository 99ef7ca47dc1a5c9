#pragma once

#include "engine/render/TextureDevice.h"

namespace RenderTests {

// A texture device with chosen limits and formats, in place of the render system for its lifetime.
// Its factories make no textures unless a test overrides them.
class FakeTextureDevice : public LumoraEngine::TextureDevice {
public:
    explicit FakeTextureDevice(LumoraEngine::u32 supportedFormats = 0xFFFFFFFFu, LumoraEngine::u32 maxWidth = 4096,
                               LumoraEngine::u32 maxHeight = 4096)
        : m_formats(supportedFormats), m_maxWidth(maxWidth), m_maxHeight(maxHeight)
    {
        LumoraEngine::OverrideTextureDevice(this);
    }
    ~FakeTextureDevice() override { LumoraEngine::ClearTextureDeviceOverride(); }

    LumoraEngine::u32 GetMaxTextureWidth() const override { return m_maxWidth; }
    LumoraEngine::u32 GetMaxTextureHeight() const override { return m_maxHeight; }
    bool IsTextureFormatSupported(LumoraEngine::u32 format) const override
    {
        return format < 32 && (m_formats & (1u << format)) != 0;
    }
    LumoraEngine::Texture2D* CreateTexture2D(const std::string&, bool, bool, bool, LumoraEngine::i32, bool) override
    {
        return nullptr;
    }
    LumoraEngine::Texture2D* CreateTexture2DFromImages(const std::string&, LumoraEngine::Image*, LumoraEngine::Image*,
                                                       bool, bool, LumoraEngine::i32, bool) override
    {
        return nullptr;
    }

private:
    LumoraEngine::u32 m_formats;
    LumoraEngine::u32 m_maxWidth;
    LumoraEngine::u32 m_maxHeight;
};

// No render system at all for its lifetime, whatever other tests installed.
class NoTextureDevice {
public:
    NoTextureDevice() { LumoraEngine::OverrideTextureDevice(nullptr); }
    ~NoTextureDevice() { LumoraEngine::ClearTextureDeviceOverride(); }
    NoTextureDevice(const NoTextureDevice&) = delete;
    NoTextureDevice& operator=(const NoTextureDevice&) = delete;
};

} // namespace RenderTests

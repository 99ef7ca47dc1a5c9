/*
 * Gives tests a render system with no device, which records each state change pushed to the back
 * end as a line of text in log. It hands out FakeTextures that count themselves in one shared
 * counter. Textures made from a name also append that name to created, while those made from
 * images do not.
 */
#include "render/support/RecordingRenderSystem.h"

#include <sstream>

namespace RenderTests {

using namespace LumoraEngine;

namespace {
// Shared by both constructors and the destructor, so LiveCount returns to zero once every
// FakeTexture has been deleted.
int g_liveTextures = 0;
}

FakeTexture::FakeTexture(const std::string& name, bool mipMaps, bool deferred, i32 idleLimit, u32 width, u32 height)
    : Texture2D(name, mipMaps, true, deferred, idleLimit, false)
{
    // No file is read, so the size is the one the render system was built with.
    m_width = width;
    m_height = height;
    ++g_liveTextures;
}

FakeTexture::FakeTexture(const std::string& name, Image* colour, Image* alpha, bool mipMaps, bool deferred,
                         i32 idleLimit)
    : Texture2D(name, colour, alpha, mipMaps, deferred, idleLimit, false)
{
    ++g_liveTextures;
}

FakeTexture::~FakeTexture() { --g_liveTextures; }

void FakeTexture::MakeDeviceCopy()
{
    if (GetDeviceIdentity() == 0) {
        SetDeviceTextureMade(true);
    }
}

int FakeTexture::LiveCount() { return g_liveTextures; }

RecordingRenderSystem::RecordingRenderSystem(u32 textureUnits, u32 textureWidth, u32 textureHeight)
    : RenderSystem(false, false), m_width(textureWidth), m_height(textureHeight)
{
    m_textureUnitCount = textureUnits;
    m_maxTextureWidth = 4096;
    m_maxTextureHeight = 4096;
    m_maxAnisotropy = 1;
    // Cleared after RestoreStates, so the log starts empty whatever it wrote.
    RestoreStates();
    log.clear();
}

Texture2D* RecordingRenderSystem::CreateTexture2DFromImages(const std::string& name, Image* colour, Image* alpha,
                                                            bool mipmaps, bool deferred, i32 idleLimit, bool)
{
    // Not added to created, which lists only names passed to CreateTexture2D.
    return new FakeTexture(name, colour, alpha, mipmaps, deferred, idleLimit);
}

Texture2D* RecordingRenderSystem::CreateTexture2D(const std::string& name, bool mipmaps, bool, bool deferred,
                                                  i32 idleLimit, bool)
{
    created.push_back(name);
    return new FakeTexture(name, mipmaps, deferred, idleLimit, m_width, m_height);
}

void RecordingRenderSystem::UpdateAlphaBlend() { log.push_back("AlphaBlend " + std::to_string(GetAlphaBlend())); }

void RecordingRenderSystem::UpdateBlend()
{
    log.push_back("Blend " + std::to_string(GetSourceBlend()) + " " + std::to_string(GetDestinationBlend()));
}

void RecordingRenderSystem::UpdateTexture(u32 unit)
{
    // The cast gives null both when no texture is bound and when the bound one is not a
    // FakeTexture; either case logs "none".
    auto* texture = dynamic_cast<FakeTexture*>(GetTexture(unit));
    if (texture != nullptr) {
        texture->MakeDeviceCopy();
        // The identity is read after MakeDeviceCopy, so it reflects a copy made at this bind.
        SetBoundTextureIdentity(unit, texture->GetDeviceIdentity());
    }
    log.push_back("Texture " + std::to_string(unit) + " " + (texture != nullptr ? texture->GetName() : "none"));
}

void RecordingRenderSystem::UpdateTextureFilter(u32 unit)
{
    log.push_back("TextureFilter " + std::to_string(unit) + " " + std::to_string(GetTextureFilter(unit)));
}

void RecordingRenderSystem::UpdateTextureAdressU(u32 unit)
{
    log.push_back("AdressU " + std::to_string(unit) + " " + std::to_string(GetTextureAdressU(unit)));
}

void RecordingRenderSystem::UpdateTextureAdressV(u32 unit)
{
    log.push_back("AdressV " + std::to_string(unit) + " " + std::to_string(GetTextureAdressV(unit)));
}

void RecordingRenderSystem::UpdateTextureMatrix(u32 unit)
{
    const f32* m = GetTextureMatrix(unit);
    std::ostringstream text;
    // Only the first four matrix values are logged.
    text << "TextureMatrix " << unit << " " << m[0] << " " << m[1] << " " << m[2] << " " << m[3];
    log.push_back(text.str());
}

} // namespace RenderTests

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"

using namespace LumoraEngine;

namespace {

// A render system that records which update operations its setters call.
class RecordingRenderSystem : public RenderSystem {
public:
    RecordingRenderSystem() : RenderSystem(false, false)
    {
        m_textureUnitCount = 2;
        RestoreStates();
        calls.clear();
    }

    std::vector<std::string> calls;

protected:
    void UpdateViewMatrix() override { calls.push_back("view"); }
    void UpdateAlphaBlend() override { calls.push_back("alpha"); }
    void UpdateBlend() override { calls.push_back("blend"); }
    void UpdateLighting() override { calls.push_back("lighting"); }
    void UpdateTexture(u32 unit) override
    {
        calls.push_back("texture" + std::to_string(unit));
        // As a back end does: the identity of the device texture actually handed over.
        Texture2D* texture = m_textures[unit];
        SetBoundTextureIdentity(unit, texture != nullptr ? texture->GetDeviceIdentity() : 0);
    }
};

// A texture whose device copy the test makes and drops.
class FakeTexture : public Texture2D {
public:
    FakeTexture() : Texture2D("fake", false, true, true, 0, false) {}
    void Make() { SetDeviceTextureMade(true); }
};

TEST(RenderSystemCache, SettersReachTheBackEndOnlyOnChangeExceptWhileDefaultsAreWritten)
{
    RecordingRenderSystem rs;
    rs.SetAlphaBlend(true);
    rs.SetAlphaBlend(true);
    rs.SetBlend(4, 5);
    rs.SetBlend(4, 5);
    rs.SetBlend(4, 1);
    Matrix4 view;
    view.m[3] = 0.00009f;
    rs.SetViewMatrix(view); // within the tolerance of the identity
    view.m[3] = 0.001f;
    rs.SetViewMatrix(view);
    EXPECT_EQ(rs.calls, (std::vector<std::string>{"alpha", "blend", "blend", "view"}));

    rs.calls.clear();
    rs.SetDefaultStates(); // every setter passes, equal or not
    EXPECT_EQ(std::count(rs.calls.begin(), rs.calls.end(), "lighting"), 1);
    EXPECT_EQ(std::count(rs.calls.begin(), rs.calls.end(), "texture1"), 1);
    EXPECT_FALSE(rs.GetLighting());
    rs.calls.clear();
    rs.SetLighting(false);
    EXPECT_TRUE(rs.calls.empty());
}

TEST(RenderSystemCache, TextureIsBoundAgainWhenItsDeviceCopyChanged)
{
    RecordingRenderSystem rs;
    FakeTexture texture;
    // No device copy yet (deferred, device not ready, or a failed creation): every bind tries again.
    rs.SetTexture(0, &texture);
    rs.SetTexture(0, &texture);
    EXPECT_EQ(rs.calls.size(), 2u);

    texture.Make();
    rs.calls.clear();
    rs.SetTexture(0, &texture);
    rs.SetTexture(0, &texture);
    EXPECT_EQ(rs.calls.size(), 1u); // bound once, then cached

    // Released by the cache and made again: a new device copy, bound again.
    texture.Release();
    texture.Make();
    rs.calls.clear();
    rs.SetTexture(0, &texture);
    rs.SetTexture(0, &texture);
    EXPECT_EQ(rs.calls.size(), 1u);

    rs.calls.clear();
    rs.SetTexture(0, nullptr);
    rs.SetTexture(0, nullptr);
    EXPECT_EQ(rs.calls, std::vector<std::string>{"texture0"});
}

} // namespace

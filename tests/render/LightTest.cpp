/*
 * Checks LightManager against a recording device: which device index each new light takes, what
 * every Update sends, and how EnableLights passes through the render-state cache. Each test first
 * calls Lights(), which builds the render fixture and installs a fresh manager as the instance.
 * Tests then mark the call-log size and filter only the records made after it, so setup calls are
 * not counted.
 */
#include <gtest/gtest.h>

#include "compat/d3d8/D3D8Test.h"
#include "engine/render/Light.h"
#include "engine/render/LightManager.h"
#include "render/support/RenderFixture.h"

using namespace LumoraEngine;
using D3D8Test::Call;
using RenderTest::RenderFixture;

namespace {

class LightFixture : public RenderFixture {
protected:
    LightManager* Lights()
    {
        Make();
        lights = new LightManager();
        LightManager::Instance(lights);
        return lights;
    }

    // Collects, in log order, the records of one call kind from index from onwards.
    static std::vector<D3D8Test::CallRecord> Records(std::size_t from, Call call)
    {
        std::vector<D3D8Test::CallRecord> out;
        const auto& log = D3D8Test::CallLog();
        for (std::size_t i = from; i < log.size(); ++i) {
            if (log[i].call == call) {
                out.push_back(log[i]);
            }
        }
        return out;
    }

    LightManager* lights = nullptr;
};

TEST_F(LightFixture, LightsTakeTheSmallestFreeDeviceIndexAndReuseIds)
{
    Lights();
    Light* a = lights->CreateLight();
    Light* b = lights->CreateLight();
    Light* c = lights->CreateLight();
    EXPECT_EQ(a->GetDeviceIndex(), 0u);
    EXPECT_EQ(b->GetDeviceIndex(), 1u);
    EXPECT_EQ(c->GetDeviceIndex(), 2u);
    // Marking the log here limits the check to calls made by DestroyLight.
    const std::size_t mark = D3D8Test::CallLog().size();
    lights->DestroyLight(b); // disables itself on the device
    const auto disabled = Records(mark, Call::LightEnable);
    ASSERT_EQ(disabled.size(), 1u);
    // The record holds device index 1 and enable flag 0.
    EXPECT_EQ(disabled[0].args, (std::vector<std::uint64_t>{1, 0}));
    Light* d = lights->CreateLight();
    // Index 1 is now the smallest free one, so the new light takes it. The id list keeps creation
    // order with the reused id last: 0, 2, 1.
    EXPECT_EQ(d->GetDeviceIndex(), 1u);
    EXPECT_EQ(lights->GetLight(1), d);
    EXPECT_EQ(lights->GetLightIds(), (std::vector<u32>{0, 2, 1}));
    // Destroying a null light is accepted without failing the test.
    lights->DestroyLight(nullptr);
}

TEST_F(LightFixture, EveryUpdateSendsAmbientAndEveryLightInFull)
{
    Lights();
    Light* point = lights->CreateLight();
    Light* spot = lights->CreateLight();
    Light* directional = lights->CreateLight();
    Light* odd = lights->CreateLight();
    Light* off = lights->CreateLight();
    EXPECT_EQ(point->GetType(), LightPoint);
    spot->SetType(LightSpot);
    spot->SetConeAngles(0.2f, 0.4f);
    directional->SetType(LightDirectional);
    directional->SetPosition(Vector3(5, 5, 5));
    directional->SetAttenuation(3, 3, 3);
    // Type 7 matches no device light type. The disabled light is the fifth one, at device index 4.
    odd->SetType(7);
    off->SetEnabled(false);
    lights->SetAmbientColor(Color(0.2f, 0.4f, 0.6f, 1.0f));

    // Two frames show that the second Update resends everything even though no light changed.
    for (int frame = 0; frame < 2; ++frame) {
        const std::size_t mark = D3D8Test::CallLog().size();
        lights->Update();
        const auto sets = Records(mark, Call::SetLight);
        const auto enables = Records(mark, Call::LightEnable);
        // The four enabled lights produce four SetLight calls, and all five lights produce a
        // LightEnable call.
        ASSERT_EQ(sets.size(), 4u);
        ASSERT_EQ(enables.size(), 5u);
        // Values: Type, diffuse, specular, ambient, position, direction, range, falloff, attenuations,
        // theta, phi.
        EXPECT_EQ(sets[0].values[0], float(D3DLIGHT_POINT));
        // After the type come four values for each colour, so position sits at 13 to 15, direction
        // at 16 to 18, range 19, falloff 20, attenuations 21 to 23, theta 24 and phi 25.
        EXPECT_EQ(sets[0].values[19], 1.8446742974197923e19f); // the greatest range
        EXPECT_EQ(sets[0].values[21], 1.0f);                   // attenuation 0
        EXPECT_EQ(sets[1].values[0], float(D3DLIGHT_SPOT));
        EXPECT_EQ(sets[1].values[20], 1.0f); // falloff
        EXPECT_EQ(sets[1].values[24], 0.2f);
        EXPECT_EQ(sets[1].values[25], 0.4f);
        EXPECT_EQ(sets[2].values[0], float(D3DLIGHT_DIRECTIONAL));
        // The directional light's position 5, 5, 5 and attenuation 3, 3, 3 are not sent, and its
        // direction ends in -1.
        EXPECT_EQ(sets[2].values[13], 0.0f); // no position
        EXPECT_EQ(sets[2].values[18], -1.0f);
        EXPECT_EQ(sets[2].values[21], 0.0f); // no attenuation
        EXPECT_EQ(sets[3].values[0], 0.0f);  // no device light type, sent all the same
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(enables[i].args[1], 1u);
        }
        EXPECT_EQ(enables[4].args, (std::vector<std::uint64_t>{4, 0})); // disabled light: only switched off
    }
    // Ambient 0.2, 0.4, 0.6, 1 is packed as alpha, red, green, blue, each times 255: 255, 51, 102,
    // 153, which are 0xFF, 0x33, 0x66, 0x99.
    EXPECT_EQ(D3D8Test::GetRenderState(rs->GetDevice(), D3DRS_AMBIENT), 0xFF336699u);
}

TEST_F(LightFixture, DeviceLightingFollowsEnableLightsThroughTheCache)
{
    Lights();
    std::size_t mark = D3D8Test::CallLog().size();
    lights->EnableLights(true);
    lights->EnableLights(true);
    // The cache filters the second identical request, so only one SetRenderState reaches the
    // device.
    EXPECT_EQ(CallsSince(mark, Call::SetRenderState).size(), 1u);
    EXPECT_EQ(D3D8Test::GetRenderState(rs->GetDevice(), D3DRS_LIGHTING), 1u);

    // A reset writes the defaults, lighting off; the next request reaches the device again.
    D3D8Test::SetDeviceState(rs->GetDevice(), D3D8Test::DeviceState::NotReset);
    // Marking the device not reset and then updating brings it back to ready through a reset.
    rs->Update();
    ASSERT_TRUE(rs->IsDeviceReady());
    EXPECT_EQ(D3D8Test::GetRenderState(rs->GetDevice(), D3DRS_LIGHTING), 0u);
    mark = D3D8Test::CallLog().size();
    lights->EnableLights(true);
    // After the reset the cache no longer filters the request, so it reaches the device again.
    EXPECT_EQ(CallsSince(mark, Call::SetRenderState).size(), 1u);
    EXPECT_EQ(D3D8Test::GetRenderState(rs->GetDevice(), D3DRS_LIGHTING), 1u);
}

} // namespace

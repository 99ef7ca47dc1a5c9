/*
 * Checks the exact Direct3D 8 calls a shader sends when applied, by comparing the device double's
 * call log against an expected list. ExpectCallsSince prints the whole logged tail when the count
 * differs, and names each call that does not match. The test then checks that a repeated Apply
 * sends nothing, and that a stageless shader turns blending off and unbinds the texture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureManager.h"
#include "render/support/RenderFixture.h"

using namespace LumoraEngine;
using D3D8Test::Call;

namespace {

class ShaderDeviceTest : public RenderTest::RenderFixture {};

// One expected device call: its kind and its integer arguments, in order.
struct Expected {
    Call call;
    std::vector<std::uint64_t> args;
};

void ExpectCallsSince(std::size_t first, const std::vector<Expected>& expected)
{
    const auto& log = D3D8Test::CallLog();
    std::vector<std::string> text;
    for (std::size_t i = first; i < log.size(); ++i) {
        text.push_back(log[i].ToString());
    }
    // A wrong count stops the check here, before indexing past the log, and prints every logged
    // call.
    ASSERT_EQ(log.size() - first, expected.size()) << testing::PrintToString(text);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& record = log[first + i];
        EXPECT_TRUE(record.call == expected[i].call && record.args == expected[i].args)
            << "call " << i << ": " << record.ToString();
    }
}

} // namespace

TEST_F(ShaderDeviceTest, ApplyReachesTheDevice)
{
    Make();
    ShaderManager manager;
    ShaderDescriptor description;
    // The name bad_texture resolves to the manager's 64 x 64 placeholder rather than to a loaded
    // picture.
    description.AddTexture("bad_texture", true, true);
    description.SetAlphaBlend();
    Shader* shader = manager.CreateShader(description, ShaderManager::ShareManaged, true, false, -1);
    Texture2D* placeholder = shader->GetStageTexture(0, 0);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetWidth(), 64u);

    std::size_t first = D3D8Test::CallLog().size();
    shader->Apply();
    // The texture argument is the device texture's serial number: checked through the device below.
    const auto& log = D3D8Test::CallLog();
    ASSERT_GT(log.size(), first + 3);
    // The fourth logged call is the SetTexture. Its second argument, the texture's serial, is
    // taken here so the full list can be matched. It falls back to 0 if the record's shape
    // differs, which the next check rejects.
    const std::uint64_t serial = log[first + 3].args.size() == 2 ? log[first + 3].args[1] : 0;
    EXPECT_NE(serial, 0u);
    ExpectCallsSince(first, {
                                {Call::SetRenderState, {D3DRS_ALPHABLENDENABLE, 1}},
                                {Call::SetRenderState, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}},
                                {Call::SetRenderState, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}},
                                {Call::SetTexture, {0, serial}},
                                {Call::SetTextureStageState, {0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR}},
                                {Call::SetTextureStageState, {0, D3DTSS_MINFILTER, D3DTEXF_LINEAR}},
                                {Call::SetTextureStageState, {0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR}},
                                {Call::SetTextureStageState, {0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP}},
                                {Call::SetTextureStageState, {0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP}},
                                {Call::SetTransform, {D3DTS_TEXTURE0}},
                            });
    EXPECT_NE(D3D8Test::GetTexture(rs->GetDevice(), 0), nullptr);
    // Scale 1 and the half-texel shift of the 64 x 64 placeholder in the translation row.
    const std::vector<float> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0.5f / 64, -0.5f / 64, 1, 0, 0, 0, 0, 1};
    // The SetTransform record carries its matrix in values rather than args.
    EXPECT_EQ(D3D8Test::CallLog().back().values, matrix);

    // Drawing with the same material again changes nothing on the device.
    first = D3D8Test::CallLog().size();
    shader->Apply();
    // Every state already matches what the device holds, so no call is logged.
    EXPECT_EQ(D3D8Test::CallLog().size(), first);

    // A material without stages turns blending off and unbinds the texture.
    Shader* empty = manager.CreateShader(ShaderDescriptor(), ShaderManager::ShareManaged, true, false, -1);
    empty->Apply();
    ExpectCallsSince(first, {
                                {Call::SetRenderState, {D3DRS_ALPHABLENDENABLE, 0}},
                                {Call::SetTexture, {0, 0}},
                            });
    EXPECT_EQ(D3D8Test::GetTexture(rs->GetDevice(), 0), nullptr);

    manager.DestroyShader(empty);
    manager.DestroyShader(shader);
    // With both shaders gone, the texture cache holds only the placeholder.
    EXPECT_EQ(manager.GetTextureManager()->GetTextureCount(), 1u);
}

/*
 * Starts an Engine with a small window and checks that the render system, camera manager and light
 * manager are installed. Over one full frame it also checks that the device stays ready, that the
 * ambient colour set on the light manager reaches the render system, and that the default camera
 * gets a projection.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/engine/Engine.h"
#include "host/support/EngineFrames.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/LightManager.h"
#include "engine/render/RenderSystem.h"

#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;
using LumoraTest::SmallWindowSettings;

namespace {

TEST(EngineRender, RenderSystemCamerasAndLightsAreInstalledAndUpdatedEachFrame)
{
    const ScratchFolder scratch("engine_render");
    const std::filesystem::path& folder = scratch.Path();
    EngineSettings s = SmallWindowSettings(L"Render Host", folder);
    {
        Engine engine(s);
        RenderSystem* rs = RenderSystem::Instance();
        ASSERT_NE(rs, nullptr);
        ASSERT_NE(CameraManager::Instance(), nullptr);
        ASSERT_NE(LightManager::Instance(), nullptr);
        EXPECT_TRUE(rs->IsDeviceReady());
        Camera* camera = CameraManager::Instance()->GetDefaultCamera();
        ASSERT_NE(camera, nullptr);
        LightManager::Instance()->SetAmbientColor(Color(0.5f, 0.5f, 0.5f, 1.0f));

        engine.Update();
        engine.UpdateSystems();
        engine.Render();
        engine.EndFrame();
        EXPECT_TRUE(rs->IsDeviceReady());
        EXPECT_FALSE(rs->GetAmbientColor().NotEqual(Color(0.5f, 0.5f, 0.5f, 1.0f)));
        // A zero in this element would mean the frame left the camera's projection unbuilt.
        EXPECT_NE(camera->GetProjection().m[11], 0.0f); // the perspective projection was computed
    }
}

} // namespace

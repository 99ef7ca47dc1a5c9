/*
 * Builds each test's environment in a fixed order: a fake millisecond clock as the tick source, a
 * timer manager, an 800 × 600 window, then the camera, shader, model and GUI managers, with the
 * GUI at 800 × 600. StepFrame moves the clock and runs the timers, and Quad makes plain unit-quad
 * windows.
 */
#include "gui/support/GUIFixture.h"

#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/render/CameraManager.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"

using namespace LumoraEngine;

namespace GUITest {

// Static so the captureless lambda given as tick source can read it.
u32 GUIFixture::clockMs = 0;

void GUIFixture::SetUp()
{
    RenderFixture::SetUp();
    // Restarted for each test so timings do not depend on earlier tests.
    clockMs = 1000;
    SetTickSource([](bool) { return clockMs; });
    services.Install<TimerManager>(new TimerManager());
    InstallWindow(800, 600, 1920, 1080);
    Make();
    services.Install<CameraManager>(new CameraManager());
    services.Install<ShaderManager>(new ShaderManager());
    services.Install<ModelManager>(new ModelManager());
    gui = services.Install<GUIManager>(new GUIManager());
    gui->SetResolution(800.0f, 600.0f);
}

void GUIFixture::TearDown()
{
    SetTickSource(nullptr);
    RenderFixture::TearDown();
}

void GUIFixture::StepFrame(u32 milliseconds)
{
    // The clock moves first, so the timers' update sees the new time.
    clockMs += milliseconds;
    TimerManager::Instance()->Update();
}

GUIWindow* GUIFixture::Quad(const Vector2& position, const Vector2& size, GUIWindow* parent)
{
    const ShaderDescriptor plain;
    // A null model gives the unit quad; the plain descriptor supplies the material.
    return gui->CreateWindow(position, size, nullptr, &plain, parent);
}

} // namespace GUITest

/*
 * Sets up the engine's render singletons in order, behind one guard: configuration, a fake clock
 * for both the timer and the render system, a timer manager, a headless window, the render system,
 * a camera manager with one camera, and the shader manager. Both fake tick functions read one
 * counter, so AdvanceTime moves them together.
 */
#include "fuzz/FuzzRender.h"

#include <string>

#include "engine/core/Config.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

namespace FuzzSupport {

namespace {

// A window without a desktop behind it.
class HeadlessWindow : public Window {
public:
    HeadlessWindow() : Window(L"fuzz", 64, 48, false, false, 0, 0) {}
    void SetCursorById(u16) override {}
    void Minimize() override {}
    void Restore() override {}
    void ChangeDisplayMode(i32, i32, bool, bool) override {}
    // Answers a fixed desktop size, since there is no desktop to ask.
    void GetDesktopSize(u32& width, u32& height) override
    {
        width = 1920;
        height = 1080;
    }
};

u32 g_now = 1000;
Camera* g_camera = nullptr;

u32 FakeTick(bool) { return g_now; }
u32 FakeRenderTick() { return g_now; }

} // namespace

Camera* InitRender()
{
    if (g_camera != nullptr) {
        return g_camera;
    }
    Init();
    // The narrow work folder path is widened one char per wide char. Both calls return the same
    // string, so the begin and end iterators belong to one object.
    Config::Instance(new Config(std::wstring(WorkFolder().begin(), WorkFolder().end()), L"fuzz", false, false));
    *Config::Instance()->GetVideoVariables()->fullScreen = false;
    SetTickSource(FakeTick);
    RenderSystem_D3D8::SetTickSource(FakeRenderTick);
    TimerManager::Instance(new TimerManager());
    Window::Instance(new HeadlessWindow());
    RenderSystem::Instance(new RenderSystem_D3D8(false, false));
    CameraManager* cameras = new CameraManager();
    CameraManager::Instance(cameras);
    g_camera = cameras->CreateCamera(1);
    g_camera->SetNear(1500.0f);
    g_camera->SetFar(-1500.0f);
    g_camera->SetViewSize(64.0f, 48.0f);
    cameras->Update();
    ShaderManager::Instance(new ShaderManager());
    return g_camera;
}

void AdvanceTime(unsigned ms)
{
    g_now += ms;
    TimerManager::Instance()->Update();
}

} // namespace FuzzSupport

/*
 * Shared setup for render-system tests. SetUp installs a fresh Config in a temporary folder for
 * this process, resets the software device's configuration, scripts and call log, and turns
 * logging on. It also routes the render system's clock to the static now, which starts at 1000. A
 * test may call InstallWindow and then Make; Make installs a FakeWindow (64 x 48 on a 1920 x 1080
 * desktop if none was installed) and a RenderSystem_D3D8 into services. CallsSince and Errors turn
 * the device and message logs into strings that assertions can compare.
 */
#include "render/support/RenderFixture.h"

#include <unistd.h>

#include <filesystem>

#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"

using namespace LumoraEngine;

namespace RenderTest {

// Static because the captureless lambda given to SetTickSource reads it; SetUp sets it back to
// 1000 for every test, and assigning it moves the render system's clock.
u32 RenderFixture::now = 0;

FakeWindow::FakeWindow(int modeWidth, int modeHeight, unsigned dw, unsigned dh, bool fullScreen)
    : Window(L"render test", modeWidth, modeHeight, fullScreen, false, 0, 0), desktopWidth(dw), desktopHeight(dh)
{
}

void FakeWindow::Minimize()
{
    ++minimizeCount;
    // The window stays minimised until UserRestores clears this flag, since Restore below does not
    // touch it.
    m_minimized = true;
}

void FakeWindow::Restore()
{
    // Only counts, so a restore request alone does not un-minimise the window; the test decides
    // when the user brings it back.
    ++restoreCount;
}

void FakeWindow::ChangeDisplayMode(i32 width, i32 height, bool fullScreen, bool activate)
{
    ++displayModeChanges;
    // Counts, then hands the request to the base Window's ChangeDisplayMode.
    Window::ChangeDisplayMode(width, height, fullScreen, activate);
}

void FakeWindow::GetDesktopSize(u32& width, u32& height)
{
    width = desktopWidth;
    height = desktopHeight;
}

void RenderFixture::SetUp()
{
    // A fresh registry every test: variables keep their first registration's default and their value
    // after their owner has gone, so a shared one would carry an earlier test's settings over.
    const auto folder = std::filesystem::temp_directory_path() / ("lm_render_" + std::to_string(::getpid()));
    // The process id in the folder name keeps concurrently running test processes apart.
    services.Install<Config>(new Config(folder.wstring(), L"render", false, false));
    // Device configuration, scripted responses and the call log start empty, and logging is on so
    // CallsSince sees every device call the test triggers.
    D3D8Test::ResetConfig();
    D3D8Test::ClearScripts();
    D3D8Test::ClearCallLog();
    D3D8Test::EnableCallLog(true);
    now = 1000;
    RenderSystem_D3D8::SetTickSource([] { return now; });
    // Explicit starting values, independent of whatever defaults the video variables registered
    // with.
    SetFullScreenSetting(false);
    SetAnisotropySetting(1);
    // So Errors reports only messages logged during this test.
    MessageManager::Instance()->ClearMessages();
}

void RenderFixture::TearDown()
{
    D3D8Test::ClearScripts();
    D3D8Test::EnableCallLog(false);
    D3D8Test::ClearCallLog();
    RenderSystem_D3D8::SetTickSource(nullptr);
}

FakeWindow* RenderFixture::InstallWindow(int modeWidth, int modeHeight, unsigned desktopWidth,
                                         unsigned desktopHeight, bool fullScreen)
{
    // The full-screen setting is written before the window exists, so setting and window agree on
    // the mode.
    SetFullScreenSetting(fullScreen);
    window = new FakeWindow(modeWidth, modeHeight, desktopWidth, desktopHeight, fullScreen);
    services.Install<Window>(window);
    return window;
}

RenderSystem_D3D8* RenderFixture::Make()
{
    // Make also works without InstallWindow: a windowed default window is installed first.
    if (window == nullptr) {
        InstallWindow(64, 48, 1920, 1080);
    }
    rs = new RenderSystem_D3D8(false, false);
    services.Install<RenderSystem>(rs);
    return rs;
}

// Writes through the installed Config's variable pointer, so SetUp must have installed the Config
// first.
void RenderFixture::SetFullScreenSetting(bool on)
{
    *Config::Instance()->GetVideoVariables()->fullScreen = on;
}

void RenderFixture::SetAnisotropySetting(int value)
{
    *Config::Instance()->GetVideoVariables()->textureAnisotropy = value;
}

int RenderFixture::GetAnisotropySetting() const
{
    return *Config::Instance()->GetVideoVariables()->textureAnisotropy;
}

// first indexes the whole log, e.g. a log size taken before an action, and Call::Count means any
// call. With 5 records and first = 3, records 3 and 4 come back; a first at or past the end gives
// an empty list.
std::vector<std::string> RenderFixture::CallsSince(std::size_t first, D3D8Test::Call only)
{
    std::vector<std::string> lines;
    const auto& log = D3D8Test::CallLog();
    for (std::size_t i = first; i < log.size(); ++i) {
        if (only == D3D8Test::Call::Count || log[i].call == only) {
            lines.push_back(log[i].ToString());
        }
    }
    return lines;
}

std::vector<std::wstring> RenderFixture::Errors()
{
    std::vector<std::wstring> errors;
    MessageManager* log = MessageManager::Instance();
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        // Keeps only error-level texts, in log order; warnings and other levels are dropped.
        if (log->GetMessage(i).level == MessageManager::LevelError) {
            errors.push_back(log->GetMessage(i).text);
        }
    }
    return errors;
}

} // namespace RenderTest

#pragma once

// A window without a desktop behind it, the configuration, the software device's hooks and an
// injected clock: what the render system tests share.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "engine/core/GlobalPointerHolder.h"
#include "engine/platform/Window.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"

namespace RenderTest {

// Desktop size, minimise, restore and display-mode changes under the test's control.
class FakeWindow : public LumoraEngine::Window {
public:
    FakeWindow(int modeWidth, int modeHeight, unsigned desktopWidth, unsigned desktopHeight, bool fullScreen = false);

    void SetCursorById(LumoraEngine::u16 resource) override { cursorResource = resource; }
    void Minimize() override;
    void Restore() override;
    void ChangeDisplayMode(LumoraEngine::i32 width, LumoraEngine::i32 height, bool fullScreen, bool activate) override;
    void GetDesktopSize(LumoraEngine::u32& width, LumoraEngine::u32& height) override;

    // The user brings a minimised window back.
    void UserRestores() { m_minimized = false; }
    void SetSuspended(bool on) { m_suspended = on; }

    unsigned desktopWidth;
    unsigned desktopHeight;
    int minimizeCount = 0;
    int restoreCount = 0;
    int displayModeChanges = 0;
    LumoraEngine::i32 cursorResource = -1; // the last SetCursorById
};

// Installs a configuration, a fake window and a clean device configuration; the render system is
// made by the test with Make(). What the fixture installs (and what a derived fixture installs through
// services) is taken down when the test object goes, after the derived fixture's members.
class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Window of the given mode and desktop; "v_fullscreen" as given.
    FakeWindow* InstallWindow(int modeWidth, int modeHeight, unsigned desktopWidth, unsigned desktopHeight,
                              bool fullScreen = false);
    // A render system for the installed window, installed in its holder.
    LumoraEngine::RenderSystem_D3D8* Make();

    void SetFullScreenSetting(bool on);
    void SetAnisotropySetting(int value);
    int GetAnisotropySetting() const;

    // The call log as text, from record first on; only calls of one kind when given.
    static std::vector<std::string> CallsSince(std::size_t first, D3D8Test::Call only = D3D8Test::Call::Count);
    // Error-level messages logged since the last ClearMessages.
    static std::vector<std::wstring> Errors();

    static LumoraEngine::u32 now;
    LumoraEngine::SingletonScope services;
    FakeWindow* window = nullptr;
    LumoraEngine::RenderSystem_D3D8* rs = nullptr;
};

} // namespace RenderTest

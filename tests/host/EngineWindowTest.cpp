#include <gtest/gtest.h>

#include <filesystem>

#include "compat/win32/win32.h"
#include "engine/core/Config.h"
#include "engine/core/TimerManager.h"
#include "engine/engine/Engine.h"
#include "engine/platform/Window.h"

#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;

namespace {

TEST(EngineWindow, WindowAndTimersAreInstalledAndDriveTheFrame)
{
    const ScratchFolder folder("engine_window");
    EngineSettings s;
    s.gameName = L"Window Host";
    s.version = 105;
    s.settingsFolder = folder.Wide();
    s.displayMode = "1024x768x32";
    s.fullScreenDefault = true;
    s.centreWindow = true;
    const auto before = Window::Generation();
    {
        Engine engine(s);
        Window* window = Window::Instance();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(TimerManager::Instance(), nullptr);
        EXPECT_EQ(window->GetModeWidth(), 1024);
        EXPECT_EQ(window->GetModeHeight(), 768);
        EXPECT_TRUE(window->IsFullScreen()); // "v_fullscreen" as loaded: its default here
        wchar_t title[64];
        GetWindowTextW(window->GetHandle(), title, 64);
        EXPECT_EQ(std::wstring(title), L"Window Host v1.05");

        engine.Update();
        EXPECT_GE(TimerManager::Instance()->GetFrameTime(), 0.001f);
        EXPECT_FALSE(engine.IsQuitting());

        // The close box reaches the engine through the frame's message pump.
        PostMessageW(window->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        engine.Update();
        EXPECT_TRUE(engine.IsQuitting());
        engine.UpdateSystems();
        engine.Render();
        engine.EndFrame();
    }
    // The engine took its window down with it: the holder is as the engine found it.
    EXPECT_EQ(Window::Generation(), before);
}

} // namespace

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "compat/win32/win32.h"
#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TimerManager.h"
#include "engine/engine/Engine.h"
#include "engine/gui/GUIManager.h"
#include "engine/platform/Window.h"
#include "engine/render/CameraManager.h"
#include "engine/render/ModelManager.h"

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

// Two engines alive at once, deleted in the order they were made: the first one's last steps (the
// window marked closing, its settings saved) and its take-down reach its own managers, the second one
// runs on with its own, and once both are gone the holders are as they were found.
TEST(EngineWindow, EnginesDeletedInTheOrderTheyWereMade)
{
    const ScratchFolder folder("engine_order");
    const auto settings = [&](const wchar_t* name, bool save) {
        EngineSettings s;
        s.gameName = name;
        s.settingsFileName = name;
        s.settingsFolder = folder.Wide();
        s.saveSettingsAtExit = save;
        s.displayMode = "320x240x32";
        return s;
    };
    const auto generations = [] {
        return std::vector<std::uint64_t>{MessageManager::Generation(), Config::Generation(), Window::Generation(),
                                          CameraManager::Generation(), ModelManager::Generation(),
                                          GUIManager::Generation()};
    };
    const std::vector<std::uint64_t> found = generations();
    auto first = std::make_unique<Engine>(settings(L"First", true));
    auto second = std::make_unique<Engine>(settings(L"Second", false));
    Window* window = Window::Instance();
    const std::vector<std::uint64_t> seconds = generations();

    first.reset();
    EXPECT_FALSE(window->IsClosing());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "First.ini"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Second.ini"));
    EXPECT_EQ(generations(), seconds);
    second->Update();
    second->UpdateSystems();
    second->Render();
    second->EndFrame();

    second.reset();
    EXPECT_EQ(generations(), found);
}

} // namespace

/*
 * Drives an Engine through its frame phases while SDL key and window events are injected into its
 * window handle, then checks Controls and the screenshot command in Config. A Print Screen press
 * reads as pressed right after Update, but sc_take_screenshot only becomes pending once the whole
 * frame has run, and EndFrame clears the pressed flag. The second test covers focus loss handled
 * by Window::Update alone, with the outcome decided by whether SetClosing was called first.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "compat/win32/win32_ext.h"
#include "engine/core/Config.h"
#include "engine/engine/Engine.h"
#include "engine/platform/Controls.h"
#include "engine/platform/Window.h"

#include "support/TestFiles.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;

namespace {

TEST(EngineInput, InputIsInstalledReadEachFrameAndPrintScreenAsksForAScreenshot)
{
    const ScratchFolder folder("engine_input");
    EngineSettings s;
    s.gameName = L"Input Host";
    s.settingsFolder = folder.Wide();
    s.displayMode = "800x600x32";
    {
        Engine engine(s);
        Controls* controls = Controls::Instance();
        ASSERT_NE(controls, nullptr);
        Config* config = Config::Instance();
        HWND window = Window::Instance()->GetHandle();

        win32compat::InjectKey(window, SDL_SCANCODE_PRINTSCREEN, true);
        engine.Update();
        EXPECT_TRUE(controls->IsKeyPressed("PRINTSCRN"));
        EXPECT_NE(config->GetCommandState("sc_take_screenshot"), CommandPending);
        engine.UpdateSystems();
        engine.Render();
        engine.EndFrame();
        EXPECT_EQ(config->GetCommandState("sc_take_screenshot"), CommandPending);
        EXPECT_FALSE(controls->IsKeyPressed("PRINTSCRN")); // the frame is over
        // Resetting to idle lets the next frame show whether a key that is still held asks for a
        // screenshot again.
        config->SetCommandState("sc_take_screenshot", CommandIdle);

        // Held on: no second request.
        engine.Update();
        EXPECT_TRUE(controls->IsKeyDown("PRINTSCRN"));
        engine.UpdateSystems();
        engine.Render();
        engine.EndFrame();
        EXPECT_EQ(config->GetCommandState("sc_take_screenshot"), CommandIdle);
        // Releasing the key and running one more Update and EndFrame means no key is left down
        // when the engine is destroyed.
        win32compat::InjectKey(window, SDL_SCANCODE_PRINTSCREEN, false);
        engine.Update();
        engine.EndFrame();
    }
}

// Losing the focus drops the key states at once (the window's message pump, before any input read);
// once the window is closing it no longer does.
TEST(EngineInput, FocusLossClearsTheKeysUnlessTheWindowIsClosing)
{
    const ScratchFolder folder("engine_input");
    EngineSettings s;
    s.gameName = L"Focus Host";
    s.settingsFolder = folder.Wide();
    s.displayMode = "800x600x32";
    {
        Engine engine(s);
        Controls* controls = Controls::Instance();
        Window* window = Window::Instance();
        ASSERT_NE(controls, nullptr);
        // The same sequence runs twice: first on an open window, where focus loss must clear A,
        // then after SetClosing, where A must stay both down and pressed.
        for (bool closing : {false, true}) {
            win32compat::InjectKey(window->GetHandle(), SDL_SCANCODE_A, true);
            engine.Update();
            ASSERT_TRUE(controls->IsKeyDown("A"));
            ASSERT_TRUE(controls->IsKeyPressed("A"));
            if (closing) {
                window->SetClosing();
            }
            win32compat::InjectWindowEvent(window->GetHandle(), SDL_WINDOWEVENT_FOCUS_LOST);
            window->Update();
            EXPECT_EQ(controls->IsKeyDown("A"), closing) << closing;
            EXPECT_EQ(controls->IsKeyPressed("A"), closing) << closing;
            engine.EndFrame();
            // Releasing the key and regaining focus makes the next pass start with no keys held.
            win32compat::InjectKey(window->GetHandle(), SDL_SCANCODE_A, false);
            win32compat::InjectWindowEvent(window->GetHandle(), SDL_WINDOWEVENT_FOCUS_GAINED);
            engine.Update();
            engine.EndFrame();
        }
    }
}

} // namespace

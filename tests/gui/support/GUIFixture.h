#pragma once

// A software device behind an 800 x 600 window, the camera, shader and model managers, and a fresh
// GUI manager at a virtual resolution of 800 x 600 for every test, all taken down after it.

#include "engine/gui/GUIManager.h"
#include "render/support/RenderFixture.h"

namespace GUITest {

class GUIFixture : public RenderTest::RenderFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Advances the fake clock by the milliseconds and runs the timers' frame update.
    static void StepFrame(LumoraEngine::u32 milliseconds);
    static LumoraEngine::u32 clockMs;

    // A window with a plain material (a unit quad), a child of parent when given.
    LumoraEngine::GUIWindow* Quad(const LumoraEngine::Vector2& position, const LumoraEngine::Vector2& size,
                                  LumoraEngine::GUIWindow* parent = nullptr);

    LumoraEngine::GUIManager* gui = nullptr;
};

} // namespace GUITest

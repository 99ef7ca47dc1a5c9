#pragma once

#include "engine/core/Types.h"

namespace LumoraEngine {
class Camera;
class Engine;
class Light;
class Model;
} // namespace LumoraEngine

namespace Demo {

class DemoMedia;

using LumoraEngine::f32;
using LumoraEngine::u32;

// What the demo shows, on a running engine whose base folder holds the demo data tree: the crate
// model with its packed material and texture, lit by one white directional light, seen by a
// perspective camera 5 units in front of it. The crate turns about a tilted axis.
class DemoScene {
public:
    DemoScene();
    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;
    // Gives the model, the light and the camera back to their managers.
    ~DemoScene();

    // Turns the crate by the frame step (seconds) while turning is on (the default).
    void Update(f32 frameSeconds);
    void SetTurning(bool on) { m_turning = on; }
    // The crate's angle about its axis, radians.
    void SetAngle(f32 radians);

    LumoraEngine::Model* GetModel() const { return m_model; }
    LumoraEngine::Camera* GetCamera() const { return m_camera; }

private:
    LumoraEngine::Camera* m_camera = nullptr;
    LumoraEngine::Light* m_light = nullptr;
    LumoraEngine::Model* m_model = nullptr;
    f32 m_angle = 0.0f;
    bool m_turning = true;
};

// One frame of the host, in the application's order: a render device that asks for a reset is reset
// and the keys are blocked for the frame; the engine's update, the sprites' animation pass and the
// mouse picker (when installed), the scene's update, the engine's system update, the sprites' update
// pass, render; with quitAtEnd the "exit" command; the end of the frame. The media, when given, are
// updated after the scene.
void RunFrame(LumoraEngine::Engine& engine, DemoScene& scene, bool quitAtEnd, DemoMedia* media = nullptr);

} // namespace Demo

#pragma once

// A render system over the software device (no desktop), a camera manager with one orthographic
// camera, a shader manager and a timer on a fake clock: what the model and particle targets need.

namespace LumoraEngine {
class Camera;
}

namespace FuzzSupport {

// Once per process; answers the camera.
LumoraEngine::Camera* InitRender();
// Moves the fake clock on by ms and updates the timer manager.
void AdvanceTime(unsigned ms);

} // namespace FuzzSupport

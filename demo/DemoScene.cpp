/*
 * Sets up and animates the demo's 3D scene and drives one whole host frame. DemoScene's
 * constructor sets the clear colour, places a camera at z = 5, sets an ambient level and one
 * directional light, loads the crate model against that camera and gives it a starting pose. Its
 * destructor hands all three back to their managers. Update advances the angle, and SetAngle turns
 * that angle into a quaternion world matrix. RunFrame fixes the per-frame order: device reset, the
 * engine and sprite updates, the scene and optional media, rendering, and the end of the frame.
 */
#include "demo/DemoScene.h"

#include <cmath>

#include "demo/DemoData.h"
#include "demo/DemoMedia.h"
#include "engine/core/MathTypes.h"
#include "engine/core/TimerManager.h"
#include "engine/engine/Engine.h"
#include "engine/platform/Controls.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "engine/render/Light.h"
#include "engine/render/LightManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/RenderSystem.h"
#include "gametools/GUIMousePicker.h"
#include "gametools/SpriteManager.h"

using namespace LumoraEngine;

namespace Demo {

namespace {
// At this rate a full turn of 2π takes about 7.85 seconds.
constexpr f32 kTurnSpeed = 0.8f; // radians per second
} // namespace

DemoScene::DemoScene()
{
    if (RenderSystem* rs = RenderSystem::Instance()) {
        rs->SetClearColor(kBackgroundColor);
    }
    m_camera = CameraManager::Instance()->CreateCamera(0);
    if (m_camera != nullptr) {
        m_camera->SetPosition(Vector3(0.0f, 0.0f, 5.0f));
    }
    LightManager* lights = LightManager::Instance();
    lights->SetAmbientColor(Color(0.35f, 0.35f, 0.35f, 1.0f));
    m_light = lights->CreateLight();
    if (m_light != nullptr) {
        m_light->SetType(LightDirectional);
        m_light->SetDirection(Vector3(0.4f, -0.5f, -1.0f));
        m_light->SetDiffuse(Color(0.8f, 0.8f, 0.8f, 1.0f));
        m_light->SetAmbient(Color(0.0f, 0.0f, 0.0f, 1.0f));
        m_light->SetEnabled(true);
    }
    // The model is loaded after the camera, which it is passed. SetAngle then gives it a pose
    // before the first Update.
    m_model = ModelManager::Instance()->LoadModel(kCrateModel, m_camera, 0, false, false);
    SetAngle(0.0f);
}

DemoScene::~DemoScene()
{
    if (ModelManager* models = ModelManager::Instance()) {
        models->DestroyModel(m_model);
    }
    if (LightManager* lights = LightManager::Instance()) {
        lights->DestroyLight(m_light);
    }
    if (CameraManager* cameras = CameraManager::Instance()) {
        cameras->DestroyCamera(m_camera);
    }
}

void DemoScene::Update(f32 frameSeconds)
{
    if (m_turning) {
        SetAngle(m_angle + kTurnSpeed * frameSeconds);
    }
}

void DemoScene::SetAngle(f32 radians)
{
    // fmod keeps the angle within one turn so it cannot grow without bound while turning. A
    // negative input keeps its sign: -1 stays -1.
    m_angle = std::fmod(radians, 6.2831853f);
    // About the axis (1, 1, 0.5), normalised; a quarter turn more shows three faces at angle 0.
    const f32 length = std::sqrt(2.25f);
    // The axis (1, 1, 0.5) has length 1.5, so dividing the sine by it yields a unit quaternion. At
    // angle 0, half is 0.3, which gives x = y ≈ 0.197, z ≈ 0.098 and w ≈ 0.955.
    const f32 half = 0.5f * (m_angle + 0.6f);
    const f32 s = std::sin(half) / length;
    const Quaternion turn(s * 1.0f, s * 1.0f, s * 0.5f, std::cos(half));
    if (m_model != nullptr) {
        m_model->SetWorldMatrix(turn.ToMatrix());
    }
}

void RunFrame(Engine& engine, DemoScene& scene, bool quitAtEnd, DemoMedia* media)
{
    // A device asking for a reset is restored before anything updates or draws, and the controls
    // are blocked so this frame's input is ignored.
    if (RenderSystem* rs = RenderSystem::Instance(); rs != nullptr && rs->NeedsReset()) {
        rs->RestoreDevice(kRestoreReset);
        if (Controls* controls = Controls::Instance()) {
            controls->Block();
        }
    }
    engine.Update();
    // Sprite animation and the mouse picker after the GUI's input, the sprites' update before drawing.
    GameTools::SpriteManager* sprites = GameTools::SpriteManager::Instance();
    if (sprites != nullptr) {
        sprites->UpdateAnimations();
    }
    if (GameTools::GUIMousePicker* picker = GameTools::GUIMousePicker::Instance()) {
        picker->Update();
    }
    // The scene turns by the timer's frame time, so the turning speed does not depend on the frame
    // rate.
    scene.Update(TimerManager::Instance()->GetFrameTime());
    if (media != nullptr) {
        media->Update();
    }
    engine.UpdateSystems();
    if (sprites != nullptr) {
        sprites->UpdateSprites();
    }
    engine.Render();
    // Quit is requested before EndFrame, so the current frame still ends normally.
    if (quitAtEnd) {
        engine.Quit();
    }
    engine.EndFrame();
}

} // namespace Demo

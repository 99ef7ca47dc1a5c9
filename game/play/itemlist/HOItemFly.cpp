/*
 * Flies a found hidden-object item from its place in the scene to its title in the list. The
 * constructor moves the item's sprite into a new flight window without moving it on screen, builds
 * a four-point spline from the sprite's centre to the title's centre, starts a particle trail and
 * disables the item's layer. Each Update moves the sprite and trail along the spline after a wait,
 * calls Land once the path is done and sets m_finished a second later. Finish, also run by the
 * destructor, hides the sprite, returns it to its old parent and frees the window and trail; it
 * only acts once.
 */
#include "game/play/itemlist/HOItemFly.h"

#include <cmath>

#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "game/play/itemlist/GroupTitle.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gametools/Spline.h"
#include "gametools/Sprite2D.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneScriptManager.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// The trail's depth sits just under the sprite window's depth.
constexpr f32 kTrailDepthStep = 0.00001f;
constexpr f32 kFinishDelay = 1.0f;

f32 FrameTime()
{
    TimerManager* timers = TimerManager::Instance();
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

} // namespace

// Returns null when the keeper, the named system or the manager is missing. The clone is drawn
// with the GUI camera, and the caller frees it through ParticleSystemManager.
ParticleSystem* CloneGUITrail(GameTools::DataKeeper* keeper, const char* name)
{
    const ParticleSystem* source = keeper != nullptr ? keeper->GetParticleSystem(name) : nullptr;
    ParticleSystemManager* manager = ParticleSystemManager::Instance();
    if (source == nullptr || manager == nullptr) {
        return nullptr;
    }
    ParticleSystem* trail = manager->CloneParticleSystem(source);
    if (trail != nullptr) {
        if (Model* model = trail->GetModel()) {
            GUIManager* gui = GUIManager::Instance();
            model->SetCamera(gui != nullptr ? gui->GetCamera() : nullptr);
            model->AddFlags(kGUITrailModelFlag);
        }
    }
    return trail;
}

HOItemFly::HOItemFly(GameTools::DataKeeper* keeper, QuestEngine::Group* group, GroupTitleBase* title,
                     SceneTools::ScenePlayer* scene, SceneTools::SceneLayer* itemLayer,
                     GameTools::GameSoundManager* sounds, GUIWindow* parent, bool waitForFinish, bool hideAnimation)
    : m_group(group),
      m_sounds(sounds),
      m_scene(scene),
      m_layer(itemLayer),
      m_sprite(itemLayer->GetSprite()),
      m_title(title),
      m_waitForFinish(waitForFinish),
      m_hideAnimation(hideAnimation)
{
    m_title->BringToFront();

    GUIManager* gui = GUIManager::Instance();
    m_window = gui->CreateChildWindow(parent);
    m_window->SetLayer(kFlightLayer);
    m_formerParent = m_sprite->GetParentWindow();
    // The absolute corner is read before re-parenting and written back after, so the item stays
    // where it was on screen.
    const Vector2 corner = m_sprite->GetAbsolutePosition();
    m_sprite->SetParentWindow(m_window);
    m_sprite->SetAbsolutePosition(corner);
    GUIWindow* spriteWindow = m_sprite->GetWindow();
    spriteWindow->PlaceAbove(m_title->GetCellWindow());

    const Vector2 start = spriteWindow->GetAbsolutePosition() + spriteWindow->GetSize() * 0.5f;
    const Vector2 end = m_title->GetCentre();
    const Vector2 d = end - start;
    // The third point overshoots the title sideways by 30 in the direction of travel. Start
    // (100,400) and end (500,100) give d = (400,-300) and the points (100,400), (260,280),
    // (530,220), (500,100).
    const f32 sign = d.x < 0.0f ? -1.0f : 1.0f;
    m_start = start;
    m_path = std::make_unique<GameTools::Spline>();
    m_path->AddPoint(start);
    m_path->AddPoint(start + d * 0.4f);
    m_path->AddPoint(Vector2(end.x + 30.0f * sign, start.y + 0.6f * d.y));
    m_path->AddPoint(end);
    m_path->Build(kPathStep);

    m_trail = CloneGUITrail(keeper, TrailName);
    if (m_trail != nullptr) {
        if (Model* model = m_trail->GetModel()) {
            model->SetDepth(spriteWindow->GetDepth() - kTrailDepthStep);
        }
        m_trail->SetTime(0.0f);
        m_trail->SetRunning();
        m_trail->SetPosition(Vector3(start.x, start.y, 0.0f));
    }

    // The item is taken: on its way to the list, and while it rests on its title in front of
    // everything, it must not catch the pointer meant for what lies under it (a travel arrow, the HUD)
    // nor start a second flight.
    m_layer->SetEnabled(false);
    m_scene->PlayAnimationOnLayer("collect_item_ho_0", m_layer->GetFullPath());
    if (m_hideAnimation) {
        // With hideAnimation the sprite is invisible from the start, though it still moves along
        // the path.
        m_sprite->SetAlpha(0.0f);
    }
}

HOItemFly::~HOItemFly()
{
    if (m_window != nullptr) {
        Finish();
    }
}

void HOItemFly::Update()
{
    SceneTools::SceneVariableManager* variables = m_scene->GetVariableManager();
    if (m_trail != nullptr) {
        // The trail is hidden for the hide-animation mode, or while the scene sets the hide-trail
        // variable to "1".
        const bool hidden = m_hideAnimation ||
                            (variables != nullptr && variables->GetVariable(HideTrailVariable) == "1");
        m_trail->SetVisible(!hidden);
    }
    m_elapsed += FrameTime();
    // e is the time flown, counted after the kWait delay.
    const f32 e = m_elapsed - kWait;
    if (e <= 0.0f) {
        return;
    }
    // The flight time in seconds is the path length divided by kSpeed, so a path twice as long
    // takes twice as long.
    const f32 flight = m_path->GetLength() / kSpeed;
    const Vector2 point = m_path->GetPointAtDistance(kSpeed * e);
    if (!m_flySoundPlayed) {
        m_flySoundPlayed = true;
        if (m_sounds != nullptr) {
            m_sounds->PlaySound(FlySound);
        }
    }
    if (m_trail != nullptr) {
        // The trail stops emitting at e >= flight but keeps following the point; Land needs e
        // strictly above flight.
        if (e >= flight && m_trail->IsRunning()) {
            m_trail->Stop();
        }
        m_trail->SetPosition(Vector3(point.x, point.y, 0.0f));
    }
    m_sprite->SetAbsolutePosition(point - m_sprite->GetSize() * 0.5f);
    if (e > flight && !m_landed) {
        Land();
    }
    // The owner can end the flight kFinishDelay seconds after the landing time.
    if (e > flight + kFinishDelay) {
        m_finished = true;
    }
}

void HOItemFly::Land()
{
    m_landed = true;
    if (!m_hideAnimation) {
        m_scene->PlayAnimationOnLayer("collect_item_ho_1", m_layer->GetFullPath());
    }
    if (m_sounds != nullptr) {
        m_sounds->PlaySound(LandSound);
    }
    SceneTools::SceneVariableManager* variables = m_scene->GetVariableManager();
    // The hide-trail request lasts one flight: it is cleared on landing.
    if (variables != nullptr && variables->GetVariable(HideTrailVariable) == "1") {
        variables->SetVariable(HideTrailVariable, "");
    }
    // When waitForFinish is set, the title waits instead of showing the change to its group.
    if (m_waitForFinish) {
        m_title->SetWaiting();
    } else {
        m_title->OnGroupChanged();
    }
    if (variables != nullptr) {
        // The title's screen x is truncated and stored under the prefix plus the layer name, so x
        // = 312.8 gives "312".
        const i32 x = static_cast<i32>(std::trunc(m_title->GetScreenPosition().x));
        variables->SetVariable(PositionVariablePrefix + m_layer->GetName(), std::to_string(x));
    }
    if (m_scene->HasScriptFunction(LandedFunction)) {
        m_scene->GetScriptManager()->CallFunction(LandedFunction, m_layer->GetName());
    }
}

void HOItemFly::DestroyTrail()
{
    if (m_trail != nullptr) {
        if (ParticleSystemManager* manager = ParticleSystemManager::Instance()) {
            manager->DestroyParticleSystem(m_trail);
        }
        m_trail = nullptr;
    }
}

void HOItemFly::Finish()
{
    // A null window means the flight is already finished, which makes repeated calls do nothing.
    if (m_window == nullptr) {
        return;
    }
    m_sprite->SetAlpha(0.0f);
    m_path.reset();
    DestroyTrail();
    // The sprite goes back to its old parent with alpha 0, so it stays hidden there.
    m_sprite->SetParentWindow(m_formerParent);
    if (GUIManager* gui = GUIManager::Instance()) {
        gui->DestroyWindow(m_window);
    }
    m_window = nullptr;
}

} // namespace TheGame

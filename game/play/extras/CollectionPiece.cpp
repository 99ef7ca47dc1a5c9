/*
 * Flies a collected layer's sprite from its place in the scene to the corner of collected pieces,
 * then fades it out, with an optional particle trail following it. The constructor disables the
 * layer, moves the sprite under the given window at the same screen position and aims it at the
 * corner. Update moves the sprite along a quadratic Bezier curve that bends toward the screen's
 * centre for about a second. It then fades the sprite, stops the trail and sets m_finished. Finish
 * jumps straight to the end and destroys the trail; the destructor destroys any trail still held.
 */
#include "game/play/extras/CollectionPiece.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "game/play/itemlist/HOItemFly.h"
#include "gametools/Sprite2D.h"
#include "scene/SceneLayer.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

constexpr f32 kGone = 0.0001f;
// At 2 per second, a fully opaque sprite fades out in half a second.
constexpr f32 kFadeRate = 2.0f;
// Places the trail's model a hair away from the depth of the sprite's window, so the two never
// share a depth.
constexpr f32 kTrailDepthStep = 0.00001f;

f32 FrameTime()
{
    TimerManager* timers = TimerManager::Instance();
    // Without a timer manager, the frame time is 0, so the piece stands still.
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

} // namespace

CollectionPiece::CollectionPiece(SceneTools::SceneLayer* layer, GameTools::DataKeeper* keeper, GUIWindow* parent)
    : m_layer(layer), m_parent(parent)
{
    m_trail = CloneGUITrail(keeper, TrailName);
    if (m_trail != nullptr) {
        m_trail->SetVisible(false);
    }
    GUIManager* gui = GUIManager::Instance();
    // The corner of the collected pieces: further in on the wide layout.
    const f32 inset = gui->GetVirtualWidth() == 1366.0f ? 232.0f : 72.0f;
    const Vector2 target(gui->GetViewLeft() + inset, 72.0f);

    GameTools::Sprite2D* sprite = m_layer->GetSprite();
    const Vector2 corner = sprite->GetAbsolutePosition();
    m_size = sprite->GetSize();
    m_end = target - m_size * 0.5f;
    m_layer->SetEnabled(false);
    // The absolute position is read before the sprite moves to the new parent and set again
    // afterwards, so it stays in the same place on screen.
    sprite->SetParentWindow(m_parent);
    sprite->SetAbsolutePosition(corner);
    if (m_trail != nullptr) {
        if (Model* model = m_trail->GetModel()) {
            model->SetDepth(sprite->GetWindow()->GetDepth() - kTrailDepthStep);
        }
        m_trail->SetPosition(Vector3(corner.x, corner.y, 0.0f));
        m_trail->SetTime(0.0f);
        m_trail->SetRunning();
        m_trail->SetVisible(true);
    }
    m_start = sprite->GetWindow()->GetAbsolutePosition();
    m_t = 0.0f;
    // With speed 1 and t running from 0 to 1, the flight lasts about one second of frame time.
    m_speed = 1.0f;
    m_state = StateFlying;
}

CollectionPiece::~CollectionPiece()
{
    if (m_trail != nullptr) {
        if (ParticleSystemManager* manager = ParticleSystemManager::Instance()) {
            manager->DestroyParticleSystem(m_trail);
        }
    }
}

Vector2 CollectionPiece::Bezier(const Vector2& a, const Vector2& b, const Vector2& c, f32 t)
{
    const f32 u = 1.0f - t;
    // At t = 0.5 the point is a/4 + b/2 + c/4, so the curve bends toward b but does not pass
    // through it.
    return a * (u * u) + b * (2.0f * u * t) + c * (t * t);
}

void CollectionPiece::Update()
{
    // Once the fade has finished, updates do nothing.
    if (m_finished) {
        return;
    }
    const f32 dt = FrameTime();
    GameTools::Sprite2D* sprite = m_layer->GetSprite();
    switch (m_state) {
    case StateFlying: {
        m_t += dt * m_speed;
        // t is clamped to 1 before the position is computed, so the last flying frame puts the
        // sprite exactly on m_end.
        if (m_t > 1.0f) {
            m_t = 1.0f;
            m_state = StateFading;
        }
        const Vector2 middle = GUIManager::Instance()->GetVirtualSize() * 0.5f;
        const Vector2 point = Bezier(m_start, middle, m_end, m_t);
        sprite->SetAbsolutePosition(point);
        if (m_trail != nullptr) {
            // The trail follows the sprite's centre, because point is the corner that m_end was
            // offset to.
            const Vector2 centre = point + m_size * 0.5f;
            m_trail->SetPosition(Vector3(centre.x, centre.y, 0.0f));
        }
        break;
    }
    case StateFading:
        // The fade ends once the alpha returned by ChangeAlpha is at or below kGone; the trail is
        // only stopped here and is destroyed later by Finish or the destructor.
        if (sprite->ChangeAlpha(-kFadeRate * dt) <= kGone) {
            if (m_trail != nullptr) {
                m_trail->SetVisible(false);
                m_trail->Stop();
            }
            m_finished = true;
        }
        break;
    default:
        LogFatalText(L"Unknown item state in collection piece");
    }
}

void CollectionPiece::Finish()
{
    GameTools::Sprite2D* sprite = m_layer->GetSprite();
    sprite->SetAbsolutePosition(m_end);
    sprite->SetVisible(false);
    sprite->SetAlpha(0.0f);
    m_layer->SetEnabled(false);
    if (m_trail != nullptr) {
        if (ParticleSystemManager* manager = ParticleSystemManager::Instance()) {
            manager->DestroyParticleSystem(m_trail);
        }
        // The pointer is nulled so the destructor does not destroy the same trail a second time.
        m_trail = nullptr;
    }
}

} // namespace TheGame

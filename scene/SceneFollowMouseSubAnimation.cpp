/*
 * Moves a layer's sprite between its home parent window and a drag window made under the scene's
 * overlay, driven by the words "pick", "drop" and "put" from XML. SetState reparents the sprite
 * through MoveSprite, which keeps its place on the screen. Update then either keeps the sprite on
 * the cursor or slides it home over half a second, then switches to Put. The home position and
 * parent are taken from the sprite at construction and refreshed on picking. LoadState returns the
 * sprite to the window that its saved coordinates belong to.
 */
#include "scene/SceneFollowMouseSubAnimation.h"

#include <algorithm>
#include <string>

#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/Sprite2D.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"
#include "scene/SceneStateRecords.h"

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace SceneTools {

namespace {

// A missing window counts as an origin at (0, 0), so a shift computed against it uses only the
// other window's origin.
Vector2 AbsoluteOrigin(const GUIWindow* window) { return window != nullptr ? window->GetAbsolutePosition() : Vector2(); }

} // namespace

SceneFollowMouseSubAnimation::SceneFollowMouseSubAnimation(const SceneAnimationContext& context)
    : SceneSubAnimation(context)
{
    if (const GameTools::Sprite2D* sprite = m_layer != nullptr ? m_layer->GetSprite() : nullptr) {
        m_homePosition = sprite->GetPosition();
        m_homeParent = sprite->GetParentWindow();
    }
    GUIManager* gui = GUIManager::Instance();
    GUIWindow* overlay = context.container != nullptr ? context.container->GetOverlayWindow() : nullptr;
    if (gui != nullptr && overlay != nullptr) {
        // Without the GUI manager or an overlay, the drag window stays null, and picking or
        // dropping then leaves the sprite in its current parent.
        m_dragWindow = gui->CreateChildWindow(overlay);
    }
}

SceneFollowMouseSubAnimation::~SceneFollowMouseSubAnimation()
{
    // The scene's layers go before its windows, so the overlay window still holds the drag window;
    // a sprite still inside it is orphaned by the window and deleted with its layer.
    if (GUIManager* gui = GUIManager::Instance(); gui != nullptr && m_dragWindow != nullptr) {
        gui->DestroyWindow(m_dragWindow);
    }
}

void SceneFollowMouseSubAnimation::Change(XMLNode<char>* element, f32, f32, f32, bool)
{
    Start();
    // The offset resets on every change, so a change without "offset" centres a carried sprite
    // exactly on the cursor.
    m_offset = Vector2();
    if (element != nullptr) {
        ReadAttributeValue(element->GetAttribute("offset"), nullptr, m_offset);
    }
    std::string word;
    // Without a "state" attribute, or with an unknown word, the current state is kept.
    if (!ReadAttribute(element, "state", word)) {
        return;
    }
    if (word == "pick") {
        if (ReadAttribute(element, "extra_height", m_extraHeight) && m_dragWindow != nullptr) {
            m_dragWindow->SetLayer(m_extraHeight);
        }
        SetState(Picked);
    } else if (word == "drop") {
        SetState(Dropping);
    } else if (word == "put") {
        SetState(Put);
    }
}

void SceneFollowMouseSubAnimation::SetState(i32 state)
{
    GameTools::Sprite2D* sprite = m_layer != nullptr ? m_layer->GetSprite() : nullptr;
    switch (state) {
    case Picked:
        // The home is taken only from the home parent: picking again while carried or dropping
        // keeps the home the sprite came from.
        if (sprite != nullptr && (m_dragWindow == nullptr || sprite->GetParentWindow() != m_dragWindow)) {
            m_homePosition = sprite->GetPosition();
        }
        MoveSprite(m_dragWindow);
        break;
    case Dropping:
        m_returnProgress = 0.0f;
        MoveSprite(m_dragWindow);
        if (sprite != nullptr) {
            // The drop start is read after the move, so it is in the drag window's coordinates,
            // like the target of the slide.
            m_dropStart = sprite->GetPosition();
        }
        break;
    case Put:
        MoveSprite(m_homeParent);
        break;
    default:
        break;
    }
    // Any value is stored, even one outside the enum; Update does nothing for states other than
    // Picked and Dropping.
    m_state = state;
}

void SceneFollowMouseSubAnimation::MoveSprite(GUIWindow* parent)
{
    GameTools::Sprite2D* sprite = m_layer != nullptr ? m_layer->GetSprite() : nullptr;
    if (sprite == nullptr || parent == nullptr) {
        return;
    }
    const Vector2 position = sprite->GetPosition();
    GUIWindow* current = sprite->GetParentWindow();
    // With the same parent, the position is set again unchanged and no shift is applied.
    if (current == parent) {
        sprite->SetPosition(position);
        return;
    }
    // A current origin of (100, 50) and a new parent origin of (20, 10) give a shift of (80, 40),
    // so position (5, 5) becomes (85, 45).
    const Vector2 shift = AbsoluteOrigin(current) - AbsoluteOrigin(parent);
    sprite->SetParentWindow(parent);
    sprite->SetPosition(position + shift);
}

Vector2 SceneFollowMouseSubAnimation::HomeInDragWindow() const
{
    if (m_dragWindow == nullptr) {
        return m_homePosition;
    }
    // Adds the home parent's origin and subtracts the drag window's origin, the same shift
    // MoveSprite applies.
    return m_homePosition + AbsoluteOrigin(m_homeParent) - AbsoluteOrigin(m_dragWindow);
}

void SceneFollowMouseSubAnimation::Update(f32 layerTime)
{
    SceneSubAnimation::Update(layerTime);
    GameTools::Sprite2D* sprite = m_layer != nullptr ? m_layer->GetSprite() : nullptr;
    if (sprite == nullptr) {
        return;
    }
    if (m_state == Picked) {
        const GUIManager* gui = GUIManager::Instance();
        const Vector2 cursor = gui != nullptr ? gui->GetCursorPosition(0) : Vector2();
        // The sprite's centre follows the cursor: cursor (300, 200), size (40, 20) and offset (0,
        // -10) give a position of (280, 180).
        sprite->SetPosition(cursor - sprite->GetSize() / 2.0f + m_offset);
    } else if (m_state == Dropping) {
        const TimerManager* timers = TimerManager::Instance();
        const f32 frameTime = timers != nullptr ? timers->GetFrameTime() : 0.0f;
        // The return takes half a second.
        m_returnProgress = std::clamp(m_returnProgress + 2.0f * frameTime, 0.0f, 1.0f);
        if (m_returnProgress >= 0.9999f) {
            // Without a home parent, the sprite stays in the drag window but still takes the home
            // position in that window's coordinates.
            if (m_homeParent != nullptr) {
                sprite->SetParentWindow(m_homeParent);
            }
            sprite->SetPosition(m_homePosition);
            m_state = Put;
            return;
        }
        // Towards the home's place on the screen, so that the arrival does not jump.
        sprite->SetPosition(Lerp(m_dropStart, HomeInDragWindow(), m_returnProgress));
    }
}

void SceneFollowMouseSubAnimation::SetPaused(bool paused)
{
    if (m_layer != nullptr) {
        m_layer->SetVisible(!paused);
    }
}

std::unique_ptr<SceneSubAnimationState> SceneFollowMouseSubAnimation::CreateState(i32) const
{
    // Its records keep the type id 16, in memory and in the file.
    auto state = std::make_unique<SceneFollowMouseSubAnimationState>();
    SaveState(*state);
    return state;
}

void SceneFollowMouseSubAnimation::SaveState(SceneSubAnimationState& state) const
{
    SceneSubAnimation::SaveState(state);
    auto* record = dynamic_cast<SceneFollowMouseSubAnimationState*>(&state);
    // An animation that never started writes only the base part of the record and leaves the rest
    // at its defaults.
    if (record == nullptr || m_neverStarted) {
        return;
    }
    record->state = m_state;
    record->homePosition = m_homePosition;
    record->offset = m_offset;
    record->extraHeight = m_extraHeight;
    record->dropStart = m_dropStart;
    record->returnProgress = m_returnProgress;
}

void SceneFollowMouseSubAnimation::LoadState(const SceneSubAnimationState& state)
{
    SceneSubAnimation::LoadState(state);
    const auto* record = dynamic_cast<const SceneFollowMouseSubAnimationState*>(&state);
    if (record == nullptr || m_neverStarted) {
        return;
    }
    m_state = record->state;
    m_homePosition = record->homePosition;
    m_offset = record->offset;
    m_extraHeight = record->extraHeight;
    m_dropStart = record->dropStart;
    m_returnProgress = record->returnProgress;
    if (m_dragWindow != nullptr) {
        m_dragWindow->SetLayer(m_extraHeight);
    }
    // The layer's own record has put the sprite where it was saved, in the coordinates of the window
    // it was in then: a carried or dropping sprite was in the drag window, any other in its home.
    GameTools::Sprite2D* sprite = m_layer != nullptr ? m_layer->GetSprite() : nullptr;
    GUIWindow* parent = m_state == Picked || m_state == Dropping ? m_dragWindow : m_homeParent;
    // The position is read before the reparent and written back after it, so the saved coordinates
    // survive the change of window.
    if (sprite != nullptr && parent != nullptr && sprite->GetParentWindow() != parent) {
        const Vector2 position = sprite->GetPosition();
        sprite->SetParentWindow(parent);
        sprite->SetPosition(position);
    }
}

} // namespace SceneTools

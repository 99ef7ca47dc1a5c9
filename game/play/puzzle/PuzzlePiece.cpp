/*
 * Builds one jigsaw piece as a sprite with a shadow sprite parented to its window, and moves it by
 * two independent tweens that Update steps each frame: a linear slide from m_start to m_target
 * driven by m_progress, and a fade of the sprite's alpha towards m_targetAlpha. MoveTo and
 * PlaceHome restart the slide, SetAlphaTarget sets the fade, and SetPanelMode swaps between the
 * shrunken panel look and full size.
 */
#include "game/play/puzzle/PuzzlePiece.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/TimerManager.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/Sprite2D.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// Tolerance under which a progress or an alpha counts as having reached its end.
constexpr f32 kDone = 0.0001f;

f32 FrameTime()
{
    const TimerManager* timers = TimerManager::Instance();
    // Without a timer manager the frame time is 0, so Update then moves and fades nothing.
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

} // namespace

PuzzlePiece::PuzzlePiece(GUIWindow* parent, GameTools::TexturePack* pack, u32 number, const Vector2& cellSize)
    : m_number(number)
{
    m_sprite = std::make_unique<GameTools::Sprite2D>(pack, "piece_" + std::to_string(number));
    m_sprite->SetParentWindow(parent);
    m_sprite->SetAlpha(0.0f);
    m_home = m_sprite->GetPosition();
    const Vector2 size = m_sprite->GetSize();
    // FollowCursor subtracts this from a GUI point: the parent's absolute place turns the point
    // into parent coordinates, and the half size centres the piece on it.
    m_grabOffset = parent->GetAbsolutePosition() + size * 0.5f;

    // A frame without pixels fits any cell.
    f32 scale = 1.0f;
    if (size.x > 0.0f && size.y > 0.0f) {
        // The panel scale fits the frame into one cell and never enlarges it: a 160×100 frame in
        // an 80×60 cell gives min(0.5, 0.6, 1) = 0.5.
        scale = std::min({cellSize.x / size.x, cellSize.y / size.y, 1.0f});
    }
    m_panelScale = Vector2(scale, scale);

    m_shadow = std::make_unique<GameTools::Sprite2D>(pack, "piece_" + std::to_string(number));
    m_shadow->SetParentWindow(m_sprite->GetWindow());
    m_shadow->SetDepth(-1);
    m_shadow->SetColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    m_shadow->SetScale(Vector2(1.02f, 1.02f));
    const Vector2 shadowSize = m_shadow->GetSize();
    // The shadow's offset comes from the size the scaled shadow reports against the piece's size,
    // with y negated.
    m_shadowOffset = Vector2(shadowSize.x - size.x, -(shadowSize.y - size.y));
    m_shadow->SetPosition(m_shadowOffset);
}

PuzzlePiece::~PuzzlePiece()
{
    // The shadow's window, a child of the sprite's, is orphaned when the sprite's goes.
    m_sprite.reset();
    m_shadow.reset();
}

bool PuzzlePiece::Update()
{
    const f32 dt = FrameTime();
    bool done = true;
    // The slide runs until progress is within kDone of 1; the clamp keeps progress in 0..1, so the
    // last step lands on the target. At speed 3.8 and dt 0.02, progress grows by 0.076 a frame and
    // ends after 14 frames.
    if (std::fabs(m_progress - 1.0f) > kDone) {
        m_progress = std::clamp(m_progress + dt * m_speed, 0.0f, 1.0f);
        m_sprite->SetPosition(m_start * (1.0f - m_progress) + m_target * m_progress);
        done = false;
    }
    const f32 alpha = m_sprite->GetAlpha();
    // The fade steps by dt times the alpha speed and stops at the target rather than passing it;
    // while it runs Update answers false whatever the slide is doing.
    if (std::fabs(m_targetAlpha - alpha) > kDone) {
        const f32 step = dt * m_alphaSpeed;
        m_sprite->SetAlpha(m_targetAlpha > alpha ? std::min(alpha + step, m_targetAlpha)
                                                 : std::max(alpha - step, m_targetAlpha));
        return false;
    }
    return done;
}

void PuzzlePiece::FollowCursor(const Vector2& point) { m_sprite->SetPosition(point - m_grabOffset); }

bool PuzzlePiece::IsNearHome(f32 radius) const
{
    const Vector2 p = m_sprite->GetPosition();
    const f32 dx = m_home.x - p.x;
    const f32 dy = m_home.y - p.y;
    // Squared distances avoid a square root; the test is strict, so with radius 10 a piece 6
    // across and 8 down from home counts as outside.
    return dx * dx + dy * dy < radius * radius;
}

void PuzzlePiece::SetPanelMode(bool on)
{
    // Asking for the mode already set changes nothing, so repeated calls do not reset the shadow.
    if (on == m_panelMode) {
        return;
    }
    if (on) {
        m_sprite->SetScale(m_panelScale);
        m_shadow->SetAlpha(0.7f);
        m_shadow->SetScale(m_panelScale * 1.02f);
        // The shadow's offset shrinks by the same factor as the piece.
        m_shadow->SetPosition(m_shadowOffset * m_panelScale.x);
    } else {
        m_sprite->SetScale(Vector2(1.0f, 1.0f));
        m_shadow->SetAlpha(0.4f);
        m_shadow->SetScale(Vector2(1.04f, 1.04f));
        m_shadow->SetPosition(m_shadowOffset);
    }
    m_panelMode = on;
}

void PuzzlePiece::PlaceHome()
{
    m_start = m_sprite->GetPosition();
    m_target = m_home;
    m_placed = true;
    m_progress = 0.0f;
    m_speed = kPlaceSpeed;
    // The shadow stays hidden while the piece slides home and after it arrives.
    m_shadow->SetAlpha(0.0f);
}

void PuzzlePiece::MoveTo(const Vector2& point, f32 speed)
{
    SetPanelMode(true);
    m_start = m_sprite->GetPosition();
    // The target is the top-left corner that centres the sprite's size on the point, read after
    // panel mode has been set.
    m_target = point - m_sprite->GetSize() * 0.5f;
    m_progress = 0.0f;
    m_speed = speed;
}

void PuzzlePiece::SetAlphaTarget(f32 alpha, f32 speed)
{
    m_targetAlpha = alpha;
    m_alphaSpeed = speed;
}

void PuzzlePiece::SetDepth(i32 depth) { m_sprite->SetDepth(depth); }

bool PuzzlePiece::IsHovered() const { return m_sprite->IsHovered(); }

Vector2 PuzzlePiece::GetPosition() const { return m_sprite->GetPosition(); }

Vector2 PuzzlePiece::GetSize() const { return m_sprite->GetSize(); }

bool PuzzlePiece::IsSliding() const { return std::fabs(m_progress - 1.0f) > kDone; }

} // namespace TheGame

/*
 * Animates a spinning ring of rune sprites around a point. Start sets the centre and target radius
 * and reparents the ring's window, then Restart picks the start radius and resets the rune frames.
 * Each Update advances the phases in order: SpiralIn closes the radius to the target over 2 s,
 * Hold keeps it for 2 s, and Spread widens it over 1 s before the ring goes inactive. PlaceRunes
 * then sets every rune's transform and alpha from the shared radius, angle and phase.
 */
#include "game/play/hud/HintRuneRing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/AnimationControl.h"
#include "engine/render/Shader.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

constexpr f32 kTwoPi = 6.28318530718f;
constexpr f32 kDone = 0.9999f;

} // namespace

HintRuneRing::HintRuneRing(GameTools::DataKeeper* keeper, GUIWindow* runeWindow)
{
    // The ring owns its window, and every rune sprite is parented to it.
    m_window.reset(GUIManager::Instance()->CreateWindowAt(Vector2(300.0f, 300.0f), Vector2(0.0f, 0.0f), runeWindow));
    m_window->SetLayer(10);
    const Shader* material = keeper != nullptr ? keeper->GetShader(kShader) : nullptr;
    m_runes.reserve(kRuneCount);
    for (unsigned i = 0; i < kRuneCount; ++i) {
        auto rune = std::make_unique<GameTools::Sprite2D>(material, Vector2(0.0f, 0.0f), Vector2(kRuneSize, kRuneSize),
                                                          Vector2(1.0f, 1.0f));
        rune->SetParentWindow(m_window.get());
        // Transforms are enabled so that the matrix set in PlaceRunes positions each rune.
        rune->GetWindow()->SetTransformEnabled(true);
        rune->SetAlpha(0.0f);
        if (AnimationControl* frames = rune->GetTextureAnimationControl()) {
            // Playback is stopped; the frames are set by hand in ResetRuneFrames.
            frames->Stop();
        }
        m_runes.push_back(std::move(rune));
    }
    ResetRuneFrames();
}

HintRuneRing::~HintRuneRing()
{
    m_runes.clear();
    m_window.reset();
}

void HintRuneRing::Start(const Vector2& centre, f32 radius, GUIWindow* parent)
{
    m_centre = centre;
    // The radius never goes below kMinRadius.
    m_targetRadius = std::max(radius, kMinRadius);
    m_window->SetParent(parent);
    Restart();
}

void HintRuneRing::Restart()
{
    m_timer = 0.0f;
    m_active = true;
    m_phase = SpiralIn;
    // The start radius is the distance to the farthest screen edge. On an 800 by 600 screen, a
    // centre at (200, 150) gives max(150, 450, 200, 600) = 600.
    m_startRadius = std::max(std::max(m_centre.y, kScreenHeight - m_centre.y),
                             std::max(m_centre.x, kScreenWidth - m_centre.x));
    m_angle = 0.0f;
    ResetRuneFrames();
}

void HintRuneRing::ResetRuneFrames()
{
    for (size_t i = 0; i < m_runes.size(); ++i) {
        AnimationControl* frames = m_runes[i]->GetTextureAnimationControl();
        if (frames == nullptr) {
            continue;
        }
        // Even-numbered runes get a random frame. Odd-numbered runes get the distance between
        // their range ends, so a range from 10 to 25 gives frame 15.
        if (i % 2 == 0) {
            frames->SetRandomFrame();
            continue;
        }
        u32 first = 0;
        u32 last = 0;
        frames->GetRange(frames->GetRangeId(), &first, &last);
        // The order of the subtraction keeps the unsigned result from wrapping.
        frames->SetFrame(first > last ? first - last : last - first);
    }
}

void HintRuneRing::SetVisible(bool visible) { m_window->SetVisible(visible); }

void HintRuneRing::Update()
{
    if (!m_active) {
        return;
    }
    const f32 dt = TimerManager::Instance()->GetFrameTime();
    switch (m_phase) {
    case SpiralIn: {
        // The timer advances at half speed, so reaching 1 takes 2 s.
        m_timer += 0.5f * dt;
        // Linear blend: at a timer of 0.5 (1 s in), the radius is halfway between the start and
        // the target.
        const f32 e = std::clamp(m_timer, 0.0f, 1.0f);
        m_radius = (1.0f - e) * m_startRadius + e * m_targetRadius;
        // Compared with a near-1 threshold because the float accumulation may never hit exactly 1.
        if (m_timer >= kDone) {
            m_timer = 0.0f;
            m_phase = Hold;
        }
        break;
    }
    case Hold:
        m_timer += 0.5f * dt;
        if (m_timer >= kDone) {
            m_phase = Spread;
            m_timer = 0.0f;
        }
        break;
    // Handles Spread at full speed, so the phase lasts 1 s.
    default: {
        m_timer += dt;
        const f32 e = std::clamp(m_timer, 0.0f, 1.0f);
        // Widens from the target radius to half the start radius; with a start of 600 the ring
        // ends at 300.
        m_radius = (1.0f - e) * m_targetRadius + e * (m_startRadius * 0.5f);
        if (m_timer >= kDone) {
            // Once inactive, Update returns at once and the runes keep their last transform and
            // alpha.
            m_active = false;
            m_timer = 0.0f;
        }
        break;
    }
    }
    // The ring spins at 3 radians per second in every phase.
    m_angle += 3.0f * dt;
    PlaceRunes(dt);
}

void HintRuneRing::PlaceRunes(f32 dt)
{
    // Runes are spaced evenly at 2π/n apart; with 8 runes, each sits 45 degrees from the next.
    const f32 n = static_cast<f32>(m_runes.size());
    Matrix4 toCentre, outward, quarter, centreRune, scale;
    // The transform's factors are a scale to the rune size, a shift by minus half the sprite size,
    // a quarter turn, an offset by the radius along x, a rotation to the rune's angle, and a
    // translation to the ring centre.
    MatrixTranslation(&toCentre, Vector3(m_centre.x, m_centre.y, 0.0f));
    MatrixTranslation(&outward, Vector3(m_radius, 0.0f, 0.0f));
    MatrixRotationZ(&quarter, kTwoPi * 0.25f);
    MatrixScaling(&scale, Vector3(kRuneSize, kRuneSize, 1.0f));
    // The phase was already advanced: the fade follows the phase the frame ends in.
    const f32 fade = m_phase == Spread ? -2.0f * dt : 2.0f * dt;
    for (size_t i = 0; i < m_runes.size(); ++i) {
        GameTools::Sprite2D& rune = *m_runes[i];
        const Vector2 size = rune.GetSize();
        MatrixTranslation(&centreRune, Vector3(-size.x * 0.5f, -size.y * 0.5f, 0.0f));
        Matrix4 turn;
        MatrixRotationZ(&turn, m_angle + static_cast<f32>(i) * kTwoPi / n);
        // Alpha changes by 2 per second and is clamped to 0 to 1, so runes reach full alpha within
        // 0.5 s and vanish within the first half of Spread.
        rune.SetAlpha(std::clamp(rune.GetAlpha() + fade, 0.0f, 1.0f));
        // Re-enabled every frame before the transform is set.
        rune.GetWindow()->SetTransformEnabled(true);
        rune.GetWindow()->SetTransform(toCentre * turn * outward * quarter * centreRune * scale);
    }
}

} // namespace TheGame

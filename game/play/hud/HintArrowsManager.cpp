/*
 * Creates the nine arrow sprites once from a fixed table and maps arrow names to them, two names
 * sharing one sprite. ShowArrow claims one sprite as the current arrow and centres it on a point.
 * Update raises its alpha until kShowSeconds have passed since the request, then lowers it, and
 * releases the current arrow once alpha is near zero. Because only one arrow is current at a time,
 * a new request is refused until the previous arrow has fully faded.
 */
#include "game/play/hud/HintArrowsManager.h"

#include "engine/core/TimerManager.h"
#include "engine/render/Shader.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"

namespace TheGame {

using namespace LumoraEngine;
using GameTools::Sprite2D;

namespace {

// One row per sprite. A flipped row reuses another row's shader mirrored in U, which is how the
// right-hand arrows are drawn.
struct ArrowRow {
    const char* shader;
    f32 width;
    f32 height;
    bool flipped;
};

// Sprite order; "arrow_into" shows the "arrow_up" sprite.
constexpr ArrowRow kArrows[HintArrowsManager::kArrowCount] = {
    {"gameplay/ui/hint/arrow_left", 128.0f, 64.0f, false},       // arrow_left
    {"gameplay/ui/hint/arrow_left", 128.0f, 64.0f, true},        // arrow_right
    {"gameplay/ui/hint/arrow_left_up", 128.0f, 128.0f, false},   // arrow_left_up
    {"gameplay/ui/hint/arrow_left_up", 128.0f, 128.0f, true},    // arrow_right_up
    {"gameplay/ui/hint/arrow_right_down", 128.0f, 128.0f, false},
    {"gameplay/ui/hint/arrow_back", 96.0f, 192.0f, false},
    {"gameplay/ui/hint/arrow_forward", 48.0f, 96.0f, false},
    {"gameplay/ui/hint/arrow_up", 48.0f, 192.0f, false},         // arrow_up, arrow_into
    {"gameplay/ui/hint/arrow_down", 48.0f, 192.0f, false},
};

struct ArrowName {
    const char* name;
    std::size_t index;
};

// Name-to-sprite lookup; "arrow_up" and "arrow_into" both map to sprite 7.
constexpr ArrowName kNames[] = {
    {"arrow_left", 0},    {"arrow_right", 1},   {"arrow_left_up", 2}, {"arrow_right_up", 3}, {"arrow_right_down", 4},
    {"arrow_back", 5},    {"arrow_forward", 6}, {"arrow_up", 7},      {"arrow_into", 7},     {"arrow_down", 8},
};

// Below this alpha the arrow counts as faded out, and the current slot is freed.
constexpr f32 kGone = 0.0001f;

f32 FrameTime()
{
    TimerManager* timers = TimerManager::Instance();
    // Without a timer manager the frame time is 0, so Update neither counts time nor fades.
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

} // namespace

HintArrowsManager::HintArrowsManager(GameTools::DataKeeper* keeper, GUIWindow* parent) : m_parent(parent)
{
    for (std::size_t i = 0; i < kArrowCount; ++i) {
        const ArrowRow& row = kArrows[i];
        // With no keeper the sprites are created with a null material.
        const Shader* material = keeper != nullptr ? keeper->GetShader(row.shader) : nullptr;
        m_arrows[i] = std::make_unique<Sprite2D>(material, Vector2(0.0f, 0.0f), Vector2(row.width, row.height),
                                                 Vector2(1.0f, 1.0f));
        if (row.flipped) {
            m_arrows[i]->FlipU();
        }
        m_arrows[i]->SetVisible(true);
        // Visible but transparent; Update raises the alpha after ShowArrow.
        m_arrows[i]->SetAlpha(0.0f);
    }
}

HintArrowsManager::~HintArrowsManager() = default;

Sprite2D* HintArrowsManager::FindArrow(const std::string& name) const
{
    for (const ArrowName& entry : kNames) {
        if (name == entry.name) {
            return m_arrows[entry.index].get();
        }
    }
    return nullptr;
}

Sprite2D* HintArrowsManager::ShowArrow(const std::string& name, const Vector2& point)
{
    // This refuses during the fade-out as well, because the current arrow is cleared only once its
    // alpha drops below kGone.
    if (m_current != nullptr) {
        return nullptr;
    }
    m_current = FindArrow(name);
    if (m_current == nullptr) {
        return nullptr;
    }
    m_current->SetParentWindow(m_parent);
    m_current->SetDepth(kArrowLayer);
    m_current->SetVisible(true);
    const Vector2 size = m_current->GetSize();
    // For example, arrow_back is 96 by 192, so the point (400, 300) places its top-left corner at
    // (352, 204).
    m_current->SetAbsolutePosition(Vector2(point.x - size.x * 0.5f, point.y - size.y * 0.5f));
    m_showing = true;
    // The timer restarts, but the sprite keeps whatever alpha it already had.
    m_time = 0.0f;
    return m_current;
}

void HintArrowsManager::Update()
{
    if (m_current == nullptr) {
        return;
    }
    const f32 dt = FrameTime();
    m_time += dt;
    // At kFadeRate 2 per second, a rise from 0 to 1 takes 0.5 s, and the fade-out starts 1.5 s
    // after the request.
    if (m_time >= kShowSeconds) {
        m_showing = false;
    }
    const f32 alpha = m_current->ChangeAlpha((m_showing ? kFadeRate : -kFadeRate) * dt);
    // Uses the alpha that ChangeAlpha reports after applying the change.
    if (alpha < kGone) {
        m_current = nullptr;
    }
}

void HintArrowsManager::HideArrow()
{
    if (m_current != nullptr) {
        // This only hides the sprite. The current arrow stays set, so Update keeps fading it and
        // ShowArrow stays refused until its alpha falls below kGone.
        m_current->SetVisible(false);
    }
}

} // namespace TheGame

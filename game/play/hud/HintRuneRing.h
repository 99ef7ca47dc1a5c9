#pragma once

#include <memory>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "game/play/hud/UIWindows.h"

namespace GameTools {
class DataKeeper;
class Sprite2D;
} // namespace GameTools

namespace TheGame {

// The hint effect: a ring of runes that spirals in from outside the screen onto a point while
// turning, holds there, then widens again and fades out. Inactive once it has finished.
class HintRuneRing {
public:
    static constexpr const char* kShader = "gameplay/ui/hint/hint_runes";
    static constexpr unsigned kRuneCount = 20;
    static constexpr LumoraEngine::f32 kRuneSize = 64.0f;
    static constexpr LumoraEngine::f32 kMinRadius = 80.0f;
    // The screen the start radius is measured on, in the rune window's units.
    static constexpr LumoraEngine::f32 kScreenWidth = 1024.0f;
    static constexpr LumoraEngine::f32 kScreenHeight = 768.0f;
    enum Phase : LumoraEngine::i32 { SpiralIn = 0, Hold = 1, Spread = 2 };

    // The ring window (under the rune window) and its runes, not yet started.
    HintRuneRing(GameTools::DataKeeper* keeper, LumoraEngine::GUIWindow* runeWindow);
    HintRuneRing(const HintRuneRing&) = delete;
    HintRuneRing& operator=(const HintRuneRing&) = delete;
    ~HintRuneRing();

    // Settles on the centre at the radius (at least kMinRadius), the ring under the parent window.
    void Start(const LumoraEngine::Vector2& centre, LumoraEngine::f32 radius, LumoraEngine::GUIWindow* parent);
    // From the first phase again, from outside the screen.
    void Restart();
    // One frame; nothing while inactive.
    void Update();
    void SetVisible(bool visible);
    bool IsActive() const { return m_active; }

    LumoraEngine::i32 GetPhase() const { return m_phase; }
    LumoraEngine::f32 GetPhaseTimer() const { return m_timer; }
    LumoraEngine::f32 GetRadius() const { return m_radius; }
    LumoraEngine::f32 GetTargetRadius() const { return m_targetRadius; }
    LumoraEngine::f32 GetStartRadius() const { return m_startRadius; }
    LumoraEngine::f32 GetAngle() const { return m_angle; }
    const LumoraEngine::Vector2& GetCentre() const { return m_centre; }
    LumoraEngine::GUIWindow* GetWindow() const { return m_window.get(); }
    const std::vector<std::unique_ptr<GameTools::Sprite2D>>& GetRunes() const { return m_runes; }

private:
    void ResetRuneFrames();
    void PlaceRunes(LumoraEngine::f32 frameTime);

    OwnedGUIWindow m_window;
    LumoraEngine::Vector2 m_centre;
    LumoraEngine::f32 m_targetRadius = kMinRadius;
    LumoraEngine::f32 m_startRadius = kScreenWidth;
    LumoraEngine::f32 m_angle = 0.0f;
    LumoraEngine::f32 m_radius = 0.0f;
    bool m_active = false;
    LumoraEngine::f32 m_timer = 0.0f;
    LumoraEngine::i32 m_phase = SpiralIn;
    std::vector<std::unique_ptr<GameTools::Sprite2D>> m_runes;
};

} // namespace TheGame

#pragma once

#include <memory>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIWindow;
}

namespace GameTools {
class Sprite2D;
class TexturePack;
} // namespace GameTools

namespace TheGame {

// One jigsaw piece: the texture-pack frame "piece_<n>" with a black shadow behind it. The frame's
// offset is the piece's home in the picture. On the panel it shows at the panel scale; it slides
// between points and fades towards a target alpha, stepped by the frame time.
class PuzzlePiece {
public:
    static constexpr LumoraEngine::f32 kPlaceSpeed = 3.8f;

    // Throws what the sprite throws; the caller checks that the pack has the frame.
    PuzzlePiece(LumoraEngine::GUIWindow* parent, GameTools::TexturePack* pack, LumoraEngine::u32 number,
                const LumoraEngine::Vector2& cellSize);
    PuzzlePiece(const PuzzlePiece&) = delete;
    PuzzlePiece& operator=(const PuzzlePiece&) = delete;
    ~PuzzlePiece();

    // One step of the slide and the fade; true once both have ended.
    bool Update();
    // Centres the piece under a GUI point.
    void FollowCursor(const LumoraEngine::Vector2& point);
    bool IsNearHome(LumoraEngine::f32 radius) const;
    void SetPanelMode(bool on);
    // Slides home at kPlaceSpeed and stays placed.
    void PlaceHome();
    // Panel mode on, then a slide that centres the piece on the point.
    void MoveTo(const LumoraEngine::Vector2& point, LumoraEngine::f32 speed);
    void SetAlphaTarget(LumoraEngine::f32 alpha, LumoraEngine::f32 speed);
    void SetDepth(LumoraEngine::i32 depth);
    bool IsHovered() const;
    bool IsPlaced() const { return m_placed; }

    LumoraEngine::u32 GetNumber() const { return m_number; }
    LumoraEngine::Vector2 GetPosition() const;
    LumoraEngine::Vector2 GetSize() const;
    const LumoraEngine::Vector2& GetHome() const { return m_home; }
    LumoraEngine::f32 GetPanelScale() const { return m_panelScale.x; }
    bool IsInPanelMode() const { return m_panelMode; }
    LumoraEngine::f32 GetSpeed() const { return m_speed; }
    const LumoraEngine::Vector2& GetTarget() const { return m_target; }
    bool IsSliding() const;
    GameTools::Sprite2D* GetSprite() const { return m_sprite.get(); }
    GameTools::Sprite2D* GetShadow() const { return m_shadow.get(); }

private:
    LumoraEngine::u32 m_number = 0;
    std::unique_ptr<GameTools::Sprite2D> m_sprite;
    std::unique_ptr<GameTools::Sprite2D> m_shadow;
    LumoraEngine::Vector2 m_grabOffset;
    LumoraEngine::Vector2 m_home;
    bool m_placed = false;
    LumoraEngine::Vector2 m_panelScale = LumoraEngine::Vector2(1.0f, 1.0f);
    // The shadow's place at full size; on the panel it is scaled like the piece.
    LumoraEngine::Vector2 m_shadowOffset;
    bool m_panelMode = false;
    LumoraEngine::Vector2 m_start;
    LumoraEngine::Vector2 m_target;
    LumoraEngine::f32 m_progress = 1.0f;
    LumoraEngine::f32 m_speed = 0.0f;
    LumoraEngine::f32 m_targetAlpha = 0.0f;
    LumoraEngine::f32 m_alphaSpeed = 0.0f;
};

} // namespace TheGame

#pragma once

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIWindow;
class ParticleSystem;
} // namespace LumoraEngine

namespace GameTools {
class DataKeeper;
}

namespace SceneTools {
class SceneLayer;
}

namespace TheGame {

// A collected extras-puzzle piece flying from the scene to the top-left corner of the screen along a
// quadratic Bezier curve through the middle of the screen, with a particle trail, then fading out.
class CollectionPiece {
public:
    enum State : LumoraEngine::i32 { StateFlying = 1, StateFading = 2 };
    static constexpr const char* TrailName = "gameplay/ui/inventory/item_fly";

    CollectionPiece(SceneTools::SceneLayer* layer, GameTools::DataKeeper* keeper, LumoraEngine::GUIWindow* parent);
    CollectionPiece(const CollectionPiece&) = delete;
    CollectionPiece& operator=(const CollectionPiece&) = delete;
    ~CollectionPiece();

    // Once a frame; nothing once finished. An unknown state is fatal.
    void Update();
    // The sprite at the end point, hidden; the layer disabled; the trail destroyed.
    void Finish();

    bool IsFinished() const { return m_finished; }
    LumoraEngine::i32 GetState() const { return m_state; }
    // Forces the state (tests drive the unknown-state stop with it).
    void SetState(LumoraEngine::i32 state) { m_state = state; }
    LumoraEngine::f32 GetProgress() const { return m_t; }
    const LumoraEngine::Vector2& GetStart() const { return m_start; }
    const LumoraEngine::Vector2& GetEnd() const { return m_end; }
    LumoraEngine::ParticleSystem* GetTrail() const { return m_trail; }

    // The quadratic Bezier point of (a, b, c) at t.
    static LumoraEngine::Vector2 Bezier(const LumoraEngine::Vector2& a, const LumoraEngine::Vector2& b,
                                        const LumoraEngine::Vector2& c, LumoraEngine::f32 t);

private:
    LumoraEngine::i32 m_state = StateFlying;
    bool m_finished = false;
    LumoraEngine::f32 m_t = 0.0f;
    LumoraEngine::Vector2 m_start;
    LumoraEngine::Vector2 m_end;
    LumoraEngine::f32 m_speed = 1.0f;
    SceneTools::SceneLayer* m_layer;
    LumoraEngine::Vector2 m_size;
    LumoraEngine::GUIWindow* m_parent;
    LumoraEngine::ParticleSystem* m_trail = nullptr;
};

} // namespace TheGame

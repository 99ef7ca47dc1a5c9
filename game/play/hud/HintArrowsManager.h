#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIWindow;
}

namespace GameTools {
class DataKeeper;
class Sprite2D;
} // namespace GameTools

namespace TheGame {

// The hint's direction arrows: one arrow at a time fades in where the hint system points, stays
// until 1.5 s after it was asked for, and fades out.
class HintArrowsManager {
public:
    static constexpr LumoraEngine::f32 kShowSeconds = 1.5f;
    static constexpr LumoraEngine::f32 kFadeRate = 2.0f;
    static constexpr LumoraEngine::i32 kArrowLayer = 50;
    static constexpr std::size_t kArrowCount = 9;

    HintArrowsManager(GameTools::DataKeeper* keeper, LumoraEngine::GUIWindow* parent);
    HintArrowsManager(const HintArrowsManager&) = delete;
    HintArrowsManager& operator=(const HintArrowsManager&) = delete;
    virtual ~HintArrowsManager();

    // Shows the named arrow with its centre on the point; null (nothing happens) while an arrow
    // shows or fades, and for a name outside the arrow table.
    GameTools::Sprite2D* ShowArrow(const std::string& name, const LumoraEngine::Vector2& point);
    // Once a frame: the fade in, the wait and the fade out of the current arrow.
    void Update();
    // Hides the current arrow's sprite at once.
    void HideArrow();

    // The sprite an arrow name shows, or null for a name outside the table.
    GameTools::Sprite2D* FindArrow(const std::string& name) const;
    GameTools::Sprite2D* GetCurrentArrow() const { return m_current; }
    bool IsShowing() const { return m_showing; }
    LumoraEngine::f32 GetTime() const { return m_time; }

private:
    LumoraEngine::GUIWindow* m_parent;
    GameTools::Sprite2D* m_current = nullptr;
    std::array<std::unique_ptr<GameTools::Sprite2D>, kArrowCount> m_arrows;
    LumoraEngine::f32 m_time = 0.0f;
    bool m_showing = false;
};

} // namespace TheGame

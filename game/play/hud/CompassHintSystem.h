#pragma once

#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIWindow;
}

namespace GameTools {
class DataKeeper;
}

namespace TheGame {

// The compass placeholder of the HUD: it keeps what it was given and draws nothing.
class CompassHintSystem {
public:
    CompassHintSystem(GameTools::DataKeeper* keeper, LumoraEngine::GUIWindow* parent);
    CompassHintSystem(const CompassHintSystem&) = delete;
    CompassHintSystem& operator=(const CompassHintSystem&) = delete;
    virtual ~CompassHintSystem();

    LumoraEngine::GUIWindow* GetParent() const { return m_parent; }

private:
    LumoraEngine::GUIWindow* m_parent;
    std::vector<LumoraEngine::Vector2> m_points;
};

} // namespace TheGame

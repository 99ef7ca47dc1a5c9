#pragma once

#include "engine/core/Types.h"
#include "gametools/DataKeeper.h"

namespace TheGame {

// The resources of the running level: the loading handler fills it from the level's resource lists
// before the level exists; the level and its HUD parts take their pictures from it.
class GameLogicData : public GameTools::DataKeeper {
public:
    GameLogicData() = default;
    ~GameLogicData() override;

    // The keeper's own step; done at the first extra step (101) or in a whole load (-1).
    bool LoadExtraStep(LumoraEngine::i32 step) override;
};

} // namespace TheGame

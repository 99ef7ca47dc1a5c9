/*
 * Runs the base keeper's step, then reports done once the step counter reaches 101 or a whole load
 * (-1) was asked.
 */
#include "game/play/level/GameLogicData.h"

namespace TheGame {

GameLogicData::~GameLogicData() = default;

bool GameLogicData::LoadExtraStep(LumoraEngine::i32 step)
{
    DataKeeper::LoadExtraStep(step);
    return GetStepCounter() == 101 || step == -1;
}

} // namespace TheGame

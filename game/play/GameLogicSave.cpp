/*
 * Gives the game-end update and the level's state save bodies that do nothing.
 */
#include "game/play/GameLogic.h"

namespace TheGame {

void GameLogic::UpdateGameEnd() {}

void GameLogic::SaveState() {}

} // namespace TheGame

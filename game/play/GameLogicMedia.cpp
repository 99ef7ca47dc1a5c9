/*
 * Gives the level's dialog, full-screen video and comment updates bodies that do nothing.
 */
#include "game/play/GameLogic.h"

namespace TheGame {

void GameLogic::UpdateDialogs() {}

void GameLogic::UpdateFullScreenVideo() {}

void GameLogic::UpdateComments() {}

} // namespace TheGame

/*
 * Gives the level's cheat navigation, debug inventory import and concept file copy bodies that do
 * nothing. Vector2ToWideText ignores its arguments and returns an empty string.
 */
#include "game/play/GameLogic.h"

namespace TheGame {

void GameLogic::UpdateCheatNavigation() {}

void GameLogic::ImportDebugInventory() {}

void GameLogic::CopyConceptFiles() {}

std::wstring GameLogic::Vector2ToWideText(const LumoraEngine::Vector2& value, LumoraEngine::i32 decimals,
                                          LumoraEngine::i32 flags)
{
    (void)value;
    (void)decimals;
    (void)flags;
    return L"";
}

} // namespace TheGame

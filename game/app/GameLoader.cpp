/*
 * Passes the product strings and version 1 to the framework loader, and builds the game from the
 * values the loader then holds.
 */
#include "game/app/GameLoader.h"

#include "game/app/Game.h"

namespace TheGame {

GameLoader::GameLoader(void* instance, void* previousInstance, const char* commandLine, int showFlag)
    : GameLoaderBase(instance, previousInstance, commandLine, showFlag, Company, Title, 1)
{
}

GameLoader::~GameLoader() = default;

GameFramework::GameBase* GameLoader::CreateGame()
{
    auto* game = new Game(GetCompany(), GetTitle(), GetVersion(), GetRegistryKey(), GetInstallFolder(),
                          GetDistributor(), GetRestoreMessage());
    // The new game is handed to the base loader before the pointer is returned.
    SetGame(game);
    return game;
}

} // namespace TheGame

/*
 * Maps a mini-game type name to a new mini-game object returned to the caller; "script_stub" is
 * the only type it builds.
 */
#include "game/play/level/MiniGamesFactory.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "game/play/level/ScriptStubMiniGame.h"

namespace TheGame {

QuestEngine::MiniGameBase* MiniGamesFactory::CreateMiniGame(const std::string& type,
                                                            const QuestEngine::MiniGameSetup& setup)
{
    // Any other name is logged as fatal before the stub would be built.
    if (type != kScriptStub) {
        LumoraEngine::MessageManager::Instance()->LogFatal(L"Unknown mini game type '" +
                                                           LumoraEngine::StringToWide(type) + L"'!");
    }
    return new ScriptStubMiniGame::Gameplay(setup);
}

} // namespace TheGame

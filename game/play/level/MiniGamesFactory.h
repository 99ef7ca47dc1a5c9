#pragma once

#include <string>

#include "quest/MiniGameBase.h"

namespace TheGame {

// The game's mini-games: the script stub is the one type it knows.
class MiniGamesFactory : public QuestEngine::MiniGamesFactoryBase {
public:
    static constexpr const char* kScriptStub = "script_stub";

    // Any other type is fatal.
    QuestEngine::MiniGameBase* CreateMiniGame(const std::string& type,
                                              const QuestEngine::MiniGameSetup& setup) override;
};

} // namespace TheGame

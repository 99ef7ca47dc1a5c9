#include "framework/GameBase.h"

#include "engine/core/Config.h"

namespace GameFramework {

GameBase::~GameBase() = default;

bool GameBase::IsQuitRequested() const
{
    const LumoraEngine::Config* config = LumoraEngine::Config::Instance();
    return config != nullptr && config->GetCommandState("exit") == LumoraEngine::CommandPending;
}

} // namespace GameFramework

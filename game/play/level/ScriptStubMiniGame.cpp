#include "game/play/level/ScriptStubMiniGame.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "scene/SceneVariableManager.h"

namespace TheGame::ScriptStubMiniGame {

using namespace LumoraEngine;

Gameplay::Gameplay(const QuestEngine::MiniGameSetup& setup) : MiniGameBase(setup)
{
    // No test print on construction: every mini-game of the data is a script stub, and the line filled
    // the player's log on every level that has one.
    std::string name;
    if (m_config == nullptr || !m_config->GetAttribute(kVariableAttribute, name) || name.empty() ||
        m_variables == nullptr) {
        MessageManager::Instance()->LogFatal(L"Mini game '" + StringToWide(GetName()) +
                                             L"' has no complete_mini_game_variable in levels.xml!");
    }
    m_completion = m_variables->GetOrCreateVariable(name);
}

Gameplay::~Gameplay() = default;

void Gameplay::Update(bool paused)
{
    MiniGameBase::Update(paused);
    if (!IsCompleted() && !m_completion->empty()) {
        Complete(false);
    }
}

void Gameplay::Complete(bool skipped)
{
    MiniGameBase::Complete(skipped);
    SetInPlay(false);
    // assign(): GCC 12 reports a false -Wrestrict overlap for a literal assigned here.
    m_completion->assign(1, '1');
}

} // namespace TheGame::ScriptStubMiniGame

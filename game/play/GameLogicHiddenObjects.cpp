/*
 * Creates the level's logic variable manager over its variable store. The hidden-object, give-item
 * popup and availability steps get bodies that do nothing. GetSceneName ignores the scene it is
 * given and returns m_place.
 */
#include "game/play/GameLogic.h"

#include "game/play/GameLogicVariableManager.h"

namespace TheGame {

void GameLogic::CreateVariableManager() { m_logicVariables = std::make_unique<GameLogicVariableManager>(m_variables); }

void GameLogic::UpdateHiddenObjectScene() {}

void GameLogic::UpdateGiveItemPopup() {}

void GameLogic::CollectHiddenObjectByName(const std::string& name) { (void)name; }

void GameLogic::CollectHiddenObjectAnimated(const QuestEngine::Item& item) { (void)item; }

void GameLogic::UpdateHiddenObjectAvailability() {}

std::string GameLogic::GetSceneName(const SceneTools::ScenePlayer* scene) const
{
    (void)scene;
    return m_place;
}

} // namespace TheGame

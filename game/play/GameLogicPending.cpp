#include "game/play/GameLogic.h"

#include "scene/SceneVariableManager.h"

// Steps of the level whose own files have not landed yet; whoever fills a step removes it here.
namespace TheGame {

void GameLogic::MarkLayerCollected(const std::string& layerPath, const std::string& sceneName)
{
    const std::string name = "_collected-" + sceneName + "-" + layerPath;
    if (m_variables->GetVariable(name).empty()) {
        m_variables->SetVariable(name, "1");
    }
}

} // namespace TheGame

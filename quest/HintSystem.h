#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quest/QuestGraph.h"

namespace LumoraEngine {
class FileBinary;
}
namespace SceneTools {
class SceneVariableManager;
}

namespace QuestEngine {

class LocationNode;
class NavigationGraph;

// What a hint system is built from: the part's variable store and its three data files.
struct HintSystemSources {
    SceneTools::SceneVariableManager* variables = nullptr;
    std::string navigationPath;
    std::string questPath;
    std::string alternativePath;
};

// The quest engine's face toward the game for one game part. Pair A is the quest file alone, pair B
// the quest file with the part's alternative quests; both receive every notification and are saved
// together, hints come from pair A.
class HintSystem {
public:
    // Builds quest graph A, navigation graph A, quest graph B, navigation graph B.
    explicit HintSystem(const HintSystemSources& sources);
    HintSystem(const HintSystem&) = delete;
    HintSystem& operator=(const HintSystem&) = delete;
    virtual ~HintSystem();

    void OnItemCollected(const std::string& item);
    void OnItemApplied(const std::string& item, const std::string& dropZone);
    void OnDialogFinished(const std::string& dialog);
    void OnLayerClicked(const std::string& layer, const std::string& scene);
    void OnMiniGameCompleted(const std::string& miniGame);

    // Fills the target from the player's location; an empty layer means no hint.
    void GetHint(const std::string& location, HintTarget& target);

    // Quest graph A's state stream, then quest graph B's. Loading reads both before applying
    // either.
    void SaveState(LumoraEngine::FileBinary& file);
    void LoadState(LumoraEngine::FileBinary& file);

    QuestGraph* GetQuestGraphA() const { return m_questsA.get(); }
    NavigationGraph* GetNavigationGraphA() const { return m_navigationA.get(); }
    QuestGraph* GetQuestGraphB() const { return m_questsB.get(); }
    NavigationGraph* GetNavigationGraphB() const { return m_navigationB.get(); }

private:
    bool FindQuestOnScene(const LocationNode& location, HintTarget& target) const;
    bool FindNearestLocationWithQuest(LocationNode* start, HintTarget& target) const;
    void FindPathToRequiredQuest(const std::string& goal, const std::string& current, std::vector<QuestItem*> tried,
                                 HintTarget& target) const;

    std::unique_ptr<QuestGraph> m_questsA;
    std::unique_ptr<NavigationGraph> m_navigationA;
    std::unique_ptr<QuestGraph> m_questsB;
    std::unique_ptr<NavigationGraph> m_navigationB;
};

} // namespace QuestEngine

#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
}
namespace GameTools {
class LogicalExpression;
template <class T>
class XMLNode;
} // namespace GameTools
namespace SceneTools {
class SceneVariableManager;
}

namespace QuestEngine {

// What a hint request points at. The layer text may hold several layer names joined by "|".
struct HintTarget {
    std::string layer;
    bool waste = true;
    std::string inventoryItem;
    std::string interactiveType;
    std::string activeZone;

    // Every text empty, waste true.
    void Clear();
};

// One quest of a game part: the element's name, its group (the location it belongs to) and the
// quests it depends on. The six kinds below differ in the event that solves them.
class QuestItem {
public:
    // Reads the common attributes of a quest element; group is the parent element's name.
    QuestItem(const GameTools::XMLNode<char>& element, const std::string& group);
    QuestItem(const QuestItem&) = delete;
    QuestItem& operator=(const QuestItem&) = delete;
    virtual ~QuestItem();

    // Copies highlight layer, highlight inventory item, active zone and interactive type.
    virtual void GetHintTarget(HintTarget& target) const;

    const std::string& GetName() const { return m_name; }
    const std::string& GetGroup() const { return m_group; }
    const std::vector<std::string>& GetGlints() const { return m_glints; }
    bool IsSolved() const { return m_solved; }
    void SetSolved(bool solved) { m_solved = solved; }
    bool IsWalkMarked() const { return m_walkMark; }
    void SetWalkMark(bool mark) { m_walkMark = mark; }
    bool IsInactiveForSceneSearch() const { return m_inactiveForSceneSearch; }
    bool IsIgnoredForProgress() const { return m_ignoredForProgress; }
    bool IsAlternative() const { return m_alternative; }
    void SetAlternative(bool alternative) { m_alternative = alternative; }
    LumoraEngine::f32 GetPriority() const { return m_priority; }
    const std::string& GetHighlightLayer() const { return m_highlightLayer; }
    const std::string& GetHighlightInventoryItem() const { return m_highlightInventoryItem; }
    const std::string& GetActiveZone() const { return m_activeZone; }
    const std::string& GetInteractiveType() const { return m_interactiveType; }

    // True for an empty list.
    bool AreDependenciesSolved() const;
    const std::vector<QuestItem*>& GetDependencies() const { return m_dependencies; }
    std::vector<QuestItem*>& GetDependencies() { return m_dependencies; }
    std::vector<std::string>& GetDependencyNames() { return m_dependencyNames; }

protected:
    std::string m_name;
    std::string m_group;
    std::vector<std::string> m_glints;
    bool m_solved = false;
    bool m_walkMark = false;
    bool m_inactiveForSceneSearch = false;
    bool m_ignoredForProgress = false;
    bool m_alternative = false;
    LumoraEngine::f32 m_priority = 0.5f;
    std::string m_highlightLayer;
    std::string m_highlightInventoryItem;
    std::string m_activeZone;
    std::string m_interactiveType;
    std::vector<QuestItem*> m_dependencies;
    std::vector<std::string> m_dependencyNames;
};

// "inventory_item": solved when the item is collected.
class CollectInventoryItemQuest : public QuestItem {
public:
    CollectInventoryItemQuest(const GameTools::XMLNode<char>& element, const std::string& group);
    // The base's copy; an empty layer then becomes the item name.
    void GetHintTarget(HintTarget& target) const override;
    const std::string& GetItemName() const { return m_item; }

private:
    std::string m_item;
};

// "apply_item": solved when the item is used on the drop zone.
class ApplyInventoryItemQuest : public QuestItem {
public:
    ApplyInventoryItemQuest(const GameTools::XMLNode<char>& element, const std::string& group);
    // The base's copy, then the inventory item becomes this quest's item.
    void GetHintTarget(HintTarget& target) const override;
    const std::string& GetItemName() const { return m_item; }
    const std::string& GetDropZone() const { return m_dropZone; }

private:
    std::string m_item;
    std::string m_dropZone;
};

// "dialog": solved when the dialog has been finished.
class DialogQuest : public QuestItem {
public:
    DialogQuest(const GameTools::XMLNode<char>& element, const std::string& group);
    const std::string& GetDialogName() const { return m_dialog; }

private:
    std::string m_dialog;
};

// "condition": solved while its condition over the part's variables holds.
class ConditionQuest : public QuestItem {
public:
    ConditionQuest(const GameTools::XMLNode<char>& element, const std::string& group,
                   SceneTools::SceneVariableManager* variables);
    ~ConditionQuest() override;

    // Feeds every named value from the variable store (empty when absent), evaluates and sets
    // solved to the result.
    void Evaluate();
    const std::string& GetCondition() const { return m_condition; }

private:
    std::string m_condition;
    SceneTools::SceneVariableManager* m_variables = nullptr;
    std::unique_ptr<GameTools::LogicalExpression> m_expression;
};

// "click": solved when the layer of its scene is clicked.
class ClickQuest : public QuestItem {
public:
    ClickQuest(const GameTools::XMLNode<char>& element, const std::string& group);
    const std::string& GetLayerName() const { return m_layer; }

private:
    std::string m_layer;
};

// "complete_mini_game": solved when the mini-game is completed.
class CompleteMiniGameQuest : public QuestItem {
public:
    CompleteMiniGameQuest(const GameTools::XMLNode<char>& element, const std::string& group);
    const std::string& GetMiniGameName() const { return m_miniGame; }

private:
    std::string m_miniGame;
};

// One token of a condition: a delimiter character (kind 0) or a run of other characters (kind 1).
struct ConditionToken {
    enum Kind : LumoraEngine::i32 { Delimiter = 0, Word = 1 };
    Kind kind = Delimiter;
    std::string text;
};

// Every delimiter character becomes its own token; every maximal run of other characters one word.
std::vector<ConditionToken> TokenizeCondition(const std::string& text, const std::string& delimiters);

// The quest state of one graph as stored in the hint-system state file, read whole before it is
// applied.
struct QuestGraphStateRecord {
    LumoraEngine::u32 demoBaseCount = 0;
    std::vector<std::pair<std::string, bool>> solved;
};

// The quests of one game part, loaded from the quest file (and the part's alternative quests when
// an alternative file is given). Broken data ends the run through LogFatal.
class QuestGraph {
public:
    QuestGraph(SceneTools::SceneVariableManager* variables, const std::string& questPath,
               const std::string& alternativePath);
    QuestGraph(const QuestGraph&) = delete;
    QuestGraph& operator=(const QuestGraph&) = delete;
    virtual ~QuestGraph();

    QuestItem* FindQuest(const std::string& name) const;
    CollectInventoryItemQuest* FindCollectQuest(const std::string& item) const;
    ApplyInventoryItemQuest* FindApplyQuest(const std::string& item, const std::string& dropZone) const;
    DialogQuest* FindDialogQuest(const std::string& dialog) const;
    CompleteMiniGameQuest* FindMiniGameQuest(const std::string& miniGame) const;
    ClickQuest* FindClickQuest(const std::string& layer, const std::string& scene) const;
    const std::vector<QuestItem*>* GetGroupQuests(const std::string& group) const;
    bool HasAvailableQuestInGroup(const std::string& group) const;

    void UpdateConditionQuests();
    // Walks back from the goal to the quest that has to be solved next; chain receives the quests
    // passed on the way. None when the goal is solved or is no quest.
    QuestItem* FindLastRequiredQuest(const std::string& goal, std::vector<QuestItem*>& chain);

    void UpdateProgress(bool log);
    // 100 once the final quest is solved, else the last computed percentage.
    LumoraEngine::i32 GetProgress() const;

    // The state stream: S0, quest count, then name and solved flag per quest in name order.
    // SaveState computes the progress first.
    void SaveState(LumoraEngine::FileBinary& file);
    // Reads the whole stream first (FileError when it is cut) and then applies it; names that are
    // no quest are skipped.
    void LoadState(LumoraEngine::FileBinary& file);
    static void ReadState(LumoraEngine::FileBinary& file, QuestGraphStateRecord& record);
    void ApplyState(const QuestGraphStateRecord& record);

    const std::string& GetFinalQuestName() const { return m_finalQuestName; }
    QuestItem* GetFinalQuest() const { return m_finalQuest; }
    const std::map<std::string, std::unique_ptr<QuestItem>>& GetQuests() const { return m_quests; }
    const std::map<std::string, std::vector<QuestItem*>>& GetGroups() const { return m_groups; }
    const std::vector<QuestItem*>& GetDemoFinalQuests() const { return m_demoFinalQuests; }
    const std::vector<ConditionQuest*>& GetConditionQuests() const { return m_conditionQuests; }
    LumoraEngine::f32 GetMaxDemoProgress() const { return m_maxDemoProgress; }
    LumoraEngine::u32 GetDemoBaseCount() const { return m_demoBaseCount; }

private:
    void CreateQuest(const GameTools::XMLNode<char>& element, const std::string& group, bool alternative);
    void LoadAlternativeQuests(const std::string& path, const std::string& group);
    void ResolveDependencies(QuestItem& quest);

    std::string m_finalQuestName;
    QuestItem* m_finalQuest = nullptr;
    SceneTools::SceneVariableManager* m_variables = nullptr;
    std::map<std::string, std::unique_ptr<QuestItem>> m_quests;
    std::map<std::string, CollectInventoryItemQuest*> m_collectQuests;
    std::vector<ApplyInventoryItemQuest*> m_applyQuests;
    std::vector<ConditionQuest*> m_conditionQuests;
    std::vector<DialogQuest*> m_dialogQuests;
    std::vector<ClickQuest*> m_clickQuests;
    std::vector<CompleteMiniGameQuest*> m_miniGameQuests;
    std::map<std::string, std::vector<QuestItem*>> m_groups;
    std::vector<QuestItem*> m_demoFinalQuests;
    LumoraEngine::f32 m_maxDemoProgress = 0.0f;
    LumoraEngine::u32 m_demoBaseCount = 0;
    LumoraEngine::i32 m_progress = 0;
    std::vector<std::string> m_pendingNames;
};

// Logs the text and ends the run (FatalError); without a log, throws FatalError directly.
[[noreturn]] void QuestFatal(const std::string& text);

} // namespace QuestEngine

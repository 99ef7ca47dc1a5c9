/*
 * Routes the game's quest events into two parallel quest graphs and builds hints from the first.
 * Each notification (item collected or applied, dialog finished, layer clicked, mini game
 * completed) looks up the matching quest in graph A and in graph B and marks it solved, then
 * refreshes that graph's progress. GetHint works only on pair A and tries three searches in order:
 * an open quest on the player's own scene, the nearest reachable scene that has one, and finally a
 * recursive walk back from the final quest through locked transitions to the first quest that
 * unlocks a path. Save and load handle A's state before B's.
 */
#include "quest/HintSystem.h"

#include <algorithm>
#include <deque>
#include <set>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "quest/NavigationGraph.h"

namespace QuestEngine {

using LumoraEngine::StringToWide;
using LumoraEngine::u32;

namespace {

void Message(const std::string& text) { LumoraEngine::LogText(StringToWide(text)); }
void Error(const std::string& text) { LumoraEngine::LogErrorText(StringToWide(text)); }

// Marks a found quest solved and lets the graph recompute progress after each single solve; a null
// quest (lookup failed) changes nothing, so callers may pass lookup results straight in.
template <class Quest>
void Solve(QuestGraph& graph, Quest* quest)
{
    if (quest != nullptr) {
        quest->SetSolved(true);
        graph.UpdateProgress(false);
    }
}

} // namespace

// Each navigation graph keeps a pointer to its own quest graph, so each quest graph is built
// first. Members are destroyed in reverse order, so a navigation graph goes before the quest graph
// it points to.
HintSystem::HintSystem(const HintSystemSources& sources)
{
    m_questsA = std::make_unique<QuestGraph>(sources.variables, sources.questPath, std::string());
    m_navigationA = std::make_unique<NavigationGraph>(m_questsA.get(), sources.navigationPath);
    m_questsB = std::make_unique<QuestGraph>(sources.variables, sources.questPath, sources.alternativePath);
    m_navigationB = std::make_unique<NavigationGraph>(m_questsB.get(), sources.navigationPath);
}

HintSystem::~HintSystem() = default;

void HintSystem::OnItemCollected(const std::string& item)
{
    // Both graphs get the event even when one has no matching quest; the error is logged per graph
    // and Solve then ignores the null.
    for (QuestGraph* graph : {m_questsA.get(), m_questsB.get()}) {
        CollectInventoryItemQuest* quest = graph->FindCollectQuest(item);
        if (quest == nullptr) {
            Error("Dodive: Can't find quest for collect item '" + item + "'!");
        }
        Solve(*graph, quest);
    }
}

void HintSystem::OnItemApplied(const std::string& item, const std::string& dropZone)
{
    for (QuestGraph* graph : {m_questsA.get(), m_questsB.get()}) {
        ApplyInventoryItemQuest* quest = graph->FindApplyQuest(item, dropZone);
        if (quest == nullptr) {
            Error("Dodive: Cant find quest for applying item '" + item + "' on drop_zone '" + dropZone + "'!");
        }
        Solve(*graph, quest);
    }
}

void HintSystem::OnDialogFinished(const std::string& dialog)
{
    // A dialog or a click without a quest is normal here, so a missed lookup is not logged.
    for (QuestGraph* graph : {m_questsA.get(), m_questsB.get()}) {
        Solve(*graph, graph->FindDialogQuest(dialog));
    }
}

void HintSystem::OnLayerClicked(const std::string& layer, const std::string& scene)
{
    for (QuestGraph* graph : {m_questsA.get(), m_questsB.get()}) {
        Solve(*graph, graph->FindClickQuest(layer, scene));
    }
}

void HintSystem::OnMiniGameCompleted(const std::string& miniGame)
{
    for (QuestGraph* graph : {m_questsA.get(), m_questsB.get()}) {
        CompleteMiniGameQuest* quest = graph->FindMiniGameQuest(miniGame);
        if (quest == nullptr) {
            Error("Dodive: Cant find quest for complete mini game with name '" + miniGame + "'!");
        }
        Solve(*graph, quest);
    }
}

void HintSystem::SaveState(LumoraEngine::FileBinary& file)
{
    m_questsA->SaveState(file);
    m_questsB->SaveState(file);
}

// Records are read in the order SaveState wrote them (A, then B), and both are read before either
// graph changes.
void HintSystem::LoadState(LumoraEngine::FileBinary& file)
{
    QuestGraphStateRecord a;
    QuestGraphStateRecord b;
    QuestGraph::ReadState(file, a);
    QuestGraph::ReadState(file, b);
    m_questsA->ApplyState(a);
    m_questsB->ApplyState(b);
}

void HintSystem::GetHint(const std::string& location, HintTarget& target)
{
    // Starts from "no hint": an empty layer is what the caller treats as nothing to show.
    target.layer.clear();
    target.waste = true;
    // Condition quests are refreshed before any solved or dependency check below reads them.
    m_questsA->UpdateConditionQuests();
    const QuestItem* finalQuest = m_questsA->GetFinalQuest();
    // A solved final quest ends the game's quest line, so no hint is given.
    if (finalQuest != nullptr && finalQuest->IsSolved()) {
        return;
    }
    LocationNode* current = m_navigationA->FindLocation(location);
    if (current == nullptr) {
        Error("Hint system: Cannot find location '" + location + "' in navigation graph");
        return;
    }
    // The searches run cheapest first and each fills target only when it succeeds; the final-quest
    // walk runs only when both come back empty.
    if (FindQuestOnScene(*current, target) || FindNearestLocationWithQuest(current, target)) {
        return;
    }
    if (finalQuest == nullptr) {
        Error("Hint system: Final quest '" + m_questsA->GetFinalQuestName() + "' is no quest");
        return;
    }
    FindPathToRequiredQuest(m_questsA->GetFinalQuestName(), location, {}, target);
}

bool HintSystem::FindQuestOnScene(const LocationNode& location, HintTarget& target) const
{
    // Quests are grouped by location name; a scene with no group has nothing to offer.
    const std::vector<QuestItem*>* quests = m_questsA->GetGroupQuests(location.GetName());
    if (quests == nullptr) {
        return false;
    }
    const QuestItem* best = nullptr;
    for (const QuestItem* quest : *quests) {
        // Only quests that are open, ready (all dependencies solved) and not excluded from scene
        // search compete.
        if (quest->IsSolved() || !quest->AreDependenciesSolved() || quest->IsInactiveForSceneSearch()) {
            continue;
        }
        Message("Found quest '" + quest->GetName() + "' with priority " +
                LumoraEngine::FloatToString(quest->GetPriority(), 6) + " on scene '" + location.GetName() + "'.");
        // Highest priority wins; with a strict comparison a tie keeps the quest listed first.
        // Example: priorities 0.5 then 0.8 pick the 0.8 quest.
        if (best == nullptr || quest->GetPriority() > best->GetPriority()) {
            best = quest;
        }
    }
    if (best == nullptr) {
        return false;
    }
    best->GetHintTarget(target);
    target.waste = true;
    return true;
}

bool HintSystem::FindNearestLocationWithQuest(LocationNode* start, HintTarget& target) const
{
    // Breadth-first walk over unlocked transitions. A location's distance is set once, when first
    // reached, as its parent's distance plus the transition weight; the seen set stops revisits
    // and cycles. Example: S to A weight 2, S to B weight 5, A to C weight 1; B and C have quests,
    // so B gets 5 and C gets 3, and C is chosen even though B is dequeued first.
    m_navigationA->ClearDistances();
    std::deque<LocationNode*> queue{start};
    std::set<const LocationNode*> seen{start};
    LocationNode* chosen = nullptr;
    while (!queue.empty()) {
        LocationNode* location = queue.front();
        queue.pop_front();
        // The start is skipped because FindQuestOnScene already found nothing there. This call
        // also writes target for each scene it accepts, which is why target is cleared after the
        // loop.
        if (location != start && FindQuestOnScene(*location, target)) {
            if (chosen == nullptr || location->GetDistance() < chosen->GetDistance()) {
                chosen = location;
            }
        }
        for (u32 i = 0; i < location->GetTransitionCount(); ++i) {
            const Transition* transition = location->GetTransition(i);
            if (transition->IsLocked()) {
                continue;
            }
            LocationNode* next = transition->GetTarget();
            if (seen.insert(next).second) {
                next->SetDistance(location->GetDistance() + transition->GetWeight());
                queue.push_back(next);
            }
        }
    }
    target.Clear();
    if (chosen == nullptr) {
        return false;
    }
    NavigationPath path;
    m_navigationA->FindPath(start, chosen, path);
    // A path to a different location must hold at least the start and the chosen location.
    if (path.GetLocationCount() < 2) {
        QuestFatal("Hint system: Path from '" + start->GetName() + "' to '" + chosen->GetName() + "' is empty!");
    }
    const Transition* first = path.GetFirstTransition();
    if (first == nullptr) {
        QuestFatal("Hint system: Cannot find first nearest transition in path: " +
                   LumoraEngine::WideToString(path.ToString()));
    }
    // The hint points at the first transition to take, not at the quest itself, and is marked as
    // not a waste hint.
    target.layer = first->GetLayer();
    target.waste = false;
    return true;
}

void HintSystem::FindPathToRequiredQuest(const std::string& goal, const std::string& current,
                                         std::vector<QuestItem*> tried, HintTarget& target) const
{
    QuestItem* goalQuest = m_questsA->FindQuest(goal);
    // Recursion guard: a goal already visited on this branch yields no hint, so cycles of locks
    // end.
    if (goalQuest != nullptr && std::find(tried.begin(), tried.end(), goalQuest) != tried.end()) {
        target.layer.clear();
        return;
    }
    std::vector<QuestItem*> chain;
    // Walks the goal's dependency chain back to the last quest that must be solved before it;
    // chain receives the quests on the way, which are all marked tried.
    const QuestItem* required = m_questsA->FindLastRequiredQuest(goal, chain);
    if (required == nullptr) {
        QuestFatal("Hint system: Cannot find last required quest for target '" + goal + "'!");
    }
    for (QuestItem* quest : chain) {
        if (std::find(tried.begin(), tried.end(), quest) == tried.end()) {
            tried.push_back(quest);
        }
    }
    // tried is a by-value copy, so each branch of the recursion sees only its own ancestors, never
    // its siblings' visits.
    tried.push_back(goalQuest);

    const std::string& destinationName = required->GetGroup();
    LocationNode* source = m_navigationA->FindLocation(current);
    if (source == nullptr) {
        QuestFatal("Hints: Cannot find src location ' " + current + "' in navigation.xml");
    }
    LocationNode* destination = m_navigationA->FindLocation(destinationName);
    if (destination == nullptr) {
        QuestFatal("Hints: Cannot find dst location ' " + destinationName + "' in navigation.xml");
    }

    // Owned here, so every way out frees them.
    NavigationPathList paths;
    m_navigationA->EnumeratePaths(source, destination, paths);
    if (paths.empty()) {
        Message("Can't find path to '" + destinationName + "' from '" + current + "'");
        target.layer.clear();
        return;
    }
    for (const auto& path : paths) {
        Message("In order to solve '" + goal + "' required '" + required->GetName() + "' at '" + destinationName +
                "'. Path: " + LumoraEngine::WideToString(path->ToString()));
        // An unlocked path can be followed now, so its first transition becomes the hint.
        const Transition* locked = path->GetFirstLockedTransition();
        if (locked == nullptr) {
            // The required quest here (a one-location path) has no way to point at.
            const Transition* first = path->GetFirstTransition();
            if (first == nullptr) {
                continue;
            }
            target.layer = first->GetLayer();
            target.waste = first->IsWasteHint();
            return;
        }
        // A lock without an unsolved condition quest (a negated condition) leaves nothing to solve.
        const QuestItem* unlocking = locked->GetFirstUnsolvedConditionQuest();
        if (unlocking == nullptr) {
            continue;
        }
        Message("... but transition to '" + locked->GetTarget()->GetName() + "' is locked by '" + unlocking->GetName() +
                "'");
        // Goal is swapped for the quest that unlocks this transition; a non-empty layer from that
        // search ends the loop, otherwise the next path is tried.
        FindPathToRequiredQuest(unlocking->GetName(), current, tried, target);
        if (!target.layer.empty()) {
            return;
        }
    }
    LumoraEngine::LogWarningText(StringToWide("Hint system: Quest '" + goal + "' is unreachable from current location!"));
}

} // namespace QuestEngine

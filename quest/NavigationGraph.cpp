/*
 * Builds a graph of locations joined by one-way transitions from an XML file, then answers path
 * queries over it. Each top-level element is a location, and each of its child elements is a
 * transition named after its target. A transition's condition is rewritten into a logical
 * expression whose variables are refilled from quest solved flags on every IsLocked call. The
 * graph owns the locations, the locations own their transitions, and paths hold plain pointers
 * into them.
 */
#include "quest/NavigationGraph.h"

#include <algorithm>
#include <deque>
#include <set>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "gametools/LogicalExpression.h"
#include "gametools/xml/XMLParser.h"
#include "quest/QuestGraph.h"

namespace QuestEngine {

using LumoraEngine::u32;
using Node = GameTools::XMLNode<char>;

namespace {

// Returns the first child that is not null and has a non-empty name, or null when there is none;
// it is used for the quest named inside a "disable" element.
const Node* FirstElement(const Node& parent)
{
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        const Node* child = parent.GetChild(i);
        if (child != nullptr && !child->GetName().empty()) {
            return child;
        }
    }
    return nullptr;
}

// Calls the action on each child with a non-empty name, in child order, and skips null and unnamed
// children.
template <class F>
void ForEachElement(const Node& parent, F&& action)
{
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        const Node* child = parent.GetChild(i);
        if (child != nullptr && !child->GetName().empty()) {
            action(*child);
        }
    }
}

} // namespace

Transition::Transition(const Node& element, const std::map<std::string, std::unique_ptr<LocationNode>>& locations,
                       const QuestGraph& quests)
{
    element.GetAttribute("layer", m_layer);
    // The element's own name is the target location's name, so every location must already be in
    // the map before any transition is built.
    const auto target = locations.find(element.GetName());
    if (target == locations.end()) {
        QuestFatal("Hints: Cannot find '" + element.GetName() + "' location!");
    }
    m_target = target->second.get();

    if (const char* condition = element.GetAttribute("condition")) {
        std::string text = condition;
        // Spaces are stripped before tokenizing. Every name token must then be a quest and is
        // rewritten as a comparison with '1', while delimiters pass unchanged, so "a | !b" becomes
        // "(a='1')|!(b='1')" with the quest list [a, b].
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        std::string rewritten;
        for (const ConditionToken& token : TokenizeCondition(text, "()!|^=")) {
            if (token.kind == ConditionToken::Delimiter) {
                rewritten += token.text;
                continue;
            }
            QuestItem* quest = quests.FindQuest(token.text);
            if (quest == nullptr) {
                QuestFatal("QuestEngine::Transition constructor.\n No such quest '" + token.text + "' in quest graph");
            }
            m_conditionQuests.push_back(quest);
            rewritten += "(" + token.text + "='1')";
        }
        m_condition = std::make_unique<GameTools::LogicalExpression>(rewritten);
    }

    // Only the first named child of "disable" counts; a name the quest graph does not know leaves
    // no disable quest, and this is not fatal.
    if (const Node* disable = element.GetChildByName("disable")) {
        if (const Node* first = FirstElement(*disable)) {
            m_disableQuest = quests.FindQuest(first->GetName());
        }
    }
    element.GetAttribute("waste_hint", m_wasteHint);
    element.GetAttribute("weight", m_weight);
}

Transition::~Transition() = default;

const std::string& Transition::GetConditionText() const
{
    static const std::string empty;
    return m_condition != nullptr ? m_condition->GetText() : empty;
}

bool Transition::IsLocked() const
{
    if (m_condition == nullptr) {
        return false;
    }
    // Slot i belongs to condition quest i (a name written twice has two slots).
    const u32 count = std::min<u32>(m_condition->GetVariableCount(), static_cast<u32>(m_conditionQuests.size()));
    for (u32 i = 0; i < count; ++i) {
        m_condition->SetVariableValue(i, m_conditionQuests[i]->IsSolved() ? "1" : "0");
    }
    // A true expression means open. The values can be set from a const method because only the
    // pointer is const, not the expression it points to.
    return !m_condition->Evaluate();
}

bool Transition::IsDisabled() const { return m_disableQuest != nullptr && m_disableQuest->IsSolved(); }

QuestItem* Transition::GetFirstUnsolvedConditionQuest() const
{
    // Checks quests in condition order and ignores the operators, so for "a|b" with only b solved
    // it returns a even though the transition is open.
    for (QuestItem* quest : m_conditionQuests) {
        if (!quest->IsSolved()) {
            return quest;
        }
    }
    return nullptr;
}

LocationNode::LocationNode(const std::string& name, const std::string& mapLocation)
    : m_name(name), m_mapLocation(mapLocation)
{
}

LocationNode::~LocationNode() = default;

Transition* LocationNode::GetTransition(u32 index) const
{
    return index < m_transitions.size() ? m_transitions[index].get() : nullptr;
}

Transition* LocationNode::FindTransitionTo(const LocationNode* location) const
{
    // At most one transition per target exists, since the graph constructor rejects a second one.
    for (const auto& transition : m_transitions) {
        if (transition->GetTarget() == location) {
            return transition.get();
        }
    }
    return nullptr;
}

void LocationNode::AddTransition(std::unique_ptr<Transition> transition)
{
    m_transitions.push_back(std::move(transition));
}

NavigationPath::NavigationPath() = default;

NavigationPath::~NavigationPath() = default;

LocationNode* NavigationPath::GetLocation(u32 index) const
{
    return index < m_locations.size() ? m_locations[index] : nullptr;
}

bool NavigationPath::Contains(const LocationNode* location) const
{
    return std::find(m_locations.begin(), m_locations.end(), location) != m_locations.end();
}

void NavigationPath::AppendPath(const NavigationPath& other)
{
    // Copying first keeps the insert valid when a path is appended to itself.
    const std::vector<LocationNode*> copy = other.m_locations;
    m_locations.insert(m_locations.end(), copy.begin(), copy.end());
}

void NavigationPath::Reverse() { std::reverse(m_locations.begin(), m_locations.end()); }

Transition* NavigationPath::GetFirstTransition() const
{
    return m_locations.size() < 2 ? nullptr : m_locations[0]->FindTransitionTo(m_locations[1]);
}

Transition* NavigationPath::GetFirstLockedTransition() const
{
    for (size_t i = 1; i < m_locations.size(); ++i) {
        Transition* transition = m_locations[i - 1]->FindTransitionTo(m_locations[i]);
        if (transition != nullptr && transition->IsLocked()) {
            return transition;
        }
    }
    return nullptr;
}

std::wstring NavigationPath::ToString() const
{
    std::wstring text;
    for (size_t i = 0; i < m_locations.size(); ++i) {
        if (i != 0) {
            text += L" -> ";
        }
        text += LumoraEngine::StringToWide(m_locations[i]->GetName());
    }
    return text;
}

NavigationGraph::NavigationGraph(const QuestGraph* quests, const std::string& path) : m_quests(quests)
{
    // The tree is only needed while the graph is built.
    Node* parsed = nullptr;
    try {
        // A load error becomes a fatal quest error; a null tree leaves the graph empty with no
        // start location.
        GameTools::XMLParser().LoadFile(path, parsed);
    } catch (const LumoraEngine::FileError& error) {
        QuestFatal(LumoraEngine::WideToString(error.GetMessage()));
    }
    const std::unique_ptr<Node> root(parsed);
    if (root == nullptr) {
        return;
    }
    root->GetAttribute("start_location", m_startLocation);
    // The first pass creates every location, so transitions may target locations declared later in
    // the file; a repeated location name is fatal.
    ForEachElement(*root, [this](const Node& location) {
        if (m_locations.count(location.GetName()) != 0) {
            QuestFatal("Hints navigation: Location '" + location.GetName() + "' already exist!");
        }
        std::string mapLocation;
        location.GetAttribute("map_location", mapLocation);
        m_locations[location.GetName()] = std::make_unique<LocationNode>(location.GetName(), mapLocation);
    });
    // The second pass turns each child of a location into a transition; a second transition to the
    // same target from one location is fatal.
    ForEachElement(*root, [this](const Node& locationElement) {
        LocationNode& location = *m_locations[locationElement.GetName()];
        ForEachElement(locationElement, [&](const Node& transition) {
            for (u32 i = 0; i < location.GetTransitionCount(); ++i) {
                if (location.GetTransition(i)->GetTarget()->GetName() == transition.GetName()) {
                    QuestFatal("Transition to '" + transition.GetName() + "' is already exist!");
                }
            }
            location.AddTransition(std::make_unique<Transition>(transition, m_locations, *m_quests));
        });
    });
}

NavigationGraph::~NavigationGraph() = default;

LocationNode* NavigationGraph::FindLocation(const std::string& name) const
{
    const auto found = m_locations.find(name);
    return found == m_locations.end() ? nullptr : found->second.get();
}

void NavigationGraph::FindLocationsByMapLocation(const std::string& mapLocation, std::vector<LocationNode*>& out) const
{
    out.clear();
    for (const auto& entry : m_locations) {
        if (entry.second->GetMapLocation() == mapLocation) {
            out.push_back(entry.second.get());
        }
    }
}

void NavigationGraph::GetReachableLocations(LocationNode* start, std::vector<LocationNode*>& out) const
{
    out.clear();
    if (start == nullptr) {
        return;
    }
    // The start is marked seen up front, so each location is queued at most once, even when a
    // cycle leads back to it.
    std::deque<LocationNode*> queue{start};
    std::set<const LocationNode*> seen{start};
    while (!queue.empty()) {
        LocationNode* location = queue.front();
        queue.pop_front();
        out.push_back(location);
        for (u32 i = 0; i < location->GetTransitionCount(); ++i) {
            const Transition* transition = location->GetTransition(i);
            if (!transition->IsLocked() && seen.insert(transition->GetTarget()).second) {
                queue.push_back(transition->GetTarget());
            }
        }
    }
}

void NavigationGraph::ClearVisited()
{
    for (auto& entry : m_locations) {
        entry.second->SetVisited(false);
        entry.second->SetDistance(0.0f);
    }
}

void NavigationGraph::ClearDistances()
{
    for (auto& entry : m_locations) {
        entry.second->SetDistance(0.0f);
    }
}

bool NavigationGraph::FindPathStep(LocationNode* location, LocationNode* goal, NavigationPath& path)
{
    // Visited flags are not cleared during one search, so each location is expanded at most once
    // and the result is the first path found, not the shortest.
    location->SetVisited(true);
    for (u32 i = 0; i < location->GetTransitionCount(); ++i) {
        const Transition* transition = location->GetTransition(i);
        LocationNode* target = transition->GetTarget();
        if (target->IsVisited() || transition->IsLocked()) {
            continue;
        }
        // The goal is checked before recursing, and on success locations are added as the
        // recursion unwinds, deepest first: for A->B->C with goal C, the frame for B adds C, then
        // the frame for A adds B, giving [C, B].
        if (target == goal || FindPathStep(target, goal, path)) {
            path.AddLocation(target);
            return true;
        }
    }
    return false;
}

bool NavigationGraph::FindPath(LocationNode* from, LocationNode* to, NavigationPath& path)
{
    path = NavigationPath();
    ClearVisited();
    if (from == nullptr) {
        return false;
    }
    const bool found = FindPathStep(from, to, path);
    // The start is appended last and the whole list reversed, turning the backward [C, B] into [A,
    // B, C].
    path.AddLocation(from);
    path.Reverse();
    return found;
}

void NavigationGraph::EnumerateStep(LocationNode* location, LocationNode* goal, NavigationPathList& out,
                                    NavigationPath* current, u32& steps)
{
    // A null current marks the first call, which creates the initial path in out; every later call
    // receives a path already in out.
    if (current == nullptr) {
        out.push_back(std::make_unique<NavigationPath>());
        current = out.back().get();
    }
    current->AddLocation(location);
    if (location == goal) {
        return;
    }
    std::vector<LocationNode*> candidates;
    // The counter is shared by the whole search; past the limit every expansion gets no
    // candidates, so unfinished paths are dropped while finished ones stay.
    if (++steps <= kEnumerationStepLimit) {
        for (u32 i = 0; i < location->GetTransitionCount(); ++i) {
            const Transition* transition = location->GetTransition(i);
            // Skipping locations already on this path keeps each path simple; locked transitions
            // are not checked here.
            if (!transition->IsDisabled() && !current->Contains(transition->GetTarget())) {
                candidates.push_back(transition->GetTarget());
            }
        }
    }
    if (candidates.empty()) {
        // A dead end (or the work limit reached): the path goes.
        const auto found = std::find_if(out.begin(), out.end(), [current](const auto& path) { return path.get() == current; });
        if (found != out.end()) {
            out.erase(found);
        }
        return;
    }
    // Each extra candidate gets a copy of the path as it stands now, and the first candidate
    // extends current last: with A leading to B and C, and both leading to goal D, out ends as [A,
    // B, D] then [A, C, D].
    for (size_t i = 1; i < candidates.size(); ++i) {
        out.push_back(std::make_unique<NavigationPath>(*current));
        EnumerateStep(candidates[i], goal, out, out.back().get(), steps);
    }
    EnumerateStep(candidates[0], goal, out, current, steps);
}

void NavigationGraph::EnumeratePaths(LocationNode* from, LocationNode* to, NavigationPathList& out)
{
    // Paths are appended to out without clearing it; a null start adds nothing.
    if (from == nullptr) {
        return;
    }
    u32 steps = 0;
    EnumerateStep(from, to, out, nullptr, steps);
}

} // namespace QuestEngine

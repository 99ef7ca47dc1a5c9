#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace GameTools {
class LogicalExpression;
template <class T>
class XMLNode;
} // namespace GameTools

namespace QuestEngine {

class LocationNode;
class QuestGraph;
class QuestItem;

// A one-way way between two locations: the layer a hint shows for it, a condition over quests that
// keeps it locked, a quest that disables it, and its weight as a length.
class Transition {
public:
    // Broken data (no such target location, a condition naming no quest) ends the run.
    Transition(const GameTools::XMLNode<char>& element, const std::map<std::string, std::unique_ptr<LocationNode>>& locations,
               const QuestGraph& quests);
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;
    virtual ~Transition();

    // Open without a condition; otherwise locked while the condition over its quests' solved flags
    // is false.
    bool IsLocked() const;
    // The disable quest exists and is solved.
    bool IsDisabled() const;
    QuestItem* GetFirstUnsolvedConditionQuest() const;

    const std::string& GetLayer() const { return m_layer; }
    LocationNode* GetTarget() const { return m_target; }
    bool IsWasteHint() const { return m_wasteHint; }
    LumoraEngine::f32 GetWeight() const { return m_weight; }
    const std::vector<QuestItem*>& GetConditionQuests() const { return m_conditionQuests; }
    QuestItem* GetDisableQuest() const { return m_disableQuest; }
    // The rewritten condition ("(a='1')|!(b='1')"), empty without one.
    const std::string& GetConditionText() const;

private:
    std::string m_layer;
    LocationNode* m_target = nullptr;
    std::vector<QuestItem*> m_conditionQuests;
    QuestItem* m_disableQuest = nullptr;
    bool m_wasteHint = false;
    LumoraEngine::f32 m_weight = 0.5f;
    std::unique_ptr<GameTools::LogicalExpression> m_condition;
};

// One location of a game part with its outgoing transitions.
class LocationNode {
public:
    LocationNode(const std::string& name, const std::string& mapLocation);
    LocationNode(const LocationNode&) = delete;
    LocationNode& operator=(const LocationNode&) = delete;
    virtual ~LocationNode();

    const std::string& GetName() const { return m_name; }
    const std::string& GetMapLocation() const { return m_mapLocation; }
    LumoraEngine::u32 GetTransitionCount() const { return static_cast<LumoraEngine::u32>(m_transitions.size()); }
    Transition* GetTransition(LumoraEngine::u32 index) const;
    Transition* FindTransitionTo(const LocationNode* location) const;
    void AddTransition(std::unique_ptr<Transition> transition);

    bool IsVisited() const { return m_visited; }
    void SetVisited(bool visited) { m_visited = visited; }
    LumoraEngine::f32 GetDistance() const { return m_distance; }
    void SetDistance(LumoraEngine::f32 distance) { m_distance = distance; }

private:
    std::string m_name;
    std::string m_mapLocation;
    std::vector<std::unique_ptr<Transition>> m_transitions;
    bool m_visited = false;
    LumoraEngine::f32 m_distance = 0.0f;
};

// An ordered list of locations (not owned).
class NavigationPath {
public:
    NavigationPath();
    virtual ~NavigationPath();

    void AddLocation(LocationNode* location) { m_locations.push_back(location); }
    LumoraEngine::u32 GetLocationCount() const { return static_cast<LumoraEngine::u32>(m_locations.size()); }
    LocationNode* GetLocation(LumoraEngine::u32 index) const;
    bool Contains(const LocationNode* location) const;
    void AppendPath(const NavigationPath& other);
    void Reverse();
    // None for fewer than two locations, else the first location's transition to the second.
    Transition* GetFirstTransition() const;
    // The first transition between consecutive locations that is locked, or none.
    Transition* GetFirstLockedTransition() const;
    // The names joined by " -> ".
    std::wstring ToString() const;

private:
    std::vector<LocationNode*> m_locations;
};

using NavigationPathList = std::vector<std::unique_ptr<NavigationPath>>;

// The locations of one game part joined by one-way transitions, bound to one quest graph whose
// quests the conditions name. Broken data ends the run through LogFatal.
class NavigationGraph {
public:
    // Work limit of one EnumeratePaths call (steps of the search); beyond it the search stops and
    // keeps the paths completed so far.
    static constexpr LumoraEngine::u32 kEnumerationStepLimit = 1000000;

    NavigationGraph(const QuestGraph* quests, const std::string& path);
    NavigationGraph(const NavigationGraph&) = delete;
    NavigationGraph& operator=(const NavigationGraph&) = delete;
    virtual ~NavigationGraph();

    LocationNode* FindLocation(const std::string& name) const;
    // In name order.
    void FindLocationsByMapLocation(const std::string& mapLocation, std::vector<LocationNode*>& out) const;
    // Breadth-first over open transitions (disabled ones included), the start first.
    void GetReachableLocations(LocationNode* start, std::vector<LocationNode*>& out) const;
    // The first path found depth-first in transition order over open transitions; a failure leaves
    // the start alone in the path.
    bool FindPath(LocationNode* from, LocationNode* to, NavigationPath& path);
    // Every simple path from one location to another over transitions that are not disabled
    // (locked ones included): the first-created path first, then the copies in creation order.
    void EnumeratePaths(LocationNode* from, LocationNode* to, NavigationPathList& out);

    void ClearVisited();
    void ClearDistances();
    const std::string& GetStartLocation() const { return m_startLocation; }
    const std::map<std::string, std::unique_ptr<LocationNode>>& GetLocations() const { return m_locations; }

private:
    bool FindPathStep(LocationNode* location, LocationNode* goal, NavigationPath& path);
    void EnumerateStep(LocationNode* location, LocationNode* goal, NavigationPathList& out, NavigationPath* current,
                       LumoraEngine::u32& steps);

    const QuestGraph* m_quests = nullptr;
    std::map<std::string, std::unique_ptr<LocationNode>> m_locations;
    std::string m_startLocation;
};

} // namespace QuestEngine

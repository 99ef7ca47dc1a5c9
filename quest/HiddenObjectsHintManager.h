#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"

namespace SceneTools {
class ScenePlayer;
class ScenePlayersGroup;
class SceneVariableManager;
} // namespace SceneTools

namespace QuestEngine {

class LocationInfo;

// One place a hint points at: a layer's centre or a fixed point, with a radius.
struct HintPoint {
    LumoraEngine::Vector2 point;
    LumoraEngine::f32 radius = 0.0f;
    std::string name;
};

struct HiddenObjectHint {
    std::string condition;
    bool isWasted = true;
    std::vector<HintPoint> places;
};

// Answers the hint request inside a hidden-object location from the hints files of its scenes: one
// random hint whose condition holds, preferring wasted ones.
class HiddenObjectsHintManager {
public:
    using HintList = std::vector<std::unique_ptr<HiddenObjectHint>>;

    // Reads the hints file of the location's scene and of every subscreen, each with the scene
    // player of that name from the group. Data errors are fatal.
    HiddenObjectsHintManager(SceneTools::SceneVariableManager* variables, const SceneTools::ScenePlayersGroup& scenes,
                             const LocationInfo& location);
    HiddenObjectsHintManager(const HiddenObjectsHintManager&) = delete;
    HiddenObjectsHintManager& operator=(const HiddenObjectsHintManager&) = delete;
    virtual ~HiddenObjectsHintManager();

    // A random available hint of the scene, the first wasted one in shuffled order; null for none.
    const HiddenObjectHint* GetHint(const std::string& scene);
    // The scene's hints whose condition holds, in file order, their layer places moved to the
    // layers' current centres in the location's main scene. An unknown scene is fatal.
    void SelectAvaliableHints(const std::string& scene, std::vector<HiddenObjectHint*>& out);

    // Reads a hints file over the layers of the player.
    static void LoadHints(const std::string& path, const SceneTools::ScenePlayer& player, HintList& out);

private:
    SceneTools::SceneVariableManager* m_variables = nullptr;
    std::map<std::string, HintList> m_hints;
    SceneTools::ScenePlayer* m_mainScene = nullptr;
};

} // namespace QuestEngine

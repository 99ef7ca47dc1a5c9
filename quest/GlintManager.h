#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class GUITextLabel;
} // namespace LumoraEngine

namespace GameTools {
class DataKeeper;
template <class T>
class XMLNode;
} // namespace GameTools

namespace SceneTools {
class ScenePlayer;
class ScenePlayersGroup;
} // namespace SceneTools

namespace QuestEngine {

class Glint;
class GlintSet;
class HintSystem;
class SubscreenManager;

// The glints of one location and of its subscreens (each scene's "glints_file"), attached to the
// quests of the scene's group in quest graph A. Only the set of the scene on top can be seen; every
// set keeps its timing. In cheat mode "I" shows the overlay naming the location and subscreen and
// "Z" writes the item names the location's drop zones accept.
class GlintManager {
public:
    // Timing: unused, the wait between two glints, the wait after a cycle, the first wait (seconds).
    using Timing = std::array<LumoraEngine::f32, 4>;
    static constexpr const char* kItemListFile = "g_add_inventory_item.txt";

    // Loads the location's glints (its scene is the group's scene named by "place") and those of every
    // subscreen element, nested ones included. A scene the group does not hold is fatal.
    GlintManager(GameTools::DataKeeper* keeper, const Timing& timing, const std::string& sceneRoot,
                 const std::string& shaderName, SceneTools::ScenePlayersGroup* group, SubscreenManager* subscreens,
                 HintSystem* hints, const GameTools::XMLNode<char>* location);
    virtual ~GlintManager();
    GlintManager(const GlintManager&) = delete;
    GlintManager& operator=(const GlintManager&) = delete;

    void Update(bool paused);
    // A name no glint has is logged.
    void ToggleGlint(const std::string& name, bool enabled);
    // Every name that "accepts_items" of the location's scene, its subscreens' and their children's
    // scenes lists, one a line, into the base folder's item list file. Failures are logged.
    void WriteItemListFile();

    // One glint per child of the file's root, into the set and the manager's list.
    void LoadGlints(GlintSet* set, const std::string& sceneFolder, const std::string& glintsFile,
                    const std::string& sceneRoot, SceneTools::ScenePlayer* player);
    void AttachGlintsToQuests(const std::string& group, HintSystem* hints);

    // Set by the game every frame before the update.
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    const std::vector<std::unique_ptr<Glint>>& GetGlints() const { return m_glints; }
    Glint* FindGlint(const std::string& name) const;
    GlintSet* GetLocationSet() const { return m_locationSet.get(); }
    GlintSet* FindSubscreenSet(const std::string& name) const;
    LumoraEngine::GUITextLabel* GetOverlay() const { return m_overlay; }

private:
    void LoadSubscreens(const GameTools::XMLNode<char>& element, const std::string& sceneRoot,
                        SceneTools::ScenePlayersGroup* group, HintSystem* hints);
    GlintSet* SubscreenSet(const std::string& name);
    std::unique_ptr<GlintSet> NewSet(const std::string& name) const;
    void CollectItemNames(const GameTools::XMLNode<char>& element, std::vector<std::string>& names) const;

    GameTools::DataKeeper* m_keeper = nullptr;
    SubscreenManager* m_subscreens = nullptr;
    Timing m_timing{};
    std::string m_sceneRoot;
    std::string m_shaderName;
    bool m_enabled = false;
    std::vector<std::unique_ptr<Glint>> m_glints;
    std::vector<std::unique_ptr<GlintSet>> m_subscreenSets;
    std::unique_ptr<GlintSet> m_locationSet;
    std::vector<std::string> m_names;
    const GameTools::XMLNode<char>* m_location = nullptr;
    LumoraEngine::GUITextLabel* m_overlay = nullptr;
    // The parsed glint files: the glints keep their elements.
    std::vector<std::unique_ptr<GameTools::XMLNode<char>>> m_files;
};

} // namespace QuestEngine

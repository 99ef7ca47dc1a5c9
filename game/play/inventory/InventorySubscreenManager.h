#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "gametools/xml/XMLNode.h"

namespace LumoraEngine {
class GUIWindow;
}

namespace GameTools {
class DataKeeper;
class GameSoundManager;
} // namespace GameTools

namespace GUITools {
class GUITextTool;
}

namespace QuestEngine {
class Subscreen;
class SubscreenManagerState;
struct LogicFrameState;
} // namespace QuestEngine

namespace SceneTools {
class SceneEventManager;
class ScenePlayer;
class ScenePlayerCreatorBase;
class ScenePlayersGroup;
class SceneVariableManager;
} // namespace SceneTools

namespace TheGame {

// The close-up scenes of interactive inventory items ("inventory_subscreens.xml" of the data folder):
// all made at construction, one open at a time (a second request waits), "ON_OPEN" / "ON_CLOSE"
// called with the opening point, closed when "close_inventory_sub" is "1".
class InventorySubscreenManager {
public:
    static constexpr LumoraEngine::i32 kFirstLayer = 500;
    static constexpr LumoraEngine::i32 kLayerGap = 10;

    // Reads the data file (fatal when it cannot be read) and makes every subscreen, a parent before
    // its children, each above all that came before; an element without "scene_folder" or
    // "scene_file" is fatal.
    InventorySubscreenManager(const std::string& dataFolder, GameTools::DataKeeper* dataKeeper,
                              GUITools::GUITextTool* texts, GameTools::GameSoundManager* sounds,
                              SceneTools::SceneVariableManager* variables, LumoraEngine::GUIWindow* parentWindow);
    virtual ~InventorySubscreenManager();
    InventorySubscreenManager(const InventorySubscreenManager&) = delete;
    InventorySubscreenManager& operator=(const InventorySubscreenManager&) = delete;

    // An unknown name is fatal. While one is open the named one waits as pending.
    void Open(const std::string& name, LumoraEngine::f32 x, LumoraEngine::f32 y, bool restart);
    // "ON_CLOSE" of an open subscreen; closes nothing.
    void FireCloseEvent(QuestEngine::Subscreen* subscreen);
    void FireCloseEventOfCurrent();
    void Update(const QuestEngine::LogicFrameState& frame);
    std::string GetNameOfScene(const SceneTools::ScenePlayer* scene) const;

    void SaveState(QuestEngine::SubscreenManagerState& state) const;
    // A name the data no longer has is logged and nothing opens (a profile saved before a data
    // change still enters its level).
    void LoadState(const QuestEngine::SubscreenManagerState& state);

    void SetInputActive(bool active) { m_inputActive = active; }
    QuestEngine::Subscreen* GetCurrent() const { return m_current; }
    QuestEngine::Subscreen* GetPending() const { return m_pending; }
    QuestEngine::Subscreen* Find(const std::string& name) const;
    size_t GetCount() const { return m_subscreens.size(); }
    QuestEngine::Subscreen* GetSubscreen(size_t index) const;
    const LumoraEngine::Vector2& GetOpeningPoint() const { return m_point; }
    SceneTools::ScenePlayersGroup* GetGroup() const { return m_group.get(); }

private:
    void Build(const std::string& dataFolder, const GameTools::XMLNode<char>& element, QuestEngine::Subscreen* parent,
               LumoraEngine::GUIWindow* parentWindow, LumoraEngine::i32& layer);
    void CallScript(QuestEngine::Subscreen* subscreen, const char* function) const;

    std::vector<std::unique_ptr<QuestEngine::Subscreen>> m_subscreens;
    QuestEngine::Subscreen* m_current = nullptr;
    QuestEngine::Subscreen* m_pending = nullptr;
    LumoraEngine::Vector2 m_point;
    bool m_inputActive = false;
    std::unique_ptr<SceneTools::ScenePlayerCreatorBase> m_creator;
    std::unique_ptr<SceneTools::SceneEventManager> m_events;
    std::unique_ptr<SceneTools::ScenePlayersGroup> m_group;
    SceneTools::SceneVariableManager* m_variables = nullptr;
};

} // namespace TheGame

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "gametools/xml/XMLNode.h"

namespace LumoraEngine {
class GUIWindow;
} // namespace LumoraEngine

namespace SceneTools {
class SceneEffectsFactoryBase;
class ScenePlayer;
class ScenePlayersGroup;
} // namespace SceneTools

namespace QuestEngine {

class Subscreen;
class SubscreenManagerState;
struct LogicFrameState;

// The subscreens of one location (the location's "subscreens" element of levels.xml): opens and
// closes them, keeps the one open on top (current), fades them, calls their "ON_OPEN" / "ON_CLOSE"
// script functions and saves which one was open.
class SubscreenManager {
public:
    static constexpr LumoraEngine::i32 kFirstLayer = 500;
    static constexpr LumoraEngine::i32 kLayerGap = 10;

    // Every subscreen in document order, a parent before its children; scene file = scene root +
    // "scene_folder" + "\" + "scene_file". A null element: no subscreens. The scenes' root windows
    // hang under the parent window (the game hands over the location scene's overlay window).
    SubscreenManager(const std::string& sceneRoot, const GameTools::XMLNode<char>* subscreens,
                     SceneTools::ScenePlayersGroup* group, LumoraEngine::GUIWindow* parentWindow,
                     SceneTools::SceneEffectsFactoryBase* effectsFactory = nullptr);
    virtual ~SubscreenManager();
    SubscreenManager(const SubscreenManager&) = delete;
    SubscreenManager& operator=(const SubscreenManager&) = delete;

    // Loads the next subscreen; true once all are loaded.
    bool LoadNext();
    void Update(const LogicFrameState& frame);

    void OpenSubscreen(const std::string& name, bool reloadScripts);
    void CloseSubscreen(const std::string& name);
    // Nothing unless the subscreen is open; "ON_CLOSE"; the parent of the current one takes its place.
    void Close(Subscreen* subscreen);
    void CloseCurrent();
    // Closes current subscreens until none is current. A current one already closed (its parent was
    // closed by a script first) hands "current" on to its parent without calling scripts.
    void CloseAll();
    // In every subscreen scene whose scripts define it.
    void CallScriptFunction(const std::string& function);
    bool IsAnyOpen() const { return m_current != nullptr; }

    size_t GetCount() const { return m_subscreens.size(); }
    Subscreen* GetSubscreen(size_t index) const;
    Subscreen* FindSubscreen(const std::string& name) const;
    Subscreen* GetCurrent() const { return m_current; }
    std::string GetSubscreenNameOfPlayer(const SceneTools::ScenePlayer* player) const;

    void SaveState(SubscreenManagerState& state) const;
    // Opens the saved current subscreen and its parent; no script is called.
    void LoadState(const SubscreenManagerState& state);

    // Set by the game every frame before the update.
    void SetCloseEnabled(bool enabled) { m_closeEnabled = enabled; }
    bool IsCloseEnabled() const { return m_closeEnabled; }

private:
    void CreateSubscreens(const std::string& sceneRoot, const GameTools::XMLNode<char>& element, Subscreen* parent,
                          SceneTools::ScenePlayersGroup* group, LumoraEngine::GUIWindow* parentWindow,
                          SceneTools::SceneEffectsFactoryBase* effectsFactory);

    std::vector<std::unique_ptr<Subscreen>> m_subscreens;
    Subscreen* m_current = nullptr;
    LumoraEngine::i32 m_loadIndex = 0;
    bool m_closeEnabled = true;
};

} // namespace QuestEngine

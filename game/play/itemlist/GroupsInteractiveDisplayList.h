#pragma once

#include <string>
#include <vector>

#include "game/play/itemlist/GroupsDisplayList.h"

namespace TheGame {

class GroupTitle;

// The item list of an interactive hidden-object location: its titles sit on panels that start
// locked. A scene script reports a used key through "_ho_key_use_success" (the panel's index) or
// "_ho_key_use_success_all"; an unlocked panel's titles join the visible titles, and the list scene's
// scripts hear of unlocked and finished panels. Unlocks by key are remembered in the gameplay
// variables, so a location laid out again opens those panels at once.
class GroupsInteractiveDisplayList : public GroupsDisplayList {
public:
    struct Panel {
        bool locked = true;
        bool finished = false;
        LumoraEngine::u32 columns = 1;
        LumoraEngine::u32 rows = 1;
        LumoraEngine::Vector2 size;
        SceneTools::SceneLayer* lockLayer = nullptr; // kept for the data; the scene shows the lock
        // Owned while the panel is locked; an unlocked panel's titles belong to the visible titles.
        std::vector<GroupTitle*> titles;
    };

    static constexpr const char* KeysListScene = "ui_ho_keys_list.xml";

    GroupsInteractiveDisplayList(GameTools::DataKeeper* keeper, GameTools::DataKeeper* levelKeeper,
                                 GUITools::GUITextTool* texts, GameTools::GameSoundManager* sounds,
                                 QuestEngine::GroupManager* list, SceneTools::SceneVariableManager* variables,
                                 const std::string& sceneFolder);
    ~GroupsInteractiveDisplayList() override;

    void Update(bool paused) override;
    // "info/groups" without "count", a missing titles layer of a panel and a group whose "list_id"
    // names no panel are fatal.
    void Layout(LumoraEngine::GUIWindow* itemListWindow, LumoraEngine::i32 listIndex) override;
    // The list scene of the location's scene folder, with the level's data keeper.
    void CreateScene(LumoraEngine::GUIWindow* parent) override;
    void SaveState(Profile* profile, LumoraEngine::i32 listIndex, const std::wstring& placeName) override;
    void LoadState(Profile* profile, LumoraEngine::i32 listIndex, const std::wstring& placeName) override;

    const std::vector<Panel>& GetPanels() const { return m_panels; }
    LumoraEngine::i32 GetPanelCount() const { return m_panelCount; }
    LumoraEngine::i32 GetListIndex() const { return m_listIndex; }
    const std::string& GetSceneFolder() const { return m_sceneFolder; }
    // "_ho_key_use_success_" + folder + "_" + list index + "_" + panel.
    std::string UnlockMarker(LumoraEngine::u32 panel) const;

private:
    static std::string PanelTitlesLayer(LumoraEngine::u32 panel);
    void ReadPanelCount();
    void BuildPanelTitles();
    void Unlock(Panel& panel);
    // A panel not yet finished whose titles all are becomes finished and the scripts hear of it.
    void CheckFinished(LumoraEngine::u32 panel);
    void CallPanelFunction(const std::string& name, LumoraEngine::u32 panel);

    std::string m_sceneFolder;
    std::vector<Panel> m_panels;
    LumoraEngine::i32 m_panelCount = 0;
    LumoraEngine::i32 m_listIndex = 0;
};

} // namespace TheGame

#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "framework/GameHandlerBase.h"

namespace LumoraEngine {
class GUIButton;
class GUIEditBox;
class GUIScrollArea;
class GUITextLabel;
class GUIWindow;
} // namespace LumoraEngine
namespace GUITools {
class GUITextTool;
}
namespace QuestEngine {
class ProfileHOG;
}

namespace TheGame {

class GameMainMenu;
class LevelManager;

// The profile windows of the main-menu scene (welcome, create, delete, list) and the menu's view of
// the current profile. The windows are the scene's; this handler binds their controls, answers the
// track and request variables and changes the profile list.
class GameHandlerProfiles : public GameFramework::GameHandlerProfilesBase {
public:
    static constexpr const char* CrossVariablesFile = "data\\levels\\cross_gameplay_vars.xml";
    static constexpr const char* PlaceholderText = "main_menu/welcome/player";
    static constexpr const char* EntryRoot = "window_profiles/controls/scroll/window_users/name_";
    static constexpr LumoraEngine::u32 MaxEntries = 100;
    static constexpr LumoraEngine::u32 TooManyProfiles = 15;

    // One line of the profile list: its button and the name, rank title and score labels.
    struct Entry {
        LumoraEngine::GUIButton* button = nullptr;
        LumoraEngine::GUITextLabel* labels[3] = {};
    };

    // With "_engine_skip_menus" "1": a profile "Player" when there is none, and the current one
    // restarted in both parts at their start places with default difficulty.
    GameHandlerProfiles(LevelManager* levels, GameFramework::ProfileManagerBase* profiles, GUITools::GUITextTool* texts,
                        GameMainMenu* menu);

    void Update() override;
    std::string GetName() const override { return "GameHandlerProfiles"; }

    // The list's entries from the listed names; the scroll content ends at the last filled entry.
    void ShowProfileRank();
    // The menu's variables and the profile label for the current profile.
    void RefreshMenu();

    bool AreControlsBound() const { return m_controlsBound; }
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    const std::vector<std::wstring>& GetListedNames() const { return m_listedNames; }
    LumoraEngine::GUIEditBox* GetWelcomeEditBox() const { return m_welcomeBox; }
    LumoraEngine::GUIEditBox* GetCreateEditBox() const { return m_createBox; }
    LumoraEngine::GUIScrollArea* GetScrollArea() const { return m_scroll; }

private:
    void BindControls();
    void ServeGameplayType();
    void ServeWindows();
    void OpenWindows();
    void ServeWelcome();
    void ServeCreate();
    void ServeDelete();
    void ServeList();
    void RebuildListedNames();
    // "_engine_profile_name_refused" when the box did not take a typed character this frame.
    void ReportRefusedCharacter(const LumoraEngine::GUIEditBox& box);
    void CopyCrossVariables(QuestEngine::ProfileHOG& profile);
    void RestartPart(QuestEngine::ProfileHOG& profile, bool bonusPart);
    QuestEngine::ProfileHOG* CurrentProfile() const;
    std::wstring Text(const std::string& id) const;
    std::wstring Placeholder() const { return Text(PlaceholderText); }
    void Set(const std::string& name, const std::string& value);

    LevelManager* m_levels;
    GUITools::GUITextTool* m_texts;
    GameMainMenu* m_menu;
    bool m_controlsBound = false;
    std::string* m_trackWelcome = nullptr;
    std::string* m_trackCreate = nullptr;
    std::string* m_trackDelete = nullptr;
    std::string* m_trackList = nullptr;
    std::string* m_difficulty = nullptr;
    std::string* m_gameplayType = nullptr;
    std::string* m_addProfile = nullptr;
    std::string* m_deleteProfile = nullptr;
    LumoraEngine::GUIEditBox* m_welcomeBox = nullptr;
    LumoraEngine::GUIEditBox* m_createBox = nullptr;
    bool m_welcomeEdited = false;
    LumoraEngine::GUIButton* m_createButton = nullptr;
    LumoraEngine::GUIButton* m_cancelButton = nullptr;
    LumoraEngine::GUITextLabel* m_deleteQuestion = nullptr;
    LumoraEngine::GUITextLabel* m_menuProfileName = nullptr;
    LumoraEngine::GUIWindow* m_listButton = nullptr;
    std::vector<Entry> m_entries;
    LumoraEngine::GUIScrollArea* m_scroll = nullptr;
    // The scroll content's size when the controls were bound: every fill sizes from it, so the
    // content does not shrink again at each opening of the list.
    float m_contentWidth = 0.0f;
    float m_contentHeight = 0.0f;
    std::vector<std::wstring> m_listedNames;
};

} // namespace TheGame

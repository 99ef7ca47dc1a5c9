/*
 * Runs the main menu's profile windows. The welcome and create windows add profiles, the delete
 * window removes the current one, and the list window shows profiles with their title and score
 * and lets a click make one current. Update binds the menu scene's controls on each load and
 * serves a chosen game part. It then serves one tracked window per frame, or opens those whose
 * variable reads "1". RefreshMenu copies the current profile's completion, difficulty and cross
 * variables into the menu data after each change. The list keeps its own name order, current
 * profile first.
 */
#include "game/app/GameHandlerProfiles.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/Error.h"
#include "engine/core/MathTypes.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIScrollArea.h"
#include "engine/gui/GUITextLabel.h"
#include "framework/GameBase.h"
#include "framework/ProfileManagerBase.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/LevelManager.h"
#include "game/session/GameMainMenu.h"
#include "game/session/GameVariables.h"
#include "game/session/NoticeVariables.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "guitools/GUITextTool.h"
#include "quest/DifficultySettings.h"
#include "quest/GamePartState.h"
#include "quest/ProfileHOG.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// Light on the list's dark panel: the current profile gold, the one under the pointer orange, the
// others pale.
const Color kCurrentEntry(1.0f, 0.79f, 0.0f, 1.0f);
const Color kHoveredEntry(1.0f, 0.55f, 0.3f, 1.0f);
const Color kOtherEntry(0.85f, 0.82f, 0.76f, 1.0f);

std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    // The search resumes after the inserted text, so a replacement is never searched again.
    // Example: ReplaceAll(L"a%N%b%N%", L"%N%", L"z") gives "azbz".
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::wstring WithProfileName(const std::wstring& text, const std::wstring& name)
{
    return ReplaceAll(text, L"%PROFILE_NAME%", name);
}

} // namespace

GameHandlerProfiles::GameHandlerProfiles(LevelManager* levels, GameFramework::ProfileManagerBase* profiles,
                                         GUITools::GUITextTool* texts, GameMainMenu* menu)
    : GameHandlerProfilesBase(profiles), m_levels(levels), m_texts(texts), m_menu(menu)
{
    // With menus skipped, a profile is created if none exists. If a current profile is then found,
    // both parts are restarted, part 0 is selected and the difficulty is reset.
    if (m_menu->GetVariable(GameVars::kEngineSkipMenus) == "1") {
        if (profiles->GetProfileCount() == 0) {
            CreateProfile(L"Player");
        }
        if (QuestEngine::ProfileHOG* profile = CurrentProfile()) {
            RestartPart(*profile, true);
            RestartPart(*profile, false);
            profile->SetGamePart(0);
            profile->GetDifficultySettings().Reset();
        }
    }
    // Each binding yields a pointer into the menu's variables, which the Serve methods dereference
    // every frame.
    m_menu->BindVariable(GameVars::kEngineTrackWelcome, m_trackWelcome);
    m_menu->BindVariable(GameVars::kEngineTrackNewProfile, m_trackCreate);
    m_menu->BindVariable(GameVars::kEngineTrackDeleteProfile, m_trackDelete);
    m_menu->BindVariable(GameVars::kEngineTrackProfiles, m_trackList);
    m_menu->BindVariable(GameVars::kEngineDifficultyLevel, m_difficulty);
    m_menu->BindVariable(GameVars::kGameplayType, m_gameplayType);
    m_menu->BindVariable(GameVars::kEngineAddProfile, m_addProfile);
    m_menu->BindVariable(GameVars::kEngineDeleteProfile, m_deleteProfile);
}

QuestEngine::ProfileHOG* GameHandlerProfiles::CurrentProfile() const
{
    // Null without a current profile or when the current one is not a ProfileHOG.
    return dynamic_cast<QuestEngine::ProfileHOG*>(GetProfileManager()->GetCurrentProfile());
}

std::wstring GameHandlerProfiles::Text(const std::string& id) const
{
    // Without a text tool every text is empty.
    return m_texts != nullptr ? m_texts->GetText(id) : std::wstring();
}

void GameHandlerProfiles::Set(const std::string& name, const std::string& value) { m_menu->SetVariable(name, value); }

// Resets the chosen part's progress and places it at the level manager's start place for that
// part.
void GameHandlerProfiles::RestartPart(QuestEngine::ProfileHOG& profile, bool bonusPart)
{
    if (bonusPart) {
        profile.ResetBonusGame();
    } else {
        profile.ResetMainGame();
    }
    const LevelLocation start = m_levels->GetStartPlace(bonusPart);
    (bonusPart ? profile.GetBonusPart() : profile.GetMainPart()).SetLevel(start.stage, start.level);
}

// Runs on every menu load and sets m_controlsBound. It finds the window controls by path and
// records the scroll content's loaded size, which ShowProfileRank shrinks from. It also collects
// the list rows and publishes whether any, corrupted or restored profiles exist.
void GameHandlerProfiles::BindControls()
{
    m_welcomeBox = m_menu->GetLayerEditBox("window_welcome/controls/edit_box/text");
    m_createBox = m_menu->GetLayerEditBox("window_create_profile/controls/edit_box/text");
    m_createButton = m_menu->GetLayerButton("window_create_profile/controls/button_0");
    m_cancelButton = m_menu->GetLayerButton("window_create_profile/controls/button_1");
    m_deleteQuestion = m_menu->GetLayerLabel("window_delete_profile/controls/text");
    m_menuProfileName = m_menu->GetLayerLabel("window_main_menu/controls/button_profile/profile_name_text");
    m_listButton = m_menu->GetLayerControl("window_profiles/controls/button_0");
    m_scroll = m_menu->GetLayerScrollArea("window_profiles/controls/scroll");
    m_contentWidth = m_scroll->GetContentSize().x;
    m_contentHeight = m_scroll->GetContentSize().y;
    m_controlsBound = true;

    if (GetProfileManager()->GetProfileCount() > 0) {
        RefreshMenu();
    }
    m_entries.clear();
    // Rows are EntryRoot plus two digits, 00 upward. Missing numbers are skipped, so entry i is
    // the i-th row found, not necessarily row number i.
    for (u32 n = 0; n < MaxEntries; ++n) {
        char digits[8];
        std::snprintf(digits, sizeof(digits), "%02u", n);
        const std::string path = std::string(EntryRoot) + digits;
        if (!m_menu->HasLayer(path)) {
            continue;
        }
        Entry entry;
        entry.button = m_menu->GetLayerButton(path);
        entry.labels[0] = m_menu->GetLayerLabel(path + "/title");
        entry.labels[1] = m_menu->GetLayerLabel(path + "/rang");
        entry.labels[2] = m_menu->GetLayerLabel(path + "/point");
        m_entries.push_back(entry);
    }
    m_welcomeBox->SetRestricted(true);
    m_createBox->SetRestricted(true);
    m_welcomeEdited = false;
    // The placeholder starts in the box with m_welcomeEdited false, so ServeWelcome strips it at
    // the first change.
    m_welcomeBox->SetText(Placeholder());
    Set(GameVars::kEngineIsAnyProfile, GetProfileManager()->GetProfileCount() > 0 ? "1" : "0");
    if (GetProfileManager()->AreProfilesCorrupted()) {
        Set(GameVars::kEngineIsProfileCorrupted, "1");
    }
    // The names of the profiles that came back from their backup copies, for the menu to tell.
    std::string restored;
    for (const std::wstring& name : GetProfileManager()->GetRestoredProfiles()) {
        restored += (restored.empty() ? "" : ", ") + WideToString(name);
    }
    // A '#' in a restored name is shown as a space.
    std::replace(restored.begin(), restored.end(), '#', ' ');
    Set(GameVars::kEngineRestoredProfiles, restored);
}

void GameHandlerProfiles::CopyCrossVariables(QuestEngine::ProfileHOG& profile)
{
    FileManager* files = FileManager::Instance();
    if (files == nullptr || !files->Exists(CrossVariablesFile)) {
        return;
    }
    // Each child of the file's root with a name attribute names a scene variable copied from the
    // profile into the menu data. No file, no tree or no variable store copies nothing.
    GameTools::XMLNode<char>* root = nullptr;
    try {
        GameTools::XMLParser parser;
        parser.LoadFile(CrossVariablesFile, root);
    } catch (const FileError& error) {
        // root is deleted here because the unique_ptr below takes ownership only after the try.
        delete root;
        LogFatalText(error.GetMessage());
    }
    const std::unique_ptr<GameTools::XMLNode<char>> tree(root);
    const SceneTools::SceneVariableManager* source = profile.GetSceneVariableManager();
    if (tree == nullptr || source == nullptr) {
        return;
    }
    for (int i = 0; i < tree->GetChildCount(); ++i) {
        if (const char* name = tree->GetChild(i)->GetAttribute("name")) {
            Set(name, source->GetVariable(name));
        }
    }
}

void GameHandlerProfiles::RefreshMenu()
{
    if (QuestEngine::ProfileHOG* profile = CurrentProfile()) {
        if (m_menuProfileName != nullptr && m_menu->IsLoaded()) {
            m_menuProfileName->SetText(WithProfileName(Text("main_menu/profile_name"), profile->GetName()));
        }
        // A profile whose name equals the cheat access code counts as having completed the main
        // game.
        if (profile->GetName() == StringToWide(GameFramework::GameBase::CheatAccessCode)) {
            profile->SetMainGameCompleted(true);
        }
        Set(GameVars::kIsGameCompletedSe, profile->GetMainPart().IsCompleted() ? "1" : "");
        Set(GameVars::kIsGameCompletedCe, profile->GetBonusPart().IsCompleted() ? "1" : "");
        Set(GameVars::kSeGameplayWasCompleted, profile->IsMainGameCompleted() ? "1" : "");
        // The three achievement states are emptied on every refresh.
        Set(GameVars::kCurrentAchievementsState, "");
        Set(GameVars::kOldAchievementsState, "");
        Set(GameVars::kNewAchievementsState, "");
        CopyCrossVariables(*profile);
        const DifficultySettings& settings = profile->GetDifficultySettings();
        const std::string mode = std::to_string(settings.mode);
        Set(GameVars::kEngineDifficultyLevel, mode);
        Set(GameVars::kDifficultyLevelMode, mode);
        // Example: mode 2 sets both variables to "2" and publishes the settings. Mode -1 sets the
        // level to "-1", shows mode "0" and publishes nothing.
        if (settings.mode == -1) {
            Set(GameVars::kDifficultyLevelMode, "0");
        } else {
            GameLogic::PublishDifficulty(settings, *m_menu->GetStore());
        }
    }
    const u32 count = GetProfileManager()->GetProfileCount();
    // At TooManyProfiles or more the flag is "1", otherwise empty.
    Set(GameVars::kTooManyProfiles, count >= TooManyProfiles ? "1" : "");
    if (GetProfileManager()->AreProfilesCorrupted()) {
        Set(GameVars::kEngineIsProfileCorrupted, "1");
        if (MessageManager* log = MessageManager::Instance()) {
            log->Log(L"Some profiles were corrupted.");
        }
    }
    Set(GameVars::kEngineIsAnyProfile, count > 0 ? "1" : "0");
}

void GameHandlerProfiles::RebuildListedNames()
{
    // Example: profiles A, B, C with B current give B, A, C. ShowProfileRank and ServeList index
    // rows by this vector.
    m_listedNames.clear();
    const GameFramework::ProfileManagerBase* profiles = GetProfileManager();
    const GameFramework::ProfileBase* current = profiles->GetCurrentProfile();
    if (current != nullptr) {
        m_listedNames.push_back(current->GetName());
    }
    for (u32 i = 0; i < profiles->GetProfileCount(); ++i) {
        if (profiles->GetProfile(i) != current) {
            m_listedNames.push_back(profiles->GetProfile(i)->GetName());
        }
    }
}

void GameHandlerProfiles::ShowProfileRank()
{
    const GameFramework::ProfileManagerBase* profiles = GetProfileManager();
    const GameFramework::ProfileBase* current = profiles->GetCurrentProfile();
    const GUIButton* lastFilled = nullptr;
    for (u32 i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        // Rows past the profile count are disabled. The current profile's row is disabled below,
        // so it cannot be chosen again.
        entry.button->SetEnabled(i < profiles->GetProfileCount());
        auto* profile = i < m_listedNames.size()
                            ? dynamic_cast<QuestEngine::ProfileHOG*>(profiles->FindProfile(m_listedNames[i]))
                            : nullptr;
        // A name no longer found leaves its row blank.
        if (profile == nullptr) {
            for (GUITextLabel* label : entry.labels) {
                label->SetText(L"");
            }
            continue;
        }
        const SceneTools::SceneVariableManager* store = profile->GetSceneVariableManager();
        entry.labels[0]->SetText(m_listedNames[i]);
        entry.labels[1]->SetText(store != nullptr ? Text(store->GetVariable("LumoraSystem_current_title_node")) : L"");
        entry.labels[2]->SetText(store != nullptr ? StringToWide(store->GetVariable("LumoraSystem_current_score")) : L"");
        if (profile == current) {
            entry.button->SetEnabled(false);
        }
        lastFilled = entry.button;
    }
    if (m_scroll != nullptr && m_scroll->GetContent() != nullptr) {
        // Example: a loaded content height of 600 with the last filled row at y 120 gives 480.
        // With no filled row the full height stays.
        const float bottom = lastFilled != nullptr ? lastFilled->GetPosition().y : 0.0f;
        m_scroll->SetContentSize(Vector2(m_contentWidth, m_contentHeight - bottom));
    }
}

void GameHandlerProfiles::ServeGameplayType()
{
    // Each written word is served once. For each part whose set-start-location variable is set,
    // that variable is cleared and the part restarted. Then "ce" selects part 1, any other word
    // part 0, and the word is cleared.
    if (m_gameplayType->empty()) {
        return;
    }
    for (const bool bonusPart : {false, true}) {
        const std::string name = bonusPart ? GameVars::kEngineSetStartLocationCe : GameVars::kEngineSetStartLocationSe;
        if (m_menu->GetVariable(name).empty()) {
            continue;
        }
        Set(name, "");
        QuestEngine::ProfileHOG* profile = CurrentProfile();
        if (profile == nullptr) {
            LogFatalText(L"GameHandlerProfiles: Cannot get active profile");
        }
        RestartPart(*profile, bonusPart);
    }
    if (QuestEngine::ProfileHOG* profile = CurrentProfile()) {
        profile->SetGamePart(*m_gameplayType == "ce" ? 1 : 0);
    } else {
        LogErrorText(L"GameHandlerProfiles: a game part was chosen without a current profile");
    }
    m_gameplayType->clear();
}

void GameHandlerProfiles::Update()
{
    GameHandlerProfilesBase::Update();
    // The old controls belong to the previous scene, so a new load binds them again.
    if (m_menu->IsLoaded() && (!m_controlsBound || m_menu->IsLoadedThisFrame())) {
        BindControls();
    }
    // Served whether or not the menu scene is loaded.
    ServeGameplayType();
    // The controls belong to the menu scene: while it is unloaded no window is served.
    if (m_controlsBound && m_menu->IsLoaded()) {
        ServeWindows();
    }
}

void GameHandlerProfiles::ServeWindows()
{
    // Only the first tracked window is served. OpenWindows runs only when none is tracked, and it
    // can open several windows in one frame.
    if (*m_trackWelcome == "track") {
        ServeWelcome();
    } else if (*m_trackCreate == "track") {
        ServeCreate();
    } else if (*m_trackDelete == "track") {
        ServeDelete();
    } else if (*m_trackList == "track") {
        ServeList();
    } else {
        OpenWindows();
    }
}

void GameHandlerProfiles::OpenWindows()
{
    const u32 count = GetProfileManager()->GetProfileCount();
    // "1" becomes "track", so the window is served from the next frame.
    if (*m_trackWelcome == "1") {
        *m_trackWelcome = "track";
        Set(GameVars::kEngineIsProfileNameEmpty, m_welcomeBox->GetText().empty() ? "1" : "0");
    }
    if (*m_trackCreate == "1") {
        *m_trackCreate = "track";
        Set(GameVars::kEngineIsProfileNameEmpty, "1");
        m_createBox->SetText(L"");
        // Cancel is enabled only when a profile exists to return to.
        m_cancelButton->SetEnabled(count > 0);
    }
    if (*m_trackDelete == "1") {
        *m_trackDelete = "track";
        // "1" when the profile being deleted is the only one.
        Set(GameVars::kEngineIsLastProfile, count == 1 ? "1" : "0");
        const QuestEngine::ProfileHOG* profile = CurrentProfile();
        m_deleteQuestion->SetText(
            WithProfileName(Text("main_menu/delete_profile/text"), profile != nullptr ? profile->GetName() : L""));
    }
    if (*m_trackList == "1") {
        *m_trackList = "track";
        // The names are rebuilt only when the list opens, which keeps rows in place while it stays
        // open.
        RebuildListedNames();
        ShowProfileRank();
    }
}

void GameHandlerProfiles::ReportRefusedCharacter(const GUIEditBox& box)
{
    // The restricted box drops a symbol or a space without a trace: the menu says why.
    if (box.WasCharacterRefused()) {
        // The flag is only ever set to "1" here; it is not cleared.
        Set(GameVars::kEngineProfileNameRefused, "1");
    }
}

void GameHandlerProfiles::ServeWelcome()
{
    ReportRefusedCharacter(*m_welcomeBox);
    Set(GameVars::kEngineIsProfileNameEmpty, m_welcomeBox->GetText().empty() ? "1" : "0");
    if (*m_addProfile == "1") {
        m_addProfile->clear();
        // Clearing the welcome word ends tracking, so this window is no longer served.
        m_trackWelcome->clear();
        std::wstring name = TrimCopyW(m_welcomeBox->GetText());
        // An empty or blank name falls back to the placeholder.
        if (name.empty()) {
            name = Placeholder();
        }
        CreateProfile(name);
        Set("is_game_completed_for_ui", "");
        Set("is_game_completed_for_ui_ce", "");
        RefreshMenu();
    }
    const std::wstring placeholder = Placeholder();
    const std::wstring& text = m_welcomeBox->GetText();
    // On the first change the placeholder goes. Shorter text, a deletion, empties the box;
    // otherwise every occurrence is stripped. Example: placeholder "Name" followed by a typed "x"
    // gives "Namex", which becomes "x".
    if (!m_welcomeEdited && text != placeholder) {
        m_welcomeEdited = true;
        if (text.size() < placeholder.size()) {
            m_welcomeBox->SetText(L"");
        } else if (!placeholder.empty()) {
            m_welcomeBox->SetText(ReplaceAll(text, placeholder, L""));
        }
    }
}

void GameHandlerProfiles::ServeCreate()
{
    ReportRefusedCharacter(*m_createBox);
    const std::wstring name = TrimCopyW(m_createBox->GetText());
    // With no profiles the button stays enabled and the name is never reported empty, so an empty
    // name creates a profile with the placeholder name.
    if (GetProfileManager()->GetProfileCount() == 0) {
        m_createButton->SetEnabled(true);
        Set(GameVars::kEngineIsProfileNameEmpty, "0");
    } else {
        Set(GameVars::kEngineIsProfileNameEmpty, name.empty() ? "1" : "0");
        m_createButton->SetEnabled(!name.empty());
    }
    if (*m_addProfile == "1") {
        m_addProfile->clear();
        // A false result from CreateProfile is reported as a name conflict, and the create window
        // stays tracked.
        if (CreateProfile(name.empty() ? Placeholder() : name)) {
            RefreshMenu();
        } else {
            Set(GameVars::kEngineIsProfileNameConflict, "1");
        }
    }
}

void GameHandlerProfiles::ServeDelete()
{
    if (*m_deleteProfile != "1") {
        return;
    }
    m_deleteProfile->clear();
    DeleteCurrentProfile();
    // RefreshMenu runs only while a profile remains; otherwise only the any-profile flag changes.
    if (GetProfileManager()->GetProfileCount() > 0) {
        RefreshMenu();
    } else {
        Set(GameVars::kEngineIsAnyProfile, "0");
    }
}

void GameHandlerProfiles::ServeList()
{
    GameFramework::ProfileManagerBase* profiles = GetProfileManager();
    // At most one click acts per frame. The loop stops at the first clicked row even if its name
    // is no longer found.
    for (u32 i = 0; i < m_entries.size() && i < m_listedNames.size(); ++i) {
        if (!m_entries[i].button->WasClicked()) {
            continue;
        }
        if (GameFramework::ProfileBase* chosen = profiles->FindProfile(m_listedNames[i])) {
            profiles->SetCurrentProfile(chosen, true);
            // The names keep their rows while the list is open: a second click must land on the
            // name it was aimed at, not on the one that moved under the pointer.
            ShowProfileRank();
            RefreshMenu();
        }
        break;
    }
    const GameFramework::ProfileBase* current = profiles->GetCurrentProfile();
    for (u32 i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        const bool isCurrent = current != nullptr && i < m_listedNames.size() && m_listedNames[i] == current->GetName();
        // The current profile's row stays gold even under the pointer.
        const Color& color = isCurrent ? kCurrentEntry : entry.button->IsHovered() ? kHoveredEntry : kOtherEntry;
        for (GUITextLabel* label : entry.labels) {
            label->SetColor(color);
        }
    }
}

} // namespace TheGame

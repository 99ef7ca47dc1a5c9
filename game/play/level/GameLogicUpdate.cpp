/*
 * Runs GameLogic's per-frame update for a played level, plus the queries and gates that decide
 * whether the scene may take input, clicks or subscreen closes. Update reads the HUD's inventory,
 * UI, diary and map, then runs a fixed order of steps: dialogs and video, the current scene and
 * its input, clicks, subscreens, sound groups, mini-games, held item, HUD, glints, item lists and
 * achievements. Much of the traffic with scripts goes through logic variables read by slot with
 * Var: a step acts when its variable is nonempty and clears it with ClearVar once handled, so each
 * request runs once. Shared state lives in m_frame: paused is set at the top of Update, diaryOpen
 * and mapOpen by UpdateDiary and UpdateMap, and the gates read all three.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "game/play/extras/CollectionPiece.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/inventory/InventorySubscreenManager.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/play/itemlist/HOItemFly.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicVariableManager.h"
#include "game/play/level/LevelManager.h"
#include "game/play/lua/LuaEventListenerManager.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameVariables.h"
#include "game/session/MusicManager.h"
#include "game/session/Profile.h"
#include "gametools/GameSoundManager.h"
#include "gametools/Sprite2D.h"
#include "guitools/GUITextTool.h"
#include "quest/Achievements.h"
#include "quest/Diary.h"
#include "quest/DifficultySettings.h"
#include "quest/GlintManager.h"
#include "quest/GroupManager.h"
#include "quest/Map.h"
#include "quest/MiniGameBase.h"
#include "quest/MiniGamesManager.h"
#include "quest/QuestVariables.h"
#include "quest/RapidClickManager.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManager.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// Backdrop alpha while the diary is open; the negated value is passed while it is closed.
constexpr f32 kDimAlpha = 0.7f;
// Path in the current scene of the layer whose window must be a GUIEditBox for UpdateNameEntry to
// read the typed name.
constexpr const char* kNameEntryLayer = "window_input_gravelhorn_name/controls/edit_box/text";
// UpdateAchievements polls request variables numbered 01 to 10, so every id has two digits.
constexpr i32 kAchievementRequests = 10;

// Gives false when there is no Controls instance, so callers need no null check.
bool Pressed(const char* key)
{
    const Controls* controls = Controls::Instance();
    return controls != nullptr && controls->IsKeyPressed(key);
}

std::string Lower(std::string text)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string SixDecimals(f32 value)
{
    char text[64];
    // Fixed notation with six decimals, e.g. 12.5f gives "12.500000".
    std::snprintf(text, sizeof(text), "%.6f", static_cast<double>(value));
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Small queries

Inventory* GameLogic::GetInventory() const { return m_hud != nullptr ? m_hud->GetInventory() : nullptr; }

UI* GameLogic::GetUI() const { return m_hud != nullptr ? m_hud->GetUI() : nullptr; }

// These queries treat a missing HUD, inventory, UI or mini-game as false, so the gates below can
// combine them without null checks.
bool GameLogic::IsItemTaken() const
{
    const Inventory* inventory = GetInventory();
    return inventory != nullptr && inventory->IsItemTaken();
}

bool GameLogic::IsGiveItemPopupOpen() const
{
    const Inventory* inventory = GetInventory();
    return inventory != nullptr && inventory->IsGiveItemPopupOpen();
}

bool GameLogic::IsPenaltyPlaying() const
{
    const UI* ui = GetUI();
    return ui != nullptr && ui->IsRapidClickPenaltyPlaying();
}

bool GameLogic::IsMouseOverUI() const
{
    const UI* ui = GetUI();
    return ui != nullptr && ui->IsMouseOver();
}

bool GameLogic::IsMouseOverPanel() const
{
    const Inventory* inventory = GetInventory();
    return inventory != nullptr && inventory->IsMouseOverPanel();
}

bool GameLogic::IsMiniGameInPlay() const
{
    return m_currentMiniGame != nullptr && m_currentMiniGame->IsInPlay();
}

// The HUD's settings win when it has them; Update copies the profile's settings into them each
// frame, so after that copy both sources hold the same values.
const DifficultySettings& GameLogic::GetSettings() const
{
    if (m_hud != nullptr && m_hud->GetSettings() != nullptr) {
        return *m_hud->GetSettings();
    }
    return m_profile->GetDifficultySettings();
}

// Returns a reference into the variable store, or to an empty string for an unbound slot; copy the
// value before ClearVar if it is still needed, since clearing empties the referenced string.
const std::string& GameLogic::Var(i32 slot) const { return m_logicVariables->GetValue(slot); }

void GameLogic::ClearVar(i32 slot) { m_logicVariables->ClearVariable(slot); }

// ---------------------------------------------------------------------------------------------
// The frame

void GameLogic::Update()
{
    // The base update always runs; everything after it waits until the level is loaded.
    GameLogicBase::Update();
    if (!m_loaded) {
        return;
    }
    ImportDebugInventory();
    // Any state other than StateRunning counts as paused for this frame's steps and gates.
    m_frame.paused = GetState() != StateRunning;
    const bool paused = m_frame.paused;
    UI* ui = GetUI();
    Inventory* inventory = GetInventory();
    QuestEngine::Diary* diary = m_hud != nullptr ? m_hud->GetDiary() : nullptr;
    QuestEngine::Map* map = m_hud != nullptr ? m_hud->GetMap() : nullptr;

    if (m_hasItemLists && ui != nullptr) {
        ui->SelectItemList(static_cast<i32>(m_currentList));
    }
    if (m_playTimer != nullptr) {
        m_playTimer->SetPaused(paused);
    }

    // The diary's backdrop; a click on it beside the diary closes the diary.
    GameTools::Sprite2D* dim = m_hud != nullptr ? m_hud->GetDimSprite() : nullptr;
    if (dim != nullptr) {
        dim->SetAlpha(m_frame.diaryOpen ? kDimAlpha : -kDimAlpha);
        // The close needs all of: diary open, cursor off the diary's own layer and on the
        // backdrop, a left click, and the cursor off the UI.
        if (diary != nullptr && diary->IsOpen() && !diary->IsLayerUnderCursor() && dim->IsHovered() &&
            Pressed("MOUSE1") && !IsMouseOverUI()) {
            diary->Close();
        }
    }

    UpdateGameEnd();
    // Copying the profile's settings in each frame makes GetSettings return the profile's values
    // whether or not the HUD holds settings.
    if (m_hud != nullptr && m_hud->GetSettings() != nullptr) {
        *m_hud->GetSettings() = m_profile->GetDifficultySettings();
    }
    PublishDifficulty(GetSettings(), *m_variables);

    // The name goes into m_playlist and the music before the variable is cleared, because Var
    // returns a reference that the clear would empty.
    if (!Var(VarChangePlaylist).empty()) {
        m_playlist = Var(VarChangePlaylist);
        if (m_music != nullptr) {
            m_music->playlistName = m_playlist;
        }
        ClearVar(VarChangePlaylist);
    }
    if (m_music != nullptr) {
        // Recomputed every frame from the script flag, pause and the diary, so no separate unmute
        // step is needed.
        m_music->muted = !Var(VarMuteGameMusic).empty() || paused || m_frame.diaryOpen;
    }

    UpdateDialogs();
    UpdateFullScreenVideo();
    UpdateMenuButton();
    UpdateRapidClickPenalty();

    // Fetched before the gates below, as IsSubscreenCloseAllowed reads m_currentMiniGame.
    m_currentMiniGame = m_miniGames->GetRunningMiniGame();
    UpdateCurrentScene();
    ClassifyLayerUnderCursor(m_currentScene);

    const bool input = IsSceneInputAllowed();
    m_currentScene->SetInputEnabled(input);
    UpdateNavigationText(m_currentScene, paused);

    // Reset before OnClick so a frame without a click leaves no result from the previous frame.
    m_itemClickResult = ItemClickNone;
    m_itemAppliedAnimated = false;
    if (Inventory* inventory = GetInventory()) {
        inventory->KeepSelectedItemAtPointer();
    }
    // IsClickAllowed includes the left mouse press, so OnClick runs only on frames with a click.
    if (IsClickAllowed()) {
        OnClick(m_currentScene);
    }
    UpdateDropZones(m_currentScene);

    // One flag both allows closing ordinary subscreens and enables input on inventory close-ups.
    const bool closeAllowed = IsSubscreenCloseAllowed();
    m_subscreens->SetCloseEnabled(closeAllowed);
    m_inventorySubscreens->SetInputActive(closeAllowed);
    m_subscreens->Update(m_frame);
    m_inventorySubscreens->Update(m_frame);

    // The main scene is hidden only while the blur variable is set and a subscreen is open;
    // otherwise it is shown again.
    const bool blurred = !m_variables->GetVariable(GameVars::kBlurActive).empty() && m_subscreens->IsAnyOpen();
    m_mainScene->SetVisible(!blurred);

    // Sound groups: a value that is no number reads as group 0.
    SceneTools::ScenePlayersGroup* closeUps = m_inventorySubscreens->GetGroup();
    // Mute is handled before unmute and each list is cleared once applied. Example: "3" in the
    // mute variable mutes group 3 in the main group and in the close-ups' group.
    for (const auto& [slot, mute] : {std::pair<i32, bool>{VarMuteSoundGroups, true}, {VarUnmuteSoundGroups, false}}) {
        if (Var(slot).empty()) {
            continue;
        }
        const int group = static_cast<int>(std::strtoul(Var(slot).c_str(), nullptr, 10));
        m_group->MuteSoundsGroup(mute, group);
        if (closeUps != nullptr) {
            closeUps->MuteSoundsGroup(mute, group);
        }
        ClearVar(slot);
    }

    // Main-scene sounds also stop while the diary or map is open, but the group itself keeps
    // running while only the map is open; close-ups react to pause alone.
    m_group->PauseAllSounds(paused || m_frame.diaryOpen || m_frame.mapOpen);
    m_group->SetPaused(paused || m_frame.diaryOpen);
    if (closeUps != nullptr) {
        closeUps->PauseAllSounds(paused);
        closeUps->SetPaused(paused);
    }
    m_group->Update();
    if (closeUps != nullptr) {
        closeUps->Update();
    }
    // Event listeners wait while paused or while the diary is open.
    if (!paused && !m_frame.diaryOpen) {
        m_listeners->Update();
    }

    UpdateSceneAnimation();
    UpdateInventorySubscreens();
    UpdateSubscreenRequests();
    // Mini-game steps run only while unpaused, but m_miniGames->Update below runs every frame with
    // the frame flags.
    if (!paused) {
        UpdateMiniGames();
    }
    UpdateHeldItem();
    UpdateHoPuzzle();
    UpdateHUD();

    if (diary != nullptr) {
        diary->Update(paused);
    }
    if (map != nullptr) {
        map->Update(paused);
    }
    m_miniGames->Update(m_frame);

    // Published every frame so scripts see the held item's name, or an empty value when nothing is
    // held.
    if (inventory != nullptr && inventory->IsItemTaken()) {
        m_logicVariables->SetValue(VarInventoryItemOnMouse, inventory->GetSelectedItemName());
    } else {
        ClearVar(VarInventoryItemOnMouse);
    }

    UpdateGiveItemPopup();
    UpdateHiddenObjectScene();
    UpdateComments();
    UpdateGlints();
    UpdateItemFlyEffects();
    // Checks m_currentList against the list count before indexing.
    if (m_hasItemLists && m_currentList < m_itemLists.size()) {
        m_itemLists[m_currentList]->Update(*m_mainScene);
    }

    if (!Var(VarCollectHoItem).empty()) {
        const std::string name = Var(VarCollectHoItem);
        CollectHiddenObjectByName(name);
        ClearVar(VarCollectHoItem);
    }
    UpdateAchievements();
    // VarSceneStartup is bound with default "1", so it is set through the first Update after Bind
    // and cleared here at its end.
    if (!Var(VarSceneStartup).empty()) {
        ClearVar(VarSceneStartup);
    }
    // Copied before GoToPlace and cleared after it, so the request runs once.
    if (!Var(VarGoToPlace).empty()) {
        const std::string place = Var(VarGoToPlace);
        GoToPlace(place);
        ClearVar(VarGoToPlace);
    }
    PublishAchievementState();
    UpdateCheatNavigation();
    CopyConceptFiles();
    UpdateNameEntry();
    if (m_hasItemLists) {
        UpdateGroupAvailability();
    }
    UpdateHiddenObjectAvailability();
}

// Each case calls exactly one step, without the gating or ordering that Update gives it.
void GameLogic::RunStep(Step step)
{
    switch (step) {
    case Step::HiddenObjectScene:
        UpdateHiddenObjectScene();
        break;
    case Step::GiveItemPopup:
        UpdateGiveItemPopup();
        break;
    case Step::HiddenObjectAvailability:
        UpdateHiddenObjectAvailability();
        break;
    case Step::HoPuzzle:
        UpdateHoPuzzle();
        break;
    case Step::GameEnd:
        UpdateGameEnd();
        break;
    case Step::Dialogs:
        UpdateDialogs();
        break;
    case Step::FullScreenVideo:
        UpdateFullScreenVideo();
        break;
    case Step::Comments:
        UpdateComments();
        break;
    case Step::CheatNavigation:
        UpdateCheatNavigation();
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Gates

bool GameLogic::IsSceneInputAllowed() const
{
    const Inventory* inventory = GetInventory();
    // Scene input needs: loaded and running, cursor off UI and panel, no held item unless
    // m_alwaysAllowClicks, no give-item popup, an idle inventory or none, and no dialog, diary,
    // map, scene lock, HO puzzle or rapid-click penalty.
    return m_loaded && !m_frame.paused && !IsMouseOverUI() && !IsMouseOverPanel() &&
           (!IsItemTaken() || m_alwaysAllowClicks) && !IsGiveItemPopupOpen() &&
           (inventory == nullptr || (!inventory->IsBusy() && !inventory->IsApplying())) && !m_dialogRunning &&
           !m_frame.diaryOpen && !m_frame.mapOpen && Var(VarLockScene).empty() && m_hoPuzzle == nullptr &&
           !IsPenaltyPlaying();
}

// Unlike the input gate this one does not look at a held item: the click applies it. The cursor has
// no automatic move, so that condition always holds.
bool GameLogic::IsClickAllowed() const
{
    const Inventory* inventory = GetInventory();
    // Besides the shared conditions it needs a left press, and of the inventory it checks only
    // IsBusy, not IsApplying.
    return m_loaded && !m_frame.paused && !IsGiveItemPopupOpen() && Pressed("MOUSE1") && !IsMouseOverPanel() &&
           (inventory == nullptr || !inventory->IsBusy()) && Var(VarLockScene).empty() && !IsPenaltyPlaying() &&
           !IsMouseOverUI() && !m_dialogRunning && !m_frame.mapOpen && m_hoPuzzle == nullptr &&
           !m_frame.diaryOpen;
}

bool GameLogic::IsSubscreenCloseAllowed() const
{
    bool base = false;
    const QuestEngine::Subscreen* closeUp = m_inventorySubscreens->GetCurrent();
    // With a mini-game running, its own IsCloseAllowed and an empty VarDisableCloseSubscreen
    // decide; when the current scene is the open close-up's scene, only
    // VarDisableCloseInventorySubscreen decides; otherwise VarDisableCloseSubscreen.
    if (m_currentMiniGame != nullptr) {
        base = m_currentMiniGame->IsCloseAllowed() && Var(VarDisableCloseSubscreen).empty();
    } else if (closeUp != nullptr && closeUp->GetScenePlayer() == m_currentScene) {
        base = Var(VarDisableCloseInventorySubscreen).empty();
    } else {
        base = Var(VarDisableCloseSubscreen).empty();
    }
    // Scene lock, an open diary and an open map veto every case.
    return base && Var(VarLockScene).empty() && !m_frame.diaryOpen && !m_frame.mapOpen;
}

// ---------------------------------------------------------------------------------------------
// Steps

void GameLogic::UpdateDiary()
{
    QuestEngine::Diary* diary = m_hud != nullptr ? m_hud->GetDiary() : nullptr;
    UI* ui = GetUI();
    // Without a diary the flag is forced false so the gates never wait on it.
    if (diary == nullptr) {
        m_frame.diaryOpen = false;
        return;
    }
    if (ui != nullptr) {
        // The diary button is enabled only with no dialog, no black stripes, no popup, no held
        // item, the diary not disabled and the game not paused.
        ui->SetDiaryButtonEnabled(!m_dialogRunning && Var(VarShowBlackStripes).empty() && !IsGiveItemPopupOpen() &&
                                  !IsItemTaken() && Var(VarDisableDiary).empty() && !m_frame.paused);
    }
    if (!diary->IsOpen()) {
        // An open request is taken, and so consumed, here only while the diary is closed.
        if (ui != nullptr && ui->TakeOpenDiaryRequest()) {
            diary->Open();
        }
    } else {
        // When open, a close request counts only with the cursor off the UI; a new open request or
        // an open map also closes it.
        const bool closeAsked = diary->IsCloseRequested() && !IsMouseOverUI();
        if (closeAsked || (ui != nullptr && ui->TakeOpenDiaryRequest()) || m_frame.mapOpen) {
            diary->Close();
        }
    }
    // Read back from the diary so the flag matches its state after any Open or Close.
    m_frame.diaryOpen = diary->IsOpen();
}

void GameLogic::UpdateMap()
{
    QuestEngine::Map* map = m_hud != nullptr ? m_hud->GetMap() : nullptr;
    const UI* ui = GetUI();
    if (map == nullptr) {
        m_frame.mapOpen = false;
        return;
    }
    // A map click toggles: it closes an open map and opens a closed one unless the scene is
    // locked; an open diary also closes the map.
    const bool clicked = ui != nullptr && ui->IsMapClicked();
    if (map->IsOpen()) {
        if (map->IsCloseRequested() || clicked || m_frame.diaryOpen) {
            map->Close();
        }
    } else if (clicked && Var(VarLockScene).empty()) {
        map->Open();
    }
    // A place chosen on the map: subscreens close, travel starts, the quest variable kMapGoToPlace
    // is emptied and the map closes.
    const std::string place = map->GetGoToPlace();
    if (!place.empty()) {
        m_subscreens->CloseAll();
        m_inventorySubscreens->FireCloseEventOfCurrent();
        GoToPlace(place);
        m_variables->SetVariable(QuestEngine::QuestVars::kMapGoToPlace, "");
        map->Close();
    }
    // Read after any Close so the flag matches the map's final state this frame.
    m_frame.mapOpen = map->IsOpen();
}

void GameLogic::GoToPlace(const std::string& place)
{
    // Subscreens close and the close-up's close event fires before the level changes.
    m_subscreens->CloseAll();
    m_inventorySubscreens->FireCloseEventOfCurrent();
    if (m_levels != nullptr) {
        // An unknown place stops the program in the level manager.
        const LevelLocation location = m_levels->FindLevelByPlace(place);
        // Without a level manager the profile's current level is left as it is.
        m_profile->SetCurrentLevel(location.stage, location.level);
    }
    SetState(StateLeaving);
    m_gameOver = false;
    // The leave sound variable is read but not cleared, so it plays on each travel while it stays
    // set.
    if (!Var(VarPlayLeaveSceneSound).empty() && m_sounds != nullptr) {
        m_sounds->PlaySound(Var(VarPlayLeaveSceneSound));
    }
    ClearVar(VarHoAlternativeMinigameActive);
}

void GameLogic::UpdateGlints()
{
    // Show and hide requests each name one glint and are cleared once applied; show runs first.
    if (!Var(VarShowGlint).empty()) {
        m_glints->ToggleGlint(Var(VarShowGlint), true);
        ClearVar(VarShowGlint);
    }
    if (!Var(VarHideGlint).empty()) {
        m_glints->ToggleGlint(Var(VarHideGlint), false);
        ClearVar(VarHideGlint);
    }
    // Glints are enabled only with scene sparkles on in the settings, VarHideGlints empty and no
    // HO puzzle.
    m_glints->SetEnabled(GetSettings().sceneSparklesEnabled != 0 && Var(VarHideGlints).empty() &&
                         m_hoPuzzle == nullptr);
    m_glints->Update(m_frame.paused);
}

void GameLogic::UpdateSubscreenRequests()
{
    // A clicked layer's subscreen wins over a script's request of the same frame.
    if (!m_pendingSubscreen.empty()) {
        const std::string name = m_pendingSubscreen;
        m_pendingSubscreen.clear();
        // The script's request is cleared too, so it does not open a subscreen next frame.
        ClearVar(VarOpenSubscreen);
        m_subscreens->OpenSubscreen(name, false);
    } else if (!Var(VarOpenSubscreen).empty()) {
        // Copied before ClearVar, which would empty the referenced string.
        const std::string name = Var(VarOpenSubscreen);
        ClearVar(VarOpenSubscreen);
        m_subscreens->OpenSubscreen(name, false);
    }
    // A close request runs after any open of the same frame.
    if (!Var(VarCloseSubscreen).empty()) {
        const std::string name = Var(VarCloseSubscreen);
        ClearVar(VarCloseSubscreen);
        m_subscreens->CloseSubscreen(name);
    }
}

void GameLogic::UpdateMenuButton()
{
    if (m_gui == nullptr) {
        return;
    }
    // Wanted needs a visible cursor parent, no dialog, full-screen video not "playing" and the UI
    // not hidden.
    const bool wanted = m_cursorParent != nullptr && m_cursorParent->IsVisible() && !m_dialogRunning &&
                        Var(VarFullscreenVideoState) != "playing" && Var(VarHideUi).empty();
    // The button is touched only when its availability differs from wanted, not every frame.
    if (m_gui->IsMenuButtonAvailable() != wanted) {
        m_gui->UpdateMenuButton(!wanted);
    }
}

void GameLogic::UpdateItemFlyEffects()
{
    // Finished effects are reset inside the loop and erased after it, so the vector is not resized
    // while it is iterated.
    for (auto& effect : m_flyEffects) {
        effect->Update();
        if (effect->IsFinished()) {
            effect.reset();
        }
    }
    m_flyEffects.erase(std::remove(m_flyEffects.begin(), m_flyEffects.end(), nullptr),
                           m_flyEffects.end());
}

void GameLogic::UpdateAchievements()
{
    // Example: number 3 gives id "03", request kAchievmentPrefix + "03", name "achievment_03", and
    // the key read from the request name plus kId.
    for (i32 number = 1; number <= kAchievementRequests; ++number) {
        char id[8];
        std::snprintf(id, sizeof(id), "%02d", static_cast<int>(number));
        const std::string request = std::string(GameVars::kAchievmentPrefix) + id;
        if (m_variables->GetVariable(request).empty()) {
            continue;
        }
        // Without an achievements object the request is still cleared below.
        if (m_achievements != nullptr) {
            const std::string name = std::string("achievment_") + id;
            const std::string key = m_variables->GetVariable(request + GameVars::kId);
            const QuestEngine::Achievement* achievement = m_achievements->FindAchievement(name);
            // An achievement that is missing or counted gets progress 1 instead of being received.
            if (achievement != nullptr && !achievement->IsCounted()) {
                m_achievements->ReceiveAchievement(name, key);
            } else {
                m_achievements->SetProgress(name, key, 1);
            }
        }
        m_variables->SetVariable(request, "");
    }
    // A collected morphing object republishes the achievement state at once, besides the publish
    // near the end of Update.
    if (!Var(VarMorphingObjectCollected).empty()) {
        ClearVar(VarMorphingObjectCollected);
        PublishAchievementState();
    }
}

void GameLogic::PickUpHiddenObject(SceneTools::SceneLayer* layer, SceneTools::ScenePlayer* scene)
{
    // Nothing happens unless the current list exists and the item's group has a title in the
    // matching display list; then no fly, mark or sound.
    if (m_currentList >= m_itemLists.size()) {
        return;
    }
    QuestEngine::GroupManager& list = *m_itemLists[m_currentList];
    QuestEngine::Group* group = list.FindGroupOfItem(layer->GetName());
    const UI* ui = GetUI();
    const GroupsDisplayList* display =
        ui != nullptr && m_currentList < ui->GetItemLists().size() ? ui->GetItemLists()[m_currentList].get() : nullptr;
    GroupTitleBase* title = group != nullptr && display != nullptr ? display->FindTitle(group) : nullptr;
    if (title == nullptr) {
        return;
    }
    // The fly effect is owned by m_flyEffects and dropped by UpdateItemFlyEffects once finished.
    m_flyEffects.push_back(std::make_unique<HOItemFly>(m_gameKeeper, group, title, scene, layer, m_sounds,
                                                           m_sceneParent, list.IsWaitForFinishMode(),
                                                           list.IsHideAnimationMode()));
    if (m_rapidClicks != nullptr) {
        m_rapidClicks->Reset();
    }
    MarkLayerCollected(layer->GetFullPath(), GetSceneName(scene));
    if (m_sounds != nullptr) {
        m_sounds->PlaySound("sounds/ho_good_click");
    }
}

void GameLogic::CallScriptFunctionEverywhere(const std::string& name)
{
    // Calls the function in the main scene, then in each subscreen, then in each inventory
    // close-up, skipping scenes that lack it.
    if (m_mainScene->HasScriptFunction(name)) {
        m_mainScene->CallScriptFunction(name);
    }
    for (size_t i = 0; i < m_subscreens->GetCount(); ++i) {
        SceneTools::ScenePlayer* scene = m_subscreens->GetSubscreen(i)->GetScenePlayer();
        if (scene->HasScriptFunction(name)) {
            scene->CallScriptFunction(name);
        }
    }
    for (size_t i = 0; i < m_inventorySubscreens->GetCount(); ++i) {
        SceneTools::ScenePlayer* scene = m_inventorySubscreens->GetSubscreen(i)->GetScenePlayer();
        if (scene->HasScriptFunction(name)) {
            scene->CallScriptFunction(name);
        }
    }
}

void GameLogic::MarkLayerCollected(const std::string& layerPath, const std::string& sceneName)
{
    // Example: scene "hall" and layer path "items/key" give kCollectedPrefix + "hall-items/key".
    const std::string name = GameVars::kCollectedPrefix + sceneName + "-" + layerPath;
    // An existing value is kept; only an empty one becomes "1".
    if (m_variables->GetVariable(name).empty()) {
        m_variables->SetVariable(name, "1");
    }
}

void GameLogic::UpdateNameEntry()
{
    const std::string& request = Var(VarEngineTrackImpNameWindow);
    if (request.empty()) {
        return;
    }
    // The control counts only when it is an edit box.
    const SceneTools::SceneLayer* layer = m_currentScene != nullptr ? m_currentScene->FindLayer(kNameEntryLayer) : nullptr;
    const GUIEditBox* box = layer != nullptr ? dynamic_cast<const GUIEditBox*>(layer->GetWindow()) : nullptr;
    // The error is logged on every frame the request is set and the box is missing.
    if (box == nullptr) {
        LogErrorText(L"Can't find layer window_input_gravelhorn_name/controls/edit_box on current scene " +
                     StringToWide(m_currentSceneName));
        return;
    }
    // Only "ok" commits; any other nonempty value stays pending.
    if (request != "ok") {
        return;
    }
    std::wstring name = box->GetText();
    // An empty entry takes the default name from the text table when one is loaded.
    if (name.empty() && m_texts != nullptr) {
        name = m_texts->GetText("gameplay/extras_puzzle/default_imp_name");
    }
    m_profile->SetImpName(name);
    // Cleared only after a commit.
    ClearVar(VarEngineTrackImpNameWindow);
}

void GameLogic::UpdateGroupAvailability()
{
    if (m_currentList >= m_itemLists.size()) {
        return;
    }
    QuestEngine::GroupManager& list = *m_itemLists[m_currentList];
    const UI* ui = GetUI();
    const GroupsDisplayList* display =
        ui != nullptr && m_currentList < ui->GetItemLists().size() ? ui->GetItemLists()[m_currentList].get() : nullptr;
    for (u32 g = 0; g < list.GetGroupCount(); ++g) {
        QuestEngine::Group& group = *list.GetGroup(g);
        const std::string& name = group.GetGroupName();
        // An unset flag is first written "0"; on the next frame it is nonempty, so it then follows
        // the group: "1" when shown in the list, "0" when hidden.
        const std::string available = Lower(GameVars::kHoAvailablePrefix + m_place + "-" + name);
        if (m_variables->GetVariable(available).empty()) {
            m_variables->SetVariable(available, "0");
        } else {
            m_variables->SetVariable(available, group.IsHiddenFromList() ? "0" : "1");
        }
        GroupTitleBase* title = display != nullptr ? display->FindTitle(&group) : nullptr;
        // The title's x is published only while it waits, with six decimals; unlike the other keys
        // this one is not lowercased.
        if (title != nullptr && title->GetState() == GroupTitleBase::StateWaiting) {
            m_variables->SetVariable(GameVars::kHoItemPositionPrefix + name, SixDecimals(title->GetScreenPosition().x));
        }
        // A finish request: the item of the group's name found; a title told only when there is one.
        const std::string finish = Lower("finish_" + m_place + "_" + name);
        // Example: place "Hall" and group "Key" read finish_hall_key; a set value is cleared, then
        // the title finishes and the item is marked found.
        if (!m_variables->GetVariable(finish).empty()) {
            m_variables->SetVariable(finish, "");
            if (title != nullptr) {
                title->SetFinished();
            }
            if (QuestEngine::Item* item = list.FindItem(name)) {
                item->MarkFound();
            }
        }
    }
}

} // namespace TheGame

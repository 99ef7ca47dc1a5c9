/*
 * Builds and tears down one playable place. The constructor wires the variables, Lua scripting,
 * scene group, mini-games, camera and play timer from the profile and the HUD. Load then brings
 * the place up over several frames through a numbered step counter: item lists, main scene,
 * close-ups, saved states and HUD parts. SetupScene registers each scene's special layers (drop
 * zones, mini-games, click rules, highlights) and restores its snapshot. The profile holds every
 * saved state, and the HUD, when present, supplies settings, variables and display parts. The
 * destructor saves first, then releases whatever points into the scenes before the scenes
 * themselves.
 */
#include "game/play/level/GameLogic.h"

#include <cstdlib>

#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraManager.h"
#include "framework/LevelManagerBase.h"
#include "game/play/extras/CollectedPiecesSet.h"
#include "game/play/extras/CollectionPiece.h"
#include "game/play/hud/Dialog.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/hud/HintArrowsManager.h"
#include "game/play/hud/UI.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/inventory/InventorySubscreenManager.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/GroupsDisplayList.h"
#include "game/play/itemlist/HOItemFly.h"
#include "game/play/level/EffectsFactory.h"
#include "game/play/level/GameLogicData.h"
#include "game/play/level/GameLogicVariableManager.h"
#include "game/play/level/MiniGamesFactory.h"
#include "game/play/level/ScenePlayerCreator.h"
#include "game/play/lua/LuaEventListenerManager.h"
#include "game/play/lua/LuaScenePlayer.h"
#include "game/play/lua/LuaScriptInitialiser.h"
#include "game/play/score/ScoreManager.h"
#include "game/play/score/ScoreQueue.h"
#include "game/session/GUIGameCursor.h"
#include "game/session/GameVariables.h"
#include "game/session/MusicManager.h"
#include "game/session/Profile.h"
#include "game/session/VideoManager.h"
#include "gametools/ScriptStorage.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLParser.h"
#include "quest/Achievements.h"
#include "quest/DropZone.h"
#include "quest/GamePartState.h"
#include "quest/GlintManager.h"
#include "quest/GroupManager.h"
#include "quest/HiddenObjectsHintManager.h"
#include "quest/HintSystem.h"
#include "quest/LocationInfo.h"
#include "quest/Map.h"
#include "quest/MiniGameState.h"
#include "quest/MiniGamesManager.h"
#include "quest/NavigationGraph.h"
#include "quest/QuestVariables.h"
#include "quest/RapidClickManager.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManager.h"
#include "quest/SubscreenManagerState.h"
#include "scene/SceneCameraAnimation.h"
#include "scene/SceneEvent.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneScriptManager.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// Parsed once per place to learn the names of the inventory items.
constexpr const char* kInventoryFile = "data\\inventory\\inventory.xml";
// Read buffer of 2 MiB for the per-place side files, which hold video and camera-animation state.
constexpr u32 kSideFileBuffer = 2 * 1024 * 1024;
constexpr i32 kHighlightDepth = 300;
// Step value meaning loading is complete; from then on Load returns true at once.
constexpr i32 kLoadDone = -1;
// The step on which Load finishes; steps 8 and 9 do nothing except repeat the map startup.
constexpr i32 kLastLoadStep = 10;

// Returns an empty string when the element is null or lacks the attribute, so callers treat a
// missing attribute like an empty one.
std::string Attribute(const GameTools::XMLNode<char>* element, const char* name)
{
    std::string value;
    if (element != nullptr) {
        element->GetAttribute(name, value);
    }
    return value;
}

// Boolean layer attributes are numbers: a non-zero number is true ("yes" is not).
bool NumberFlag(const GameTools::XMLNode<char>* element, const char* name)
{
    // For example "1" and "0.5" are true, while "0", "0.0" and a missing attribute are false;
    // strtod stops at the first non-number, so "2x" counts as 2.
    const std::string text = Attribute(element, name);
    return !text.empty() && std::strtod(text.c_str(), nullptr) != 0.0;
}

} // namespace

GameLogic::GameLogic(GUIGameUI* gui, GameFramework::StageRecord* stage, GameFramework::LevelRecord* level,
                     LevelManager* levels, GameTools::GameSoundManager* sounds, MusicManager* music, Profile* profile,
                     GUIGameCursor* cursor, GameTools::DataKeeper* gameKeeper, GameLogicData* levelKeeper,
                     GUITools::GUITextTool* texts, GUIWindow* sceneParent, GUIWindow* cursorParent, HUDManager* hud)
    : GameLogicBase(nullptr, level),
      m_hud(hud),
      m_gui(gui),
      m_levels(levels),
      m_profile(profile),
      m_sounds(sounds),
      m_music(music),
      m_gameKeeper(gameKeeper),
      m_levelKeeper(levelKeeper),
      m_sceneParent(sceneParent),
      m_cursorParent(cursorParent),
      m_texts(texts),
      m_level(level),
      m_stage(stage),
      m_cursor(cursor)
{
    // The level's XML element supplies the playlist, the place, the tutorial item and the
    // mini-game definitions used below.
    const GameTools::XMLNode<char>* element = level != nullptr ? level->element : nullptr;
    // The profile's difficulty settings into the HUD's copy; the gameplay variables are the HUD's
    // (without a HUD, those of the profile's active part, which the HUD binds).
    DifficultySettings* settings = &profile->GetDifficultySettings();
    m_variables = profile->GetSceneVariableManager();
    if (hud != nullptr) {
        *hud->GetSettings() = profile->GetDifficultySettings();
        settings = hud->GetSettings();
        m_variables = hud->GetSceneVariableManager();
    }
    CreateVariableManager();

    m_achievements = profile->GetAchievements();
    if (m_achievements != nullptr) {
        // The same achievements snapshot goes into the current, new and old state variables, so
        // all three compare equal on entry.
        const std::string state = m_achievements->GetStateString();
        for (const char* name : {GameVars::kCurrentAchievementsState, GameVars::kNewAchievementsState, GameVars::kOldAchievementsState}) {
            m_variables->SetVariable(name, state);
        }
    }

    // Built in dependency order: the Lua engine needs the listeners, the initialiser needs the
    // storage and the engine, the creator needs the initialiser and the listeners, and the scene
    // group needs the creator and the events.
    m_effects = std::make_unique<EffectsFactory>(gameKeeper, levelKeeper, settings, m_variables);
    m_events = std::make_unique<SceneTools::SceneEventManager>();
    m_listeners = std::make_unique<LuaEventListenerManager>();
    m_luaEngine = std::make_unique<LuaScenePlayer>(m_listeners.get());
    m_storage = std::make_unique<GameTools::ScriptStorage>();
    m_initialiser = std::make_unique<LuaScriptInitialiser>(m_storage.get(), m_luaEngine.get());
    m_creator = std::make_unique<ScenePlayerCreator>(levelKeeper, texts, sounds, m_variables, profile,
                                                     m_initialiser.get(), m_listeners.get());
    m_group = std::make_unique<SceneTools::ScenePlayersGroup>(m_creator.get(), m_events.get());
    m_miniGamesFactory = std::make_unique<MiniGamesFactory>();
    m_miniGames = std::make_unique<QuestEngine::MiniGamesManager>(element, m_miniGamesFactory.get(), nullptr, levelKeeper,
                                                                  gameKeeper, m_variables, m_group.get(), sounds, texts,
                                                                  profile);

    m_hints = profile->GetHintSystem();
    if (cursor != nullptr) {
        cursor->SetParentWindow(cursorParent);
    }

    // The default playlist applies unless the level element names one; the music manager is
    // pointed at whichever name results.
    m_playlist = kDefaultPlaylist;
    if (element != nullptr) {
        element->GetAttribute("playlist", m_playlist);
    }
    if (music != nullptr) {
        music->playlistName = m_playlist;
    }

    m_location = std::make_unique<QuestEngine::LocationInfo>(*element, kSceneRoot);
    // A place has item lists only when its location names item-list files; this flag gates the
    // hint manager, the rapid-click manager and the hiding of collected items.
    m_hasItemLists = !m_location->GetItemListFiles().empty();
    m_lastListReached = false;

    m_place = Attribute(element, "place");
    m_variables->SetVariable(QuestEngine::QuestVars::kCurrentPlace, m_place);
    // The map location comes from the hint system's navigation graph. With no hint system, no
    // graph or an unknown place, the variable is set empty.
    const QuestEngine::NavigationGraph* navigation = m_hints != nullptr ? m_hints->GetNavigationGraphA() : nullptr;
    const QuestEngine::LocationNode* node = navigation != nullptr ? navigation->FindLocation(m_place) : nullptr;
    if (node != nullptr) {
        m_variables->SetVariable(GameVars::kMapLocation, node->GetMapLocation());
    } else {
        // A place missing from the navigation graph has no map location.
        LogErrorText(L"GameLogic: place '" + StringToWide(m_place) + L"' is not in the navigation graph");
        m_variables->SetVariable(GameVars::kMapLocation, "");
    }

    // The play time of the active part goes on from its stored value.
    m_playTimeStart = profile->GetCurrentPart().GetPlayTime();
    if (TimerManager* timers = TimerManager::Instance()) {
        // The timer starts from the stored play time, so time accumulates across visits; the
        // destructor writes its reading back.
        m_playTimer = timers->CreateTimer(m_playTimeStart, false);
    }

    if (CameraManager* cameras = CameraManager::Instance()) {
        // The camera is sized to the GUI's virtual resolution, or to 1024 by 768 when no GUI
        // manager exists.
        m_camera = cameras->CreateCamera(1);
        if (m_camera != nullptr) {
            const GUIManager* guiManager = GUIManager::Instance();
            const Vector2 size = guiManager != nullptr ? guiManager->GetVirtualSize() : Vector2(1024.0f, 768.0f);
            m_camera->SetViewSize(size.x, size.y);
            m_camera->SetNear(1500.0f);
            m_camera->SetFar(-1500.0f);
        }
    }
    // The camera animation is created even when no camera could be made, in which case m_camera is
    // null.
    m_cameraAnimation = std::make_unique<SceneTools::SceneCameraAnimation>(levelKeeper, m_camera);

    if (Config* config = Config::Instance()) {
        // Binds the config string "g_go_to" to m_goTo; the destructor unregisters it before
        // clearing the pointer.
        config->RegisterString("g_go_to", VariableString, false, false, &m_goTo, "", false);
    }

    // The item names that "inventory.xml" defines.
    GameTools::XMLNode<char>* items = nullptr;
    try {
        // A missing or unreadable inventory file is logged and leaves the name set empty, so no
        // layer counts as an inventory item.
        GameTools::XMLParser().LoadFile(kInventoryFile, items);
    } catch (const FileError& error) {
        LogErrorText(L"GameLogic: " + error.GetMessage());
    }
    // The parser hands back a raw tree; this wrapper frees it when the constructor ends.
    const std::unique_ptr<GameTools::XMLNode<char>> itemsRoot(items);
    for (int i = 0; itemsRoot != nullptr && i < itemsRoot->GetChildCount(); ++i) {
        // Children with empty names are skipped, and duplicate names collapse into one entry in
        // the set.
        if (!itemsRoot->GetChild(i)->GetName().empty()) {
            m_inventoryItems.insert(itemsRoot->GetChild(i)->GetName());
        }
    }
}

GameLogic::~GameLogic()
{
    // A destructor must not throw: a failure while leaving is logged and the level is still taken
    // apart (a fatal error has already been logged and written by the fatal-error path).
    try {
        // These run first, while every scene, list and subsystem still exists.
        FinishCollectionPieceOnLeave();
        SaveState();
        ReportFlyingItemsOnLeave();
    } catch (const Error& error) {
        LogErrorText(L"GameLogic: leaving '" + StringToWide(m_place) + L"': " + error.GetMessage());
    } catch (const std::exception& error) {
        LogErrorText(L"GameLogic: leaving '" + StringToWide(m_place) + L"': " + StringToWide(error.what()));
    }
    // Flying items hold scene layers: they go before the scenes.
    m_flyEffects.clear();
    m_noRapidClickLayers.clear();
    m_alwaysAllowClickLayers.clear();
    m_keepItemLayers.clear();
    // Stores the timer's reading, or the starting value when no timer was created, so a visit
    // without a timer adds no play time.
    m_profile->GetCurrentPart().SetPlayTime(m_playTimer != nullptr ? m_playTimer->GetTime() : m_playTimeStart);
    if (m_playTimer != nullptr && TimerManager::Instance() != nullptr) {
        TimerManager::Instance()->DeleteTimer(m_playTimer);
    }
    m_playTimer = nullptr;
    // A piece still flying holds a scene layer: it goes before the scenes.
    m_collectionPiece.reset();
    UI* ui = m_hud != nullptr ? m_hud->GetUI() : nullptr;
    if (m_hud != nullptr && m_hud->GetHintArrowsManager() != nullptr) {
        m_hud->GetHintArrowsManager()->HideArrow();
    }
    m_rapidClicks.reset();
    if (ui != nullptr) {
        ui->HideBonusPlates();
        // Rings may hang under the scenes' overlay windows: they go before the scenes.
        ui->ClearHintRunes();
    }
    m_hoHints.reset();
    m_cameraAnimation.reset();
    if (m_camera != nullptr && CameraManager::Instance() != nullptr) {
        CameraManager::Instance()->DestroyCamera(m_camera);
    }
    m_camera = nullptr;
    // After the save: what "on_exit" handlers change stays in memory until the profile is saved again.
    try {
        // An Error thrown by an on_exit handler is only logged, so the rest of the teardown still
        // runs.
        m_listeners->FireExit();
    } catch (const Error& error) {
        LogErrorText(L"GameLogic: on_exit: " + error.GetMessage());
    }
    // The script storage is emptied here, but the object itself is kept until after the scenes,
    // which use it to the end.
    m_storage->Clear();
    m_subscreens.reset();
    m_inventorySubscreens.reset();
    m_hoPuzzle.reset();
    m_miniGames.reset();
    m_miniGamesFactory.reset();
    // What points into the scenes goes before them.
    m_dropZones.clear();
    m_glints.reset();
    m_highlights.clear();
    // The scene group goes after everything registered from its layers: drop zones, glints,
    // highlights, mini-games and close-ups.
    m_group.reset();
    m_itemLists.clear();
    m_location.reset();
    // The scenes used the effects factory, the events and the storage to the end.
    m_effects.reset();
    m_events.reset();
    m_storage.reset();
    if (Config* config = Config::Instance()) {
        config->Unregister("g_go_to");
    }
    m_goTo = nullptr;
    m_logicVariables.reset();
    if (ui != nullptr) {
        if (ui->IsRapidClickPenaltyPlaying()) {
            ui->StopRapidClickPenalty();
        }
    }
    // Scripting goes last. The initialiser refers to the engine and the storage, the engine refers
    // to the listeners, and the scene creator refers to the initialiser and the listeners.
    m_initialiser.reset();
    m_luaEngine.reset();
    m_listeners.reset();
    m_creator.reset();
}

// Each call runs, in one pass, every consecutive step it reaches, then advances the counter once
// more and returns false, until a call finds step kLastLoadStep. For example, a first call at step
// 0 whose close-ups finish at once runs steps 0 to 7 and leaves the counter at 8. The calls at 8
// and 9 only repeat the map startup, and the call at 10 sets the done marker and returns true.
bool GameLogic::Load()
{
    if (m_loadStep == kLoadDone) {
        return true;
    }
    if (m_loadStep == 0) {
        LoadItemLists();
        ++m_loadStep;
    }
    if (m_loadStep == 1) {
        // The place's stored script data is loaded before the main scene is added to the group.
        m_profile->LoadStorage(*m_storage, m_place);
        m_mainScene = m_group->AddScene(m_place, m_location->GetSceneFile(), m_sceneParent, m_effects.get());
        ++m_loadStep;
    }
    // Step 2 does no work; it only moves on to the close-ups.
    if (m_loadStep == 2) {
        m_loadStep = 3;
    }
    if (m_loadStep == 3) {
        // No increment here: LoadSubscreens advances to step 4 itself once its close-ups are done,
        // letting step 4 run in the same pass.
        LoadSubscreens();
    }
    if (m_loadStep == 4) {
        SetupScenes();
        ++m_loadStep;
    }
    if (m_loadStep == 5) {
        Inventory* inventory = m_hud != nullptr ? m_hud->GetInventory() : nullptr;
        // The inventory state is restored when both the inventory and a saved state exist. Pointer
        // sliding is switched off here and set again in step 6 from the list state.
        if (inventory != nullptr && m_profile->GetInventoryState() != nullptr) {
            inventory->LoadState(*m_profile->GetInventoryState());
            inventory->SetPointerSlideEnabled(false);
        }
        if (m_hasItemLists) {
            m_hoHints = std::make_unique<QuestEngine::HiddenObjectsHintManager>(m_variables, *m_group, *m_location);
        }
        const QuestEngine::GlintManager::Timing timing{0.0f, 6.0f, 9.0f, 5.0f};
        m_glints = std::make_unique<QuestEngine::GlintManager>(m_gameKeeper, timing, kSceneRoot, "gameplay/glint",
                                                               m_group.get(), m_subscreens.get(), m_hints,
                                                               m_level->element);
        ++m_loadStep;
    }
    if (m_loadStep == 6) {
        Dialog* dialog = m_hud != nullptr ? m_hud->GetDialog() : nullptr;
        // Records whether a HUD dialog was already running when the place opened.
        m_dialogRunning = dialog != nullptr && dialog->IsRunning();
        UI* ui = m_hud != nullptr ? m_hud->GetUI() : nullptr;
        Inventory* inventory = m_hud != nullptr ? m_hud->GetInventory() : nullptr;
        if (m_hasItemLists) {
            m_rapidClicks = std::make_unique<QuestEngine::RapidClickManager>(m_profile->GetDifficultySettings());
        }
        // There is no current list when the saved index is past the last list, and that case
        // counts as nothing unfinished. For example, with 3 lists, index 2 and no unfinished
        // groups, the item list is hidden, sliding is enabled and the last list is marked as
        // reached.
        const QuestEngine::GroupManager* list = m_currentList < m_itemLists.size() ? m_itemLists[m_currentList].get() : nullptr;
        const bool unfinished = list != nullptr && list->GetUnfinishedGroupCount() > 0;
        if (ui != nullptr) {
            ui->ShowItemList(unfinished);
        }
        if (inventory != nullptr) {
            inventory->SetPointerSlideEnabled(!unfinished);
        }
        if (!unfinished) {
            if (list != nullptr && m_currentList + 1 == m_itemLists.size()) {
                m_lastListReached = true;
            }
        }
        ++m_loadStep;
    }
    if (m_loadStep == 7) {
        if (m_hud != nullptr && m_profile->GetScoreState() != nullptr) {
            if (m_hud->GetScoreManager() != nullptr) {
                m_hud->GetScoreManager()->LoadState(*m_profile->GetScoreState());
            }
            if (m_hud->GetScoreQueue() != nullptr) {
                m_hud->GetScoreQueue()->LoadFromState(*m_profile->GetScoreState());
            }
        }
        if (m_hud != nullptr && m_hud->GetCollectedPieces() != nullptr && m_profile->GetCollectorState() != nullptr) {
            m_hud->GetCollectedPieces()->LoadState(*m_profile->GetCollectorState());
        }
        if (m_rapidClicks != nullptr) {
            m_rapidClicks->Reset();
        }
        // Step 7 does not advance itself; the shared increment at the end moves the counter to 8.
        // The scene group gets the camera only now, once all its scenes exist.
        SetState(StateRunning);
        m_group->SetCamera(m_camera);
    }
    // Runs on every call until loading is done, including the final call.
    if (m_hud != nullptr && m_hud->GetMap() != nullptr) {
        m_hud->GetMap()->ManualStartup();
    }
    if (m_loadStep == kLastLoadStep) {
        m_loadStep = kLoadDone;
        m_loaded = true;
        return true;
    }
    ++m_loadStep;
    return false;
}

// Creates one GroupManager per item-list file of the location, each paired by index with a saved
// state slot of the profile scene.
void GameLogic::LoadItemLists()
{
    m_profileScene = m_profile->GetProfileScene(m_place);
    const std::vector<std::string>& files = m_location->GetItemListFiles();
    // Grows the saved slots to one per file so that GetState(i) below has a slot for every list;
    // surplus slots are left alone.
    if (m_hasItemLists && m_profileScene->GetStateCount() < files.size()) {
        m_profileScene->SetStateCount(static_cast<u32>(files.size()));
    }
    const std::string tutorial = Attribute(m_level->element, "tutorial_item");
    for (u32 i = 0; i < files.size(); ++i) {
        auto list = std::make_unique<QuestEngine::GroupManager>(m_texts, m_place, files[i]);
        const QuestEngine::ProfileScene::State& state = m_profileScene->GetState(i);
        // A slot with no names and no flags has never been saved. The list then starts fresh and
        // writes its initial order back, so the next visit loads it instead.
        if (!state.names.empty() || !state.nameFlags.empty()) {
            list->LoadState(*m_profileScene, i);
        } else {
            if (!tutorial.empty()) {
                // Past the list's end the tutorial group becomes the last one.
                list->MoveGroupTo(tutorial, 10);
            }
            list->SaveState(*m_profileScene, i);
        }
        m_itemLists.push_back(std::move(list));
    }
    // The saved current-list index; the lookups elsewhere treat an index past the last list as
    // having no current list.
    m_currentList = static_cast<u32>(m_profileScene->GetCurrentState());
}

// Called on each Load pass made at step 3. Each call builds both close-up managers anew, loads the
// next close-up and applies any saved states from the profile.
void GameLogic::LoadSubscreens()
{
    GUIWindow* overlay = m_mainScene->GetOverlayWindow();
    m_subscreens = std::make_unique<QuestEngine::SubscreenManager>(
        kSceneRoot, m_level->element->GetChildByName("subscreens"), m_group.get(), overlay, m_effects.get());
    m_inventorySubscreens = std::make_unique<InventorySubscreenManager>(kInventorySceneRoot, m_gameKeeper, m_texts,
                                                                        m_sounds, m_variables, overlay);
    // The inventory close-ups are complete once built.
    const bool done = m_subscreens->LoadNext();
    if (done) {
        ++m_loadStep;
    }
    if (QuestEngine::SubscreenManagerState* state = m_profile->GetSubscreenState()) {
        m_subscreens->LoadState(*state);
    }
    if (QuestEngine::SubscreenManagerState* state = m_profile->GetInventorySubscreenState()) {
        m_inventorySubscreens->LoadState(*state);
    }
}

void GameLogic::SetupScenes()
{
    // The main scene comes first, then the close-ups. The enter event fires only after those
    // scenes have started, and the item-list displays are built after it. Inventory close-ups are
    // set up after the displays, and collected items are hidden last, once the titles exist to
    // give their positions.
    SetupScene(m_mainScene, m_place);
    for (size_t i = 0; i < m_subscreens->GetCount(); ++i) {
        QuestEngine::Subscreen* subscreen = m_subscreens->GetSubscreen(i);
        SetupScene(subscreen->GetScenePlayer(), subscreen->GetName());
    }
    m_listeners->FireEnter();
    BuildItemListDisplays();
    for (size_t i = 0; i < m_inventorySubscreens->GetCount(); ++i) {
        QuestEngine::Subscreen* subscreen = m_inventorySubscreens->GetSubscreen(i);
        SetupScene(subscreen->GetScenePlayer(), subscreen->GetName());
    }
    if (m_hud != nullptr && m_hud->GetMap() != nullptr) {
        m_hud->GetMap()->RefreshLocations();
    }
    HideCollectedItems();
}

// Handles each item of the current list that is already marked collected through "<collected
// prefix><place>-<item>". When the item's title exists, the title's screen x is stored under the
// item's position variable and ON_ITEM_ANIMATION_COMPLETE is called with the item name, the same
// function HOItemFly names for a landing. In every case the item's layer is then hidden.
void GameLogic::HideCollectedItems()
{
    // No lists, or a saved index past the last list, leaves every layer as it is.
    if (!m_hasItemLists || m_currentList >= m_itemLists.size()) {
        return;
    }
    const QuestEngine::GroupManager& list = *m_itemLists[m_currentList];
    const UI* ui = m_hud != nullptr ? m_hud->GetUI() : nullptr;
    const GroupsDisplayList* display =
        ui != nullptr && m_currentList < ui->GetItemLists().size() ? ui->GetItemLists()[m_currentList].get() : nullptr;
    for (u32 g = 0; g < list.GetGroupCount(); ++g) {
        const QuestEngine::Group& group = *list.GetGroup(g);
        for (u32 i = 0; i < group.GetItemCount(); ++i) {
            const QuestEngine::Item& item = *group.GetItem(i);
            if (m_variables->GetVariable(GameVars::kCollectedPrefix + m_place + "-" + item.GetName()).empty()) {
                continue;
            }
            SceneTools::ScenePlayer* scene = nullptr;
            SceneTools::SceneLayer* layer = nullptr;
            // An item whose layer is in no scene of the group is skipped without a log entry.
            if (FindItemLayer(item, scene, layer)) {
                const GroupTitleBase* title = display != nullptr ? display->FindTitle(&group) : nullptr;
                if (title != nullptr) {
                    // Only the x coordinate is kept, converted through Point to an integer.
                    const i32 x = Point(Vector2(title->GetScreenPosition().x, 0.0f)).x;
                    m_variables->SetVariable(GameVars::kHoItemPositionPrefix + item.GetName(), std::to_string(x));
                    if (m_mainScene->HasScriptFunction("ON_ITEM_ANIMATION_COMPLETE") &&
                        m_mainScene->GetScriptManager() != nullptr) {
                        m_mainScene->GetScriptManager()->CallFunction("ON_ITEM_ANIMATION_COMPLETE", item.GetName());
                    }
                }
                layer->SetVisible(false);
            }
        }
    }
}

// Searches the scenes in group order and takes the first layer matching the item's full layer
// name; on false, scene and layer are left unchanged.
bool GameLogic::FindItemLayer(const QuestEngine::Item& item, SceneTools::ScenePlayer*& scene,
                              SceneTools::SceneLayer*& layer) const
{
    for (size_t i = 0; i < m_group->GetCount(); ++i) {
        SceneTools::ScenePlayer* player = m_group->GetScenePlayer(i);
        if (SceneTools::SceneLayer* found = player->FindLayer(item.GetLayerFullName())) {
            scene = player;
            layer = found;
            return true;
        }
    }
    return false;
}

bool GameLogic::IsInventoryItem(const std::string& name) const { return m_inventoryItems.count(name) != 0; }

bool GameLogic::IsAnyListItem(const std::string& name) const
{
    for (const auto& list : m_itemLists) {
        if (list->FindItem(name) != nullptr) {
            return true;
        }
    }
    return false;
}

bool GameLogic::IsCurrentListItem(const std::string& name) const
{
    return m_currentList < m_itemLists.size() && m_itemLists[m_currentList]->FindItem(name) != nullptr;
}

// Adds a half-transparent white overlay the size of the layer's sprite, attached as its child at
// its origin and drawn at depth 300. The overlay starts hidden and the shown flag is cleared. A
// layer without a sprite gets no overlay.
void GameLogic::AddHighlight(SceneTools::SceneLayer* layer)
{
    GameTools::Sprite2D* owner = layer->GetSprite();
    if (owner == nullptr) {
        return;
    }
    auto sprite = std::make_unique<GameTools::Sprite2D>(Vector2(0.0f, 0.0f), owner->GetSize());
    sprite->SetParent(owner);
    sprite->SetColor(Color(1.0f, 1.0f, 1.0f, 0.5f));
    sprite->SetDepth(kHighlightDepth);
    sprite->SetVisible(false);
    m_highlights.push_back(std::move(sprite));
    m_highlightsShown = false;
}

// Runs once per scene: registers its special layers, restores its saved snapshot and side files,
// hides inventory items already collected, then starts the scene.
void GameLogic::SetupScene(SceneTools::ScenePlayer* scene, const std::string& name)
{
    for (i32 i = 0; i < scene->GetLayerCount(); ++i) {
        SceneTools::SceneLayer* layer = scene->GetLayer(i);
        const GameTools::XMLNode<char>* element = layer->GetElement();
        const std::string& layerName = layer->GetName();
        std::string value;
        if (element != nullptr && element->GetAttribute("accepts_items", value)) {
            m_dropZones.push_back(std::make_unique<QuestEngine::DropZone>(layer));
        }
        // A layer that is both an inventory item and on some item list becomes the reward layer;
        // when several qualify, the last one seen wins.
        if (IsInventoryItem(layerName) && IsAnyListItem(layerName)) {
            m_rewardItemLayer = layerName;
        }
        std::string miniGame;
        if (element != nullptr && element->GetAttribute("mini_game_name", miniGame)) {
            // The click area defaults to the mini-game layer itself and is replaced only when the
            // named area layer exists in this scene.
            SceneTools::SceneLayer* clickArea = layer;
            const std::string areaPath = Attribute(element, "mini_game_click_area_layer");
            if (!areaPath.empty()) {
                if (SceneTools::SceneLayer* found = scene->FindLayer(areaPath)) {
                    clickArea = found;
                }
            }
            m_miniGames->AddMiniGame(miniGame, layer, clickArea, scene);
        }
        if (NumberFlag(element, "no_rapid_clicks")) {
            m_noRapidClickLayers.push_back(layer);
        }
        if (NumberFlag(element, "always_allow_clicks")) {
            m_alwaysAllowClickLayers.push_back(layer);
        }
        if (NumberFlag(element, "do_not_discard_item")) {
            m_keepItemLayers.push_back(layer);
        }
        std::string cheat;
        // Highlighted are items of the current list, inventory items, layers whose names contain
        // "active_zone" or "drop_zone", the layer named "finger", and any layer carrying a
        // "cheat_highlight" attribute, whatever its value.
        const bool highlighted = IsCurrentListItem(layerName) || IsInventoryItem(layerName) ||
                                 layerName.find("active_zone") != std::string::npos ||
                                 layerName.find("drop_zone") != std::string::npos || layerName == "finger" ||
                                 (element != nullptr && element->GetAttribute("cheat_highlight", cheat));
        if (highlighted) {
            AddHighlight(layer);
        }
    }

    // A snapshot that no longer fits the scene (the scene's data changed) costs the snapshot only;
    // thrown out of the loader it would keep the place from ever loading again.
    try {
        m_profile->LoadSceneState(scene, StringToWide(name));
    } catch (const FatalError&) {
        throw;
    } catch (const FileError& error) {
        LogErrorText(L"GameLogic: scene state of '" + StringToWide(name) + L"' not restored: " + error.GetMessage());
    }
    // These side files are keyed by the place, not by the scene, so each scene's setup reads the
    // same files again.
    ReadCameraAnimationState();
    ReadVideoState();

    for (i32 i = 0; i < scene->GetLayerCount(); ++i) {
        SceneTools::SceneLayer* layer = scene->GetLayer(i);
        // An inventory item counts as collected when the scene variable "<collected prefix><scene
        // name>-<layer full path>" is non-empty. Its window is then hidden, disabled and made
        // fully transparent before the scene starts.
        if (!IsInventoryItem(layer->GetName()) ||
            scene->GetVariable(GameVars::kCollectedPrefix + name + "-" + layer->GetFullPath()).empty()) {
            continue;
        }
        if (GUIWindow* window = layer->GetWindow()) {
            window->SetVisible(false);
            window->SetEnabled(false);
            window->SetAlpha(0.0f);
        }
    }
    scene->Start();
}

// Without a UI nothing is built. The UI creates one display per list, and each display is given
// its saved state and the settings from its item-list file, then laid out by index. Only indices
// present in both the displays and the files are set up.
void GameLogic::BuildItemListDisplays()
{
    UI* ui = m_hud != nullptr ? m_hud->GetUI() : nullptr;
    if (ui == nullptr) {
        return;
    }
    std::vector<QuestEngine::GroupManager*> lists;
    for (const auto& list : m_itemLists) {
        lists.push_back(list.get());
    }
    ui->CreateItemLists(lists, static_cast<i32>(m_currentList), m_location->GetSceneFolder(), m_levelKeeper);
    const std::wstring place = StringToWide(m_place);
    for (size_t i = 0; i < ui->GetItemLists().size() && i < m_location->GetItemListFiles().size(); ++i) {
        GroupsDisplayList& display = *ui->GetItemLists()[i];
        display.LoadState(m_profile, static_cast<i32>(i), place);
        GameTools::XMLNode<char>* parsed = nullptr;
        try {
            GameTools::XMLParser().LoadFile(m_location->GetItemListFiles()[i], parsed);
        } catch (const FileError& error) {
            // Unlike the inventory file, an unreadable item-list file goes to the fatal log; if
            // control returns, the display is laid out with its defaults.
            LogFatalText(error.GetMessage());
        }
        const std::unique_ptr<GameTools::XMLNode<char>> root(parsed);
        if (root != nullptr) {
            std::string text;
            if (root->GetAttribute("columns_count", text)) {
                // Parsed as base 10; text that is not a number gives 0.
                display.SetColumnsCount(static_cast<u32>(std::strtoul(text.c_str(), nullptr, 10)));
            }
            if (root->GetAttribute("rows_count", text)) {
                display.SetRowsCount(static_cast<u32>(std::strtoul(text.c_str(), nullptr, 10)));
            }
            Vector2 value;
            if (root->GetAttribute("size", value)) {
                display.SetTitlesSize(value.x, value.y);
            }
            if (root->GetAttribute("position", value)) {
                display.SetTitlesPosition(value.x, value.y);
            }
        }
        display.Layout(ui->GetItemListWindow(), static_cast<i32>(i));
    }
}

void GameLogic::ReadVideoState()
{
    VideoManager* video = m_hud != nullptr ? m_hud->GetVideoManager() : nullptr;
    if (video == nullptr) {
        return;
    }
    // The path is "<part folder>\full_screen_video_state_<place>.fvs"; with no video manager, no
    // file manager or no file, nothing is restored.
    const std::wstring path = m_profile->GetPartFolder() + L"\\full_screen_video_state_" + StringToWide(m_place) + L".fvs";
    FileManager* files = FileManager::Instance();
    if (files == nullptr || !files->Exists(WideToString(path))) {
        return;
    }
    try {
        std::unique_ptr<FileBinary> file = files->Open(path, false, kSideFileBuffer);
        std::unique_ptr<VideoManagerState> state(video->CreateState());
        // A file error while opening or loading is logged, and RestoreState is then not called.
        state->Load(*file);
        video->RestoreState(*state, *m_variables);
    } catch (const FileError& error) {
        LogErrorText(L"GameLogic: '" + path + L"' not read: " + error.GetMessage());
    }
}

void GameLogic::ReadCameraAnimationState()
{
    // The path is "<part folder>\<place>_animation.caf"; without a file manager or the file, the
    // animation keeps its fresh state.
    const std::wstring path = m_profile->GetPartFolder() + L"\\" + StringToWide(m_place) + L"_animation.caf";
    FileManager* files = FileManager::Instance();
    if (files == nullptr || !files->Exists(WideToString(path))) {
        return;
    }
    // A damaged side file costs this state only; the place stays playable.
    try {
        std::unique_ptr<FileBinary> file = files->Open(path, false, kSideFileBuffer);
        std::unique_ptr<SceneTools::SceneCameraAnimationState> state(m_cameraAnimation->CreateState());
        state->Read(*file);
        m_cameraAnimation->LoadState(*state);
    } catch (const FileError& error) {
        LogErrorText(L"GameLogic: '" + path + L"' not read: " + error.GetMessage());
    }
}

} // namespace TheGame

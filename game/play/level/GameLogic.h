#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "framework/GameLogicBase.h"
#include "quest/LogicFrameState.h"

namespace LumoraEngine {
class Camera;
class GUIWindow;
class Timer;
struct Vector2;
} // namespace LumoraEngine

namespace GameFramework {
class LevelRecord;
class StageRecord;
} // namespace GameFramework

namespace GameTools {
class DataKeeper;
class GameSoundManager;
class ScriptStorage;
class Sprite2D;
} // namespace GameTools

namespace GUITools {
class GUITextTool;
}

namespace QuestEngine {
class AchievementManager;
class DropZone;
class GlintManager;
class Group;
class GroupManager;
class HoAlternativeMinigame;
class HiddenObjectsHintManager;
class HintSystem;
class Item;
class LocationInfo;
class MiniGameBase;
class MiniGamesManager;
class ProfileScene;
class RapidClickManager;
class SubscreenManager;
} // namespace QuestEngine

namespace SceneTools {
class SceneCameraAnimation;
class SceneEventManager;
class SceneLayer;
class ScenePlayer;
class ScenePlayersGroup;
class SceneVariableManager;
} // namespace SceneTools

namespace TheGame {

class CollectionPiece;
class EffectsFactory;
class GameLogicData;
class GameLogicVariableManager;
class GUIGameCursor;
class GUIGameUI;
class GroupTitleBase;
class HOItemFly;
class HUDManager;
struct DifficultySettings;
class Inventory;
class InventorySubscreenManager;
class LevelManager;
class LuaEventListenerManager;
class LuaScenePlayer;
class LuaScriptInitialiser;
class MiniGamesFactory;
class MusicManager;
class Profile;
class ScenePlayerCreator;
class UI;

// The running level: one object per visit of a place. The game-logic handler polls Load once a frame
// until it answers true. The HUD's widgets (item-list displays, inventory, dialog, map, score, pieces,
// full-screen video) are reached through the HUD manager; a null HUD, music manager or cursor leaves
// their steps out.
class GameLogic : public GameFramework::GameLogicBase {
public:
    static constexpr const char* kSceneRoot = "data\\scenes\\";
    static constexpr const char* kInventorySceneRoot = "data\\inventory_scenes\\";
    static constexpr const char* kDefaultPlaylist = "game_playlist_default";

    GameLogic(GUIGameUI* gui, GameFramework::StageRecord* stage, GameFramework::LevelRecord* level,
              LevelManager* levels, GameTools::GameSoundManager* sounds, MusicManager* music, Profile* profile,
              GUIGameCursor* cursor, GameTools::DataKeeper* gameKeeper, GameLogicData* levelKeeper,
              GUITools::GUITextTool* texts, LumoraEngine::GUIWindow* sceneParent,
              LumoraEngine::GUIWindow* cursorParent, HUDManager* hud);
    ~GameLogic() override;

    // The settings the menus and scenes read: "_difficulty_level_hos_penatly" and
    // "_difficulty_level_sparkles_hidden_object" as "on" / "off"; "_difficulty_level_hint",
    // "_difficulty_level_skip" and "_difficulty_level_sparkles_scenes" as numbers with six decimals.
    static void PublishDifficulty(const DifficultySettings& settings, SceneTools::SceneVariableManager& store);

    // One loader call; true once, when loading is complete.
    bool Load();
    // Prepares the layers of one scene from their attributes, restores its saved states and starts it.
    void SetupScene(SceneTools::ScenePlayer* scene, const std::string& name);
    // The first scene of the group that has a layer at the item's layer path.
    bool FindItemLayer(const QuestEngine::Item& item, SceneTools::ScenePlayer*& scene, SceneTools::SceneLayer*& layer) const;

    bool IsLoaded() const { return m_loaded; }
    LumoraEngine::i32 GetLoadStep() const { return m_loadStep; }
    bool HasItemLists() const { return m_hasItemLists; }
    bool IsLastListReached() const { return m_lastListReached; }
    bool IsDialogRunning() const { return m_dialogRunning; }
    const std::string& GetPlace() const { return m_place; }
    const std::string& GetRequestedPlaylist() const { return m_playlist; }
    const std::string& GetRewardItemLayer() const { return m_rewardItemLayer; }
    // The level's resource keeper, which the loading handler keeps alive while this level uses it.
    GameLogicData* GetLevelKeeper() const { return m_levelKeeper; }
    const QuestEngine::LogicFrameState& GetFrameState() const { return m_frame; }
    SceneTools::ScenePlayer* GetMainScene() const { return m_mainScene; }
    SceneTools::ScenePlayersGroup* GetSceneGroup() const { return m_group.get(); }
    SceneTools::SceneVariableManager* GetVariables() const { return m_variables; }
    QuestEngine::SubscreenManager* GetSubscreenManager() const { return m_subscreens.get(); }
    InventorySubscreenManager* GetInventorySubscreenManager() const { return m_inventorySubscreens.get(); }
    QuestEngine::HiddenObjectsHintManager* GetHintManager() const { return m_hoHints.get(); }
    QuestEngine::RapidClickManager* GetRapidClickManager() const { return m_rapidClicks.get(); }
    QuestEngine::GlintManager* GetGlintManager() const { return m_glints.get(); }
    const std::vector<std::unique_ptr<QuestEngine::GroupManager>>& GetItemLists() const { return m_itemLists; }
    LumoraEngine::u32 GetCurrentListIndex() const { return m_currentList; }
    const std::vector<SceneTools::SceneLayer*>& GetNoRapidClickLayers() const { return m_noRapidClickLayers; }
    const std::vector<SceneTools::SceneLayer*>& GetAlwaysAllowClickLayers() const { return m_alwaysAllowClickLayers; }
    const std::vector<SceneTools::SceneLayer*>& GetKeepItemLayers() const { return m_keepItemLayers; }
    const std::vector<std::unique_ptr<QuestEngine::DropZone>>& GetDropZones() const { return m_dropZones; }
    const std::vector<std::unique_ptr<GameTools::Sprite2D>>& GetHighlights() const { return m_highlights; }
    LuaEventListenerManager* GetListeners() const { return m_listeners.get(); }
    LumoraEngine::Camera* GetCamera() const { return m_camera; }

    // The level's frame: every gameplay step in its fixed order; nothing until the level is loaded.
    void Update() override;
    // Leaves the level for the level that holds the place (an unknown place is fatal there).
    void GoToPlace(const std::string& place);
    // The hidden-object item clicked in a scene: the fly effect to its title, collected, the good sound.
    void PickUpHiddenObject(SceneTools::SceneLayer* layer, SceneTools::ScenePlayer* scene);
    // Calls a global script function in the main scene, every subscreen and every inventory subscreen
    // whose scripts define it.
    void CallScriptFunctionEverywhere(const std::string& name);

    // The frame steps a test runs on its own (Update runs every step in its order).
    enum class Step : LumoraEngine::i32 {
        HiddenObjectScene,
        GiveItemPopup,
        HiddenObjectAvailability,
        HoPuzzle,
        GameEnd,
        Dialogs,
        FullScreenVideo,
        Comments,
        CheatNavigation,
    };
    void RunStep(Step step);

    // What a click did with the held item this frame.
    enum ItemClickResult : LumoraEngine::i32 {
        ItemClickNone = 0,
        ItemClickReturn = 1,
        ItemClickUsed = 2,
        ItemClickNoItem = 3,
        ItemClickInitial = 4,
    };
    SceneTools::ScenePlayer* GetCurrentScene() const { return m_currentScene; }
    const std::string& GetCurrentSceneName() const { return m_currentSceneName; }
    QuestEngine::MiniGameBase* GetCurrentMiniGame() const { return m_currentMiniGame; }
    QuestEngine::MiniGamesManager* GetMiniGamesManager() const { return m_miniGames.get(); }
    const std::string& GetPendingSubscreen() const { return m_pendingSubscreen; }
    const std::string& GetCursorState() const { return m_cursorState; }
    LumoraEngine::i32 GetItemClickResult() const { return m_itemClickResult; }
    bool IsMisclicked() const { return m_misclicked; }
    CollectionPiece* GetCollectionPiece() const { return m_collectionPiece.get(); }
    LumoraEngine::Timer* GetPlayTimer() const { return m_playTimer; }
    SceneTools::SceneCameraAnimation* GetCameraAnimation() const { return m_cameraAnimation.get(); }

    // Hidden-object flow.
    void CollectHiddenObjectByName(const std::string& name);
    // The item's layer plays its collect animation; the scripts hear of it with the item name.
    void CollectHiddenObjectAnimated(const QuestEngine::Item& item);
    // The subscreen or inventory subscreen whose scene the player shows, else the place.
    std::string GetSceneName(const SceneTools::ScenePlayer* scene) const;
    // "_collected-" + scene + "-" + layer path := "1" unless already set.
    void MarkLayerCollected(const std::string& layerPath, const std::string& sceneName);

    // The open jigsaw: it holds back scene input and clicks and gives the cursor; null when none.
    QuestEngine::HoAlternativeMinigame* GetClickBlocker() const { return m_hoPuzzle.get(); }

    // Leaving the level.
    bool IsGameOver() const { return m_gameOver; }
    // "se" or "ce" once the game is over, else empty.
    const std::string& GetFinishedPart() const { return m_finishedPart; }

    // Cheat mode and debug services.
    void ImportDebugInventory();
    void CopyConceptFiles();
    static std::wstring Vector2ToWideText(const LumoraEngine::Vector2& value, LumoraEngine::i32 decimals,
                                          LumoraEngine::i32 flags);

    const std::vector<std::unique_ptr<HOItemFly>>& GetFlyEffects() const { return m_flyEffects; }

private:
    // Steps of the frame, in the order Update runs them.
    void UpdateMenuButton();
    void UpdateRapidClickPenalty();
    void UpdateCurrentScene();
    void ClassifyLayerUnderCursor(SceneTools::ScenePlayer* scene);
    void UpdateNavigationText(SceneTools::ScenePlayer* scene, bool paused);
    void OnClick(SceneTools::ScenePlayer* scene);
    void UpdateDropZones(SceneTools::ScenePlayer* scene);
    void UpdateSceneAnimation();
    void UpdateInventorySubscreens();
    void UpdateSubscreenRequests();
    void UpdateMiniGames();
    void UpdateHeldItem();
    void UpdateHUD();
    void UpdateDiary();
    void CollectCollectionPiece();
    void UpdateMap();
    void UpdateGlints();
    void UpdateItemFlyEffects();
    void UpdateAchievements();
    void PublishAchievementState();
    void UpdateNameEntry();
    void UpdateGroupAvailability();
    // Hidden-object flow.
    void UpdateHiddenObjectScene();
    void UpdateGiveItemPopup();
    void UpdateHiddenObjectAvailability();
    // The hidden-object jigsaw, once a frame after the held-item step: opened on
    // "_ho_alternative_minigame_active", driven, its earned items collected, its state kept by the profile.
    void UpdateHoPuzzle();
    void UpdateGameEnd();
    // Dialogs, full-screen video and comments.
    void UpdateDialogs();
    void UpdateFullScreenVideo();
    void UpdateComments();
    void UpdateCheatNavigation();

    void CreateVariableManager();
    // Writes the level into the profile; run by the destructor only.
    void SaveState();
    // The leaving steps of the destructor before the level is taken apart; they never throw.
    void FinishCollectionPieceOnLeave();
    void ReportFlyingItemsOnLeave();
    // The group's visible title in the current list's display, or null.
    GroupTitleBase* FindCurrentTitle(const QuestEngine::Group* group) const;
    // Marks a current-list item found with its fly effect, the good-click sound and its variable.
    void FindItemAtOnce(QuestEngine::Group& group, QuestEngine::Item& item);
    void LoadItemLists();
    void LoadSubscreens();
    void SetupScenes();
    void FinishSetup();
    bool IsInventoryItem(const std::string& name) const;
    bool IsCurrentListItem(const std::string& name) const;
    bool IsAnyListItem(const std::string& name) const;
    void AddHighlight(SceneTools::SceneLayer* layer);
    void ReadCameraAnimationState();
    void ReadVideoState();
    void BuildItemListDisplays();
    void HideCollectedItems();

    // The frame's gates and the widgets they ask (null without a HUD).
    bool IsSceneInputAllowed() const;
    bool IsClickAllowed() const;
    bool IsSubscreenCloseAllowed() const;
    Inventory* GetInventory() const;
    UI* GetUI() const;
    bool IsItemTaken() const;
    bool IsGiveItemPopupOpen() const;
    bool IsPenaltyPlaying() const;
    bool IsMouseOverUI() const;
    bool IsMouseOverPanel() const;
    // A running mini-game that is in play.
    bool IsMiniGameInPlay() const;
    // The settings the frame reads: the HUD's copy, else the profile's.
    const DifficultySettings& GetSettings() const;
    const std::string& Var(LumoraEngine::i32 slot) const;
    void ClearVar(LumoraEngine::i32 slot);
    void ShowComment(const std::string& textId, bool dismissible);
    void AddHintSlotRing(const std::string& item);

    QuestEngine::LogicFrameState m_frame;
    std::string m_currentSceneName;
    SceneTools::ScenePlayer* m_currentScene = nullptr;
    bool m_hasItemLists = false;
    bool m_lastListReached = false;
    HUDManager* m_hud = nullptr;
    GUIGameUI* m_gui = nullptr;
    LevelManager* m_levels = nullptr;
    Profile* m_profile = nullptr;
    std::unique_ptr<QuestEngine::LocationInfo> m_location;
    GameTools::GameSoundManager* m_sounds = nullptr;
    MusicManager* m_music = nullptr;
    GameTools::DataKeeper* m_gameKeeper = nullptr;
    GameLogicData* m_levelKeeper = nullptr;
    LumoraEngine::GUIWindow* m_sceneParent = nullptr;
    LumoraEngine::GUIWindow* m_cursorParent = nullptr;
    GUITools::GUITextTool* m_texts = nullptr;
    GameFramework::LevelRecord* m_level = nullptr;
    GameFramework::StageRecord* m_stage = nullptr;
    bool m_loaded = false;
    QuestEngine::AchievementManager* m_achievements = nullptr;
    LumoraEngine::i32 m_loadStep = 0;
    GUIGameCursor* m_cursor = nullptr;
    std::string m_cursorState = "default";
    std::unique_ptr<MiniGamesFactory> m_miniGamesFactory;
    std::unique_ptr<QuestEngine::MiniGamesManager> m_miniGames;
    QuestEngine::ProfileScene* m_profileScene = nullptr;
    std::unique_ptr<QuestEngine::HiddenObjectsHintManager> m_hoHints;
    std::unique_ptr<QuestEngine::GlintManager> m_glints;
    std::unique_ptr<QuestEngine::SubscreenManager> m_subscreens;
    std::unique_ptr<InventorySubscreenManager> m_inventorySubscreens;
    std::unique_ptr<QuestEngine::RapidClickManager> m_rapidClicks;
    std::vector<std::unique_ptr<QuestEngine::GroupManager>> m_itemLists;
    LumoraEngine::u32 m_currentList = 0;
    std::unique_ptr<SceneTools::ScenePlayersGroup> m_group;
    SceneTools::ScenePlayer* m_mainScene = nullptr;
    std::unique_ptr<ScenePlayerCreator> m_creator;
    std::unique_ptr<SceneTools::SceneCameraAnimation> m_cameraAnimation;
    LumoraEngine::Camera* m_camera = nullptr;
    SceneTools::SceneVariableManager* m_variables = nullptr;
    std::unique_ptr<EffectsFactory> m_effects;
    std::unique_ptr<GameTools::ScriptStorage> m_storage;
    std::unique_ptr<LuaEventListenerManager> m_listeners;
    std::unique_ptr<LuaScenePlayer> m_luaEngine;
    std::unique_ptr<LuaScriptInitialiser> m_initialiser;
    std::unique_ptr<SceneTools::SceneEventManager> m_events;
    QuestEngine::HintSystem* m_hints = nullptr;
    std::unique_ptr<GameLogicVariableManager> m_logicVariables;
    std::string m_place;
    std::string m_rewardItemLayer;
    std::string m_playlist;
    LumoraEngine::f32 m_playTimeStart = 0.0f;
    std::vector<SceneTools::SceneLayer*> m_alwaysAllowClickLayers;
    std::vector<SceneTools::SceneLayer*> m_keepItemLayers;
    std::vector<SceneTools::SceneLayer*> m_noRapidClickLayers;
    std::vector<std::unique_ptr<QuestEngine::DropZone>> m_dropZones;
    std::vector<std::unique_ptr<GameTools::Sprite2D>> m_highlights;
    bool m_highlightsShown = false;
    bool m_dialogRunning = false;
    std::string* m_goTo = nullptr;
    bool m_gameOver = false;
    std::string m_finishedPart;
    // Availability keys the hidden-object step has met before: at its first meeting a key keeps the
    // value the frame's group step gave it this frame.
    std::set<std::string> m_availabilityKeys;
    // Item pictures flying to the item list.
    std::vector<std::unique_ptr<HOItemFly>> m_flyEffects;
    // The hidden-object jigsaw while it is played: it blocks scene input and clicks.
    std::unique_ptr<QuestEngine::HoAlternativeMinigame> m_hoPuzzle;
    // A collected extras-puzzle piece still flying.
    std::unique_ptr<CollectionPiece> m_collectionPiece;
    // Play time of the active part; paused with the level.
    LumoraEngine::Timer* m_playTimer = nullptr;
    // Item names of "data\inventory\inventory.xml" (the HUD's inventory reads the same file).
    std::set<std::string> m_inventoryItems;

    // The frame's members.
    QuestEngine::MiniGameBase* m_currentMiniGame = nullptr;
    std::string m_pendingSubscreen;
    // The layer under the cursor is in the always-allow-clicks, keep-item or no-rapid-clicks list.
    bool m_alwaysAllowClicks = false;
    bool m_keepItem = false;
    bool m_noRapidClicks = false;
    LumoraEngine::i32 m_itemClickResult = ItemClickInitial;
    bool m_itemAppliedAnimated = false;
    bool m_misclicked = false;
};

} // namespace TheGame

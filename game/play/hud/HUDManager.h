#pragma once

#include <array>
#include <memory>

#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIWindow;
}

namespace GameTools {
class GameSoundManager;
class Sprite2D;
} // namespace GameTools

namespace GUITools {
class GUITextTool;
}

namespace QuestEngine {
class CommentManager;
class Diary;
class HintSystem;
class Map;
class InventoryState;
} // namespace QuestEngine

namespace SceneTools {
class SceneVariableManager;
}

namespace TheGame {

class CollectedPiecesSet;
class CompassHintSystem;
class Dialog;
class GameData;
class GUIGameCursor;
class GUIGameUI;
class HintArrowsManager;
class Inventory;
class Profile;
class ScoreManager;
class ScoreQueue;
class UI;
class VideoManager;
struct DifficultySettings;

// Everything the player sees around a level that outlives one level: the inventory panel, diary,
// map, UI bar, dialog box, comments, hint arrows, compass, score objects, full-screen videos and the
// collected extras-puzzle pieces, a full-screen dimming sprite and six layer windows that give the
// HUD its drawing order. It binds the HUD to the active game part's gameplay variables and publishes
// the build flags there. It has no per-frame operation: the game logic drives the widgets.
class HUDManager {
public:
    static constexpr const char* ScoreFile = "data\\score_system\\score.xml";
    static constexpr const char* ScoreSettingsFile = "data\\score_system\\score_settings.xml";
    static constexpr const char* DiaryScene = "data\\diary\\scene.xml";
    static constexpr const char* LocationNameLayer = "scene_name_parrent/off_set_parrent/scene_name_text";
    static constexpr const char* ProfileNameLayerPart = "engene_profile_name";
    // The layers of the six layer windows, in creation order.
    static constexpr std::array<LumoraEngine::i32, 6> kWindowLayers = {500, 500, 600, 610, 200, 0};

    // Builds what needs no level data: the settings copy, the layer windows, the dim sprite, the
    // gameplay variables and build flags, the score objects, the collected pieces and the video
    // manager. A broken score file ends the program here.
    HUDManager(GUIGameUI* gameUI, GameTools::GameSoundManager* sounds, Profile* profile, GUIGameCursor* cursor,
               GameData* keeper, GUITools::GUITextTool* texts, LumoraEngine::GUIWindow* parent);
    HUDManager(const HUDManager&) = delete;
    HUDManager& operator=(const HUDManager&) = delete;
    virtual ~HUDManager();

    // The staged loader: the first call builds every widget (steps 0 to 7) and answers false; the
    // fourth answers true.
    bool Load();

    Inventory* GetInventory() const { return m_inventory.get(); }
    QuestEngine::Diary* GetDiary() const { return m_diary.get(); }
    QuestEngine::Map* GetMap() const { return m_map.get(); }
    UI* GetUI() const { return m_ui.get(); }
    Dialog* GetDialog() const { return m_dialog.get(); }
    QuestEngine::CommentManager* GetCommentManager() const { return m_comments.get(); }
    HintArrowsManager* GetHintArrowsManager() const { return m_hintArrows.get(); }
    CompassHintSystem* GetCompass() const { return m_compass.get(); }
    ScoreManager* GetScoreManager() const { return m_scoreManager.get(); }
    ScoreQueue* GetScoreQueue() const { return m_scoreQueue.get(); }
    DifficultySettings* GetSettings() const { return m_settings.get(); }
    VideoManager* GetVideoManager() const { return m_videoManager.get(); }
    CollectedPiecesSet* GetCollectedPieces() const { return m_collectedPieces.get(); }
    LumoraEngine::GUIWindow* GetTopWindow() const { return m_windows[5]; }
    SceneTools::SceneVariableManager* GetSceneVariableManager() const { return m_variables; }
    GameTools::Sprite2D* GetDimSprite() const { return m_dimSprite.get(); }
    QuestEngine::InventoryState* GetInventoryState() const { return m_inventoryState; }
    QuestEngine::HintSystem* GetHintSystem() const { return m_hintSystem; }
    // Layer window 1 to 6.
    LumoraEngine::GUIWindow* GetLayerWindow(int number) const { return m_windows.at(number - 1); }
    LumoraEngine::i32 GetLoadStep() const { return m_loadStep; }
    // The UI scene's location-name window (the game logic writes the location's name), or null.
    LumoraEngine::GUIWindow* GetLocationName() const { return m_locationName; }

private:
    void LoadInventory();
    void LoadScreens();
    void LoadInventoryState();
    void LoadDialog();
    void LoadHints();
    void FillProfileName();

    GameTools::GameSoundManager* m_sounds;
    GUIGameCursor* m_cursor;
    GameData* m_keeper;
    GUITools::GUITextTool* m_texts;
    LumoraEngine::GUIWindow* m_parent;
    Profile* m_profile;
    std::array<LumoraEngine::GUIWindow*, 6> m_windows{};
    std::unique_ptr<GameTools::Sprite2D> m_dimSprite;
    std::unique_ptr<QuestEngine::Diary> m_diary;
    std::unique_ptr<QuestEngine::Map> m_map;
    std::unique_ptr<UI> m_ui;
    std::unique_ptr<Inventory> m_inventory;
    QuestEngine::InventoryState* m_inventoryState = nullptr;
    std::unique_ptr<HintArrowsManager> m_hintArrows;
    std::unique_ptr<CompassHintSystem> m_compass;
    SceneTools::SceneVariableManager* m_variables = nullptr;
    std::unique_ptr<DifficultySettings> m_settings;
    QuestEngine::HintSystem* m_hintSystem = nullptr;
    std::unique_ptr<Dialog> m_dialog;
    std::unique_ptr<QuestEngine::CommentManager> m_comments;
    std::unique_ptr<ScoreManager> m_scoreManager;
    std::unique_ptr<ScoreQueue> m_scoreQueue;
    std::unique_ptr<VideoManager> m_videoManager;
    std::unique_ptr<CollectedPiecesSet> m_collectedPieces;
    LumoraEngine::i32 m_loadStep = 0;
    LumoraEngine::GUIWindow* m_locationName = nullptr;
};

} // namespace TheGame

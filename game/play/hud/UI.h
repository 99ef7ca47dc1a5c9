#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "game/play/hud/UIWindows.h"

namespace GameTools {
class DataKeeper;
class GameSoundManager;
} // namespace GameTools
namespace GUITools {
class GUITextTool;
}
namespace QuestEngine {
class GroupManager;
struct LogicFrameState;
} // namespace QuestEngine
namespace SceneTools {
class SceneLayer;
class ScenePlayer;
class SceneVariableManager;
} // namespace SceneTools

namespace TheGame {

class CommentBox;
class GroupsDisplayList;
class HintRuneRing;
class MiniGameDescription;
class Profile;
class RapidClickPenalty;

// One of the five bonus-point plates of the UI scene.
struct BonusPlate {
    SceneTools::SceneLayer* layer = nullptr;
    bool active = false;
    GUITools::GUITextTool* texts = nullptr;
};

// The in-game UI bar: the UI scene's left and right parts (diary, hint and skip buttons, map), the
// level's item lists, the comment box, the mini-game description, the rapid-click penalty video,
// the hint rune rings and the bonus plates. It publishes values to the UI scene through gameplay
// variables and reads back its buttons and requests; the scene's data does the rest.
class UI {
public:
    static constexpr const char* kScene = "data\\ingame_ui\\ui.xml";
    static constexpr const char* kLeftCut = "left_cut_parent";
    static constexpr const char* kRightCut = "right_cut_parent";
    static constexpr const char* kLeftPart = "left_part_parent";
    static constexpr const char* kRightPart = "right_part_parent";
    static constexpr const char* kCommentBoxParent = "comment_box_parent";
    static constexpr const char* kHintButton = "right_part_parent/hint_skip_button_parent/hint_button_parent/hint_button";
    static constexpr const char* kSkipButton = "right_part_parent/hint_skip_button_parent/skip_button_parent/skip_button";
    static constexpr const char* kDiaryButton = "left_part_parent/diary_ui_parent/book_selection";
    static constexpr unsigned kBonusPlateCount = 5;
    // Slide position change per second.
    static constexpr LumoraEngine::f32 kSlideSpeed = 1.5f;
    enum ButtonMode : LumoraEngine::i32 { HintMode = 0, SkipMode = 1, NoMode = 2 };

    // The UI scene plays on the gameplay variables; a missing part or bonus layer is fatal.
    UI(GameTools::DataKeeper* keeper, GUITools::GUITextTool* texts, GameTools::GameSoundManager* sounds,
       LumoraEngine::GUIWindow* parent, SceneTools::SceneVariableManager* variables);
    UI(const UI&) = delete;
    UI& operator=(const UI&) = delete;
    virtual ~UI();

    // One frame with the game logic's pause flags.
    void Update(const QuestEngine::LogicFrameState& frame);

    // A display per item list of the level, in the item-list window; the one at the current index
    // selected. Interactive lists (mode 3) read their panels from the scene folder.
    void CreateItemLists(const std::vector<QuestEngine::GroupManager*>& lists, LumoraEngine::i32 current,
                         const std::string& sceneFolder, GameTools::DataKeeper* levelKeeper);
    void SelectItemList(LumoraEngine::i32 index);
    void ShowItemList(bool show);
    // The current display, or null.
    GroupsDisplayList* GetCurrentItemList() const;
    const std::vector<std::unique_ptr<GroupsDisplayList>>& GetItemLists() const { return m_itemLists; }
    LumoraEngine::i32 GetCurrentItemListIndex() const { return m_currentList; }
    bool IsItemListShown() const { return m_itemListShown; }
    bool IsMouseOver() const;

    void SetButtonMode(LumoraEngine::i32 mode);
    LumoraEngine::i32 GetButtonMode() const { return m_buttonMode; }
    void SetButtonsEnabled(bool enabled) { m_buttonsEnabled = enabled; }
    bool IsHintButtonPushed() const;
    bool IsSkipButtonPushed() const;
    void SetHintUsed(LumoraEngine::f32 seconds);
    void SetSkipUsed();
    void SetSkipChargeTime(LumoraEngine::f32 seconds) { m_skipChargeTime = seconds; }
    LumoraEngine::f32 GetSkipChargeTime() const { return m_skipChargeTime; }
    bool GetHUDState() const { return m_hudState; }
    void SetDiaryButtonEnabled(bool enabled);
    // True once per request of the scene.
    bool TakeOpenDiaryRequest();
    bool IsMapClicked() const;

    void AddHintRunes(const LumoraEngine::Vector2& position, LumoraEngine::f32 radius, LumoraEngine::GUIWindow* window);
    void ClearHintRunes();
    const std::vector<std::unique_ptr<HintRuneRing>>& GetHintRunes() const { return m_rings; }

    void ShowComment(const std::wstring& text, LumoraEngine::f32 seconds, bool dismissible);
    void StartRapidClickPenalty();
    void StopRapidClickPenalty();
    bool IsRapidClickPenaltyPlaying() const;
    void SetDescriptionShown(bool shown);
    void HideBonusPlates();
    const std::vector<BonusPlate>& GetBonusPlates() const { return m_plates; }

    // The bar slides out while not shown and back in while shown.
    void SetShown(bool shown) { m_shown = shown; }
    bool IsShown() const { return m_shown; }
    LumoraEngine::f32 GetSlidePosition() const { return m_slide; }

    void SaveState(Profile* profile);
    void LoadState(Profile* profile);

    SceneTools::ScenePlayer* GetScenePlayer() const { return m_scene.get(); }
    CommentBox* GetCommentBox() const { return m_commentBox.get(); }
    MiniGameDescription* GetDescription() const { return m_description.get(); }
    RapidClickPenalty* GetRapidClickPenalty() const { return m_penalty.get(); }
    LumoraEngine::GUIWindow* GetItemListWindow() const { return m_itemListWindow.get(); }
    LumoraEngine::GUIWindow* GetRuneWindow() const { return m_runeWindow.get(); }
    LumoraEngine::GUIWindow* GetCommentBoxWindow() const { return m_commentWindow.get(); }
    LumoraEngine::GUIWindow* GetPartWindow(const std::string& name) const;

private:
    // The scene layer's window, or the fatal "UI ctor. can't find layer: " + path.
    LumoraEngine::GUIWindow* RequireWindow(const std::string& path) const;
    void UpdateRunes(bool paused);
    void PlaceParts();
    void UpdateCheatRecharge();

    GameTools::DataKeeper* m_keeper = nullptr;
    GUITools::GUITextTool* m_texts = nullptr;
    std::unique_ptr<SceneTools::ScenePlayer> m_scene;
    LumoraEngine::GUIWindow* m_leftCut = nullptr;
    LumoraEngine::GUIWindow* m_rightCut = nullptr;
    LumoraEngine::GUIWindow* m_leftPart = nullptr;
    LumoraEngine::GUIWindow* m_rightPart = nullptr;
    OwnedGUIWindow m_itemListWindow;
    OwnedGUIWindow m_runeWindow;
    OwnedGUIWindow m_commentWindow;
    OwnedGUIWindow m_topWindow;
    OwnedGUIWindow m_leftArea;
    OwnedGUIWindow m_rightArea;
    SceneTools::SceneVariableManager* m_variables = nullptr;
    OwnedGUIWindow m_penaltyWindow;
    std::unique_ptr<RapidClickPenalty> m_penalty;
    std::unique_ptr<CommentBox> m_commentBox;
    bool m_buttonsEnabled = true;
    bool m_hudState = true;
    LumoraEngine::i32 m_buttonMode = NoMode;
    std::unique_ptr<MiniGameDescription> m_description;
    GameTools::GameSoundManager* m_sounds = nullptr;
    std::vector<std::unique_ptr<HintRuneRing>> m_rings;
    LumoraEngine::i32 m_currentList = 0;
    std::vector<std::unique_ptr<GroupsDisplayList>> m_itemLists;
    std::string* m_mapClick = nullptr;
    std::vector<BonusPlate> m_plates;
    LumoraEngine::f32 m_skipChargeTime = 0.0f;
    bool m_shown = true;
    LumoraEngine::f32 m_slide = 1.0f;
    bool m_itemListShown = false;
};

} // namespace TheGame

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUITextLabel;
class GUIWindow;
} // namespace LumoraEngine

namespace GameTools {
class DataKeeper;
class GameSoundManager;
} // namespace GameTools

namespace GUITools {
class GUITextTool;
}

namespace QuestEngine {
class Group;
class GroupManager;
} // namespace QuestEngine

namespace SceneTools {
class SceneLayer;
class ScenePlayer;
class SceneVariableManager;
} // namespace SceneTools

namespace TheGame {

class GroupTitleBase;
class Profile;

// The HUD's list of what to find on a hidden-object location: one title per item group of one item
// list, in a grid on a panel that slides in while the list is selected and out while it is not.
// Finished titles hand their cells to waiting ones. The data keepers are the game's (list scene,
// cross-out pictures) and the level's (silhouettes); none of the services is owned.
class GroupsDisplayList {
public:
    enum SlideState : LumoraEngine::i32 { SlidingIn = 0, Shown = 1, SlidingOut = 2, Hidden = 3 };

    static constexpr const char* ListScene = "data\\ingame_ui\\ui_ho_list.xml";
    static constexpr const char* SilhouetteScene = "data\\ingame_ui\\ui_ho_silhouettes.xml";
    static constexpr const char* SlideLayer = "parent/slide_parent";
    static constexpr const char* TitlesLayer = "parent/slide_parent/background/titles_parent";
    static constexpr const char* LabelLayer = "parent/slide_parent/background/items_list_label";
    static constexpr const char* SelectionLayer = "parent/selection";

    GroupsDisplayList(GameTools::DataKeeper* keeper, GameTools::DataKeeper* levelKeeper,
                      GUITools::GUITextTool* texts, GameTools::GameSoundManager* sounds,
                      QuestEngine::GroupManager* list, SceneTools::SceneVariableManager* variables);
    GroupsDisplayList(const GroupsDisplayList&) = delete;
    GroupsDisplayList& operator=(const GroupsDisplayList&) = delete;
    virtual ~GroupsDisplayList();

    // One frame: the list scene, the slide, the titles and the label.
    virtual void Update(bool paused);
    // Once per level after the setters: the grid, the slide window, the label template and the titles.
    // A list scene without the slide, titles or label layer is fatal.
    virtual void Layout(LumoraEngine::GUIWindow* itemListWindow, LumoraEngine::i32 listIndex);
    // The list scene in the parent window.
    virtual void CreateScene(LumoraEngine::GUIWindow* parent);
    virtual void SaveState(Profile* profile, LumoraEngine::i32 listIndex, const std::wstring& placeName);
    virtual void LoadState(Profile* profile, LumoraEngine::i32 listIndex, const std::wstring& placeName);

    // Before Layout; 0 leaves the value to the list scene.
    void SetColumnsCount(LumoraEngine::u32 columns) { m_columns = columns; }
    void SetRowsCount(LumoraEngine::u32 rows) { m_rows = rows; }
    void SetTitlesSize(LumoraEngine::f32 width, LumoraEngine::f32 height);
    void SetTitlesPosition(LumoraEngine::f32 x, LumoraEngine::f32 y);

    // The visible title of the group, or null.
    GroupTitleBase* FindTitle(const QuestEngine::Group* group) const;
    // A random group among the visible titles' groups with items left (the candidates shuffled by the
    // engine's generator, the first taken), or null.
    QuestEngine::Group* GetRandomRemainingGroup() const;
    bool IsMouseOverSelection() const;

    void SetSelected(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }

    LumoraEngine::i32 GetSlideState() const { return m_slideState; }
    LumoraEngine::f32 GetSlideValue() const { return m_slideValue; }
    // The slide window's height on the slide curve at a slide value.
    LumoraEngine::f32 SlideOffset(LumoraEngine::f32 value) const;
    LumoraEngine::u32 GetCapacity() const { return m_capacity; }
    LumoraEngine::u32 GetRowsCount() const { return m_rows; }
    LumoraEngine::u32 GetColumnsCount() const { return m_columns; }
    LumoraEngine::Vector2 GetCellSize() const { return LumoraEngine::Vector2(m_cellWidth, m_cellHeight); }
    LumoraEngine::f32 GetSlideSpeed() const { return m_slideSpeed; }
    const LumoraEngine::Vector2& GetSingleGroupPosition() const { return m_singleGroupPosition; }
    const LumoraEngine::Vector2& GetTitlesSize() const { return m_titlesSize; }
    const LumoraEngine::Vector2& GetTitlesPosition() const { return m_titlesPosition; }
    const std::vector<GroupTitleBase*>& GetVisibleTitles() const { return m_visible; }
    const std::vector<GroupTitleBase*>& GetWaitingTitles() const { return m_waiting; }
    const std::vector<GroupTitleBase*>& GetFinishedTitles() const { return m_finished; }
    SceneTools::ScenePlayer* GetScene() const { return m_scene.get(); }
    LumoraEngine::GUIWindow* GetSlideWindow() const { return m_slideWindow; }
    LumoraEngine::GUITextLabel* GetLabel() const { return m_label; }
    const std::wstring& GetLabelTemplate() const { return m_labelTemplate; }
    QuestEngine::GroupManager* GetItemList() const { return m_list; }

protected:
    // The list scene's layer, or the fatal "ui_ho_list: cant find layer " + path.
    SceneTools::SceneLayer* RequireLayer(const std::string& path) const;
    // "info/ho_list" may change the slide speed from its default.
    void ReadSlideSpeed();
    // "info/single_group" may move the single-group title.
    void ReadSingleGroupPosition();
    // The slide window of "parent/slide_parent" (fatal when absent).
    void FindSlideWindow();
    // The label template: the text of the label layer's "text" id, else "gameplay/ui/items_list".
    void ReadLabelTemplate();
    // The label of the label layer (fatal when absent); null when the layer is no text label.
    void FindLabel();
    // Steps the slide state and value for the selected flag; the hidden state holds the value.
    void StepSlide(LumoraEngine::f32 hiddenValue);
    void PlaceSlideWindow();
    // The slide curve's coefficients from the overshoot and the end value.
    void SetUpSlideCurve();
    void UpdateLabel(bool paused);
    void StartScene();
    bool IsSilhouetteMode() const;
    LumoraEngine::Vector2 TextCell(LumoraEngine::u32 index) const;
    LumoraEngine::Vector2 SilhouetteCell(LumoraEngine::u32 index) const;

    LumoraEngine::f32 m_cellHeight = 0.0f;
    LumoraEngine::f32 m_cellWidth = 0.0f;
    LumoraEngine::f32 m_slideSpeed = 3.0f;
    LumoraEngine::u32 m_rows = 0;
    LumoraEngine::u32 m_columns = 0;
    LumoraEngine::Vector2 m_titlesSize;
    LumoraEngine::Vector2 m_titlesPosition;
    LumoraEngine::Vector2 m_singleGroupPosition = LumoraEngine::Vector2(225.0f, 23.0f);
    GameTools::DataKeeper* m_keeper = nullptr;
    GameTools::DataKeeper* m_levelKeeper = nullptr;
    GameTools::GameSoundManager* m_sounds = nullptr;
    GUITools::GUITextTool* m_texts = nullptr;
    SceneTools::SceneVariableManager* m_variables = nullptr;
    QuestEngine::GroupManager* m_list = nullptr;
    std::unique_ptr<SceneTools::ScenePlayer> m_scene;
    LumoraEngine::GUIWindow* m_slideWindow = nullptr;
    LumoraEngine::GUITextLabel* m_label = nullptr;
    std::wstring m_labelTemplate;
    LumoraEngine::i32 m_slideState = Hidden;
    LumoraEngine::f32 m_slideValue = 1.0f;
    LumoraEngine::u32 m_capacity = 0;
    // Owned titles.
    std::vector<GroupTitleBase*> m_visible;
    std::vector<GroupTitleBase*> m_waiting;
    std::vector<GroupTitleBase*> m_finished;
    LumoraEngine::f32 m_curveA = 0.0f;
    LumoraEngine::f32 m_curveB = 0.0f;
    LumoraEngine::f32 m_overshoot = 5.0f;
    LumoraEngine::f32 m_endValue = -120.0f;
    bool m_selected = false;
    // The silhouettes' spacing between cells.
    LumoraEngine::f32 m_spacing = 0.0f;

private:
    void BuildTitles(LumoraEngine::GUIWindow* titlesWindow);
};

} // namespace TheGame

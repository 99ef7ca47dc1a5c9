#pragma once

#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUITextLabel;
class GUIWindow;
} // namespace LumoraEngine

namespace GameTools {
class DataKeeper;
class GameSoundManager;
class Sprite2D;
} // namespace GameTools

namespace QuestEngine {
class Group;
}

namespace SceneTools {
class SceneVariableManager;
}

namespace TheGame {

// One title of a hidden-object item list: the picture of one item group in a cell of the list's grid.
class GroupTitleBase {
public:
    enum State : LumoraEngine::i32 {
        StateIdle = 0,
        StateChanged = 1, // silhouettes turn it into finished at their next update
        StateGrow = 2,    // 2 to 5: the four steps of a text title's count animation
        StateShrink = 3,
        StateRegrow = 4,
        StateSettle = 5,
        StateWaiting = 6, // an item has flown in and the list waits for the group to be finished
        StateFinished = 7,
        StateBuilt = 8, // just built; behaves like idle
    };
    enum SlideMode : LumoraEngine::i32 { SlideNone = 0, SlidingIn = 1, SlidingOut = 2 };

    // The cell window (no model or material) at the position in the titles window, of the cell size.
    GroupTitleBase(GameTools::GameSoundManager* sounds, LumoraEngine::GUIWindow* titlesWindow,
                   const LumoraEngine::Vector2& position, const LumoraEngine::Vector2& cellSize,
                   QuestEngine::Group* group);
    GroupTitleBase(const GroupTitleBase&) = delete;
    GroupTitleBase& operator=(const GroupTitleBase&) = delete;
    virtual ~GroupTitleBase();

    // The cell window's alpha: 0 while paused, else 1.
    virtual void Update(bool paused);
    virtual void UpdateColour(const SceneTools::SceneVariableManager& variables);
    virtual void OnGroupChanged();
    virtual void SetWaiting();
    virtual void SetFinished();
    // A new cell: the title slides in to it.
    virtual void SetPosition(const LumoraEngine::Vector2& position) = 0;
    virtual void SlideOut() = 0;
    // Where a flying item aims, in GUI space.
    virtual LumoraEngine::Vector2 GetCentre() const;
    virtual void BringToFront();
    virtual bool IsFinished() const = 0;
    // Writes the group's hidden-from-the-list flag (which marks the group changed).
    virtual void SetHiddenFromList(bool hidden) = 0;

    LumoraEngine::i32 GetState() const { return m_state; }
    QuestEngine::Group* GetGroup() const { return m_group; }
    LumoraEngine::GUIWindow* GetCellWindow() const { return m_cellWindow; }
    const LumoraEngine::Vector2& GetPosition() const { return m_position; }
    const LumoraEngine::Vector2& GetCellSize() const { return m_cellSize; }
    LumoraEngine::i32 GetSlideMode() const { return m_slideMode; }
    LumoraEngine::f32 GetSlideProgress() const { return m_slideProgress; }
    // The cell window's position in GUI space (the start of fly effects that leave the title).
    LumoraEngine::Vector2 GetScreenPosition() const;

protected:
    // Slide progress += frame time x 3; true when this step ended the slide.
    bool AdvanceSlide(LumoraEngine::f32 frameTime);
    void StartSlide(const LumoraEngine::Vector2& position, LumoraEngine::i32 mode);

    LumoraEngine::Vector2 m_position;
    LumoraEngine::Vector2 m_cellSize;
    LumoraEngine::i32 m_slideMode = SlideNone;
    LumoraEngine::f32 m_slideProgress = 0.0f;
    QuestEngine::Group* m_group = nullptr;
    LumoraEngine::GUIWindow* m_cellWindow = nullptr;
    LumoraEngine::i32 m_state = StateBuilt;
    GameTools::GameSoundManager* m_sounds = nullptr;
};

// A text title: the group's title text with its remaining count, crossed out when the group is done.
class GroupTitle : public GroupTitleBase {
public:
    static constexpr const char* CrossOutShader = "gameplay/ui/ho/cross_out_0";
    static constexpr const char* CrossOutSound = "sounds/ho_item_cross_out";
    static constexpr const char* DefaultFont = "ho_item_title";

    GroupTitle(GameTools::DataKeeper* keeper, GameTools::GameSoundManager* sounds,
               LumoraEngine::GUIWindow* titlesWindow, const LumoraEngine::Vector2& position,
               const LumoraEngine::Vector2& cellSize, QuestEngine::Group* group);
    ~GroupTitle() override;

    void Update(bool paused) override;
    void UpdateColour(const SceneTools::SceneVariableManager& variables) override;
    void OnGroupChanged() override;
    void SetPosition(const LumoraEngine::Vector2& position) override;
    void SlideOut() override;
    LumoraEngine::Vector2 GetCentre() const override;
    void BringToFront() override;
    bool IsFinished() const override;
    void SetHiddenFromList(bool hidden) override;

    const std::wstring& GetShownText() const { return m_shownText; }
    const LumoraEngine::Color& GetColour() const { return m_colour; }
    GameTools::Sprite2D* GetCrossOut() const { return m_crossOut.get(); }
    LumoraEngine::GUIWindow* GetTextWindow() const { return m_textWindow; }
    LumoraEngine::GUITextLabel* GetLabel() const { return m_label; }
    LumoraEngine::f32 GetAnimationProgress() const { return m_progress; }
    bool IsChanging() const { return m_changing; }
    bool IsCrossedOut() const { return m_crossedOut; }

private:
    // The group's own colour unless it is unset or its revert condition holds, else the default.
    LumoraEngine::Color PickColour(const SceneTools::SceneVariableManager* variables) const;

    std::wstring m_shownText;
    LumoraEngine::Color m_colour;
    std::unique_ptr<GameTools::Sprite2D> m_crossOut;
    LumoraEngine::GUIWindow* m_textWindow = nullptr;
    LumoraEngine::f32 m_progress = 0.0f;
    bool m_changing = false;
    bool m_crossedOut = false;
    LumoraEngine::GUITextLabel* m_label = nullptr;
};

// A silhouette title: the group's picture fitted to the cell, with an optional highlight picture
// that cross-fades with it while the group's condition variable is empty.
class GroupTitleImage : public GroupTitleBase {
public:
    GroupTitleImage(GameTools::DataKeeper* levelKeeper, GameTools::GameSoundManager* sounds,
                    LumoraEngine::GUIWindow* titlesWindow, const LumoraEngine::Vector2& position,
                    const LumoraEngine::Vector2& cellSize, QuestEngine::Group* group);
    ~GroupTitleImage() override;

    void Update(bool paused) override;
    void UpdateColour(const SceneTools::SceneVariableManager& variables) override;
    void SetPosition(const LumoraEngine::Vector2& position) override;
    void SlideOut() override;
    LumoraEngine::Vector2 GetCentre() const override;
    bool IsFinished() const override;
    void SetHiddenFromList(bool hidden) override;

    GameTools::Sprite2D* GetPicture() const { return m_picture.get(); }
    GameTools::Sprite2D* GetHighlight() const { return m_highlight.get(); }
    const std::string& GetConditionName() const { return m_condition; }

private:
    std::unique_ptr<GameTools::Sprite2D> m_picture;
    std::unique_ptr<GameTools::Sprite2D> m_highlight;
    std::string m_condition;
};

} // namespace TheGame

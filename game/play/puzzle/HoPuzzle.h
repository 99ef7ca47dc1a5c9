#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "game/play/puzzle/PiecesManagerBase.h"
#include "game/session/GameVariables.h"
#include "quest/MiniGameState.h"

namespace TheGame {
namespace HoPuzzle {

class PiecesManager;

// One lamp over the jigsaw: lit while pieces count towards an item; it fades to its target alpha.
struct Lamp {
    std::unique_ptr<GameTools::Sprite2D> sprite;
    LumoraEngine::f32 targetAlpha = 0.0f;
    bool lit = false;
};

// One firefly: it rests invisible at its home and, when an item has been earned, flies from there
// through five random points to the title, the path's sixth point. Each point keeps its distance
// along the path over the path's length; the segment is the index of the point flown towards.
struct Firefly {
    struct PathPoint {
        LumoraEngine::Vector2 point;
        LumoraEngine::f32 distance = 0.0f;
    };
    static constexpr int kPathPoints = 6;

    std::unique_ptr<GameTools::Sprite2D> sprite;
    LumoraEngine::Vector2 home;
    PathPoint path[kPathPoints];
    LumoraEngine::f32 progress = 1.0f;
    int segment = 0;
};

// The jigsaw a hidden-object scene can be played as: a scene of its own ("data\ho_puzzle\ho_puzzle.xml")
// with the picture, the panel of pieces, a veil, an instruction and a close button, a row of lamps that
// light as pieces are placed, and fireflies that carry an earned item to the item list. It fades in,
// plays, and fades out when closed or after the finished picture has faded in.
class Puzzle : public QuestEngine::HoAlternativeMinigame, public PuzzleWindow {
public:
    static constexpr const char* kSceneFile = "data\\ho_puzzle\\ho_puzzle.xml";
    static constexpr const char* kConfigFile = "data\\ho_puzzle\\config.xml";
    static constexpr const char* kLayoutFolder = "data\\ho_puzzle\\layouts\\";
    static constexpr const char* kPackFolder = "ho_puzzle/";
    static constexpr const char* kDefaultLayout = "test";
    static constexpr const char* kLampShader = "ho_puzzle/lamp_light";
    static constexpr const char* kFireflyShader = "ho_puzzle/lamp_firefly";
    static constexpr const char* kTutorialVariable = "tutor_puzzle_state";
    static constexpr const char* kActiveVariable = GameVars::kHoAlternativeMinigameActive;
    static constexpr const char* kCollectSound = "sounds/mini_games/ho_puzzle/collect";
    static constexpr const char* kCompleteSound = "sounds/mini_games/ho_puzzle/complete";

    // The layout is the level element's "ho_puzzle_layout", else "test". A missing layer, a layer of
    // the wrong kind and any file error of the configuration, the layout or the pictures are fatal.
    Puzzle(GameTools::DataKeeper* keeper, GUITools::GUITextTool* texts, SceneTools::SceneVariableManager* variables,
           GameTools::GameSoundManager* sounds, LumoraEngine::GUIWindow* parent,
           const GameTools::XMLNode<char>* levelElement);
    ~Puzzle() override;

    void Update(bool paused) override;
    void GetHintRectangles(std::vector<QuestEngine::HintRectangle>& out) override;
    bool IsCompleted() override;
    // All lamps lit and the last one fully shown.
    bool IsItemEarned() override;
    // The lamps go out and the fireflies fly to the GUI point.
    void SendFireflies(const LumoraEngine::Vector2& point) override;
    // Keeps count items' worth of pieces unplaced and places the rest at once.
    void SetRemainingItems(LumoraEngine::u32 count) override;
    // The picture steps in front of the pieces at alpha 0.4 and fades in; the buttons and the veil
    // stop; the window then closes. Once only.
    void Complete() override;
    QuestEngine::HoAlternativeMinigameState* CreateState() override;
    void SaveState(QuestEngine::HoAlternativeMinigameState& state) override;
    // A state that does not fit this layout is logged and the jigsaw starts afresh.
    void LoadState(QuestEngine::HoAlternativeMinigameState& state) override;

    const std::string& GetLayoutName() const { return m_layoutName; }
    bool IsEarned() const { return m_earned; }
    bool WasCompleted() const { return m_completed; }
    const std::string& GetTutorialState() const { return *m_tutorialState; }
    PiecesManager* GetPiecesManager() const { return m_pieces.get(); }
    const std::vector<Lamp>& GetLamps() const { return m_lamps; }
    const std::vector<Firefly>& GetFireflies() const { return m_fireflies; }
    LumoraEngine::GUIWindow* GetLampsWindow() const { return m_lampsWindow; }
    LumoraEngine::GUIWindow* GetFirefliesWindow() const { return m_firefliesWindow; }

private:
    void MakeLampsAndFireflies();
    // Lamps 0 ... lit - 1 aim at alpha 1: all of them while an item is earned, else one per piece
    // placed towards the item.
    void RefreshLamps();
    void UpdateLampsAndFireflies(LumoraEngine::f32 dt);
    // Tutorial steps, the close clicks, the pieces, the cursor and the buttons, an earned item.
    void UpdatePlaying(LumoraEngine::f32 dt) override;
    void UpdateCompleting(LumoraEngine::f32 dt) override;
    // The window closes.
    void OnPictureShown() override;
    void PlaySound(const char* name) const;

    LumoraEngine::GUIWindow* m_lampsWindow = nullptr;
    LumoraEngine::GUIWindow* m_firefliesWindow = nullptr;
    std::unique_ptr<PiecesManager> m_pieces;
    bool m_earned = false;
    std::string* m_tutorialState = nullptr;
    std::vector<Lamp> m_lamps;
    std::vector<Firefly> m_fireflies;
    std::string m_layoutName;
};

} // namespace HoPuzzle
} // namespace TheGame

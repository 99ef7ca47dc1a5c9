#pragma once

#include <memory>
#include <string>

#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIButton;
class GUIWindow;
} // namespace LumoraEngine

namespace GameTools {
class DataKeeper;
class GameSoundManager;
class Sprite2D;
} // namespace GameTools

namespace GUITools {
class GUITextTool;
}

namespace SceneTools {
class ScenePlayer;
class SceneVariableManager;
} // namespace SceneTools

namespace TheGame {

class CollectedPiecesSet;
struct PuzzlePicture;

namespace ExtrasPuzzle {

class PiecesManager;
class State;

// The extras screen's jigsaw window: a scene of its own with the picture, the panel of collected
// pieces, a veil, an instruction button and a close button. It fades in, plays, and either fades the
// finished picture in over the pieces or fades out when closed.
class Puzzle {
public:
    enum WindowState : LumoraEngine::i32 { Opening = 0, Completing = 1, Closing = 2, Playing = 3, Closed = 4 };

    static constexpr const char* kSceneFile = "data\\extras_puzzle\\ho_puzzle.xml";
    static constexpr const char* kConfigFile = "data\\extras_puzzle\\config.xml";
    static constexpr const char* kLayoutFolder = "data\\extras_puzzle\\layouts\\";
    static constexpr const char* kPackFolder = "extras_puzzle/";
    static constexpr const char* kPictureName = "ce_01";
    static constexpr const char* kCompleteFunction = "ON_PUZZLE_COMPLETE";

    // A missing layer, a layer of the wrong kind and any file error of the configuration, the layout,
    // the sprites or the pieces are fatal.
    Puzzle(GameTools::DataKeeper* keeper, GUITools::GUITextTool* texts, GameTools::GameSoundManager* sounds,
           LumoraEngine::GUIWindow* parent);
    Puzzle(const Puzzle&) = delete;
    Puzzle& operator=(const Puzzle&) = delete;
    ~Puzzle();

    void Update(bool paused);
    void AddPieces(const CollectedPiecesSet& set);
    void SaveState(State& state) const;
    // Only a saved state is taken.
    void LoadState(const State& state);
    // The picture jumps in front of the pieces at alpha 0.4 and fades in; runs the scene's
    // "ON_PUZZLE_COMPLETE".
    void Complete();
    // Completed and the instruction button clicked this frame.
    bool IsSaveWallpaperClicked() const;

    LumoraEngine::i32 GetWindowState() const { return m_windowState; }
    const std::string& GetCursorName() const { return m_cursorName; }
    bool IsCursorVisible() const { return m_cursorVisible; }
    bool IsCompleted() const { return m_completed; }
    LumoraEngine::u32 GetPiecesPerItem() const { return m_piecesPerItem; }
    SceneTools::ScenePlayer* GetScene() const { return m_scene.get(); }
    SceneTools::SceneVariableManager* GetVariables() const { return m_variables.get(); }
    PiecesManager* GetPiecesManager() const { return m_pieces.get(); }
    GameTools::Sprite2D* GetPictureSprite() const;
    GameTools::Sprite2D* GetSmoothSprite() const;
    LumoraEngine::GUIWindow* GetPanelWindow() const { return m_panel; }
    LumoraEngine::GUIWindow* GetPictureWindow() const { return m_pictureWindow; }
    LumoraEngine::GUIWindow* GetVeilWindow() const { return m_veil; }
    LumoraEngine::GUIButton* GetInstructionButton() const { return m_instructionButton; }
    LumoraEngine::GUIButton* GetCloseButton() const { return m_closeButton; }

private:
    LumoraEngine::GUIWindow* LayerWindow(const char* name) const;
    LumoraEngine::GUIButton* LayerButton(const char* name) const;

    LumoraEngine::GUIWindow* m_panel = nullptr;
    LumoraEngine::GUIWindow* m_pictureWindow = nullptr;
    LumoraEngine::GUIWindow* m_veil = nullptr;
    LumoraEngine::GUIButton* m_instructionButton = nullptr;
    LumoraEngine::GUIButton* m_closeButton = nullptr;
    LumoraEngine::i32 m_windowState = Opening;
    std::unique_ptr<SceneTools::SceneVariableManager> m_variables;
    std::unique_ptr<SceneTools::ScenePlayer> m_scene;
    std::unique_ptr<PuzzlePicture> m_picture;
    std::unique_ptr<PiecesManager> m_pieces;
    LumoraEngine::u32 m_piecesPerItem = 1;
    bool m_completed = false;
    std::string m_cursorName;
    bool m_cursorVisible = true;
};

} // namespace ExtrasPuzzle
} // namespace TheGame

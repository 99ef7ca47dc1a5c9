#pragma once

#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "game/play/puzzle/PiecesManagerBase.h"

namespace TheGame {

class CollectedPiecesSet;

namespace ExtrasPuzzle {

class PiecesManager;
class State;

// The extras screen's jigsaw window: a scene of its own with the picture, the panel of collected
// pieces, a veil, an instruction button and a close button. It fades in, plays, and either fades the
// finished picture in over the pieces or fades out when closed.
class Puzzle : public PuzzleWindow {
public:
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
    ~Puzzle() override;

    void AddPieces(const CollectedPiecesSet& set);
    void SaveState(State& state) const;
    // Only a saved state is taken.
    void LoadState(const State& state);
    // The picture jumps in front of the pieces at alpha 0.4 and fades in; runs the scene's
    // "ON_PUZZLE_COMPLETE".
    void Complete();
    // Completed and the instruction button clicked this frame.
    bool IsSaveWallpaperClicked() const;

    const std::string& GetCursorName() const { return m_cursorName; }
    bool IsCursorVisible() const { return m_cursorVisible; }
    bool IsCompleted() const { return m_completed; }
    SceneTools::SceneVariableManager* GetVariables() const { return m_ownVariables.get(); }
    PiecesManager* GetPiecesManager() const { return m_pieces.get(); }

private:
    // The close clicks, the pieces, the cursor and the buttons; completes once all is placed.
    void UpdatePlaying(LumoraEngine::f32 dt) override;
    void UpdateCompleting(LumoraEngine::f32 dt) override;
    // The veil works again and play goes on (the wallpaper can be saved).
    void OnPictureShown() override;

    std::unique_ptr<PiecesManager> m_pieces;
    std::string m_cursorName;
    bool m_cursorVisible = true;
};

} // namespace ExtrasPuzzle
} // namespace TheGame

/*
 * The extras jigsaw window. Construction loads the puzzle configuration, layout and texture pack,
 * then builds a PiecesManager from them. Each frame's playing and completing updates go through
 * that manager. Completion shows the finished picture and runs the scene's script function. Saving
 * marks the state as saved and leaves the rest to the manager.
 */
#include "game/play/extras/ExtrasPuzzle.h"

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIWindow.h"
#include "game/play/extras/ExtrasPuzzlePiecesManager.h"
#include "game/play/puzzle/PiecesManagerBase.h"
#include "game/play/puzzle/PuzzlePiece.h"
#include "game/session/ExtrasPuzzleState.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace TheGame::ExtrasPuzzle {

using namespace LumoraEngine;

Puzzle::Puzzle(GameTools::DataKeeper* keeper, GUITools::GUITextTool* texts, GameTools::GameSoundManager* sounds,
               GUIWindow* parent)
    : PuzzleWindow(kSceneFile, keeper, texts, sounds, nullptr, parent)
{
    MessageManager::Instance()->Log(L"ExtrasPuzzle");
    try {
        GameTools::TexturePack* pack = nullptr;
        // A file error from the configuration, the layout or the pack ends in a fatal log instead
        // of a thrown exception.
        const PuzzleConfig config = LoadPicture(keeper, kConfigFile, kLayoutFolder, kPackFolder, kPictureName, pack);
        m_piecesPerItem = config.piecesPerItem;
        m_pieces = std::make_unique<PiecesManager>(m_panel, m_pictureWindow, pack, config.slotCount,
                                                   config.neighbourOrder, config.radius, *m_picture->layout, sounds,
                                                   true);
    } catch (const FileError& error) {
        LogFatalText(error.GetMessage());
    }
}

Puzzle::~Puzzle()
{
    MessageManager* log = MessageManager::Instance();
    if (log != nullptr) {
        log->Log(L"~ExtrasPuzzle");
    }
    m_pieces.reset();
}

void Puzzle::OnPictureShown()
{
    m_veil->SetEnabled(true);
    m_windowState = Playing;
}

// While the finished picture fades in, the pieces keep updating with firstPieceMode set.
void Puzzle::UpdateCompleting(f32) { m_pieces->Update(true); }

void Puzzle::UpdatePlaying(f32)
{
    // Closing is requested, but the pieces and the buttons are still updated this frame.
    if (m_scene->IsClickedOnLayer(kVeilLayer) || m_closeButton->WasClicked()) {
        m_windowState = Closing;
    }
    m_pieces->Update(false);
    m_cursorName = m_pieces->GetCursorName();
    // The cursor is hidden while a piece is held, and both buttons are disabled so they cannot be
    // clicked mid-drag.
    m_cursorVisible = m_pieces->GetHeldPiece() == nullptr;
    m_instructionButton->SetEnabled(m_cursorVisible);
    m_closeButton->SetEnabled(m_cursorVisible);
    // The m_completed check keeps Complete from running again on later frames.
    if (m_pieces->IsComplete() && !m_completed) {
        Complete();
    }
}

void Puzzle::Complete()
{
    ShowFinishedPicture();
    m_scene->CallScriptFunction(kCompleteFunction);
}

void Puzzle::AddPieces(const CollectedPiecesSet& set)
{
    // Adding pieces can finish the puzzle right away, for example when a saved board lacked only
    // the new pieces.
    m_pieces->AddPieces(set);
    if (m_pieces->IsComplete()) {
        Complete();
    }
}

void Puzzle::SaveState(State& state) const
{
    // The flag is set before the manager writes its part, and LoadState takes only states that
    // have it.
    state.saved = true;
    m_pieces->SaveState(state);
}

void Puzzle::LoadState(const State& state)
{
    if (state.saved) {
        m_pieces->LoadState(state);
    }
}

// Once the puzzle is completed, the instruction button works as the save-wallpaper button.
bool Puzzle::IsSaveWallpaperClicked() const { return m_completed && m_instructionButton->WasClicked(); }

} // namespace TheGame::ExtrasPuzzle

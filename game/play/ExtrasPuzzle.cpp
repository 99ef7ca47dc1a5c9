/*
 * Runs the extras jigsaw window. The constructor starts a private scene over its own variable
 * store, looks up five layers, reads the config and builds the picture and pieces manager from the
 * texture pack. Update drives a state machine each unpaused frame: Opening fades in to Playing,
 * and Playing feeds the pieces and calls Complete once. Completing fades the picture in and the
 * smooth sprite out, then returns to Playing; Closing fades out to Closed. Save and load pass the
 * state through to the pieces manager.
 */
#include "game/play/ExtrasPuzzle.h"

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIWindow.h"
#include "game/play/ExtrasPuzzlePiecesManager.h"
#include "game/play/ExtrasPuzzleState.h"
#include "game/play/PiecesManagerBase.h"
#include "game/play/PuzzlePiece.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace TheGame::ExtrasPuzzle {

using namespace LumoraEngine;

namespace {

// Tolerance for alpha comparisons, so a fade counts as finished within 0.0001 of its goal.
constexpr f32 kDone = 0.0001f;
constexpr f32 kWindowFadeRate = 3.0f;
// At 0.2 per second, the picture climbs from the completed alpha of 0.4 to 1 in about three
// seconds.
constexpr f32 kPictureFadeRate = 0.2f;
constexpr f32 kCompletedPictureAlpha = 0.4f;
constexpr i32 kCompletedPictureDepth = 4;
constexpr const char* kVeilLayer = "nightveil";

} // namespace

Puzzle::Puzzle(GameTools::DataKeeper* keeper, GUITools::GUITextTool* texts, GameTools::GameSoundManager* sounds,
               GUIWindow* parent)
{
    MessageManager::Instance()->Log(L"ExtrasPuzzle");
    m_variables = std::make_unique<SceneTools::SceneVariableManager>();
    m_scene = std::make_unique<SceneTools::ScenePlayer>(kSceneFile, keeper, parent, texts, sounds, m_variables.get(),
                                                        nullptr, nullptr, false, false);
    m_scene->Start();

    m_panel = LayerWindow("parent_panel");
    m_pictureWindow = LayerWindow("parent_image");
    m_veil = LayerWindow(kVeilLayer);
    m_instructionButton = LayerButton("button_instruction");
    m_closeButton = LayerButton("close_button");

    try {
        const PuzzleConfig config = PuzzleConfig::Read(kConfigFile);
        m_piecesPerItem = config.piecesPerItem;
        const std::string packName = std::string(kPackFolder) + kPictureName;
        // With a null keeper, a null pack is passed on to both the picture and the pieces manager.
        GameTools::TexturePack* pack = keeper != nullptr ? keeper->GetTexturePack(packName) : nullptr;
        m_picture = std::make_unique<PuzzlePicture>(PuzzlePicture::Create(
            std::string(kLayoutFolder) + kPictureName + ".xml", pack, packName, m_pictureWindow));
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
    // The scene is stopped, then freed before its variable store, which it was given only as a raw
    // pointer.
    m_scene->Stop();
    m_scene.reset();
    m_variables.reset();
    m_pieces.reset();
    m_picture.reset();
}

GUIWindow* Puzzle::LayerWindow(const char* name) const { return PuzzleLayerWindow(*m_scene, kSceneFile, name); }

GUIButton* Puzzle::LayerButton(const char* name) const { return PuzzleLayerButton(*m_scene, kSceneFile, name); }

GameTools::Sprite2D* Puzzle::GetPictureSprite() const { return m_picture->image.get(); }

GameTools::Sprite2D* Puzzle::GetSmoothSprite() const { return m_picture->smooth.get(); }

void Puzzle::Update(bool paused)
{
    // While paused, the scene is disabled and nothing else runs, so fades and window state stay
    // frozen.
    m_scene->SetEnabled(!paused);
    if (paused) {
        return;
    }
    m_scene->Update();
    GUIWindow* window = m_scene->GetWindow();
    const f32 dt = PuzzleFrameTime();
    switch (m_windowState) {
    case Opening:
        if (FadePuzzleWindow(*window, true, kWindowFadeRate)) {
            m_windowState = Playing;
        }
        break;
    case Completing: {
        GameTools::Sprite2D* picture = m_picture->image.get();
        // The picture fades in until it is within kDone of 1; then the veil comes back and the
        // state returns to Playing, while the pieces keep updating with true.
        if (1.0f - picture->GetAlpha() > kDone) {
            picture->ChangeAlpha(kPictureFadeRate * dt);
        } else {
            m_veil->SetEnabled(true);
            m_windowState = Playing;
        }
        if (m_picture->smooth->GetAlpha() > kDone) {
            // At one unit per second, a fully opaque smooth sprite is gone in about a second, well
            // before the picture's three.
            m_picture->smooth->ChangeAlpha(-dt);
        }
        m_pieces->Update(true);
        break;
    }
    case Closing:
        if (FadePuzzleWindow(*window, false, kWindowFadeRate)) {
            m_windowState = Closed;
        }
        break;
    case Playing:
        // A click on the veil layer or the close button starts closing; the pieces still get this
        // frame's update.
        if (m_scene->IsClickedOnLayer(kVeilLayer) || m_closeButton->WasClicked()) {
            m_windowState = Closing;
        }
        m_pieces->Update(false);
        m_cursorName = m_pieces->GetCursorName();
        // While a piece is held, the cursor is hidden and both buttons are disabled, so neither
        // button works mid-drag.
        m_cursorVisible = m_pieces->GetHeldPiece() == nullptr;
        m_instructionButton->SetEnabled(m_cursorVisible);
        m_closeButton->SetEnabled(m_cursorVisible);
        // m_completed makes Complete run once here, even though IsComplete stays true on later
        // frames.
        if (m_pieces->IsComplete() && !m_completed) {
            Complete();
        }
        break;
    default:
        break;
    }
}

void Puzzle::Complete()
{
    GameTools::Sprite2D* picture = m_picture->image.get();
    picture->SetDepth(kCompletedPictureDepth);
    picture->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    picture->SetAlpha(kCompletedPictureAlpha);
    // The veil is hidden while the picture fades in, so it cannot be clicked until Completing ends
    // and enables it again.
    m_veil->SetEnabled(false);
    m_completed = true;
    m_scene->CallScriptFunction(kCompleteFunction);
    m_windowState = Completing;
}

void Puzzle::AddPieces(const CollectedPiecesSet& set)
{
    // Added pieces can finish the puzzle at once, without waiting for the next Update.
    m_pieces->AddPieces(set);
    if (m_pieces->IsComplete()) {
        Complete();
    }
}

void Puzzle::SaveState(State& state) const
{
    // The flag tells LoadState to accept this record; the pieces manager writes everything else.
    state.saved = true;
    m_pieces->SaveState(state);
}

void Puzzle::LoadState(const State& state)
{
    if (state.saved) {
        m_pieces->LoadState(state);
    }
}

// True only in a frame in which the button reports a click, and only after completion.
bool Puzzle::IsSaveWallpaperClicked() const { return m_completed && m_instructionButton->WasClicked(); }

} // namespace TheGame::ExtrasPuzzle

#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "gametools/xml/XMLNode.h"

namespace LumoraEngine {
class GUIButton;
class GUIWindow;
} // namespace LumoraEngine

namespace SceneTools {
class ScenePlayer;
class SceneVariableManager;
} // namespace SceneTools

namespace GameTools {
class DataKeeper;
class GameSoundManager;
class Sprite2D;
class TexturePack;
} // namespace GameTools

namespace GUITools {
class GUITextTool;
}

namespace TheGame {

class PuzzlePiece;

// A jigsaw's "config.xml": root children "panel" ("size"), "neighbors" ("order"), "radius" ("value")
// and "pieces_for_item" ("value"); an absent attribute keeps its default.
struct PuzzleConfig {
    // The panel's slots divide its height, so 0 is refused; so is a count no panel could show.
    static constexpr LumoraEngine::u32 kMaxSlots = 1024;

    LumoraEngine::u32 slotCount = 0;
    LumoraEngine::u32 neighbourOrder = 0;
    LumoraEngine::f32 radius = 0.0f;
    LumoraEngine::u32 piecesPerItem = 1;

    // An unreadable file raises FileError; a missing child or a bad slot count is fatal.
    static PuzzleConfig Read(const std::string& path);
};

// A jigsaw's layout file and picture: the root's "background_color" and "smooth_color" and one child
// element per piece; the pack's frames "image" (depth 1) and "smooth" (depth 3) under the picture
// window.
struct PuzzlePicture {
    std::unique_ptr<GameTools::XMLNode<char>> layout;
    std::unique_ptr<GameTools::Sprite2D> image;
    std::unique_ptr<GameTools::Sprite2D> smooth;

    PuzzlePicture();
    PuzzlePicture(PuzzlePicture&&) noexcept;
    PuzzlePicture& operator=(PuzzlePicture&&) noexcept;
    ~PuzzlePicture();

    // Reads the layout (FileError passes through) and makes the two sprites. A pack without one of
    // the frames the layout needs is fatal, naming the pack and the frame.
    static PuzzlePicture Create(const std::string& layoutPath, GameTools::TexturePack* pack,
                                const std::string& packName, LumoraEngine::GUIWindow* pictureWindow);
};

// The number of pieces a layout root gives: its child elements.
LumoraEngine::u32 CountLayoutPieces(const GameTools::XMLNode<char>& layoutRoot);

// The window of a layer of a jigsaw's scene; a missing layer, or one without a sprite, is fatal,
// naming the scene file and the layer.
LumoraEngine::GUIWindow* PuzzleLayerWindow(const SceneTools::ScenePlayer& scene, const char* sceneFile,
                                           const char* name);
// The same for a button layer; a layer of another kind is fatal too.
LumoraEngine::GUIButton* PuzzleLayerButton(const SceneTools::ScenePlayer& scene, const char* sceneFile,
                                           const char* name);
// One frame of a jigsaw window's opening (in) or closing fade at rate per second; true, without a
// step, once the alpha is within 0.0001 of its end.
bool FadePuzzleWindow(LumoraEngine::GUIWindow& window, bool in, LumoraEngine::f32 rate);
// The engine's frame time, 0 without timers.
LumoraEngine::f32 PuzzleFrameTime();

// Dealing, dragging and placing jigsaw pieces over a panel of slots beside the picture: the part the
// extras puzzle and the hidden-object jigsaw share. The slots form one column over the panel,
// expressed in the picture window's coordinates. The dealing order lists piece numbers in the order
// they go onto the panel; a slot entry is an index into it; dealt counts the entries handed out.
class PiecesManagerBase {
public:
    static constexpr const char* kPickSound = "sounds/mini_games/ho_puzzle/pick";
    static constexpr const char* kApplySound = "sounds/mini_games/ho_puzzle/apply";

    PiecesManagerBase(LumoraEngine::GUIWindow* panelWindow, LumoraEngine::GUIWindow* pictureWindow,
                      GameTools::TexturePack* pack, LumoraEngine::u32 slotCount, LumoraEngine::u32 neighbourOrder,
                      LumoraEngine::f32 radius, const GameTools::XMLNode<char>& layoutRoot,
                      GameTools::GameSoundManager* sounds);
    PiecesManagerBase(const PiecesManagerBase&) = delete;
    PiecesManagerBase& operator=(const PiecesManagerBase&) = delete;
    ~PiecesManagerBase();

    // Deals the next entry of the dealing order into a slot: the next free one, or a filled one whose
    // piece has gone. Any other slot is logged and changes nothing.
    void SetPieceOnPanel(LumoraEngine::u32 slot);

    std::string GetCursorName() const { return m_cursorName; }
    PuzzlePiece* GetHeldPiece() const { return m_held; }
    PuzzlePiece* GetPiece(LumoraEngine::u32 number) const;
    LumoraEngine::u32 GetPieceCount() const { return m_pieceCount; }
    LumoraEngine::u32 GetSlotCount() const { return m_slotCount; }
    LumoraEngine::u32 GetNeighbourOrder() const { return m_neighbourOrder; }
    LumoraEngine::f32 GetRadius() const { return m_radius; }
    const std::vector<PuzzlePiece*>& GetPanelPieces() const { return m_panelPieces; }
    const std::vector<LumoraEngine::Vector2>& GetSlotCentres() const { return m_slotCentres; }
    const std::vector<LumoraEngine::u32>& GetDealingOrder() const { return m_dealingOrder; }
    const std::vector<LumoraEngine::u32>& GetSlotEntries() const { return m_slotEntries; }
    LumoraEngine::i32 GetDealt() const { return m_dealt; }
    size_t GetAnimatingCount() const { return m_animating.size(); }

protected:
    // The frame's steps: animations, the held piece following the cursor, a click (drop or pick up),
    // the cursor name. In first-piece mode only piece 0 can be taken up, while it is away from home.
    // Answers the number of the piece placed this frame, or -1.
    LumoraEngine::i32 UpdateBoard(bool firstPieceMode);
    // Deals into the free slots while entries are left to deal.
    void FillFreeSlots();
    // The slot's piece has left it: the next entry of the dealing order fills it, or, with nothing left
    // to deal, the slot closes and the pieces below it slide up (speed 4).
    void RefillOrCloseSlot(LumoraEngine::u32 slot);
    // Shows every filled slot's piece on the panel and every placed piece at home (after a load or a
    // deal).
    void ShowPieces(const std::vector<LumoraEngine::u32>& placed);
    // True when a stored state fits this board; logged otherwise.
    bool CheckState(const std::vector<LumoraEngine::u32>& dealingOrder, const std::vector<LumoraEngine::u32>& slotEntries,
                    const std::vector<LumoraEngine::u32>& placed, LumoraEngine::i32 dealt) const;
    void Animate(PuzzlePiece* piece) { m_animating.push_back(piece); }

    GameTools::GameSoundManager* m_sounds = nullptr;
    std::vector<std::unique_ptr<PuzzlePiece>> m_pieces;
    // Pieces whose animation runs; a piece may be listed more than once (each entry steps it).
    std::list<PuzzlePiece*> m_animating;
    PuzzlePiece* m_held = nullptr;
    std::vector<PuzzlePiece*> m_panelPieces;
    std::vector<LumoraEngine::Vector2> m_slotCentres;
    std::vector<LumoraEngine::u32> m_dealingOrder;
    std::vector<LumoraEngine::u32> m_slotEntries;
    LumoraEngine::i32 m_dealt = 0;
    LumoraEngine::u32 m_slotCount = 0;
    LumoraEngine::u32 m_neighbourOrder = 0;
    LumoraEngine::u32 m_pieceCount = 0;
    LumoraEngine::f32 m_radius = 0.0f;
    std::string m_cursorName = "default";

private:
    void Drop();
    void PickUp(bool firstPieceMode);
    void PlaySound(const char* name) const;
    LumoraEngine::i32 m_placedNow = -1;
};

// The window a jigsaw plays in, shared by the extras puzzle and the hidden-object jigsaw: a scene of
// its own with the picture, the panel of pieces ("parent_panel"), the picture's window
// ("parent_image"), a veil, an instruction button and a close button. It fades in (Opening), plays,
// fades the finished picture in over the pieces (Completing) and fades out when closed (Closing).
class PuzzleWindow {
public:
    enum WindowState : LumoraEngine::i32 { Opening = 0, Completing = 1, Closing = 2, Playing = 3, Closed = 4 };

    static constexpr const char* kVeilLayer = "nightveil";
    static constexpr const char* kCloseLayer = "close_button";

    PuzzleWindow(const PuzzleWindow&) = delete;
    PuzzleWindow& operator=(const PuzzleWindow&) = delete;

    // One frame: nothing but the scene's disabling while paused; else the scene, then the step of the
    // window state.
    void Update(bool paused);

    LumoraEngine::i32 GetWindowState() const { return m_windowState; }
    LumoraEngine::u32 GetPiecesPerItem() const { return m_piecesPerItem; }
    SceneTools::ScenePlayer* GetScene() const { return m_scene.get(); }
    GameTools::Sprite2D* GetPictureSprite() const;
    GameTools::Sprite2D* GetSmoothSprite() const;
    LumoraEngine::GUIWindow* GetPanelWindow() const { return m_panel; }
    LumoraEngine::GUIWindow* GetPictureWindow() const { return m_pictureWindow; }
    LumoraEngine::GUIWindow* GetVeilWindow() const { return m_veil; }
    LumoraEngine::GUIButton* GetInstructionButton() const { return m_instructionButton; }
    LumoraEngine::GUIButton* GetCloseButton() const { return m_closeButton; }

protected:
    // Makes and starts the scene over the variables (a manager of its own when none is given) and
    // finds its layers; a missing layer, or one of the wrong kind, is fatal.
    PuzzleWindow(const char* sceneFile, GameTools::DataKeeper* keeper, GUITools::GUITextTool* texts,
                 GameTools::GameSoundManager* sounds, SceneTools::SceneVariableManager* variables,
                 LumoraEngine::GUIWindow* parent);
    // The derived class's pieces have gone by then; the picture goes, then the scene stops.
    virtual ~PuzzleWindow();

    // Reads the configuration and the picture: the layout layoutFolder + name + ".xml" over the pack
    // packFolder + name, answered in pack. FileError passes through.
    PuzzleConfig LoadPicture(GameTools::DataKeeper* keeper, const char* configFile, const std::string& layoutFolder,
                             const std::string& packFolder, const std::string& name, GameTools::TexturePack*& pack);
    LumoraEngine::GUIWindow* LayerWindow(const char* name) const;
    LumoraEngine::GUIButton* LayerButton(const char* name) const;
    // The picture steps in front of the pieces at alpha 0.4 and fades in from there; the veil stops.
    void ShowFinishedPicture();

    // A frame while Playing.
    virtual void UpdatePlaying(LumoraEngine::f32 dt) = 0;
    // A frame while Completing, after the picture's step.
    virtual void UpdateCompleting(LumoraEngine::f32 dt) = 0;
    // The finished picture has fully faded in.
    virtual void OnPictureShown() = 0;

    const char* m_sceneFile = nullptr;
    LumoraEngine::GUIWindow* m_panel = nullptr;
    LumoraEngine::GUIWindow* m_pictureWindow = nullptr;
    LumoraEngine::GUIWindow* m_veil = nullptr;
    LumoraEngine::GUIButton* m_instructionButton = nullptr;
    LumoraEngine::GUIButton* m_closeButton = nullptr;
    LumoraEngine::i32 m_windowState = Opening;
    std::unique_ptr<SceneTools::SceneVariableManager> m_ownVariables;
    std::unique_ptr<SceneTools::ScenePlayer> m_scene;
    std::unique_ptr<PuzzlePicture> m_picture;
    LumoraEngine::u32 m_piecesPerItem = 1;
    bool m_completed = false;
};

} // namespace TheGame

/*
 * Builds the jigsaw from files and runs its board and window. PuzzleConfig::Read and
 * PuzzlePicture::Create load the XML configuration, the layout and the texture frames, and stop
 * with a fatal log when a required part is absent. PiecesManagerBase deals pieces into panel slots
 * in m_dealingOrder, from m_dealt onward. It keeps m_slotEntries (dealing-order positions per
 * slot) and m_panelPieces (the pieces per slot) in step, and each frame UpdateBoard animates,
 * picks up, drops and places pieces. PuzzleWindow starts the scene, finds its layers and fades the
 * window through opening, playing, completing and closing.
 */
#include "game/play/puzzle/PiecesManagerBase.h"

#include <algorithm>
#include <set>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/core/ValueText.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Controls.h"
#include "game/play/puzzle/PuzzlePiece.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gametools/Sprite2D.h"
#include "gametools/TexturePack.h"
#include "gametools/xml/XMLParser.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace {

// Speed for dealing pieces into slots; kReturnSpeed is used for pieces sliding back or closing
// ranks.
constexpr f32 kDealSpeed = 100.0f;
constexpr f32 kReturnSpeed = 4.0f;
constexpr f32 kFadeSpeed = 3.0f;
// Piece depths: resting 2, the tutorial's first piece 6, returning 20, held 21. The picture
// sprites use 1, 3 and 4.
constexpr i32 kRestingDepth = 2;
constexpr i32 kFirstPieceDepth = 6;
constexpr i32 kReturningDepth = 20;
constexpr i32 kHeldDepth = 21;
// Logged as it stands whenever SetPieceOnPanel refuses a deal.
constexpr const char* kDealFailure = "PiecesManager::SetPieceOnPanel( uint32 _index ) :(";

// The parser hands back a raw root, which is owned here from then on. A file that yields no root
// throws FileError instead of returning null.
std::unique_ptr<XMLNode<char>> LoadXml(const std::string& path)
{
    XMLNode<char>* root = nullptr;
    GameTools::XMLParser().LoadFile(path, root);
    if (root == nullptr) {
        throw FileError(L"File '" + StringToWide(path) + L"' holds no XML element");
    }
    return std::unique_ptr<XMLNode<char>>(root);
}

void RequireSlotCount(u32 slots, const std::string& where)
{
    // Zero is refused first because the constructor divides the panel height by the slot count.
    if (slots == 0 || slots > PuzzleConfig::kMaxSlots) {
        LogFatalText(L"Puzzle configuration '" + StringToWide(where) + L"': \"panel\" \"size\" " +
                     StringToWide(std::to_string(slots)) + L" is not a slot count from 1 to " +
                     StringToWide(std::to_string(PuzzleConfig::kMaxSlots)));
    }
}

// Up to four numbers of the attribute over (0, 0, 0, 0); the colour unchanged without the attribute.
void ReadColour(const XMLNode<char>& root, const char* name, Color& colour)
{
    const char* text = root.GetAttribute(name);
    if (text == nullptr) {
        return;
    }
    f32 values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ParseFloats(text, values, 4);
    colour = Color(values[0], values[1], values[2], values[3]);
}

} // namespace

PuzzleConfig PuzzleConfig::Read(const std::string& path)
{
    const std::unique_ptr<XMLNode<char>> root = LoadXml(path);
    const XMLNode<char>* children[4] = {};
    const char* names[4] = {"panel", "neighbors", "radius", "pieces_for_item"};
    // All four elements are required; each missing one is logged as fatal by name.
    for (int i = 0; i < 4; ++i) {
        children[i] = root->GetChildByName(names[i]);
        if (children[i] == nullptr) {
            LogFatalText(L"Puzzle configuration '" + StringToWide(path) + L"' has no \"" + StringToWide(names[i]) +
                         L"\" element");
        }
    }
    PuzzleConfig config;
    children[0]->GetAttribute("size", config.slotCount);
    children[1]->GetAttribute("order", config.neighbourOrder);
    children[2]->GetAttribute("value", config.radius);
    children[3]->GetAttribute("value", config.piecesPerItem);
    // Checked after reading, so the message names the configuration file.
    RequireSlotCount(config.slotCount, path);
    return config;
}

PuzzlePicture::PuzzlePicture() = default;
PuzzlePicture::PuzzlePicture(PuzzlePicture&&) noexcept = default;
PuzzlePicture& PuzzlePicture::operator=(PuzzlePicture&&) noexcept = default;
PuzzlePicture::~PuzzlePicture()
{
    smooth.reset();
    image.reset();
}

PuzzlePicture PuzzlePicture::Create(const std::string& layoutPath, GameTools::TexturePack* pack,
                                    const std::string& packName, GUIWindow* pictureWindow)
{
    PuzzlePicture picture;
    picture.layout = LoadXml(layoutPath);
    std::vector<std::string> frames = {"image", "smooth"};
    // The layout's piece count sets the frame names. Three pieces require image, smooth, piece_0,
    // piece_1 and piece_2.
    const u32 pieces = CountLayoutPieces(*picture.layout);
    for (u32 i = 0; i < pieces; ++i) {
        frames.push_back("piece_" + std::to_string(i));
    }
    for (const std::string& frame : frames) {
        // A null pack fails on the first frame, so every frame is checked before any sprite is
        // made.
        if (pack == nullptr || !pack->HasLayer(frame)) {
            LogFatalText(L"Puzzle texture pack '" + StringToWide(packName) + L"' has no frame '" +
                         StringToWide(frame) + L"'");
        }
    }
    Color colour(0.0f, 0.0f, 0.0f, 0.0f);
    ReadColour(*picture.layout, "background_color", colour);
    picture.image = std::make_unique<GameTools::Sprite2D>(pack, "image");
    picture.image->SetParentWindow(pictureWindow);
    picture.image->SetColor(colour);
    picture.image->SetDepth(1);
    // The same colour object is reused, so without smooth_color the smooth sprite takes the
    // background colour.
    ReadColour(*picture.layout, "smooth_color", colour);
    picture.smooth = std::make_unique<GameTools::Sprite2D>(pack, "smooth");
    picture.smooth->SetParentWindow(pictureWindow);
    picture.smooth->SetColor(colour);
    picture.smooth->SetDepth(3);
    return picture;
}

u32 CountLayoutPieces(const XMLNode<char>& layoutRoot)
{
    u32 count = 0;
    for (int i = 0; i < layoutRoot.GetChildCount(); ++i) {
        // Only named children count. The board constructor uses the same count, so piece numbers
        // run 0..count-1.
        count += layoutRoot.GetChild(i)->GetName().empty() ? 0 : 1;
    }
    return count;
}

GUIWindow* PuzzleLayerWindow(const SceneTools::ScenePlayer& scene, const char* sceneFile, const char* name)
{
    SceneTools::SceneLayer* layer = scene.FindLayer(name);
    // A layer without a window is refused the same way as a missing layer.
    if (layer == nullptr || layer->GetWindow() == nullptr) {
        LogFatalText(L"Puzzle scene '" + StringToWide(sceneFile) + L"' has no layer '" + StringToWide(name) + L"'");
    }
    return layer->GetWindow();
}

GUIButton* PuzzleLayerButton(const SceneTools::ScenePlayer& scene, const char* sceneFile, const char* name)
{
    // A layer that is not a GUIButton yields null from the cast and is logged as fatal.
    GUIButton* button = dynamic_cast<GUIButton*>(PuzzleLayerWindow(scene, sceneFile, name));
    if (button == nullptr) {
        LogFatalText(L"Puzzle scene '" + StringToWide(sceneFile) + L"': layer '" + StringToWide(name) +
                     L"' is not a button");
    }
    return button;
}

bool FadePuzzleWindow(GUIWindow& window, bool in, f32 rate)
{
    constexpr f32 kDone = 0.0001f;
    // Distance still to go. The fade counts as done within 0.0001 of 1 when fading in, or of 0
    // when fading out.
    const f32 left = in ? 1.0f - window.GetAlpha() : window.GetAlpha();
    if (left <= kDone) {
        return true;
    }
    // Steps by rate times frame time. At rate 3 and 0.016 s frames that is 0.048 per frame, about
    // 21 frames from 0 to 1.
    window.ChangeAlpha((in ? rate : -rate) * PuzzleFrameTime());
    return false;
}

f32 PuzzleFrameTime()
{
    const TimerManager* timers = TimerManager::Instance();
    // Without a timer manager the frame time is 0, so fades and animations stand still instead of
    // jumping.
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

// ---------------------------------------------------------------------------------------------

PiecesManagerBase::PiecesManagerBase(GUIWindow* panelWindow, GUIWindow* pictureWindow, GameTools::TexturePack* pack,
                                     u32 slotCount, u32 neighbourOrder, f32 radius,
                                     const XMLNode<char>& layoutRoot, GameTools::GameSoundManager* sounds)
    : m_sounds(sounds), m_slotCount(slotCount), m_neighbourOrder(neighbourOrder),
      m_pieceCount(CountLayoutPieces(layoutRoot)), m_radius(radius)
{
    RequireSlotCount(slotCount, "panel");
    // Slot centres are placed in picture-window coordinates, the pieces' parent, so the panel's
    // offset from the picture is subtracted.
    const Vector2 offset = pictureWindow->GetPosition() - panelWindow->GetPosition();
    // Each slot is a full-width band of the panel. A 100x400 panel with 4 slots gives 100x100
    // cells.
    const Vector2 cell(panelWindow->GetSize().x, panelWindow->GetSize().y / static_cast<f32>(slotCount));
    m_slotCentres.reserve(slotCount);
    for (u32 m = 0; m < slotCount; ++m) {
        // With the panel at (800, 100) and the picture at (100, 100), the offset is (-700, 0). The
        // centres are then (750, 50), (750, 150), (750, 250) and (750, 350).
        m_slotCentres.emplace_back(cell.x / 2.0f - offset.x,
                                   static_cast<f32>(m) * cell.y + cell.y / 2.0f - offset.y);
    }
    m_pieces.reserve(m_pieceCount);
    for (u32 i = 0; i < m_pieceCount; ++i) {
        // Piece i is made for layout index i, so m_pieces is indexed by piece number.
        m_pieces.push_back(std::make_unique<PuzzlePiece>(pictureWindow, pack, i, cell));
        m_pieces.back()->SetDepth(kRestingDepth);
    }
}

PiecesManagerBase::~PiecesManagerBase() = default;

PuzzlePiece* PiecesManagerBase::GetPiece(u32 number) const
{
    // Answers null for a number past the layout's pieces.
    return number < m_pieces.size() ? m_pieces[number].get() : nullptr;
}

void PiecesManagerBase::SetPieceOnPanel(u32 slot)
{
    // After a load the slot entries lead; the panel's pieces follow them.
    if (m_panelPieces.size() != m_slotEntries.size()) {
        m_panelPieces.clear();
        for (u32 entry : m_slotEntries) {
            m_panelPieces.push_back(m_pieces[m_dealingOrder[entry]].get());
        }
    }
    const u32 filled = static_cast<u32>(m_slotEntries.size());
    const bool dealable = m_dealt >= 0 && static_cast<size_t>(m_dealt) < m_dealingOrder.size() &&
                          m_dealingOrder[static_cast<size_t>(m_dealt)] < m_pieceCount;
    // slot may replace an existing slot or equal filled to append one. It must be below the slot
    // count, and a piece must remain to deal; otherwise the deal is logged and nothing changes.
    if (slot > filled || slot >= m_slotCount || !dealable) {
        MessageManager::Instance()->Log(StringToWide(kDealFailure));
        return;
    }
    PuzzlePiece* piece = m_pieces[m_dealingOrder[static_cast<size_t>(m_dealt)]].get();
    piece->SetPanelMode(true);
    Animate(piece);
    piece->SetAlphaTarget(1.0f, kFadeSpeed);
    piece->MoveTo(m_slotCentres[slot], kDealSpeed);
    // With 3 filled slots, slot 1 replaces that slot's piece and entry, while slot 3 appends a new
    // one.
    if (slot < filled) {
        m_panelPieces[slot] = piece;
        m_slotEntries[slot] = static_cast<u32>(m_dealt);
    } else {
        m_panelPieces.push_back(piece);
        m_slotEntries.push_back(static_cast<u32>(m_dealt));
    }
    // Advances only after a deal, so m_dealt is always the position of the next piece to deal.
    ++m_dealt;
}

void PiecesManagerBase::FillFreeSlots()
{
    // Free slots are slots minus filled ones, clamped at zero. With 5 slots, 2 filled and 2 pieces
    // left, the loop runs 3 times and deals 2.
    const u32 free = m_slotCount - static_cast<u32>(std::min<size_t>(m_slotEntries.size(), m_slotCount));
    for (u32 i = 0; i < free; ++i) {
        if (static_cast<size_t>(m_dealt) < m_dealingOrder.size()) {
            // Always appends at the end, the next unused slot index.
            SetPieceOnPanel(static_cast<u32>(m_slotEntries.size()));
        }
    }
}

void PiecesManagerBase::ShowPieces(const std::vector<u32>& placed)
{
    // Rebuilds the slot list from the entries, so panel pieces sit in their stored slots.
    m_panelPieces.resize(m_slotEntries.size());
    for (size_t i = 0; i < m_slotEntries.size(); ++i) {
        PuzzlePiece* piece = m_pieces[m_dealingOrder[m_slotEntries[i]]].get();
        piece->MoveTo(m_slotCentres[i], kDealSpeed);
        m_panelPieces[i] = piece;
        piece->SetPanelMode(true);
        piece->SetAlphaTarget(1.0f, kFadeSpeed);
        Animate(piece);
    }
    for (u32 number : placed) {
        PuzzlePiece* piece = m_pieces[number].get();
        // Placed pieces jump straight home and only fade in; panel pieces slide to their slots.
        piece->PlaceHome();
        piece->SetPanelMode(false);
        piece->SetAlphaTarget(1.0f, kFadeSpeed);
        Animate(piece);
    }
}

bool PiecesManagerBase::CheckState(const std::vector<u32>& dealingOrder, const std::vector<u32>& slotEntries,
                                   const std::vector<u32>& placed, i32 dealt) const
{
    const char* fault = nullptr;
    std::set<u32> seen;
    // The checks run in order, and only the first fault found is logged.
    if (dealt < 0 || static_cast<size_t>(dealt) > dealingOrder.size()) {
        fault = "the dealt count is outside the dealing order";
    } else if (slotEntries.size() > m_slotCount) {
        fault = "more filled slots than the panel has";
    } else if (std::any_of(dealingOrder.begin(), dealingOrder.end(), [&](u32 n) { return n >= m_pieceCount; })) {
        fault = "a dealt piece number is not a piece of the layout";
    } else if (std::any_of(slotEntries.begin(), slotEntries.end(), [&](u32 e) { return e >= dealingOrder.size(); })) {
        fault = "a slot entry lies past the dealing order";
    } else if (std::any_of(placed.begin(), placed.end(), [&](u32 n) { return n >= m_pieceCount || !seen.insert(n).second; })) {
        fault = "a placed piece number is out of range or repeated";
    }
    if (fault != nullptr) {
        MessageManager::Instance()->LogWarning(L"Puzzle state dropped: " + StringToWide(fault));
        return false;
    }
    return true;
}

i32 PiecesManagerBase::UpdateBoard(bool firstPieceMode)
{
    // Reset before anything else, so the answer reflects only a drop made this frame.
    m_placedNow = -1;
    for (auto it = m_animating.begin(); it != m_animating.end();) {
        PuzzlePiece* piece = *it;
        // A piece leaves the animation list once its Update reports it finished. A placed piece
        // also returns to the resting depth then.
        if (piece->Update()) {
            if (piece->IsPlaced()) {
                piece->SetDepth(kRestingDepth);
            }
            it = m_animating.erase(it);
        } else {
            ++it;
        }
    }
    if (m_held != nullptr) {
        // The held piece follows the position of cursor 0 each frame.
        m_held->FollowCursor(GUIManager::Instance()->GetCursorPosition(0));
    }
    const Controls* controls = Controls::Instance();
    // One press of MOUSE1 either drops the held piece or tries to pick one up, never both in one
    // frame.
    if (controls != nullptr && controls->IsKeyPressed("MOUSE1")) {
        if (m_held != nullptr) {
            Drop();
        } else {
            PickUp(firstPieceMode);
        }
    }
    // The cursor shows "finger" only while a panel piece is hovered.
    const bool overPanel = std::any_of(m_panelPieces.begin(), m_panelPieces.end(),
                                       [](const PuzzlePiece* piece) { return piece->IsHovered(); });
    m_cursorName = overPanel ? "finger" : "default";
    return m_placedNow;
}

void PiecesManagerBase::Drop()
{
    PuzzlePiece* piece = m_held;
    m_held = nullptr;
    const auto found = std::find(m_panelPieces.begin(), m_panelPieces.end(), piece);
    // A held piece that is on no slot is sent home unconditionally.
    if (found == m_panelPieces.end()) {
        // Only a piece taken off the picture is held without a slot: it goes back home.
        Animate(piece);
        piece->PlaceHome();
        return;
    }
    const size_t s = static_cast<size_t>(found - m_panelPieces.begin());
    // Outside m_radius of home, the piece goes back to its slot at the slower return speed, above
    // the resting pieces.
    if (!piece->IsNearHome(m_radius)) {
        piece->SetPanelMode(true);
        piece->SetDepth(kReturningDepth);
        Animate(piece);
        piece->MoveTo(m_slotCentres[s], kReturnSpeed);
        return;
    }
    Animate(piece);
    piece->PlaceHome();
    PlaySound(kApplySound);
    // Taken from the slot entry before the slot is refilled or closed, which overwrites or erases
    // that entry.
    m_placedNow = static_cast<i32>(m_dealingOrder[m_slotEntries[s]]);
    RefillOrCloseSlot(static_cast<u32>(s));
}

void PiecesManagerBase::RefillOrCloseSlot(u32 slot)
{
    // A slot index past the filled slots is ignored.
    if (slot >= m_slotEntries.size()) {
        return;
    }
    if (static_cast<size_t>(m_dealt) < m_dealingOrder.size()) {
        SetPieceOnPanel(slot);
        return;
    }
    // With no pieces left to deal, the slot is removed and later pieces move up one. Closing slot
    // 1 of 4 sends the pieces from slots 2 and 3 to centres 1 and 2.
    m_panelPieces.erase(m_panelPieces.begin() + static_cast<std::ptrdiff_t>(slot));
    m_slotEntries.erase(m_slotEntries.begin() + static_cast<std::ptrdiff_t>(slot));
    for (size_t i = slot; i < m_panelPieces.size(); ++i) {
        Animate(m_panelPieces[i]);
        m_panelPieces[i]->MoveTo(m_slotCentres[i], kReturnSpeed);
    }
}

void PiecesManagerBase::PickUp(bool firstPieceMode)
{
    // In first-piece mode only piece 0 can be taken, only while hovered and not already within
    // m_radius of home.
    if (firstPieceMode) {
        PuzzlePiece* first = GetPiece(0);
        if (first != nullptr && first->IsHovered() && !first->IsNearHome(m_radius)) {
            m_held = first;
            first->SetPanelMode(false);
            first->SetDepth(kFirstPieceDepth);
            PlaySound(kPickSound);
        }
        return;
    }
    // Searches from the last slot back, so where hovered pieces overlap, the one in the later slot
    // is taken.
    for (auto it = m_panelPieces.rbegin(); it != m_panelPieces.rend(); ++it) {
        if ((*it)->IsHovered()) {
            m_held = *it;
            m_held->SetPanelMode(false);
            m_held->SetDepth(kHeldDepth);
            PlaySound(kPickSound);
            return;
        }
    }
}

void PiecesManagerBase::PlaySound(const char* name) const
{
    // Without a sound manager, sounds are skipped silently.
    if (m_sounds != nullptr) {
        m_sounds->PlaySound(name, false);
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr f32 kWindowDone = 0.0001f;
constexpr f32 kWindowFadeRate = 3.0f;
constexpr f32 kPictureFadeRate = 0.2f;
constexpr f32 kSmoothFadeRate = 1.0f;
constexpr f32 kFinishedPictureAlpha = 0.4f;
constexpr i32 kFinishedPictureDepth = 4;

} // namespace

PuzzleWindow::PuzzleWindow(const char* sceneFile, GameTools::DataKeeper* keeper, GUITools::GUITextTool* texts,
                           GameTools::GameSoundManager* sounds, SceneTools::SceneVariableManager* variables,
                           GUIWindow* parent)
    : m_sceneFile(sceneFile)
{
    // Without a given variable manager, the window makes and owns one for its scene.
    if (variables == nullptr) {
        m_ownVariables = std::make_unique<SceneTools::SceneVariableManager>();
        variables = m_ownVariables.get();
    }
    m_scene = std::make_unique<SceneTools::ScenePlayer>(sceneFile, keeper, parent, texts, sounds, variables, nullptr,
                                                        nullptr, false, false);
    // The scene is started before the layers are looked up; each missing layer is logged as fatal.
    m_scene->Start();
    m_panel = LayerWindow("parent_panel");
    m_pictureWindow = LayerWindow("parent_image");
    m_veil = LayerWindow(kVeilLayer);
    m_instructionButton = LayerButton("button_instruction");
    m_closeButton = LayerButton(kCloseLayer);
}

PuzzleWindow::~PuzzleWindow()
{
    // The scene goes before the owned variable manager it was given.
    m_picture.reset();
    if (m_scene != nullptr) {
        m_scene->Stop();
        m_scene.reset();
    }
    m_ownVariables.reset();
}

PuzzleConfig PuzzleWindow::LoadPicture(GameTools::DataKeeper* keeper, const char* configFile,
                                       const std::string& layoutFolder, const std::string& packFolder,
                                       const std::string& name, GameTools::TexturePack*& pack)
{
    const PuzzleConfig config = PuzzleConfig::Read(configFile);
    const std::string packName = packFolder + name;
    // Without a keeper the pack is null, and PuzzlePicture::Create then logs the first frame as
    // missing.
    pack = keeper != nullptr ? keeper->GetTexturePack(packName) : nullptr;
    m_picture = std::make_unique<PuzzlePicture>(
        PuzzlePicture::Create(layoutFolder + name + ".xml", pack, packName, m_pictureWindow));
    return config;
}

GUIWindow* PuzzleWindow::LayerWindow(const char* name) const { return PuzzleLayerWindow(*m_scene, m_sceneFile, name); }

GUIButton* PuzzleWindow::LayerButton(const char* name) const { return PuzzleLayerButton(*m_scene, m_sceneFile, name); }

GameTools::Sprite2D* PuzzleWindow::GetPictureSprite() const { return m_picture->image.get(); }

GameTools::Sprite2D* PuzzleWindow::GetSmoothSprite() const { return m_picture->smooth.get(); }

void PuzzleWindow::Update(bool paused)
{
    // While paused, the scene is disabled and nothing else advances.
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
        // The picture rises at 0.2 per second. From kFinishedPictureAlpha 0.4 that takes 3 s,
        // after which OnPictureShown runs.
        if (1.0f - picture->GetAlpha() > kWindowDone) {
            picture->ChangeAlpha(kPictureFadeRate * dt);
        } else {
            OnPictureShown();
        }
        // The smooth sprite falls at 1 per second until its alpha is within 0.0001 of 0.
        if (m_picture->smooth->GetAlpha() > kWindowDone) {
            m_picture->smooth->ChangeAlpha(-kSmoothFadeRate * dt);
        }
        UpdateCompleting(dt);
        break;
    }
    case Closing:
        if (FadePuzzleWindow(*window, false, kWindowFadeRate)) {
            m_windowState = Closed;
        }
        break;
    case Playing:
        UpdatePlaying(dt);
        break;
    default:
        break;
    }
}

void PuzzleWindow::ShowFinishedPicture()
{
    GameTools::Sprite2D* picture = m_picture->image.get();
    picture->SetDepth(kFinishedPictureDepth);
    // The picture is drawn untinted at depth 4 and partly faded. Setting the state to Completing
    // lets Update fade it up to full alpha.
    picture->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    picture->SetAlpha(kFinishedPictureAlpha);
    m_veil->SetEnabled(false);
    m_completed = true;
    m_windowState = Completing;
}

} // namespace TheGame

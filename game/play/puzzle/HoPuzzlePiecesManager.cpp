/*
 * Runs the hidden-object jigsaw's pieces on top of PiecesManagerBase. The constructor shuffles a
 * dealing order of all piece numbers and fills the panel slots. Update passes each frame to
 * UpdateBoard, and SetRemainingPieces places pieces at once. m_placedCount and m_towardsItem rise
 * together on every placement. SaveState copies them, with the dealing order, slot entries and
 * dealt count, into an HoPuzzleState; LoadState checks such a state against the layout before
 * rebuilding the board from it.
 */
#include "game/play/puzzle/HoPuzzlePiecesManager.h"

#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIWindow.h"
#include "game/play/puzzle/HoPuzzleState.h"
#include "game/play/puzzle/PuzzlePiece.h"
#include "gametools/Sprite2D.h"

namespace TheGame::HoPuzzle {

using namespace LumoraEngine;

namespace {

// Speed of panel pieces sliding to their slot centres once the panel has closed ranks.
constexpr f32 kDealSpeed = 100.0f;

// rand() modulo n; n is at least 1.
u32 RandomBelow(u32 n) { return static_cast<u32>(std::rand()) % n; }

// Whether no value repeats: the set drops duplicates, so {3, 1, 3} gives a set of 2 against 3
// values.
bool Unique(const std::vector<u32>& values)
{
    return std::set<u32>(values.begin(), values.end()).size() == values.size();
}

} // namespace

PiecesManager::PiecesManager(GUIWindow* panelWindow, GUIWindow* pictureWindow, GameTools::TexturePack* pack,
                             u32 slotCount, u32 neighbourOrder, f32 radius, const GameTools::XMLNode<char>& layoutRoot,
                             GameTools::GameSoundManager* sounds, bool tutorial)
    : PiecesManagerBase(panelWindow, pictureWindow, pack, slotCount, neighbourOrder, radius, layoutRoot, sounds),
      m_tutorial(tutorial), m_pictureWindow(pictureWindow)
{
    // Starts as the identity order 0..m_pieceCount-1, so the shuffle below yields an order holding
    // every piece once.
    m_dealingOrder.reserve(m_pieceCount);
    for (u32 i = 0; i < m_pieceCount; ++i) {
        m_dealingOrder.push_back(i);
    }
    // Fisher-Yates over the part that is shuffled.
    const u32 first = m_tutorial ? 1 : 0;
    // i counts down to first + 2, and j lies in [first, i - 1], so index 0 is never swapped in
    // tutorial mode. With 4 pieces and the tutorial: i = 4 swaps index 3 with one of 1..3, and i =
    // 3 swaps index 2 with 1 or 2. The loop then stops, and piece 0 is dealt first.
    for (u32 i = m_pieceCount; i > first + 1; --i) {
        const u32 j = first + RandomBelow(i - first);
        std::swap(m_dealingOrder[i - 1], m_dealingOrder[j]);
    }
    // Must follow the shuffle, because dealing reads m_dealingOrder from m_dealt onward.
    FillFreeSlots();
}

void PiecesManager::Update(bool tutorialMode)
{
    // UpdateBoard answers the number of the piece placed this frame, or -1, so each placement is
    // counted once.
    if (UpdateBoard(tutorialMode) >= 0) {
        ++m_placedCount;
        ++m_towardsItem;
    }
}

void PiecesManager::SetRemainingPieces(u32 count)
{
    // Pieces to place now are the layout's pieces minus the wanted remainder minus those already
    // placed. With 20 pieces, 5 placed and count 10, surplus is 5; zero or less places none.
    const i64 surplus = static_cast<i64>(m_pieceCount) - static_cast<i64>(count) - static_cast<i64>(m_placedCount);
    const u32 first = m_tutorial ? 1 : 0;
    for (i64 k = 0; k < surplus; ++k) {
        const u32 filled = static_cast<u32>(m_panelPieces.size());
        // Stops once the panel is empty, or when only the tutorial's slot 0 is left.
        if (filled <= first) {
            break;
        }
        const u32 slot = first + RandomBelow(filled - first);
        PuzzlePiece* piece = m_panelPieces[slot];
        // Dropping the hold stops UpdateBoard from moving the placed piece with the cursor.
        if (piece == m_held) {
            m_held = nullptr;
        }
        Animate(piece);
        piece->PlaceHome();
        piece->SetPanelMode(false);
        ++m_placedCount;
        ++m_towardsItem;
        // Deals the next piece into the freed slot; with none left, it removes the slot and moves
        // the later pieces up.
        RefillOrCloseSlot(slot);
    }
    // A panel shorter than its slot count has closed slots, so every remaining piece is sent to
    // the centre of its current index.
    if (m_panelPieces.size() < m_slotCount) {
        for (size_t i = 0; i < m_panelPieces.size(); ++i) {
            Animate(m_panelPieces[i]);
            m_panelPieces[i]->MoveTo(m_slotCentres[i], kDealSpeed);
        }
    }
}

void PiecesManager::GetHintRectangles(std::vector<QuestEngine::HintRectangle>& out) const
{
    if (m_panelPieces.empty()) {
        return;
    }
    const PuzzlePiece* piece = m_panelPieces[RandomBelow(static_cast<u32>(m_panelPieces.size()))];
    const Vector2 origin = m_pictureWindow->GetAbsolutePosition();
    const Vector2 size = piece->GetSize();
    // Piece positions are within the picture window; adding its absolute position gives GUI
    // coordinates.
    const Vector2 position = origin + piece->GetPosition();
    out.push_back({size.x, size.y, position.x, position.y});
    // The full size: the panel shows the piece scaled down.
    const f32 scale = piece->IsInPanelMode() ? piece->GetPanelScale() : 1.0f;
    // For example, a 40x30 piece at panel scale 0.5 gives an 80x60 rectangle at its home.
    const Vector2 full = size * (1.0f / scale);
    const Vector2 home = origin + piece->GetHome();
    out.push_back({full.x, full.y, home.x, home.y});
}

void PiecesManager::SaveState(HoPuzzleState& state) const
{
    state.dealingOrder = m_dealingOrder;
    state.slotEntries = m_slotEntries;
    state.dealt = static_cast<u32>(m_dealt);
    state.placedCount = m_placedCount;
    state.towardsItem = m_towardsItem;
}

bool PiecesManager::LoadState(const HoPuzzleState& state)
{
    // A dealt count past the order is logged here and skips CheckState; CheckState logs its own
    // warning when it refuses.
    const char* fault = nullptr;
    if (state.dealt > state.dealingOrder.size()) {
        fault = "the dealt count is outside the dealing order";
    } else if (!CheckState(state.dealingOrder, state.slotEntries, {}, static_cast<i32>(state.dealt))) {
        return false;
    }
    std::set<u32> onPanel;
    for (u32 entry : state.slotEntries) {
        // Each slot entry must name a position that has already been dealt, and no position may
        // sit in two slots.
        if (fault == nullptr && (entry >= state.dealt || !onPanel.insert(entry).second)) {
            fault = "a slot entry is not a dealt piece or is repeated";
        }
    }
    // Together with CheckState's range check, the right size and no repeats make the order a
    // permutation of the layout's pieces.
    if (fault == nullptr && (state.dealingOrder.size() != m_pieceCount || !Unique(state.dealingOrder))) {
        fault = "the dealing order is not every piece of the layout once";
    } else if (fault == nullptr && state.placedCount != state.dealt - state.slotEntries.size()) {
        fault = "the placed count is not the dealt pieces off the panel";
    } else if (fault == nullptr && state.towardsItem > state.placedCount) {
        fault = "more pieces towards the item than placed";
    }
    if (fault != nullptr) {
        MessageManager::Instance()->LogWarning(L"Jigsaw state dropped: " + StringToWide(fault));
        return false;
    }

    // Away with the fresh deal: every piece hidden and still, then the stored board shown.
    m_animating.clear();
    m_panelPieces.clear();
    m_held = nullptr;
    for (const auto& piece : m_pieces) {
        // Setting both the target and the sprite's alpha hides pieces at once instead of fading
        // them. Pieces not yet dealt stay hidden until SetPieceOnPanel fades them in.
        piece->SetAlphaTarget(0.0f, 0.0f);
        piece->GetSprite()->SetAlpha(0.0f);
    }
    m_dealingOrder = state.dealingOrder;
    m_slotEntries = state.slotEntries;
    m_dealt = static_cast<i32>(state.dealt);
    m_placedCount = state.placedCount;
    m_towardsItem = state.towardsItem;
    std::vector<u32> placed;
    // Dealt positions that are on no slot are the placed pieces; their piece numbers come through
    // the dealing order.
    for (u32 i = 0; i < state.dealt; ++i) {
        if (onPanel.count(i) == 0) {
            placed.push_back(m_dealingOrder[i]);
        }
    }
    ShowPieces(placed);
    return true;
}

} // namespace TheGame::HoPuzzle

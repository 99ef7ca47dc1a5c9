/*
 * Extends the shared pieces manager with collected piece numbers. AddPieces appends new numbers to
 * the dealing order and deals them into free slots. Update records each piece the board reports as
 * placed. The save and load methods copy the dealing order, slot entries, placed list and dealt
 * count to and from a State.
 */
#include "game/play/extras/ExtrasPuzzlePiecesManager.h"

#include <algorithm>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "game/play/extras/CollectedPiecesSet.h"
#include "game/session/ExtrasPuzzleState.h"

namespace TheGame::ExtrasPuzzle {

using namespace LumoraEngine;

PiecesManager::PiecesManager(GUIWindow* panelWindow, GUIWindow* pictureWindow, GameTools::TexturePack* pack,
                             u32 slotCount, u32 neighbourOrder, f32 radius, const GameTools::XMLNode<char>& layoutRoot,
                             GameTools::GameSoundManager* sounds, bool flag)
    : PiecesManagerBase(panelWindow, pictureWindow, pack, slotCount, neighbourOrder, radius, layoutRoot, sounds),
      m_flag(flag)
{
}

void PiecesManager::AddPieces(const CollectedPiecesSet& set)
{
    for (i32 number : set.GetPieces()) {
        // A negative number becomes a huge unsigned value, for example -1 becomes 4294967295, so
        // it falls into the not-dealt branch below.
        const u32 piece = static_cast<u32>(number);
        // Numbers already in the dealing order are skipped, so the same set can be added again
        // without duplicates.
        if (std::find(m_dealingOrder.begin(), m_dealingOrder.end(), piece) != m_dealingOrder.end()) {
            continue;
        }
        if (piece >= m_pieceCount) {
            // The warning is logged once for each manager, however many sets carry such numbers.
            if (!m_missingLogged) {
                m_missingLogged = true;
                MessageManager::Instance()->LogWarning(
                    L"Puzzle layout has " + StringToWide(std::to_string(m_pieceCount)) +
                    L" pieces: collected pieces from number " + StringToWide(std::to_string(m_pieceCount)) +
                    L" on are not dealt");
            }
            continue;
        }
        m_dealingOrder.push_back(piece);
    }
    FillFreeSlots();
    // Shown with the placed list so pieces already in the picture appear as well as the panel.
    ShowPieces(m_placed);
}

void PiecesManager::Update(bool firstPieceMode)
{
    // A non-negative result is the number of the piece placed this frame, and it is kept for
    // saving.
    const i32 placed = UpdateBoard(firstPieceMode);
    if (placed >= 0) {
        m_placed.push_back(static_cast<u32>(placed));
    }
}

bool PiecesManager::IsComplete() const
{
    // Complete needs every layout piece dealt and none left on the panel.
    return m_dealt == static_cast<i32>(m_pieceCount) && m_panelPieces.empty();
}

void PiecesManager::SaveState(State& state) const
{
    state.dealingOrder = m_dealingOrder;
    state.slotEntries = m_slotEntries;
    state.placed = m_placed;
    state.dealt = m_dealt;
}

void PiecesManager::LoadState(const State& state)
{
    // A state that fails the check leaves the current board untouched.
    if (!CheckState(state.dealingOrder, state.slotEntries, state.placed, state.dealt)) {
        return;
    }
    m_dealingOrder = state.dealingOrder;
    m_slotEntries = state.slotEntries;
    m_placed = state.placed;
    m_dealt = state.dealt;
}

} // namespace TheGame::ExtrasPuzzle

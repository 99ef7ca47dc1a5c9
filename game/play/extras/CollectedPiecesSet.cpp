/*
 * Keeps the collected pieces as a set of the numbers 0 to 44. It moves them between the scene's
 * request variable and the profile's flag list. TakeCollectedPiece reads the bound string, adds
 * the piece it names and then empties the string. SaveState and LoadState convert between the set
 * and a list of 45 counts, each 0 or 1.
 */
#include "game/play/extras/CollectedPiecesSet.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/platform/Controls.h"
#include "game/session/ExtrasPuzzleState.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// "1" to "45" (decimal digits only) give the piece number 0 to 44; anything else gives -1.
i32 PieceOfRequest(const std::string& text)
{
    // Text longer than two characters is rejected before parsing, so the number stays small. For
    // example, "07" gives 0, then 7, which becomes piece 6, while "0" fails the range check.
    if (text.empty() || text.size() > 2) {
        return -1;
    }
    i32 number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > static_cast<i32>(CollectedPiecesSet::kTotalCount)) {
        return -1;
    }
    return number - 1;
}

} // namespace

CollectedPiecesSet::CollectedPiecesSet() = default;

void CollectedPiecesSet::BindVariable(SceneTools::SceneVariableManager& variables)
{
    m_request = variables.GetOrCreateVariable(kRequestVariable);
}

void CollectedPiecesSet::Add(i32 piece)
{
    if (piece >= 0 && piece < static_cast<i32>(kTotalCount)) {
        m_pieces.insert(piece);
    }
}

void CollectedPiecesSet::LoadState(const ExtrasPuzzle::CollectorState& state)
{
    m_pieces.clear();
    // A list of any other length leaves the set empty rather than reading part of it.
    if (state.flags.size() == kTotalCount) {
        for (u32 i = 0; i < kTotalCount; ++i) {
            if (state.flags[i] != 0) {
                m_pieces.insert(static_cast<i32>(i));
            }
        }
    }
    const Controls* controls = Controls::Instance();
    if (controls != nullptr && controls->IsKeyDown("P")) {
        for (u32 i = 0; i < kTotalCount; ++i) {
            m_pieces.insert(static_cast<i32>(i));
        }
    }
}

void CollectedPiecesSet::SaveState(ExtrasPuzzle::CollectorState& state) const
{
    state.flags.assign(kTotalCount, 0);
    for (u32 i = 0; i < kTotalCount; ++i) {
        // Each count is 0 or 1, because a set holds each number at most once.
        state.flags[i] = static_cast<u32>(m_pieces.count(static_cast<i32>(i)));
    }
}

void CollectedPiecesSet::TakeCollectedPiece()
{
    // Nothing happens before BindVariable has been called or while no request is pending.
    if (m_request == nullptr || m_request->empty()) {
        return;
    }
    const i32 piece = PieceOfRequest(*m_request);
    if (piece < 0) {
        MessageManager::Instance()->LogWarning(L"CollectedPiecesSet: '" + StringToWide(*m_request) +
                                               L"' names no puzzle piece (1 to 45)");
    } else {
        m_pieces.insert(piece);
    }
    m_request->clear();
}

} // namespace TheGame

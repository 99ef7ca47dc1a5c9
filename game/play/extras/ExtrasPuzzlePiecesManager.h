#pragma once

#include <vector>

#include "game/play/puzzle/PiecesManagerBase.h"

namespace TheGame {

class CollectedPiecesSet;

namespace ExtrasPuzzle {

class State;

// The extras puzzle's pieces: the collected numbers are dealt in ascending order, new ones after the
// earlier ones; the placed list keeps what is already in the picture.
class PiecesManager : public PiecesManagerBase {
public:
    PiecesManager(LumoraEngine::GUIWindow* panelWindow, LumoraEngine::GUIWindow* pictureWindow,
                  GameTools::TexturePack* pack, LumoraEngine::u32 slotCount, LumoraEngine::u32 neighbourOrder,
                  LumoraEngine::f32 radius, const GameTools::XMLNode<char>& layoutRoot,
                  GameTools::GameSoundManager* sounds, bool flag);

    // Appends the set's new numbers to the dealing order, fills the free slots and shows the panel
    // and the placed pieces. A number the layout has no piece for is not dealt (logged once).
    void AddPieces(const CollectedPiecesSet& set);
    void Update(bool firstPieceMode);
    // Everything collectable has been dealt and placed.
    bool IsComplete() const;
    void SaveState(State& state) const;
    // A state that does not fit the layout and the panel is logged and dropped: the puzzle deals
    // afresh.
    void LoadState(const State& state);

    const std::vector<LumoraEngine::u32>& GetPlaced() const { return m_placed; }
    bool GetFlag() const { return m_flag; }

private:
    std::vector<LumoraEngine::u32> m_placed;
    bool m_flag = true;
    bool m_missingLogged = false;
};

} // namespace ExtrasPuzzle
} // namespace TheGame

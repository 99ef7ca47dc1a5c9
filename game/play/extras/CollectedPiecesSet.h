#pragma once

#include <set>
#include <string>

#include "engine/core/Types.h"
#include "game/session/GameVariables.h"

namespace SceneTools {
class SceneVariableManager;
}

namespace TheGame {

namespace ExtrasPuzzle {
class CollectorState;
}

// The collected extras-puzzle pieces, numbered 0 to 44. The HUD's set is bound to the gameplay
// variable the scenes write a collected piece into (counting from 1); the extras screen fills short-lived
// sets from the profile.
class CollectedPiecesSet {
public:
    static constexpr LumoraEngine::u32 kTotalCount = 45;
    static constexpr const char* kRequestVariable = GameVars::kExtrasPuzzlePieceCollected;

    CollectedPiecesSet();

    // Binds the request variable of the store (created empty when absent).
    void BindVariable(SceneTools::SceneVariableManager& variables);
    // The profile's flags (only a record of exactly 45 counts); all 45 while "P" is held down.
    void LoadState(const ExtrasPuzzle::CollectorState& state);
    // 45 flags, 1 for each collected number.
    void SaveState(ExtrasPuzzle::CollectorState& state) const;
    // Serves a pending request: "1" to "45" add pieces 0 to 44; any other text is logged. The value is
    // emptied either way.
    void TakeCollectedPiece();

    LumoraEngine::u32 GetTotalCount() const { return kTotalCount; }
    LumoraEngine::u32 GetCount() const { return static_cast<LumoraEngine::u32>(m_pieces.size()); }
    const std::set<LumoraEngine::i32>& GetPieces() const { return m_pieces; }
    bool Contains(LumoraEngine::i32 piece) const { return m_pieces.count(piece) != 0; }
    // A number outside 0 to 44 is ignored.
    void Add(LumoraEngine::i32 piece);

private:
    std::set<LumoraEngine::i32> m_pieces;
    std::string* m_request = nullptr;
};

} // namespace TheGame

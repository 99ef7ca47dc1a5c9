#pragma once

#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
}

namespace TheGame::ExtrasPuzzle {

// The profile's record of the collected extras-puzzle pieces: one flag per piece number (1
// collected, 0 not); empty in a new profile, 45 flags once the game has written the pieces back.
class CollectorState {
public:
    static constexpr LumoraEngine::u32 kPieceCount = 45;

    virtual ~CollectorState();

    // u32 count, then a u32 flag per piece number.
    void Save(LumoraEngine::FileBinary& file) const;
    // Reads the whole record before taking it; FileError when the count does not fit the bytes left.
    void Load(LumoraEngine::FileBinary& file);
    void Clear() { flags.clear(); }

    std::vector<LumoraEngine::u32> flags;
};

// The profile's record of the assembled extras puzzle.
class State {
public:
    virtual ~State();

    // u8 saved; u32 count and the dealing order; u32 count and the slot entries; u32 count and the
    // placed pieces; i32 dealt.
    void Save(LumoraEngine::FileBinary& file) const;
    // Reads the whole record before taking it; FileError when a count does not fit the bytes left.
    void Load(LumoraEngine::FileBinary& file);
    void Clear() { *this = State(); }

    std::vector<LumoraEngine::u32> dealingOrder;
    std::vector<LumoraEngine::u32> slotEntries;
    std::vector<LumoraEngine::u32> placed;
    LumoraEngine::i32 dealt = 0;
    bool saved = false;
};

} // namespace TheGame::ExtrasPuzzle

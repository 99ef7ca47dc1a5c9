#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "quest/MiniGameState.h"

namespace LumoraEngine {
class FileBinary;
}

namespace TheGame {

// The hidden-object jigsaw's saved state, kept by the profile between openings and written to the
// file the profile names.
class HoPuzzleState : public QuestEngine::HoAlternativeMinigameState {
public:
    HoPuzzleState();
    ~HoPuzzleState() override;

    // Writes the file through a temporary one put in place; a file error is logged and the previous
    // file stays.
    void Save(const std::wstring& path) override;
    // Reads the whole file before taking it; a missing or damaged file is logged and leaves the state
    // as it was.
    void Load(const std::wstring& path) override;

    // u32 count and the dealing order, u32 count and the slot entries, u32 dealt, u32 placed count,
    // u32 pieces towards the current item, u8 earned.
    void Write(LumoraEngine::FileBinary& file) const;
    // FileError when a count does not fit the bytes left or the file ends early; nothing is taken
    // then.
    void Read(LumoraEngine::FileBinary& file);

    std::vector<LumoraEngine::u32> dealingOrder;
    std::vector<LumoraEngine::u32> slotEntries;
    LumoraEngine::u32 dealt = 0;
    LumoraEngine::u32 placedCount = 0;
    LumoraEngine::u32 towardsItem = 0;
    bool earned = false;
};

} // namespace TheGame

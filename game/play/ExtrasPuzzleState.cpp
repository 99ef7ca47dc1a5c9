/*
 * Writes and reads the extras puzzle's save records as binary. Each list is a 32-bit count
 * followed by that many 32-bit values. The collector state is a single list of flags. The puzzle
 * state is a bool, three lists and a signed 32-bit dealt count, and Load reads them in the same
 * order Save writes them.
 */
#include "game/play/ExtrasPuzzleState.h"

#include "engine/files/FileBinary.h"
#include "quest/SideFiles.h"

namespace TheGame::ExtrasPuzzle {

using LumoraEngine::FileBinary;
using LumoraEngine::u32;

namespace {

void WriteList(FileBinary& file, const std::vector<u32>& values)
{
    file.WriteUInt32(static_cast<u32>(values.size()));
    // An empty list writes only its count of 0.
    if (!values.empty()) {
        file.WriteUInt32Array(values.data(), static_cast<u32>(values.size()));
    }
}

// A count of 0 gives an empty list; a count that the bytes left cannot hold is damage.
std::vector<u32> ReadList(FileBinary& file, const char* what)
{
    const u32 count = file.ReadUInt32();
    // The count is checked against 4 bytes per value before the vector is sized from it.
    QuestEngine::RequireCount(file, count, 4, what);
    std::vector<u32> values(count);
    if (count != 0) {
        file.ReadUInt32Array(values.data(), count);
    }
    return values;
}

} // namespace

CollectorState::~CollectorState() = default;

void CollectorState::Save(FileBinary& file) const { WriteList(file, flags); }

void CollectorState::Load(FileBinary& file) { flags = ReadList(file, "Collected piece"); }

State::~State() = default;

void State::Save(FileBinary& file) const
{
    file.WriteBool(saved);
    WriteList(file, dealingOrder);
    WriteList(file, slotEntries);
    WriteList(file, placed);
    file.WriteInt32(dealt);
}

void State::Load(FileBinary& file)
{
    // Fields are read into a temporary and moved in only after all of them are read, so a read
    // that throws leaves this state unchanged.
    State read;
    read.saved = file.ReadBool();
    read.dealingOrder = ReadList(file, "Puzzle dealing order");
    read.slotEntries = ReadList(file, "Puzzle slot entry");
    read.placed = ReadList(file, "Puzzle placed piece");
    read.dealt = file.ReadInt32();
    *this = std::move(read);
}

} // namespace TheGame::ExtrasPuzzle

/*
 * Writes and reads the extras-puzzle records of a profile through the quest engine's u32 list
 * helpers; each Load reads the fields in exactly the order its Save writes them.
 */
#include "game/session/ExtrasPuzzleState.h"

#include "engine/files/FileBinary.h"
#include "quest/SideFiles.h"

namespace TheGame::ExtrasPuzzle {

using LumoraEngine::FileBinary;
using LumoraEngine::u32;
using QuestEngine::ReadUInt32List;
using QuestEngine::WriteUInt32List;

CollectorState::~CollectorState() = default;

void CollectorState::Save(FileBinary& file) const { WriteUInt32List(file, flags); }

void CollectorState::Load(FileBinary& file) { flags = ReadUInt32List(file, "Collected piece"); }

State::~State() = default;

void State::Save(FileBinary& file) const
{
    // The saved flag is written first, ahead of the lists, even though it is declared last; Load
    // must keep this order.
    file.WriteBool(saved);
    WriteUInt32List(file, dealingOrder);
    WriteUInt32List(file, slotEntries);
    WriteUInt32List(file, placed);
    file.WriteInt32(dealt);
}

void State::Load(FileBinary& file)
{
    State read;
    read.saved = file.ReadBool();
    read.dealingOrder = ReadUInt32List(file, "Puzzle dealing order");
    read.slotEntries = ReadUInt32List(file, "Puzzle slot entry");
    read.placed = ReadUInt32List(file, "Puzzle placed piece");
    read.dealt = file.ReadInt32();
    *this = std::move(read);
}

} // namespace TheGame::ExtrasPuzzle

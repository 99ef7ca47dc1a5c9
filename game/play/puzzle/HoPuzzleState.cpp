/*
 * Stores the jigsaw's state as one binary record in a side file. Write and Read handle the fields
 * in one fixed order, and Save and Load wrap them in the side-file helpers, logging any FileError
 * instead of passing it on.
 */
#include "game/play/puzzle/HoPuzzleState.h"

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/files/FileBinary.h"
#include "quest/SideFiles.h"

namespace TheGame {

using LumoraEngine::FileBinary;
using LumoraEngine::u32;
using QuestEngine::ReadUInt32List;
using QuestEngine::WriteUInt32List;

HoPuzzleState::HoPuzzleState() = default;

HoPuzzleState::~HoPuzzleState() = default;

void HoPuzzleState::Write(FileBinary& file) const
{
    WriteUInt32List(file, dealingOrder);
    WriteUInt32List(file, slotEntries);
    file.WriteUInt32(dealt);
    file.WriteUInt32(placedCount);
    file.WriteUInt32(towardsItem);
    // earned is written as one byte, 1 or 0; Read takes any nonzero byte as true.
    file.WriteUInt8(earned ? 1 : 0);
}

void HoPuzzleState::Read(FileBinary& file)
{
    // Reads into a local copy first, so a FileError thrown part way leaves every member as it was.
    HoPuzzleState read;
    read.dealingOrder = ReadUInt32List(file, "Jigsaw dealing order");
    read.slotEntries = ReadUInt32List(file, "Jigsaw slot entry");
    read.dealt = file.ReadUInt32();
    read.placedCount = file.ReadUInt32();
    read.towardsItem = file.ReadUInt32();
    read.earned = file.ReadUInt8() != 0;
    dealingOrder = std::move(read.dealingOrder);
    slotEntries = std::move(read.slotEntries);
    dealt = read.dealt;
    placedCount = read.placedCount;
    towardsItem = read.towardsItem;
    earned = read.earned;
}

void HoPuzzleState::Save(const std::wstring& path)
{
    try {
        // The lambda captures this, so Write runs on this object's current fields.
        QuestEngine::WriteSideFile(path, [this](LumoraEngine::FileBinary& file) { Write(file); });
    } catch (const LumoraEngine::FileError& error) {
        LumoraEngine::LogText(error.GetMessage());
    }
}

void HoPuzzleState::Load(const std::wstring& path)
{
    try {
        // Whatever Read throws past FileError is not caught here.
        Read(*QuestEngine::OpenSideFile(path));
    } catch (const LumoraEngine::FileError& error) {
        LumoraEngine::LogText(error.GetMessage());
    }
}

} // namespace TheGame

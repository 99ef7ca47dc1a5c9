/*
 * Writes and reads the score block of a profile: the records first, then the queue and manager
 * name sets. Save checks every string's length before writing anything. Load parses into a fresh
 * local ScoreState and moves it into place only at the end, so a FileError part-way through leaves
 * the old contents untouched.
 */
#include "game/session/ScoreState.h"

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "quest/SideFiles.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

// A short string takes at least its count byte.
constexpr u32 kMinimumString = 1;
// The fewest bytes one record can take. An empty name's count byte, the 4-byte value, an empty
// second name's count byte and the 1-byte flag give 7. RequireCount uses this to refuse counts the
// remaining bytes cannot hold: 1000 records need at least 7000 bytes.
constexpr u32 kMinimumRecord = kMinimumString + 4 + kMinimumString + 1;

void CheckLength(const std::string& text)
{
    if (text.size() > FileBinary::MaxShortStringLength) {
        throw FileError(L"Score name of " + std::to_wstring(text.size()) + L" characters is too long (at most " +
                        std::to_wstring(FileBinary::MaxShortStringLength) + L")");
    }
}

void WriteNames(FileBinary& file, const std::set<std::string>& names)
{
    file.WriteUInt32(static_cast<u32>(names.size()));
    for (const std::string& name : names) {
        file.WriteString(name);
    }
}

void ReadNames(FileBinary& file, std::set<std::string>& names, const char* what)
{
    const u32 count = file.ReadUInt32();
    QuestEngine::RequireCount(file, count, kMinimumString, what);
    for (u32 i = 0; i < count; ++i) {
        // Duplicate names in the file fold into one set entry, so a later Save may write fewer
        // names than were read.
        names.insert(file.ReadString());
    }
}

} // namespace

void ScoreState::Save(FileBinary& file) const
{
    // Every name is checked first, so a refused block leaves no byte of it in the file.
    for (const SavedScoreRecord& record : records) {
        CheckLength(record.name);
        CheckLength(record.secondName);
    }
    for (const std::set<std::string>* names : {&queueNames, &managerNames}) {
        for (const std::string& name : *names) {
            CheckLength(name);
        }
    }
    file.WriteUInt32(static_cast<u32>(records.size()));
    for (const SavedScoreRecord& record : records) {
        file.WriteString(record.name);
        file.WriteInt32(record.value);
        file.WriteString(record.secondName);
        file.WriteBool(record.flag);
    }
    WriteNames(file, queueNames);
    WriteNames(file, managerNames);
}

void ScoreState::Load(FileBinary& file)
{
    ScoreState read;
    const u32 count = file.ReadUInt32();
    QuestEngine::RequireCount(file, count, kMinimumRecord, "Score record");
    // The count was already checked against the bytes left, so a damaged count cannot ask reserve
    // for an outsized allocation.
    read.records.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        SavedScoreRecord record;
        record.name = file.ReadString();
        record.value = file.ReadInt32();
        record.secondName = file.ReadString();
        record.flag = file.ReadBool();
        read.records.push_back(std::move(record));
    }
    ReadNames(file, read.queueNames, "Score queue name");
    ReadNames(file, read.managerNames, "Score manager name");
    *this = std::move(read);
}

void ScoreState::Clear()
{
    records.clear();
    queueNames.clear();
    managerNames.clear();
}

} // namespace TheGame

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
}

namespace QuestEngine {

// The file buffer of the quest engine's state files.
constexpr LumoraEngine::u32 kSideFileBuffer = 2097152;

// Opens a state file for reading through the file manager (directly when there is none); throws
// FileError when it cannot be opened.
std::unique_ptr<LumoraEngine::FileBinary> OpenSideFile(const std::wstring& path);

// Saves a state file, one of the player's files (GameTools::SavePlayerFile): write fills it under a
// hidden temporary name beside the target ("." + name + ".tmp", missing folders made), which is then
// synced and renamed over the target, so a failed save leaves the old file whole. Throws FileError
// when a byte did not reach the disk or the rename failed, and what write throws.
void WriteSideFile(const std::wstring& target, const std::function<void(LumoraEngine::FileBinary&)>& write);

// Throws FileError "<what> in '<path>' is damaged" unless count elements of at least minimumSize
// bytes each fit in what is left of the file.
void RequireCount(LumoraEngine::FileBinary& file, LumoraEngine::u32 count, LumoraEngine::u32 minimumSize,
                  const char* what);

// A u32 count and that many u32 values.
void WriteUInt32List(LumoraEngine::FileBinary& file, const std::vector<LumoraEngine::u32>& values);
// The same read back; FileError (from RequireCount) when the count does not fit the bytes left.
std::vector<LumoraEngine::u32> ReadUInt32List(LumoraEngine::FileBinary& file, const char* what);

} // namespace QuestEngine

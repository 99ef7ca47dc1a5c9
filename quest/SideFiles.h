#pragma once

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

// A state file saved under a hidden temporary name beside the target ("." + name + ".tmp",
// missing folders made) and put in place by Commit, so a failed or abandoned save leaves the old
// file whole. Without Commit the temporary file is deleted with the writer.
class SideFileWriter {
public:
    explicit SideFileWriter(const std::wstring& target);
    SideFileWriter(const SideFileWriter&) = delete;
    SideFileWriter& operator=(const SideFileWriter&) = delete;
    ~SideFileWriter();

    LumoraEngine::FileBinary& File() { return *m_file; }
    // Flushes, syncs and renames; FileError when a byte did not reach the disk or the rename failed.
    void Commit();

private:
    std::wstring m_target;
    std::wstring m_temporary;
    std::unique_ptr<LumoraEngine::FileBinary> m_file;
};

// Throws FileError "<what> in '<path>' is damaged" unless count elements of at least minimumSize
// bytes each fit in what is left of the file.
void RequireCount(LumoraEngine::FileBinary& file, LumoraEngine::u32 count, LumoraEngine::u32 minimumSize,
                  const char* what);

// A u32 count and that many u32 values.
void WriteUInt32List(LumoraEngine::FileBinary& file, const std::vector<LumoraEngine::u32>& values);
// The same read back; FileError (from RequireCount) when the count does not fit the bytes left.
std::vector<LumoraEngine::u32> ReadUInt32List(LumoraEngine::FileBinary& file, const char* what);

} // namespace QuestEngine

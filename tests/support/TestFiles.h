#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraTest {

// A temporary folder for one test, removed with everything in it at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::wstring Wide() const { return m_path.wstring(); }
    // Writes a file at a path relative to the folder ('/' between names), making its folders.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;
    std::filesystem::path WriteBytes(const std::string& relative, const std::vector<LumoraEngine::u8>& bytes) const;
    // The whole file, or "<missing>".
    static std::string Read(const std::filesystem::path& path);

private:
    std::filesystem::path m_path;
};

// Writes (replaces) a file; its folder must exist.
void WriteFileBytes(const std::filesystem::path& path, const std::vector<LumoraEngine::u8>& bytes);
// The whole file; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);
std::vector<LumoraEngine::u8> ReadFileBytes(const std::filesystem::path& path);
// Writes (replaces) a file of the given size that takes next to no disk: the bytes given, then a
// hole up to the size (ftruncate), so a test can hold gigabytes without writing them.
void WriteSparseFile(const std::filesystem::path& path, const std::string& start, LumoraEngine::u64 size);
// The bytes the disk holds for everything under the folder (links are not followed).
LumoraEngine::u64 DiskUse(const std::filesystem::path& folder);

} // namespace LumoraTest

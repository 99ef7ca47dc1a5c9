#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

class EngineFile;
class MemoryMappedFile;

// A read-only "LMPAK" archive, version 201 (little-endian):
//   u32 archive size, "LMPAK", u32 version, u32 directory size D, D directory bytes, file data.
// A folder node: u32 file count, per file (u8 N = name length + 1, name, zero, u32 offset, u32 size),
// u32 sub-folder count, per sub-folder (u8 N, name, zero, its own node). Files and sub-folders are
// stored in strcmp order of their names. Data offsets count from the archive's first byte, also for
// the archive appended to the executable (its base offset is added when a packed file is read).
//
// The directory is checked against its own size and every entry against the archive's: a bad
// archive is refused with FileError (already logged) and nothing of it stays open.
class PackFile {
public:
    static constexpr u32 Version = 201;
    static constexpr u32 HeaderSize = 17;

    // The tree points into the directory bytes; names are never copied. The name is the first
    // member of both records (BinarySearchByName relies on it).
    struct FileEntry {
        const char* name = nullptr;
        const u8* location = nullptr; // u32 offset, u32 size
    };
    struct FolderNode {
        const char* name = nullptr; // null for the root
        std::vector<FolderNode*> folders;
        std::vector<FileEntry*> files;
    };

    // Opens and validates the archive at baseOffset in its container file. An expected size of 0
    // means that the archive runs to the end of the container. Throws FileError.
    PackFile(const std::wstring& path, u32 baseOffset, u32 expectedSize);
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;
    virtual ~PackFile();

    // Paths relative to the archive's root, '\' or '/' between names; empty pieces are skipped.
    const FolderNode* FindFolder(const std::string& path) const;
    const FileEntry* FindFile(const std::string& path) const;
    bool FileExists(const std::string& path) const { return FindFile(path) != nullptr; }
    bool FolderExists(const std::string& path) const { return FindFolder(path) != nullptr; }

    // A view of the packed file, owned by the caller; null when the path names no file. The view
    // reads the container's mapping, which lives as long as the archive. Throws FileError
    // "Mmap failed!" when the view cannot be made.
    std::unique_ptr<MemoryMappedFile> OpenFile(const std::string& path) const;

    // Appends folder + '\' + name of the files whose name contains the mask (unchanged, no
    // wildcards; empty and "*.*" match all), in stored order, sub-folders after the files.
    void ListFiles(const std::string& folder, const std::string& mask, bool recursive,
                   std::vector<std::string>& list) const;
    // Appends folder + '\' + name of the folder's direct sub-folders.
    void ListFolders(const std::string& folder, std::vector<std::string>& list) const;

    // Writes the packed files under the destination folder (through the file manager when there is
    // one, folders created). A file that cannot be written, or whose name could leave the
    // destination, is skipped.
    void ExtractAll(const std::wstring& destination);
    void ExtractFolder(const std::string& folder, const std::wstring& destination);

    u32 GetFileCount() const { return m_fileCount; }
    u32 GetExtractedCount() const { return m_extractedCount; }
    u32 GetBaseOffset() const { return m_baseOffset; }
    u32 GetArchiveSize() const { return m_archiveSize; }

    // Data offset and size of an entry.
    static u32 GetDataOffset(const FileEntry& entry);
    static u32 GetDataSize(const FileEntry& entry);

private:
    void ParseFolder(FolderNode& node, u32 depth);
    void FreeFolder(FolderNode& node);
    void ExtractNode(const FolderNode& node, const std::wstring& destination, std::vector<u8>& buffer);
    u32 ReadCount();
    const char* ReadName();

    u32 m_baseOffset = 0;
    std::unique_ptr<EngineFile> m_container;
    std::unique_ptr<u8[]> m_directory;
    const u8* m_cursor = nullptr;
    const u8* m_directoryEnd = nullptr;
    FolderNode m_root;
    u32 m_fileCount = 0;
    u32 m_extractedCount = 0;
    u32 m_archiveSize = 0;
};

} // namespace LumoraEngine

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
class FlushFileFormatWriteBufferCallback;
} // namespace LumoraEngine

namespace GameTools {

// The hidden file beside a target that a save is written to: "." + name + ".tmp" in the same
// folder. Hidden names are skipped by folder listings and checksums.
std::wstring TemporaryPathFor(const std::wstring& target);
// Closes a file written under its temporary name (opened to sync on close) and renames it over the
// target. On any failure the temporary file is deleted, the target stays as it was and FileError is
// thrown.
void CommitTemporaryFile(LumoraEngine::FileBinary& file, const std::wstring& temporary, const std::wstring& target);
// One save of one of the player's files: runs save, which writes the file and puts it in place as
// target, and tells the save report how it went: Saved, or Failed with the error that stopped it
// (thrown on). Every state file of a profile is saved through here.
void SavePlayerFile(const std::wstring& target, const std::function<void()>& save);

// The header record as written: total file size, five magic bytes, version.
struct FileFormatHeader {
    LumoraEngine::u32 size = 0;
    char magic[5] = {};
    LumoraEngine::u32 version = 0;
};

// The common header of the game-level binary files, little-endian:
//   0  u32  total file size, header included
//   4  5    magic bytes (a four-letter magic ends in its zero byte)
//   9  u32  version
//   13 u32  with checksums only: sum A of every byte from offset 25 to the end
//   17 u32  with checksums only: sum B of those bytes at odd file offsets
//   21 u32  with checksums only: sum C of those bytes at even file offsets
// The body follows at 13, or 25 with checksums; whether a file has sums is not stored in it.
//
// Writing goes to a hidden temporary file (the target's name after a ".", in the same folder) that
// Close syncs and renames over the target: a failed or abandoned save leaves the old file as it
// was. A file opened for writing and never closed is deleted with this object. Bodies of
// checksummed files are written in pieces of at most 32768 bytes; larger single writes are summed
// too.
class FileFormat {
public:
    static constexpr LumoraEngine::u32 ReadBufferSize = 4194304;
    static constexpr LumoraEngine::u32 HeaderSize = 13;
    static constexpr LumoraEngine::u32 ChecksumHeaderSize = 25;

    // The first five characters of magic (padded with zero bytes).
    FileFormat(const char* magic, LumoraEngine::u32 version, bool checksums);
    FileFormat(const FileFormat&) = delete;
    FileFormat& operator=(const FileFormat&) = delete;
    ~FileFormat();

    // Opens by wide path (absolute or relative to the base folder) and processes the header; the
    // position is then right behind it. Throws FileError (no file is handed out then). For reading,
    // with acceptAnyVersion the version is not compared but handed back through version.
    std::unique_ptr<LumoraEngine::FileBinary> Open(const std::wstring& path, bool write, bool acceptAnyVersion,
                                                   LumoraEngine::u32* version);
    // Reading by 8-bit relative path through the file manager's search (disk, then the packs).
    std::unique_ptr<LumoraEngine::FileBinary> OpenRead(const std::string& path, bool acceptAnyVersion,
                                                       LumoraEngine::u32* version);
    // Writing: rewrites the final header (size and sums), closes the file and puts it in place of
    // the target; throws FileError when a byte did not reach the disk, the sync failed or the
    // rename failed (the old file is then kept). Reading, or null: nothing.
    void Close(LumoraEngine::FileBinary* file);
    // One of the player's files written whole (SavePlayerFile): Open for writing, body, Close.
    void Save(const std::wstring& path, const std::function<void(LumoraEngine::FileBinary&)>& body);

    // The header work of both directions, called by the open operations.
    void ProcessHeader(LumoraEngine::FileBinary& file, const std::wstring& name, bool write, bool acceptAnyVersion,
                       LumoraEngine::u32* version);
    // Magic and version of this object; size = the file's current position (buffer flushed).
    void FillHeader(LumoraEngine::FileBinary& file, FileFormatHeader& header) const;

    bool HasChecksums() const { return m_callback != nullptr; }
    LumoraEngine::u32 GetVersion() const { return m_version; }
    LumoraEngine::u32 GetHeaderSize() const { return HasChecksums() ? ChecksumHeaderSize : HeaderSize; }

private:
    struct PendingWrite {
        const LumoraEngine::FileBinary* file;
        std::wstring temporary;
        std::wstring target;
    };

    void WriteHeader(LumoraEngine::FileBinary& file, const FileFormatHeader& header);
    std::unique_ptr<LumoraEngine::FileBinary> OpenChecked(std::unique_ptr<LumoraEngine::FileBinary> file,
                                                          const std::wstring& name, bool write,
                                                          bool acceptAnyVersion, LumoraEngine::u32* version);

    char m_magic[5] = {};
    LumoraEngine::u32 m_version = 0;
    std::unique_ptr<LumoraEngine::FlushFileFormatWriteBufferCallback> m_callback;
    std::vector<PendingWrite> m_pending;
};

} // namespace GameTools

#pragma once

#include <memory>
#include <string>

#include "engine/files/File.h"

namespace LumoraEngine {

// A read-only mapping of a whole disk file, made by EngineFile::CreateMapping and owned by that file.
// Views (MemoryMappedFile) check their ranges against the size recorded here.
struct FileMapping {
    int descriptor = -1;
    u64 fileSize = 0;
};

// A file on disk over POSIX descriptors.
// Open modes: 0 and 1 read an existing file (size taken at opening); 2 and 3 create the file or
// empty an existing one and write (size stays 0). Shared mode 1 makes closing a written file sync
// it to the disk.
class EngineFile : public File {
public:
    // Throws FileError "Invalid open mode for file <path>" or
    // "Can't create file '<path>' GetLastError = <errno> (<the system's words for it>)".
    EngineFile(const std::wstring& path, i32 openMode, i32 sharedMode);
    ~EngineFile() override;

    void Read(void* buffer, u32 count, u32* read) override;
    void Write(const void* buffer, u32 count, u32* written) override;
    void Seek(i32 origin, i32 distance) override;
    u32 Tell() override;
    u32 GetSize() override { return m_size; }
    i32 GetOpenMode() override { return m_openMode; }
    i32 GetSharedMode() override { return m_sharedMode; }
    const u8* GetData() override { return nullptr; }
    bool Close() override;

    // The read-only mapping of the whole file, made at the first call; null when the file is not
    // open for reading, is empty or is closed.
    const FileMapping* CreateMapping();

    const std::wstring& GetPath() const { return m_path; }

private:
    bool IsWriting() const { return m_openMode == 2 || m_openMode == 3; }

    std::wstring m_path;
    int m_descriptor = -1;
    std::unique_ptr<FileMapping> m_mapping;
};

} // namespace LumoraEngine

/*
 * Reads and writes the game's binary files behind a common header of total size, five magic bytes,
 * version and, optionally, three checksums. Reading opens through the file manager, and
 * ProcessHeader checks magic, size, version and sums before the file is handed out. Writing opens
 * a temporary file beside the target and writes a provisional header. It records the file in
 * m_pending, and Close later rewrites the final header and renames the temporary over the target.
 * One checksum callback serves every file of the object and is reset on each open, so checksummed
 * files of one object are written one at a time. Save wraps Open, the body and Close in
 * SavePlayerFile, which reports the outcome.
 */
#include "gametools/FileFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/Error.h"
#include "engine/core/SaveReport.h"
#include "engine/core/SystemError.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"

namespace GameTools {

using LumoraEngine::FileBinary;
using LumoraEngine::FileError;
using LumoraEngine::FileManager;
using LumoraEngine::u32;

namespace {

// Every path operation here needs the file manager singleton: without one, FileError is thrown
// instead of dereferencing null.
FileManager& Files()
{
    FileManager* files = FileManager::Instance();
    if (files == nullptr) {
        throw FileError(L"FileFormat: there is no file manager");
    }
    return *files;
}

} // namespace

std::wstring TemporaryPathFor(const std::wstring& target)
{
    // Both separators count, so "saves/profile.dat" gives "saves/.profile.dat.tmp" and a bare
    // "game.sav" (npos, name from 0) gives ".game.sav.tmp".
    const size_t slash = target.find_last_of(L"\\/");
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    return target.substr(0, nameStart) + L"." + target.substr(nameStart) + L".tmp";
}

void CommitTemporaryFile(FileBinary& file, const std::wstring& temporary, const std::wstring& target)
{
    // Closing flushes and syncs, so a write error can surface here; the half-written temporary is
    // removed before the error travels on.
    try {
        file.Close();
    } catch (...) {
        LumoraEngine::DeletePath(temporary);
        throw;
    }
    if (!LumoraEngine::ReplaceFile(temporary, target)) {
        // errno is saved before DeletePath, which may change it, so the error reported is the
        // rename's.
        const int error = errno;
        LumoraEngine::DeletePath(temporary);
        throw LumoraEngine::SystemFileError(L"Failed to replace '" + target + L"' file", error);
    }
}

void SavePlayerFile(const std::wstring& target, const std::function<void()>& save)
{
    try {
        save();
    } catch (const LumoraEngine::FatalError&) {
        throw; // the run ends: no save failure to report
    } catch (const LumoraEngine::Error& error) {
        LumoraEngine::SaveReport::FailedByCurrentError(target, error.GetMessage());
        throw;
    }
    LumoraEngine::SaveReport::Saved(target);
}

FileFormat::FileFormat(const char* magic, u32 version, bool checksums) : m_version(version)
{
    // strnlen stops at five, so at most five bytes are copied: "SAVE" gives 'S','A','V','E' plus
    // the zero the member was initialised with; a null magic leaves all five zero.
    if (magic != nullptr) {
        // Five bytes without a terminator: a shorter magic leaves the rest zero.
        std::memcpy(m_magic, magic, strnlen(magic, sizeof(m_magic)));
    }
    if (checksums) {
        // The callback's presence is the only record of checksums: HasChecksums, GetHeaderSize and
        // the header code all test it.
        m_callback = std::make_unique<LumoraEngine::FlushFileFormatWriteBufferCallback>();
    }
}

FileFormat::~FileFormat()
{
    // Saves that were never closed: their targets stay as they were.
    for (const PendingWrite& pending : m_pending) {
        // The file objects themselves belong to the callers; only the temporary names are cleaned
        // up here.
        LumoraEngine::DeletePath(pending.temporary);
    }
}

std::unique_ptr<FileBinary> FileFormat::OpenChecked(std::unique_ptr<FileBinary> file, const std::wstring& name,
                                                    bool write, bool acceptAnyVersion, u32* version)
{
    // On an error the file object is deleted here and the caller gets none.
    ProcessHeader(*file, name, write, acceptAnyVersion, version);
    // The file is taken by value, so if ProcessHeader throws it is destroyed with this frame.
    return file;
}

std::unique_ptr<FileBinary> FileFormat::Open(const std::wstring& path, bool write, bool acceptAnyVersion, u32* version)
{
    if (!write) {
        return OpenChecked(Files().Open(path, false, ReadBufferSize), path, false, acceptAnyVersion, version);
    }
    // Target and temporary are fixed as absolute paths when the file is opened and kept in the
    // pending record until Close.
    const std::wstring target = Files().MakeAbsolute(path);
    const std::wstring temporary = TemporaryPathFor(target);
    // Creates the target's folders so the temporary file beside it can be created.
    LumoraEngine::CreateDirectories(target);
    auto file = std::make_unique<FileBinary>(temporary, 1, ReadBufferSize, true);
    try {
        ProcessHeader(*file, path, true, acceptAnyVersion, version);
    } catch (...) {
        // The file is closed by destroying it before its temporary is deleted.
        file.reset();
        LumoraEngine::DeletePath(temporary);
        throw;
    }
    // Close finds this record by the raw pointer; the caller keeps ownership through the returned
    // pointer.
    m_pending.push_back({file.get(), temporary, target});
    return file;
}

std::unique_ptr<FileBinary> FileFormat::OpenRead(const std::string& path, bool acceptAnyVersion, u32* version)
{
    // The 8-bit path is widened only for error messages.
    return OpenChecked(Files().OpenRead(path, ReadBufferSize), LumoraEngine::StringToWide(path), false,
                       acceptAnyVersion, version);
}

void FileFormat::FillHeader(FileBinary& file, FileFormatHeader& header) const
{
    std::memcpy(header.magic, m_magic, sizeof(m_magic));
    header.version = m_version;
    // Right after opening this is the start, giving a provisional size; at Close, after the body,
    // it is the end, so the rewritten header holds the total size.
    header.size = file.GetPosition();
}

void FileFormat::WriteHeader(FileBinary& file, const FileFormatHeader& header)
{
    // Field order matches the layout: 4 + 5 + 4 = 13 bytes, plus 12 for the three sums = 25.
    file.WriteUInt32(header.size);
    for (const char c : header.magic) {
        file.WriteChar(c);
    }
    file.WriteUInt32(header.version);
    if (m_callback != nullptr) {
        file.WriteUInt32(m_callback->GetSumAll());
        file.WriteUInt32(m_callback->GetSumOdd());
        file.WriteUInt32(m_callback->GetSumEven());
    }
}

void FileFormat::ProcessHeader(FileBinary& file, const std::wstring& name, bool write, bool acceptAnyVersion,
                               u32* version)
{
    // Both directions start from fresh sums, so a write sums only what follows this open.
    if (m_callback != nullptr) {
        m_callback->Reset();
        m_callback->SetEnabled(true);
    }
    if (write) {
        file.SetWriteCallback(true, m_callback.get());
        FileFormatHeader header;
        FillHeader(file, header);
        WriteHeader(file, header);
        return;
    }

    const u32 size = file.ReadUInt32();
    char magic[5];
    file.ReadBytes(magic, sizeof(magic));
    const u32 stored = file.ReadUInt32();
    // Zeroed so the comparison below never reads unset values; without checksums they stay unread.
    u32 sums[3] = {};
    if (m_callback != nullptr) {
        file.ReadUInt32Array(sums, 3);
    }
    // The stored size must equal the real one, so a truncated or extended file is rejected as well
    // as a wrong magic.
    if (std::memcmp(magic, m_magic, sizeof(m_magic)) != 0 || size != file.GetSize()) {
        // The text as it has always stood, stray "+" included.
        throw FileError(L"Incorrect + '" + name + L"' file format");
    }
    if (acceptAnyVersion) {
        if (version != nullptr) {
            *version = stored;
        }
    } else if (stored != m_version) {
        throw FileError(L"Incorrect '" + name + L"' format version (" + std::to_wstring(stored) + L"), current is " +
                        std::to_wstring(m_version));
    }
    if (m_callback == nullptr) {
        return;
    }
    // Only a file held in memory whole (a disk file up to the read buffer, a packed file) is summed;
    // a larger one is accepted unchecked.
    const LumoraEngine::u8* data = file.GetBuffer();
    if (data == nullptr) {
        return;
    }
    // The sums are recomputed from the whole in-memory image, then the callback is disabled so
    // later reads do not feed it.
    m_callback->Reset();
    m_callback->SetEnabled(true);
    m_callback->OnFlush(data, file.GetSize());
    m_callback->SetEnabled(false);
    if (m_callback->GetSumAll() != sums[0] || m_callback->GetSumOdd() != sums[1] ||
        m_callback->GetSumEven() != sums[2]) {
        throw FileError(L"Incorrect file '" + name + L"' format (wrong checksum)!");
    }
}

void FileFormat::Close(FileBinary* file)
{
    if (file == nullptr || !file->IsOpenForWriting()) {
        return;
    }
    // The search runs from the back, so the newest record for this pointer is found.
    const auto found = std::find_if(m_pending.rbegin(), m_pending.rend(),
                                    [file](const PendingWrite& pending) { return pending.file == file; });
    if (found == m_pending.rend()) {
        return;
    }
    // Copied before erase, which invalidates the iterator; std::next(found).base() is the forward
    // iterator to the same element.
    const PendingWrite pending = *found;
    m_pending.erase(std::next(found).base());
    try {
        FileFormatHeader header;
        // Taken before the seek, while the position is still the end of the body.
        FillHeader(*file, header);
        file->Seek(0, 0);
        if (m_callback != nullptr) {
            // Disabled so rewriting the header does not change the sums it is about to store.
            m_callback->SetEnabled(false);
        }
        WriteHeader(*file, header);
    } catch (...) {
        LumoraEngine::DeletePath(pending.temporary);
        throw;
    }
    CommitTemporaryFile(*file, pending.temporary, pending.target);
}

void FileFormat::Save(const std::wstring& path, const std::function<void(FileBinary&)>& body)
{
    const FileManager* files = FileManager::Instance();
    // The report names the absolute path when a file manager exists. If body throws, the file is
    // destroyed unclosed: its temporary stays pending until this object's destructor deletes it,
    // and the target is untouched.
    SavePlayerFile(files != nullptr ? files->MakeAbsolute(path) : path, [&] {
        std::unique_ptr<FileBinary> file = Open(path, true, false, nullptr);
        body(*file);
        Close(file.get());
    });
}

} // namespace GameTools

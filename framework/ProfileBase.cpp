/*
 * Keeps one player profile on disk as a binary file profiles\<stem>.upf beside a folder
 * profiles\<stem>, with a mirrored pair under profiles_copy and a quarantine area for damaged
 * profiles. Save brackets the write with a lock file in the folder whose start and end stamps
 * match only after everything is synced, and it stores a checksum over the folder's files. A
 * successful Save then refreshes the backup. Load checks sizes, the stored checksum and the lock
 * before it accepts the profile. Backup copies and restores both go through CopyPairInto, and
 * MoveToQuarantine moves a damaged pair aside by renames alone.
 */
#include "framework/ProfileBase.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/SaveReport.h"
#include "engine/core/SystemError.h"
#include "engine/core/TextTools.h"
#include "engine/files/DurableFiles.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileSystem.h"
#include "gametools/FileFormat.h"

using namespace LumoraEngine;

namespace GameFramework {

namespace {

// Upper bound on the candidates ChooseFileName draws before it throws.
constexpr u32 kFileNameTries = 1024;
// Bases shorter than this get '_' and random digits up to kSuffixedLength characters: a 7-letter
// base gets '_' plus 8 digits, and an empty base gets '_' plus 15.
constexpr u32 kShortBaseLength = 15;
constexpr u32 kSuffixedLength = 16;
// Digits appended to a long base once its bare first try is taken.
constexpr u32 kTakenSuffixDigits = 8;
// Hidden names that CopyTreeDurably still copies, so the folder's lock travels into a backup and
// back on restore.
const std::vector<std::string> kKeptHiddenNames = {".lock"};

// Null means the system clock. SetTimeSource replaces the clock for every profile at once.
ProfileBase::TimeSource g_timeSource = nullptr;

static_assert(ProfileBase::kMaxFileSize <= GameTools::FileFormat::ReadBufferSize,
              "every profile file read is held whole, so its sums are checked");

// Used only as the save-start stamp in the lock: the installed source's value, or the current time
// truncated to 32 bits.
u32 Now()
{
    if (g_timeSource != nullptr) {
        return g_timeSource();
    }
    return static_cast<u32>(static_cast<u64>(std::time(nullptr)));
}

// Byte-wise lookup table for a reflected CRC, built once on first use through the function-local
// static in Crc.
struct CrcTable {
    u32 entries[256];
    CrcTable()
    {
        for (u32 i = 0; i < 256; ++i) {
            u32 c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            entries[i] = c;
        }
    }
};

const CrcTable& Crc()
{
    static const CrcTable table;
    return table;
}

// Runs the file's bytes into value; false (value untouched) when it cannot be opened or read.
bool ChecksumFile(const std::wstring& path, u32& value)
{
    const u32* table = Crc().entries;
    u32 v = value;
    try {
        FileBinary file(path, 0, 0);
        std::vector<u8> buffer(65536);
        for (;;) {
            u32 got = 0;
            file.Read(buffer.data(), 1, static_cast<u32>(buffer.size()), &got);
            if (got == 0) {
                break;
            }
            for (u32 i = 0; i < got; ++i) {
                // The value carries over from the previous file, so the folder result depends on
                // the order ComputeFolderChecksum feeds files in.
                v = (v >> 8) ^ table[(v ^ buffer[i]) & 0xFFu];
                v ^= ProfileBase::kFolderChecksumMix;
            }
        }
    } catch (const Error&) {
        // A file that cannot be opened or fails mid-read adds nothing, since its partial value is
        // dropped.
        return false;
    }
    value = v;
    return true;
}

void PutU32(u8* out, u32 value)
{
    for (int i = 0; i < 4; ++i) {
        // Little-endian: 0x01020304 is stored as 04 03 02 01, and GetU32 reads it back in the same
        // order.
        out[i] = static_cast<u8>(value >> (8 * i));
    }
}

u32 GetU32(const u8* in)
{
    return static_cast<u32>(in[0]) | static_cast<u32>(in[1]) << 8 | static_cast<u32>(in[2]) << 16 |
           static_cast<u32>(in[3]) << 24;
}

bool PathExists(const std::wstring& path) { return FileExists(path) || FolderExists(path); }

// Puts copies of a folder and a file in place of parent\folderName and parent\fileName. The copies
// are made and synced under hidden temporary names first and then renamed into place, so the old
// pair stays whole until the new one is complete. The replaced folder (and, with keepAside, the
// replaced file, whatever it is) wait under hidden names ending in asideTag, moved there by
// renames: a replaced file may be damaged and of any size, and is never copied. Without keepAside
// they go at the end. Throws on failure, after putting the old folder and file back.
void CopyPairInto(const std::wstring& parent, const std::wstring& sourceFolder, const std::wstring& sourceFile,
                  const std::wstring& folderName, const std::wstring& fileName, const wchar_t* asideTag, bool keepAside)
{
    const std::wstring folder = parent + L"\\" + folderName;
    const std::wstring file = parent + L"\\" + fileName;
    const std::wstring newFolder = parent + L"\\." + folderName + L".new";
    const std::wstring newFile = parent + L"\\." + fileName + L".new";
    const std::wstring asideFolder = parent + L"\\." + folderName + asideTag;
    const std::wstring asideFile = parent + L"\\." + fileName + asideTag;
    try {
        CreateDirectories(parent + L"\\");
        // Leftovers of an interrupted earlier copy are cleared, so the copy starts into free
        // names.
        DeletePath(newFolder);
        DeletePath(newFile);
        if (FolderExists(sourceFolder)) {
            CopyTreeDurably(sourceFolder, newFolder, kKeptHiddenNames);
        } else {
            // A source without a folder still yields an empty one, so the pair always has both
            // halves.
            CreateFolder(newFolder);
        }
        CopyFileDurably(sourceFile, newFile);
        // Stale asides from an earlier run go before the renames, so renaming into those names
        // cannot collide.
        DeletePath(asideFolder);
        DeletePath(asideFile);
        // The new entries are made durable in the directory before any rename starts replacing the
        // old pair.
        SyncPath(parent);
        if (EntryExists(folder)) {
            RenamePath(folder, asideFolder); // a folder, or a file or link that took its name
        }
        if (keepAside && EntryExists(file)) {
            RenamePath(file, asideFile);
        }
        RenamePath(newFolder, folder);
        RenamePath(newFile, file);
        SyncPath(parent);
        if (!keepAside) {
            DeletePath(asideFolder);
        }
    } catch (const Error&) {
        // An aside is moved back only when its original name is free, so nothing already in place
        // is overwritten. A failed put-back is swallowed so the first error is the one rethrown.
        const auto putBack = [](const std::wstring& aside, const std::wstring& original) {
            if (!EntryExists(original) && EntryExists(aside)) {
                try {
                    RenamePath(aside, original);
                } catch (const Error&) {
                }
            }
        };
        putBack(asideFolder, folder);
        if (keepAside) {
            putBack(asideFile, file);
        }
        DeletePath(newFolder);
        DeletePath(newFile);
        throw;
    }
}

} // namespace

void ProfileBase::SetTimeSource(TimeSource source) { g_timeSource = source; }

std::wstring ProfileBase::TrimName(const std::wstring& name)
{
    // Trims surrounding whitespace, then caps the name at kMaxNameUnits UTF-16 units.
    return CutToUtf16Units(TrimCopyW(name), kMaxNameUnits);
}

std::wstring ProfileBase::FileNameBase(const std::wstring& name)
{
    // Only the letters a to z survive after lowering, up to kMaxFileNameLetters: "Anna Lee-2"
    // gives "annalee". A name of digits or other scripts gives an empty base.
    std::wstring lower = name;
    ToLowerW(lower);
    std::wstring base;
    for (wchar_t c : lower) {
        if (c >= L'a' && c <= L'z' && base.size() < kMaxFileNameLetters) {
            base += c;
        }
    }
    return base;
}

bool ProfileBase::IsUsableFile(const std::wstring& path)
{
    u64 size = 0;
    // Missing or non-regular entries fail GetRegularFileSize and so count as unusable, as do files
    // above kMaxFileSize.
    return GetRegularFileSize(path, size) && size <= kMaxFileSize;
}

std::wstring ProfileBase::FindUnusableFile(const std::wstring& folder)
{
    // Returns the first unusable entry in listing order, or an empty string when every entry is
    // usable.
    std::vector<std::wstring> files;
    ListFilesOnDisk(folder, L"*.*", true, files);
    const std::wstring lock = folder + L"\\.lock";
    if (EntryExists(lock)) {
        files.push_back(lock); // hidden, so not listed, but read at load and copied with the folder
    }
    for (const std::wstring& file : files) {
        if (!IsUsableFile(file)) {
            return file;
        }
    }
    return std::wstring();
}

bool ProfileBase::IsUsablePair(const std::wstring& folder, const std::wstring& file)
{
    // RestoreFromBackup uses this check before anything is copied.
    return FolderExists(folder) && IsUsableFile(file) && FindUnusableFile(folder).empty();
}

ProfileBase::ProfileBase(i32 mode, const std::wstring& name, const std::wstring& rootFolder, bool restoreFromBackup,
                         const char* magic, u32 version)
    : m_format(std::make_unique<GameTools::FileFormat>(magic, version, true)), m_rootFolder(rootFolder)
{
    m_valid = true;
    // ModeNew derives a fresh file name from the trimmed display name. Any other mode takes name
    // as the existing file name, such as "annalee_40213377.upf", and leaves m_name for Load to
    // fill.
    m_new = mode == ModeNew;
    if (m_new) {
        m_name = TrimName(name);
        ChooseFileName(FileNameBase(m_name));
    } else {
        m_fileName = name;
    }
    m_folderPath = GetProfilePath(Stem());
    // Restoring runs before the folder is created below, so the restored folder takes the
    // profile's place; the outcome is kept in m_restored.
    if (!m_new && restoreFromBackup) {
        m_restored = RestoreFromBackup();
    }
    m_lockPath = m_folderPath + L"\\.lock";
    // A missing folder is created empty, so the lock can be written into it on the first save.
    if (!FolderExists(m_folderPath)) {
        CreateDirectories(m_folderPath);
    }
}

ProfileBase::~ProfileBase() = default;

std::wstring ProfileBase::Stem() const
{
    // The stem names the folder, the backup folder and the quarantine entry:
    // "annalee_40213377.upf" gives "annalee_40213377".
    std::wstring stem = m_fileName;
    RemoveExtensionW(stem);
    return stem;
}

std::wstring ProfileBase::GetProfilePath(const std::wstring& name) const
{
    return m_rootFolder + L"\\profiles\\" + name;
}

std::wstring ProfileBase::GetBackupPath(const std::wstring& name) const
{
    return m_rootFolder + L"\\profiles_copy\\" + name;
}

std::wstring ProfileBase::GetQuarantinePath() const { return m_rootFolder + L"\\profiles_quarantine\\" + Stem(); }

bool ProfileBase::IsFileNameTaken(const std::wstring& fileName) const
{
    std::wstring stem = fileName;
    RemoveExtensionW(stem);
    // A candidate is taken if an entry of that name, with or without extension, exists among the
    // profiles, the backups or the quarantine. A new profile therefore never reuses a name still
    // on disk.
    return PathExists(GetProfilePath(fileName)) || PathExists(GetProfilePath(stem)) ||
           PathExists(GetBackupPath(fileName)) || PathExists(GetBackupPath(stem)) ||
           PathExists(m_rootFolder + L"\\profiles_quarantine\\" + stem);
}

void ProfileBase::ChooseFileName(const std::wstring& base)
{
    for (u32 attempt = 0; attempt < kFileNameTries; ++attempt) {
        std::wstring candidate = base;
        // Short bases get a fresh random suffix on every try. A long base is tried bare first.
        if (candidate.size() < kShortBaseLength) {
            candidate += L'_';
            while (candidate.size() < kSuffixedLength) {
                candidate += static_cast<wchar_t>(RandomIntRange(48, 57));
            }
        } else if (attempt > 0) {
            // A long name that is taken would be the same on every try: add digits of its own.
            candidate += L'_';
            for (u32 i = 0; i < kTakenSuffixDigits; ++i) {
                candidate += static_cast<wchar_t>(RandomIntRange(48, 57));
            }
        }
        if (!IsFileNameTaken(candidate + L".upf")) {
            m_fileName = candidate + L".upf";
            return;
        }
    }
    // Reached only after kFileNameTries candidates were all taken.
    throw Error(L"No free file name for the profile '" + m_name + L"'");
}

void ProfileBase::Activate(bool isNew)
{
    // A new profile starts with zeroed header fields; an existing one keeps what Load read.
    if (isNew) {
        m_headerPair[0] = 0;
        m_headerPair[1] = 0;
        m_headerFlag = false;
        m_bodyFlag = false;
    }
    // The save stamps are cleared either way, until BeginSave or IsLastSaveComplete sets them
    // again.
    m_saveStartTime = 0;
    m_saveEndTime = 0;
}

void ProfileBase::WriteLock(u32 start, u32 end)
{
    // Lock layout: the start stamp, then the end stamp, each four bytes little-endian.
    u8 bytes[8];
    PutU32(bytes, start);
    PutU32(bytes + 4, end);
    WriteFileDurably(m_lockPath, bytes, sizeof bytes);
}

void ProfileBase::BeginSave()
{
    // At least 1, so an in-progress lock (start, 0) never has equal stamps and never reads as
    // complete.
    m_saveStartTime = std::max<u32>(Now(), 1u);
    m_saveEndTime = 0;
    WriteLock(m_saveStartTime, 0);
}

void ProfileBase::EndSave()
{
    // The end stamp repeats the start stamp; equal stamps are what IsLastSaveComplete accepts.
    m_saveEndTime = m_saveStartTime;
    try {
        WriteLock(m_saveStartTime, m_saveEndTime);
    } catch (const FileError&) {
        // The in-memory stamps are cleared before the error is passed on.
        m_saveStartTime = 0;
        m_saveEndTime = 0;
        throw;
    }
}

bool ProfileBase::IsLastSaveComplete()
{
    std::vector<u8> bytes;
    u64 size = 0;
    if (!GetRegularFileSize(m_lockPath, size)) {
        return false; // missing, or no file to open (a pipe would never answer)
    }
    try {
        bytes = ReadWholeFile(m_lockPath, 4096);
    } catch (const FileError&) {
        return false;
    }
    if (bytes.size() < 8) {
        return false;
    }
    m_saveStartTime = GetU32(bytes.data());
    m_saveEndTime = GetU32(bytes.data() + 4);
    // A lock shorter than eight bytes, or with differing stamps such as (42, 0), marks a save that
    // stopped between BeginSave and EndSave.
    return m_saveStartTime == m_saveEndTime;
}

void ProfileBase::OnBeforeSave() {}

void ProfileBase::OnBeforeLoad() {}

// The checksum covers the folder only, not the profile file being written. It is computed while
// the lock still reads (start, 0).
void ProfileBase::WriteChecksum(FileBinary& file) { file.WriteUInt32(ComputeFolderChecksum()); }

void ProfileBase::WriteBody(FileBinary& file)
{
    file.WriteWideString(m_name);
    file.WriteUInt32(static_cast<u32>(m_headerPair[0]));
    file.WriteUInt32(static_cast<u32>(m_headerPair[1]));
    file.WriteBool(m_headerFlag);
    file.WriteBytes(m_headerBlock, sizeof m_headerBlock);
    file.WriteBool(m_bodyFlag);
    // Written last, so ReadBody reads it last into m_storedChecksum for Load to compare.
    WriteChecksum(file);
}

void ProfileBase::ReadBody(FileBinary& file)
{
    // Fields are read in exactly the order WriteBody writes them, so a change to one method needs
    // the same change in the other.
    m_name = file.ReadWideString();
    m_headerPair[0] = static_cast<i32>(file.ReadUInt32());
    m_headerPair[1] = static_cast<i32>(file.ReadUInt32());
    m_headerFlag = file.ReadBool();
    file.ReadBytes(m_headerBlock, sizeof m_headerBlock);
    m_bodyFlag = file.ReadBool();
    m_storedChecksum = file.ReadUInt32();
}

bool ProfileBase::Save()
{
    m_lastSaveError.clear();
    m_lastSaveSystemError = 0;
    try {
        // The in-progress lock goes down before any data, so a save that stops from here on leaves
        // unequal stamps and the next Load refuses the profile.
        BeginSave();
        OnBeforeSave();
        NotifyFileOperation();
        std::unique_ptr<FileBinary> file = m_format->Open(GetProfilePath(m_fileName), true, false, nullptr);
        WriteBody(*file);
        NotifyFileOperation();
        m_format->Close(file.get());
        file.reset();
        // Everything the completed lock vouches for is on the disk before it.
        SyncTree(m_folderPath);
        SyncPath(m_rootFolder + L"\\profiles");
        EndSave();
    } catch (const FatalError&) {
        throw; // the run ends: no save failure to report
    } catch (const Error& error) {
        // Logged, and to the save report with the reason in words where the disk gave one.
        m_lastSaveError = error.GetMessage();
        m_lastSaveSystemError = CurrentSystemError();
        const std::wstring message = L"Profile '" + m_name + L"' is not saved: " + m_lastSaveError;
        LogErrorText(message);
        SaveReport::FailedByCurrentError(GetProfilePath(m_fileName), message);
        return false;
    }
    SaveReport::Saved(GetProfilePath(m_fileName));
    // The backup is refreshed only after a successful save. Its own failure is reported there but
    // does not change the true result.
    CopyToBackup();
    return true;
}

void ProfileBase::Load()
{
    // Runs before anything is checked, even when the file turns out to be missing.
    OnBeforeLoad();
    try {
        const std::wstring path = GetProfilePath(m_fileName);
        u64 size = 0;
        if (!GetRegularFileSize(path, size)) {
            throw FileError(L"Profile file '" + path + L"' is missing or no file");
        }
        // Oversized files are refused before opening, so every profile file read fits within the
        // size the static_assert above checks against.
        if (size > kMaxFileSize) {
            throw FileError(L"Profile file '" + path + L"' holds " + std::to_wstring(size) +
                            L" bytes, more than a profile may (" + std::to_wstring(kMaxFileSize) +
                            L"): it is not read");
        }
        std::unique_ptr<FileBinary> file = m_format->Open(path, false, false, nullptr);
        ReadBody(*file);
        m_format->Close(file.get());
    } catch (const FileError& error) {
        LogErrorText(error.GetMessage());
        throw;
    }
    // The folder is checked only after the body is read, so m_name and the stored checksum are
    // already filled if this throws.
    const std::wstring unusable = FindUnusableFile(m_folderPath);
    if (!unusable.empty()) {
        const std::wstring message = L"Profile file '" + unusable + L"' is no file or holds more than a profile may (" +
                                     std::to_wstring(kMaxFileSize) + L" bytes): the profile is not read";
        LogErrorText(message);
        throw FileError(message);
    }
    static const std::wstring kCorrupt = L"Checksum codes are not equal, profile corrupt!";
    // Both tests must pass: a matching checksum with a torn lock, or a whole lock over changed
    // folder files, counts as corrupt.
    if (ComputeFolderChecksum() != m_storedChecksum || !IsLastSaveComplete()) {
        LogErrorText(kCorrupt);
        throw FileError(kCorrupt);
    }
}

bool ProfileBase::Rename(const std::wstring& name)
{
    // Only the display name changes; the file and folder keep their names, and the save also
    // refreshes the backup.
    m_name = TrimName(name);
    return Save();
}

void ProfileBase::DeleteFiles()
{
    // The backup file goes first: from then on no backup pair is whole, so a delete that stops at any
    // step never lets the next start restore the profile the player deleted.
    const std::wstring paths[] = {GetBackupPath(m_fileName), GetBackupPath(Stem()),
                                  GetProfilePath(L"." + m_fileName + L".replaced"),
                                  GetProfilePath(L"." + Stem() + L".replaced"), GetProfilePath(m_fileName),
                                  m_folderPath};
    for (const std::wstring& path : paths) {
        NotifyFileOperation();
        if (!DeletePath(path)) {
            // A delete the disk refuses stops there, so what stays is whole (the next start finds it
            // again), and is told as a failed save of that file.
            const std::wstring reason = SystemErrorText(errno);
            const std::wstring message =
                L"Profile '" + m_name + L"' is not deleted: Failed to delete '" + path + L"' (" + reason + L")";
            LogErrorText(message);
            SaveReport::Failed(path, message, reason);
            return;
        }
    }
}

u32 ProfileBase::ComputeFolderChecksum() const
{
    std::vector<std::wstring> files;
    ListFilesOnDisk(m_folderPath, L"*.*", true, files);
    // Paths are ordered by their UTF-16 code units, so the checksum does not depend on the order
    // the disk lists files in.
    std::vector<std::pair<std::u16string, const std::wstring*>> order;
    order.reserve(files.size());
    for (const std::wstring& path : files) {
        order.emplace_back(WideToUtf16(path), &path);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    u32 value = 0;
    for (const auto& entry : order) {
        // Any path containing ".lock" is skipped, because EndSave rewrites the lock after the
        // checksum has been stored.
        if (entry.second->find(L".lock") == std::wstring::npos) {
            ChecksumFile(*entry.second, value);
        }
    }
    return value;
}

bool ProfileBase::CopyToBackup()
{
    const std::wstring profileFile = GetProfilePath(m_fileName);
    // Without a profile file there is nothing to mirror, and no report is made.
    if (!FileExists(profileFile)) {
        return false;
    }
    // The backup copy is one of the player's files: a copy that fails is told as a failed save.
    const std::wstring backupFile = GetBackupPath(m_fileName);
    try {
        CopyPairInto(m_rootFolder + L"\\profiles_copy", m_folderPath, profileFile, Stem(), m_fileName, L".old", false);
    } catch (const FatalError&) {
        throw;
    } catch (const Error& error) {
        const std::wstring message = L"Profile '" + m_name + L"': the backup copy failed: " + error.GetMessage();
        LogErrorText(message);
        SaveReport::FailedByCurrentError(backupFile, message);
        return false;
    }
    SaveReport::Saved(backupFile);
    return true;
}

void ProfileBase::DeleteBackup()
{
    // The backup is dropped only while the profile file exists, so this never removes the only
    // copy of that file.
    if (!FileExists(GetProfilePath(m_fileName))) {
        return;
    }
    DeletePath(GetBackupPath(Stem()));
    DeletePath(GetBackupPath(m_fileName));
}

bool ProfileBase::RestoreFromBackup()
{
    const std::wstring backupFolder = GetBackupPath(Stem());
    const std::wstring backupFile = GetBackupPath(m_fileName);
    // A backup with a missing folder, a missing or oversized file, or any unusable file in its
    // folder is not restored at all.
    if (!IsUsablePair(backupFolder, backupFile)) {
        return false;
    }
    try {
        CopyPairInto(m_rootFolder + L"\\profiles", backupFolder, backupFile, Stem(), m_fileName, L".replaced", true);
        return true;
    } catch (const Error& error) {
        // The backup stays for the next start; the player hears why the profile is not back (a full
        // disk) as of any file that was not written.
        const std::wstring message = L"Profile '" + m_fileName + L"': restoring the backup failed: " + error.GetMessage();
        LogErrorText(message);
        SaveReport::FailedByCurrentError(GetProfilePath(m_fileName), message);
        return false;
    }
}

void ProfileBase::DiscardReplacedFiles()
{
    DeletePath(GetProfilePath(L"." + Stem() + L".replaced"));
    DeletePath(GetProfilePath(L"." + m_fileName + L".replaced"));
}

void ProfileBase::MoveToQuarantine(bool keepBackup)
{
    const std::wstring stem = Stem();
    const std::wstring root = m_rootFolder + L"\\profiles_quarantine\\";
    const std::wstring target = root + stem;
    // The quarantine entry is assembled under ".<stem>.new" and swapped in whole. An earlier
    // quarantine of the same stem is parked as ".<stem>.old" and removed after the sync.
    const std::wstring building = root + L"." + stem + L".new";
    const std::wstring older = root + L"." + stem + L".old";
    try {
        CreateDirectories(root);
        DeletePath(building);
        CreateFolder(building);
        CreateFolder(building + L"\\profiles");
        CreateFolder(building + L"\\profiles_copy");
        struct Move {
            std::wstring from;
            std::wstring to;
            bool backup;
        };
        // Each source keeps its relative place under profiles or profiles_copy. The hidden
        // .replaced entries get visible "replaced_" names.
        const Move moves[] = {
            {GetProfilePath(m_fileName), building + L"\\profiles\\" + m_fileName, false},
            {m_folderPath, building + L"\\profiles\\" + stem, false},
            {GetProfilePath(L"." + m_fileName + L".replaced"), building + L"\\profiles\\replaced_" + m_fileName, false},
            {GetProfilePath(L"." + stem + L".replaced"), building + L"\\profiles\\replaced_" + stem, false},
            {GetBackupPath(m_fileName), building + L"\\profiles_copy\\" + m_fileName, true},
            {GetBackupPath(stem), building + L"\\profiles_copy\\" + stem, true},
        };
        // With keepBackup the profiles_copy entries stay where they are, so a later start can
        // still restore from them.
        for (const Move& move : moves) {
            // Renames only: whatever lies there (a link, a file of any size) is moved, never read.
            if (EntryExists(move.from) && !(keepBackup && move.backup)) {
                RenamePath(move.from, move.to);
            }
        }
        DeletePath(older);
        if (FolderExists(target)) {
            RenamePath(target, older);
        }
        RenamePath(building, target);
        SyncPath(root);
        DeletePath(older);
        LogWarningText(L"Profile '" + m_fileName + L"' is damaged and was moved to '" + target + L"'");
    } catch (const Error& error) {
        // Failure is only logged; the caller gets no error and no save report.
        LogErrorText(L"Profile '" + m_fileName + L"': moving it to the quarantine failed: " + error.GetMessage());
    }
}

} // namespace GameFramework

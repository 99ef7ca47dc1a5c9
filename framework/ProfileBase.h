#pragma once

#include <memory>
#include <string>

#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
}
namespace GameTools {
class FileFormat;
}
namespace SceneTools {
class ScenePlayer;
}

namespace GameFramework {

// One player profile on disk (root = the user folder):
//   root\profiles\<file>.upf        the profile file (checksummed header; the derived classes' data,
//                                   then the base fields)
//   root\profiles\<file>\           the profile folder with the state files of the game
//   root\profiles\<file>\.lock      save start and end time (u32 each): equal when the save finished
//   root\profiles_copy\<file>.upf and root\profiles_copy\<file>\   the backup copy
//
// A save goes: lock (start, 0); the derived state files; the profile file (through a temporary file
// renamed into place); every file and folder synced; lock (start, start); then the backup is built
// under temporary names and swapped in. A load rejects a profile whose folder checksum differs from
// the stored one or whose lock shows an unfinished save, and the manager then falls back to the
// backup, which always holds the last finished save.
class ProfileBase {
public:
    enum Mode : LumoraEngine::i32 { ModeExisting = 0, ModeNew = 1 };

    // Longest display name in UTF-16 units (a wide short string holds 254 characters).
    static constexpr LumoraEngine::u32 kMaxNameUnits = 254;
    // Letters of a file name at most (the name must fit a file name with its temporary forms).
    static constexpr LumoraEngine::u32 kMaxFileNameLetters = 200;
    // Mixed into the folder checksum after every byte.
    static constexpr LumoraEngine::u32 kFolderChecksumMix = 0x5EC7A2D1u;
    // Largest profile file read or restored. The game writes a few kilobytes (settings, score
    // records, the names of the scenes visited); the file format's reader holds a file of up to
    // this size whole and checks its sums, while a larger one would go unchecked. A larger file is
    // damaged: it is refused by its size before it is opened, and only ever moved, never copied.
    static constexpr LumoraEngine::u32 kMaxFileSize = 4u * 1024u * 1024u;

    // ModeNew: name is the display name; a free file name is made from it. ModeExisting: name is
    // the file name with ".upf"; with restoreFromBackup the backup replaces the profile's files
    // first (WasRestored tells whether it did). Throws Error when the folders cannot be made or no
    // free file name is found.
    ProfileBase(LumoraEngine::i32 mode, const std::wstring& name, const std::wstring& rootFolder,
                bool restoreFromBackup, const char* magic, LumoraEngine::u32 version);
    ProfileBase(const ProfileBase&) = delete;
    ProfileBase& operator=(const ProfileBase&) = delete;
    virtual ~ProfileBase();

    virtual void Activate(bool isNew);

    // Scene states, kept by the quest engine's profile.
    virtual void SaveSceneState(SceneTools::ScenePlayer* player, const std::wstring& name) = 0;
    virtual void LoadSceneState(SceneTools::ScenePlayer* player, const std::wstring& name) = 0;
    virtual void StoreSceneStateInMemory(SceneTools::ScenePlayer* player, const std::wstring& name) = 0;
    virtual void RestoreSceneState(SceneTools::ScenePlayer* player, const std::wstring& name) = 0;
    virtual void FlushSceneStates() = 0;

    // Lock file: start writes (now, 0), end writes (start, start); both throw FileError.
    virtual void BeginSave();
    virtual void EndSave();
    // Reads the lock file: true when both times are equal; false when it is missing or short.
    virtual bool IsLastSaveComplete();
    virtual void OnBeforeSave();
    virtual void OnBeforeLoad();
    // Derived classes write (read) their data first and call these at their end.
    virtual void WriteBody(LumoraEngine::FileBinary& file);
    virtual void ReadBody(LumoraEngine::FileBinary& file);

    // Never throws: a failure is logged as an error and answered false; the lock then still shows
    // the unfinished save, and the previous profile file and backup are kept.
    bool Save();
    // Throws FileError for a damaged file (one larger than kMaxFileSize is refused unopened, and so
    // is a folder holding one), a checksum that differs or an unfinished last save.
    void Load();
    // Stores the trimmed name (cut to kMaxNameUnits) and saves; file name and folder stay.
    bool Rename(const std::wstring& name);
    // Deletes the backup (its file first, so no whole backup pair is left at any step), the profile
    // file and the profile folder, whatever state the profile file is in. A file the disk does not
    // let go stops the delete and stands in the save report.
    void DeleteFiles();

    // Refreshes the backup from the profile's files; the old backup stays until the new one is
    // complete. False when the copy failed, which is logged and goes to the save report under the
    // backup file's path, as a good copy does.
    bool CopyToBackup();
    void DeleteBackup();
    // Replaces the profile's files with the backup; the current ones are moved aside (hidden, by
    // renames) until DiscardReplacedFiles or the quarantine. False when there is no complete backup
    // (a folder and a usable file), or a step failed.
    bool RestoreFromBackup();
    // Whether the constructor's restore put the backup in place.
    bool WasRestored() const { return m_restored; }
    void DiscardReplacedFiles();
    // Moves the profile's files, its backup (unless keepBackup) and what a restore replaced into
    // root\profiles_quarantine\<file>\ (replacing an older quarantined copy of the same profile).
    void MoveToQuarantine(bool keepBackup = false);

    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetFileName() const { return m_fileName; }
    const std::wstring& GetFolderPath() const { return m_folderPath; }
    const std::wstring& GetRootFolder() const { return m_rootFolder; }
    std::wstring GetProfilePath(const std::wstring& name) const;
    std::wstring GetBackupPath(const std::wstring& name) const;
    std::wstring GetQuarantinePath() const;
    bool IsValid() const { return m_valid; }
    void SetValid(bool valid) { m_valid = valid; }
    bool IsNew() const { return m_new; }
    LumoraEngine::u32 GetSaveStartTime() const { return m_saveStartTime; }
    LumoraEngine::u32 GetSaveEndTime() const { return m_saveEndTime; }
    // The message of the last failed save (empty after a good one), and the errno of the system call
    // that failed it (0 when no system call did).
    const std::wstring& GetLastSaveError() const { return m_lastSaveError; }
    int GetLastSaveSystemError() const { return m_lastSaveSystemError; }

    LumoraEngine::u32 ComputeFolderChecksum() const;

    // The name without leading and trailing white space, cut to kMaxNameUnits UTF-16 units (never
    // inside a surrogate pair).
    static std::wstring TrimName(const std::wstring& name);
    // Lower-cased letters a to z of the name, at most kMaxFileNameLetters.
    static std::wstring FileNameBase(const std::wstring& name);
    // A regular file (links followed) of at most kMaxFileSize bytes, judged by its status alone.
    static bool IsUsableFile(const std::wstring& path);
    // The first file of a profile folder (its state files and its lock) that is no usable file, or
    // the empty string. Nothing is opened: a folder is refused for a file far past any the game
    // writes before the folder checksum reads it or a backup copy copies it.
    static std::wstring FindUnusableFile(const std::wstring& folder);
    // A backup pair that may be restored: its folder, and its profile file and the folder's files
    // each a usable file.
    static bool IsUsablePair(const std::wstring& folder, const std::wstring& file);

    // Source of the save times (seconds since 1970); tests install their own. Null: the clock.
    using TimeSource = LumoraEngine::u32 (*)();
    static void SetTimeSource(TimeSource source);

protected:
    void WriteChecksum(LumoraEngine::FileBinary& file);

private:
    std::wstring Stem() const;
    bool IsFileNameTaken(const std::wstring& fileName) const;
    void ChooseFileName(const std::wstring& base);
    void WriteLock(LumoraEngine::u32 start, LumoraEngine::u32 end);

    std::unique_ptr<GameTools::FileFormat> m_format;
    std::wstring m_rootFolder;
    std::wstring m_name;
    std::wstring m_fileName;
    std::wstring m_folderPath;
    LumoraEngine::i32 m_headerPair[2] = {0, 0};
    bool m_headerFlag = false;
    LumoraEngine::u8 m_headerBlock[32] = {};
    LumoraEngine::u32 m_storedChecksum = 0;
    bool m_bodyFlag = false;
    bool m_valid = true;
    bool m_new = false;
    bool m_restored = false;
    LumoraEngine::u32 m_saveStartTime = 0;
    LumoraEngine::u32 m_saveEndTime = 0;
    std::wstring m_lockPath;
    std::wstring m_lastSaveError;
    int m_lastSaveSystemError = 0;
};

} // namespace GameFramework

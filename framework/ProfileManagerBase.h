#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
}
namespace GameTools {
class FileFormat;
}

namespace GameFramework {

class ProfileBase;

// The list of player profiles (sorted by display name, letter case ignored) and the current one,
// named in root\profiles.pmf. At load every profile file is loaded; a damaged profile comes back
// from its backup, or, when that fails too, moves with its backup into the quarantine folder, leaves
// the list and sets the profiles-corrupted flag. Only DeleteProfile deletes a profile's files.
class ProfileManagerBase {
public:
    ProfileManagerBase(const std::wstring& rootFolder, const char* magic, LumoraEngine::u32 version);
    ProfileManagerBase(const ProfileManagerBase&) = delete;
    ProfileManagerBase& operator=(const ProfileManagerBase&) = delete;
    // Deletes the profile objects; nothing is saved.
    virtual ~ProfileManagerBase();

    // With scan, the list is built anew from the profile files; then "profiles.pmf" names the
    // current profile (rewritten when it cannot be read, or when the first profile becomes current).
    virtual void Load(bool scan);
    // ModeNew from a display name, ModeExisting from a file name.
    virtual ProfileBase* CreateProfileObject(LumoraEngine::i32 mode, const std::wstring& name, bool restore) = 0;
    virtual void WriteBody(LumoraEngine::FileBinary& file);
    virtual void ReadBody(LumoraEngine::FileBinary& file);

    void SetRootAndLoad(const std::wstring& rootFolder);
    ProfileBase* FindProfile(const std::wstring& name) const;
    ProfileBase* GetCurrentProfile() const { return m_current; }
    void SetCurrentProfile(ProfileBase* profile, bool write);
    void SelectProfile(const std::wstring& name);
    // An existing profile of that name (letter case ignored), else a new saved one; a profile that
    // cannot be made or saved ends the run (LogFatal).
    ProfileBase* CreateProfile(const std::wstring& name);
    void DeleteProfile(const std::wstring& name);
    void RenameProfile(const std::wstring& oldName, const std::wstring& newName);
    void SortProfiles();
    void WriteManagerFile();

    ProfileBase* LoadProfile(const std::wstring& fileName, bool restore);
    // Every profile file of root\profiles, and every profile whose file there is missing or no
    // regular file while its backup pair is whole. False when a profile had to be set aside.
    bool ScanProfiles();

    LumoraEngine::u32 GetProfileCount() const { return static_cast<LumoraEngine::u32>(m_profiles.size()); }
    ProfileBase* GetProfile(LumoraEngine::u32 index) const { return m_profiles.at(index); }
    const std::wstring& GetRootFolder() const { return m_rootFolder; }
    std::wstring GetManagerFilePath() const { return m_rootFolder + L"\\profiles.pmf"; }
    bool IsListFileUnreadable() const { return m_listFileUnreadable != 0; }
    bool AreProfilesCorrupted() const { return m_profilesCorrupted != 0; }
    // Display names of the profiles the last scan restored from their backup copies (the flag above
    // stays clear for them: nothing was dropped).
    const std::vector<std::wstring>& GetRestoredProfiles() const { return m_restored; }

private:
    void ClearProfiles();
    // One profile of the scan (fileLost: its profile file is missing or no regular file): listed
    // when it loads, else restored from a usable backup, else set aside; false when set aside.
    bool ScanProfile(const std::wstring& fileName, bool fileLost);

    std::unique_ptr<GameTools::FileFormat> m_format;
    std::vector<ProfileBase*> m_profiles;
    ProfileBase* m_current = nullptr;
    std::wstring m_rootFolder;
    LumoraEngine::u8 m_listFileUnreadable = 0;
    LumoraEngine::u8 m_profilesCorrupted = 0;
    std::vector<std::wstring> m_restored;
    // The current profile's name as the list file gave it at the last load (empty: none).
    std::wstring m_listedName;
};

} // namespace GameFramework

#include "framework/ProfileManagerBase.h"

#include <algorithm>
#include <exception>
#include <set>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileSystem.h"
#include "framework/ProfileBase.h"
#include "gametools/FileFormat.h"

using namespace LumoraEngine;

namespace GameFramework {

ProfileManagerBase::ProfileManagerBase(const std::wstring& rootFolder, const char* magic, u32 version)
    : m_format(std::make_unique<GameTools::FileFormat>(magic, version, false)), m_rootFolder(rootFolder)
{
}

ProfileManagerBase::~ProfileManagerBase() { ClearProfiles(); }

void ProfileManagerBase::ClearProfiles()
{
    for (ProfileBase* profile : m_profiles) {
        delete profile;
    }
    m_profiles.clear();
    m_current = nullptr;
}

void ProfileManagerBase::SetRootAndLoad(const std::wstring& rootFolder)
{
    m_rootFolder = rootFolder;
    Load(true);
}

void ProfileManagerBase::Load(bool scan)
{
    if (scan) {
        // A second scan builds the list anew instead of listing every profile twice.
        ClearProfiles();
        m_restored.clear();
        if (!ScanProfiles()) {
            m_profilesCorrupted = 1;
        }
    }
    SortProfiles();
    m_listedName.clear();
    try {
        // Opened only when it is a regular file: a pipe would hold the start for ever. Anything else
        // is rewritten as an unreadable list is (the format's reader bounds what it reads of a file).
        const std::wstring path = GetManagerFilePath();
        u64 size = 0;
        if (!GetRegularFileSize(path, size)) {
            if (EntryExists(path)) {
                LogWarningText(L"The profile list '" + path + L"' is no file: it is not read");
            }
            throw FileError(L"The profile list '" + path + L"' is not read");
        }
        std::unique_ptr<FileBinary> file = m_format->Open(path, false, false, nullptr);
        ReadBody(*file);
        m_format->Close(file.get());
    } catch (const FileError&) {
        m_listFileUnreadable = 1;
        m_current = nullptr;
        WriteManagerFile();
    }
    if (scan && m_current == nullptr && !m_listedName.empty()) {
        // The list names a profile the scan found neither whole nor in a backup copy it could restore:
        // the player's current profile is gone, which the profiles screen says.
        LogWarningText(L"Profile '" + m_listedName +
                       L"', the current one, was not found: its profile file and its backup copy are gone");
        m_profilesCorrupted = 1;
    }
    if (m_current == nullptr && !m_profiles.empty()) {
        SetCurrentProfile(m_profiles.front(), true);
    }
}

void ProfileManagerBase::WriteBody(FileBinary& file)
{
    // A profile kept for this run only (its file never reached the disk) is not named: the next start
    // would look for it and tell of a profile lost.
    const bool named = m_current != nullptr && FileExists(m_current->GetProfilePath(m_current->GetFileName()));
    file.WriteWideString(named ? m_current->GetName() : std::wstring());
}

void ProfileManagerBase::ReadBody(FileBinary& file)
{
    const std::wstring name = file.ReadWideString();
    if (!name.empty()) {
        m_current = FindProfile(name);
        m_listedName = name;
    }
}

void ProfileManagerBase::WriteManagerFile()
{
    // Its outcome goes to the save report (FileFormat::Save).
    try {
        m_format->Save(GetManagerFilePath(), [this](FileBinary& file) { WriteBody(file); });
    } catch (const FileError& error) {
        LogErrorText(error.GetMessage());
    }
}

ProfileBase* ProfileManagerBase::FindProfile(const std::wstring& name) const
{
    const std::wstring lower = ToLowerCopyW(name);
    for (ProfileBase* profile : m_profiles) {
        if (ToLowerCopyW(profile->GetName()) == lower) {
            return profile;
        }
    }
    return nullptr;
}

void ProfileManagerBase::SetCurrentProfile(ProfileBase* profile, bool write)
{
    m_current = profile;
    if (write) {
        WriteManagerFile();
    }
}

void ProfileManagerBase::SelectProfile(const std::wstring& name) { SetCurrentProfile(FindProfile(name), true); }

void ProfileManagerBase::SortProfiles()
{
    std::stable_sort(m_profiles.begin(), m_profiles.end(), [](const ProfileBase* a, const ProfileBase* b) {
        return WideToUtf16(ToLowerCopyW(a->GetName())) < WideToUtf16(ToLowerCopyW(b->GetName()));
    });
}

ProfileBase* ProfileManagerBase::CreateProfile(const std::wstring& name)
{
    if (ProfileBase* existing = FindProfile(ProfileBase::TrimName(name))) {
        return existing;
    }
    ProfileBase* profile = nullptr;
    try {
        profile = CreateProfileObject(ProfileBase::ModeNew, name, false);
        profile->Activate(true);
        // A first save the disk refused (a read-only or full user folder) keeps the profile for this
        // run only: its failure stands in the save report, so the player is told and the run ends
        // with status 1. Any other failure ends the run.
        if (!profile->Save()) {
            if (profile->GetLastSaveSystemError() == 0) {
                throw Error(profile->GetLastSaveError());
            }
            LogWarningText(L"Profile '" + profile->GetName() + L"' is kept for this run only: its first save failed");
        }
    } catch (const Error& error) {
        delete profile;
        LogFatalText(L"Profile '" + name + L"' is not created: " + error.GetMessage());
    }
    m_profiles.push_back(profile);
    SortProfiles();
    WriteManagerFile();
    return profile;
}

void ProfileManagerBase::DeleteProfile(const std::wstring& name)
{
    ProfileBase* profile = FindProfile(name);
    if (profile == nullptr) {
        return;
    }
    m_profiles.erase(std::find(m_profiles.begin(), m_profiles.end(), profile));
    if (m_current == profile) {
        m_current = m_profiles.empty() ? nullptr : m_profiles.front();
    }
    // The list stops naming it before its files go, so a delete cut short is never taken for a
    // current profile that was lost.
    WriteManagerFile();
    profile->DeleteFiles();
    delete profile;
}

void ProfileManagerBase::RenameProfile(const std::wstring& oldName, const std::wstring& newName)
{
    if (FindProfile(newName) != nullptr) {
        return;
    }
    ProfileBase* profile = FindProfile(oldName);
    if (profile == nullptr) {
        return;
    }
    profile->Rename(newName);
    SortProfiles();
    WriteManagerFile();
}

ProfileBase* ProfileManagerBase::LoadProfile(const std::wstring& fileName, bool restore)
{
    ProfileBase* profile = nullptr;
    try {
        profile = CreateProfileObject(ProfileBase::ModeExisting, fileName, restore);
    } catch (const Error& error) {
        LogErrorText(error.GetMessage());
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    if (profile == nullptr) {
        return nullptr;
    }
    try {
        profile->Activate(false);
        profile->Load();
    } catch (const Error&) {
        profile->SetValid(false);
    } catch (const std::exception&) {
        profile->SetValid(false);
    }
    return profile;
}

namespace {

// The file name of a listed path in the folder, or the empty string when it is no profile's: a
// name holding a separator (a backslash is legal on Linux) could reach outside the folder.
std::wstring ProfileFileName(const std::wstring& path, const std::wstring& folder)
{
    if (path.compare(0, folder.size(), folder) != 0) {
        return std::wstring();
    }
    const std::wstring name = path.substr(folder.size());
    return name.find_first_of(L"\\/") == std::wstring::npos ? name : std::wstring();
}

} // namespace

bool ProfileManagerBase::ScanProfiles()
{
    const std::wstring folder = m_rootFolder + L"\\profiles\\";
    const std::wstring copies = m_rootFolder + L"\\profiles_copy\\";
    // The profile files found, then every profile whose backup pair is there while its own file is
    // missing or no regular file (a folder, a link that loops or leads nowhere, a pipe): such a
    // profile is lost to the player as surely as a damaged one, and comes back the same way.
    std::vector<std::wstring> found;
    ListFilesOnDisk(folder, L".upf", false, found);
    std::set<std::wstring> names;
    bool nothingDropped = true;
    for (const std::wstring& path : found) {
        const std::wstring name = ProfileFileName(path, folder);
        if (!name.empty() && names.insert(name).second) {
            nothingDropped = ScanProfile(name, false) && nothingDropped;
        }
    }
    std::vector<std::wstring> backups;
    ListFilesOnDisk(copies, L".upf", false, backups);
    for (const std::wstring& path : backups) {
        const std::wstring name = ProfileFileName(path, copies);
        std::wstring stem = name;
        RemoveExtensionW(stem);
        u64 size = 0;
        if (name.empty() || stem.empty() || names.count(name) != 0 || !FolderExists(copies + stem) ||
            GetRegularFileSize(folder + name, size)) {
            continue;
        }
        names.insert(name);
        nothingDropped = ScanProfile(name, true) && nothingDropped;
    }
    return nothingDropped;
}

bool ProfileManagerBase::ScanProfile(const std::wstring& name, bool fileLost)
{
    ProfileBase* first = fileLost ? nullptr : LoadProfile(name, false);
    if (first != nullptr && first->IsValid()) {
        first->CopyToBackup();
        m_profiles.push_back(first);
        return true;
    }
    std::wstring stem = name;
    RemoveExtensionW(stem);
    const std::wstring copies = m_rootFolder + L"\\profiles_copy\\";
    const bool backupUsable = ProfileBase::IsUsablePair(copies + stem, copies + name);
    ProfileBase* second = backupUsable ? LoadProfile(name, true) : nullptr;
    if (second != nullptr && second->IsValid()) {
        second->DiscardReplacedFiles();
        delete first;
        m_profiles.push_back(second);
        m_restored.push_back(second->GetName());
        LogWarningText(L"Profile '" + second->GetName() + L"' (" + name + L") was " +
                       (fileLost ? L"missing" : L"damaged") + L" and has been restored from its backup copy");
        return true;
    }
    // A backup the restore could not put in place was never tried: it stays where it is, for the
    // next start, and only the damaged profile's own files are set aside.
    const bool keepBackup = second != nullptr && !second->WasRestored();
    if (keepBackup) {
        LogErrorText(L"Profile '" + name + L"': its backup copy could not be put in place; it is kept");
        delete second;
        second = nullptr;
    }
    ProfileBase* damaged = second != nullptr ? second : first;
    if (damaged == nullptr && fileLost && !keepBackup) {
        // Nothing was loaded and the backup is unusable: an object of its own sets the pair aside.
        first = damaged = LoadProfile(name, false);
    }
    const bool setAside = damaged != nullptr;
    if (setAside) {
        // Nothing is deleted at load: a read error must not erase a player.
        damaged->MoveToQuarantine(keepBackup);
    }
    delete first;
    delete second;
    return !setAside;
}

} // namespace GameFramework

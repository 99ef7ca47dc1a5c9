#include "framework/ProfileManagerBase.h"

#include <algorithm>
#include <exception>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/SaveReport.h"
#include "engine/core/SystemError.h"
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
    try {
        std::unique_ptr<FileBinary> file = m_format->Open(GetManagerFilePath(), false, false, nullptr);
        ReadBody(*file);
        m_format->Close(file.get());
    } catch (const FileError&) {
        m_listFileUnreadable = 1;
        m_current = nullptr;
        WriteManagerFile();
    }
    if (m_current == nullptr && !m_profiles.empty()) {
        SetCurrentProfile(m_profiles.front(), true);
    }
}

void ProfileManagerBase::WriteBody(FileBinary& file)
{
    file.WriteWideString(m_current != nullptr ? m_current->GetName() : std::wstring());
}

void ProfileManagerBase::ReadBody(FileBinary& file)
{
    const std::wstring name = file.ReadWideString();
    if (!name.empty()) {
        m_current = FindProfile(name);
    }
}

void ProfileManagerBase::WriteManagerFile()
{
    try {
        std::unique_ptr<FileBinary> file = m_format->Open(GetManagerFilePath(), true, false, nullptr);
        WriteBody(*file);
        m_format->Close(file.get());
    } catch (const SystemFileError& error) {
        LogErrorText(error.GetMessage());
        SaveReport::Failed(GetManagerFilePath(), error.GetMessage(), SystemErrorText(error.GetSystemError()));
        return;
    } catch (const FileError& error) {
        LogErrorText(error.GetMessage());
        SaveReport::Failed(GetManagerFilePath(), error.GetMessage(), std::wstring());
        return;
    }
    SaveReport::Saved(GetManagerFilePath());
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
        if (!profile->Save()) {
            throw Error(profile->GetLastSaveError());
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
    profile->DeleteFiles();
    m_profiles.erase(std::find(m_profiles.begin(), m_profiles.end(), profile));
    if (m_current == profile) {
        m_current = m_profiles.empty() ? nullptr : m_profiles.front();
    }
    delete profile;
    WriteManagerFile();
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

bool ProfileManagerBase::ScanProfiles()
{
    const std::wstring folder = m_rootFolder + L"\\profiles\\";
    std::vector<std::wstring> files;
    ListFilesOnDisk(folder, L".upf", false, files);
    bool nothingDropped = true;
    for (const std::wstring& path : files) {
        if (path.compare(0, folder.size(), folder) != 0) {
            continue;
        }
        const std::wstring name = path.substr(folder.size());
        if (name.find_first_of(L"\\/") != std::wstring::npos) {
            continue; // a name holding a separator is no profile of ours
        }
        ProfileBase* first = LoadProfile(name, false);
        if (first != nullptr && first->IsValid()) {
            first->CopyToBackup();
            m_profiles.push_back(first);
            continue;
        }
        ProfileBase* second = LoadProfile(name, true);
        if (second != nullptr && second->IsValid()) {
            second->DiscardReplacedFiles();
            delete first;
            m_profiles.push_back(second);
            m_restored.push_back(second->GetName());
            LogWarningText(L"Profile '" + second->GetName() + L"' (" + name +
                           L") was damaged and has been restored from its backup copy");
            continue;
        }
        if (first != nullptr || second != nullptr) {
            // Nothing is deleted at load: a read error must not erase a player.
            (second != nullptr ? second : first)->MoveToQuarantine();
            nothingDropped = false;
        }
        delete first;
        delete second;
    }
    return nothingDropped;
}

} // namespace GameFramework

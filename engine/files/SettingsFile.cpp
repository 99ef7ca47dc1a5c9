// The settings file's reading and writing: the registry's members that need the file layer live in
// it, so the registry itself stays in core.
#include "engine/core/Config.h"

#include <cerrno>
#include <map>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/SaveReport.h"
#include "engine/core/SystemError.h"
#include "engine/core/TextTools.h"
#include "engine/files/DurableFiles.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FileTextual.h"

namespace LumoraEngine {

namespace {

// Largest settings file read: the game writes one short line per saved variable, a few kilobytes
// in all. A larger file is no settings file of ours; reading it would cost time and memory on every
// start, and its unknown lines would be written back.
constexpr u64 kMaxSettingsFileSize = 1024 * 1024;

// The settings file as the disk layer sees it: against the base folder when the path is relative
// and a file manager is there, so the existence test and the opening agree.
std::wstring SettingsDiskPath(const std::wstring& path)
{
    FileManager* files = FileManager::Instance();
    return files == nullptr ? path : files->MakeAbsolute(path);
}

std::unique_ptr<FileTextual> OpenSettingsText(const std::wstring& path, bool write)
{
    if (FileManager* files = FileManager::Instance()) {
        return files->OpenText(path, write, FileTextual::EncodingAnsi);
    }
    if (write) {
        CreateDirectories(path);
    }
    return std::make_unique<FileTextual>(path, write ? 1 : 0, FileTextual::EncodingAnsi);
}

} // namespace

void Config::LoadIni()
{
    ResetAll();
    m_pendingLines.clear();
    const std::wstring disk = SettingsDiskPath(m_iniPath);
    u64 size = 0;
    const bool isFile = GetRegularFileSize(disk, size);
    if (isFile && size > kMaxSettingsFileSize) {
        // Refused by its size, before it is opened, and renamed aside (never copied): the next save
        // writes a file of the defaults in its place.
        const std::wstring aside = m_iniPath + L".damaged";
        std::wstring outcome = L"it was moved to '" + aside + L"'";
        try {
            RenamePath(disk, SettingsDiskPath(aside));
        } catch (const FileError& error) {
            outcome = L"moving it aside failed (" + error.GetMessage() + L")";
        }
        LogWarningText(L"The settings file '" + m_iniPath + L"' holds " + std::to_wstring(size) +
                       L" bytes, more than a settings file can (" + std::to_wstring(kMaxSettingsFileSize) +
                       L"): it is not read, " + outcome + L", and the settings are the defaults");
    } else if (isFile) {
        try {
            std::unique_ptr<FileTextual> text = OpenSettingsText(m_iniPath, false);
            std::string line;
            for (;;) {
                line.clear();
                if (!text->ReadLine(line)) {
                    break;
                }
                std::string name;
                if (Execute(line, &name) == ExecuteUnknown) {
                    HoldPendingLine(name, line);
                }
            }
        } catch (const FileError&) {
            // Reading ends here; the values set so far stay.
        }
    }
    if (m_resetFullScreenAfterLoading) {
        ResetToDefault("v_fullscreen");
    }
}

void Config::SaveIni()
{
    // Every saved variable, registered or kept, then the lines of the last loaded file whose names
    // nobody registered in this run: they belong to code that has not run yet and must survive.
    std::map<std::string, std::string> lines;
    for (const auto& entry : m_variables) {
        const ConsoleVariable& variable = *entry.second;
        if (variable.saved && !variable.readOnly && variable.type != VariableCommand) {
            lines.emplace(entry.first, entry.first + " " + GetValueText(entry.first));
        }
    }
    for (const auto& pending : m_pendingLines) {
        lines.emplace(pending.first, TrimCopy(pending.second));
    }

    // Written beside the file and renamed over it, so a crash or a full disk never leaves a cut
    // settings file behind.
    // The outcome goes to the save report too: the player hears of settings that were not kept.
    const std::wstring temporary = m_iniPath + L".tmp";
    try {
        std::unique_ptr<FileTextual> text = OpenSettingsText(temporary, true);
        for (const auto& line : lines) {
            text->WriteString(line.second);
            text->WriteNewLine();
        }
        text->Close();
        if (!ReplaceFile(SettingsDiskPath(temporary), SettingsDiskPath(m_iniPath))) {
            const int error = errno;
            throw SystemFileError(L"Can't replace '" + m_iniPath + L"' file", error);
        }
    } catch (const FileError& error) {
        if (MessageManager* log = MessageManager::Instance()) {
            log->LogError(error.GetMessage());
        }
        SaveReport::FailedByCurrentError(m_iniPath, error.GetMessage());
        DeletePath(SettingsDiskPath(temporary));
        return;
    }
    SaveReport::Saved(m_iniPath);
}

} // namespace LumoraEngine

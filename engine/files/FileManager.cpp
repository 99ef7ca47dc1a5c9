/*
 * Implements the file service declared in FileManager.h. The constructor fixes the base and user
 * folders, then mounts the archive appended to the executable followed by every ".pak" file found
 * under the base folder. Each archive is paired by index with the narrow prefix it is mounted at.
 * A read by relative name checks the base folder on disk, then the archives in mount order, then
 * the user folder. File and folder listings both merge disk and archive entries through one shared
 * template. m_archives and m_mountPrefixes must keep the same length and order, because every
 * lookup indexes both with the same i.
 */
#include "engine/files/FileManager.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/EngineFile.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FileTextual.h"
#include "engine/files/MemoryMappedFile.h"
#include "engine/files/PackFile.h"


namespace LumoraEngine {

namespace {

// Threshold that OpenTextRead hands to OpenRead: 2 << 20 = 2,097,152 bytes.
const u32 kTextReadThreshold = 2u << 20;
// Threshold that OpenText hands to Open: 1 << 20 = 1,048,576 bytes.
const u32 kTextWideThreshold = 1u << 20;
// What the shell answers: above 32 for success, 31 for "no application", 2 for "not found".
const i32 kShellNoHandler = 31;

bool BeginsWith(const std::string& text, const std::string& prefix)
{
    // An empty prefix matches every text. The size test rules out a prefix longer than the text
    // before compare runs.
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string WithTrailingBackslash(const std::string& folder)
{
    // An empty folder stays empty rather than becoming "\".
    return folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
}

void SortUnique(std::vector<std::string>& paths)
{
    // std::unique drops only adjacent repeats, so the sort must come first; a name found both on
    // disk and in an archive then appears once.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
}

// The entries of a folder on disk (as paths below the folder as given) and in every pack mounted
// at or above it, sorted without repeats, added to `list`. The folder is taken with its trailing
// '\', so "data" reaches "data\".
template <typename ListDisk, typename ListPack>
void MergeListing(const FileManager& files, const std::string& folder, ListDisk listDisk, ListPack listPack,
                  std::vector<std::string>& list)
{
    std::vector<std::string> paths;
    const std::wstring wideFolder = CStringToWide(folder.c_str());
    const std::wstring absolute = files.MakeAbsolute(wideFolder);
    std::vector<std::wstring> disk;
    listDisk(absolute, disk);
    // This is the length of what MakeAbsolute put in front of the folder. With base "C:\game" and
    // folder "data", absolute is "C:\game\data" and cut is 8, so "C:\game\data\a.tsf" becomes
    // "data\a.tsf". An absolute folder gives cut 0 and keeps full paths.
    const size_t cut = absolute.size() - wideFolder.size();
    for (const std::wstring& path : disk) {
        paths.push_back(WideToString(path.substr(cut)));
    }
    const std::string withSlash = WithTrailingBackslash(folder);
    const std::vector<std::string>& prefixes = files.GetMountPrefixes();
    for (size_t i = 0; i < files.GetPackCount(); ++i) {
        const std::string& prefix = prefixes[i];
        // Only archives whose mount prefix begins the folder are asked. For example, "data\maps\"
        // reaches an archive at "data\" with the inner name "maps\".
        if (!BeginsWith(withSlash, prefix)) {
            continue;
        }
        std::vector<std::string> packed;
        listPack(*files.GetPack(i), withSlash.substr(prefix.size()), packed);
        for (const std::string& path : packed) {
            // Archive results are put back under their mount prefix so they line up with the disk
            // names before sorting.
            paths.push_back(prefix + path);
        }
    }
    SortUnique(paths);
    // Results are appended after whatever the caller's list already holds; only the new part is
    // sorted and deduplicated.
    list.insert(list.end(), paths.begin(), paths.end());
}

} // namespace

FileManager::FileManager(const std::wstring& baseFolder, const std::wstring& userFolder, bool mount,
                         const std::wstring& executablePath)
    : m_userFolder(userFolder)
{
    LogText(L"Initialization of File Manager...");
    // The base folder is settled first because MakeAbsolute, used for the user folder and by both
    // mount steps, reads m_baseFolder.
    m_baseFolder = baseFolder.empty() ? GetExecutableFolder() : baseFolder;
    if (!IsAbsolutePath(m_baseFolder)) {
        // getcwd with a null buffer and size 0 allocates a buffer of the needed size, hence the
        // free. If the call fails, the base folder stays relative.
        char* cwd = ::getcwd(nullptr, 0);
        if (cwd != nullptr) {
            m_baseFolder = StringToWide(cwd) + L"\\" + m_baseFolder;
            std::free(cwd);
        }
    }
    if (!m_userFolder.empty() && !IsAbsolutePath(m_userFolder)) {
        // A relative user folder hangs under the base folder, not under the current folder.
        m_userFolder = MakeAbsolute(m_userFolder);
    }
    // The mount steps are private and called only here, so a manager built without mounting serves
    // the disk alone.
    if (!mount) {
        return;
    }
    // The appended archive goes in first, so the lookup loops reach it before any .pak file for
    // the same name.
    MountAppendedArchive(executablePath.empty() ? GetExecutablePath() : executablePath);
    MountArchiveFiles();
}

FileManager::~FileManager()
{
    m_archives.clear();
    m_mountPrefixes.clear();
}

void FileManager::MountAppendedArchive(const std::wstring& executablePath)
{
    if (executablePath.empty()) {
        return;
    }
    u32 size = 0;
    u32 archiveSize = 0;
    try {
        EngineFile executable(executablePath, 0, 0);
        size = executable.GetSize();
        // Seven bytes is the least a trailer needs: a 4-byte size followed by "APC".
        if (size < 7) {
            return;
        }
        char trailer[7];
        u32 got = 0;
        executable.Seek(File::SeekStart, static_cast<i32>(size - 7));
        executable.Read(trailer, 7, &got);
        // A short read or a different tag means no archive is appended, which returns quietly
        // without logging.
        if (got != 7 || std::memcmp(trailer + 4, "APC", 3) != 0) {
            return;
        }
        // The size is copied raw, in the machine's byte order, from the first four trailer bytes.
        std::memcpy(&archiveSize, trailer, 4);
    } catch (const FileError& error) {
        LogErrorText(error.GetMessage());
        return;
    }
    // The archive must fit in front of the trailer. A 1000-byte file with size 200 mounts bytes
    // 793 to 992, and any size above 993 is rejected.
    if (archiveSize > size - 7) {
        LogErrorText(L"Incorrect pack file format");
        return;
    }
    try {
        // The archive's offsets count from its own first byte, which lies just before the trailer.
        m_archives.push_back(std::make_unique<PackFile>(executablePath, size - 7 - archiveSize, archiveSize));
        // The prefix is pushed right after its archive, keeping the two vectors paired by index.
        m_mountPrefixes.push_back("data\\");
    } catch (const Error&) {
        // Logged by the archive.
    }
}

void FileManager::MountArchiveFiles()
{
    // MakeAbsolute of an empty path gives base + "\", so the cut below starts at the first name
    // under the base folder.
    const std::wstring root = MakeAbsolute(std::wstring());
    std::vector<std::wstring> found;
    // The mask is a substring, not a wildcard: every file whose lower-cased name contains ".pak"
    // anywhere, searched recursively.
    ListFilesOnDisk(root, L".pak", true, found);
    for (const std::wstring& path : found) {
        // The listing keeps the base folder as given and lower-cases only the names below it.
        const std::wstring relative = path.substr(std::min(path.size(), root.size()));
        try {
            auto archive = std::make_unique<PackFile>(path, 0, 0);
            m_archives.push_back(std::move(archive));
            // A .pak directly in the base folder has no folder part and mounts at "\";
            // "mods\x.pak" mounts at "mods\".
            m_mountPrefixes.push_back(WideToString(ToLowerCopyW(GetFolderPartW(relative))) + "\\");
        } catch (const Error&) {
            // Logged by the archive; the others still mount.
        }
    }
}

std::wstring FileManager::MakeAbsolute(const std::wstring& path) const
{
    // A leading '/' is taken as an absolute POSIX path.
    if (!path.empty() && path[0] == L'/') {
        return path;
    }
    if (path.size() > 1 && ((path[0] == L'\\' && path[1] == L'\\') || path[1] == L':')) {
        return path;
    }
    // An empty path is joined too, giving base + "\".
    return m_baseFolder + L"\\" + path;
}

std::wstring FileManager::MakeUserPath(const std::wstring& path) const
{
    // Without a user folder, every user path resolves against the base folder instead.
    if (m_userFolder.empty()) {
        return MakeAbsolute(path);
    }
    if (!path.empty() && path[0] == L'/') {
        return path;
    }
    if (path.size() > 1 && ((path[0] == L'\\' && path[1] == L'\\') || path[1] == L':')) {
        return path;
    }
    return m_userFolder + L"\\" + path;
}

std::unique_ptr<FileBinary> FileManager::OpenRead(const std::string& path, u32 threshold)
{
    const std::wstring wide = CStringToWide(path.c_str());
    // Archives are consulted only when the base folder lacks the file, so a loose file overrides a
    // packed copy.
    if (!LumoraEngine::FileExists(MakeAbsolute(wide))) {
        if (std::unique_ptr<MemoryMappedFile> view = OpenFromPacks(path)) {
            // Ownership of the view moves into the FileBinary.
            return std::make_unique<FileBinary>(view.release());
        }
    }
    // This line is also reached when no archive holds the name: the user copy is used if present,
    // else the base path, whose open then throws the FileError.
    const std::wstring disk = ExistsInUserFolder(path) ? MakeUserPath(wide) : MakeAbsolute(wide);
    return std::make_unique<FileBinary>(disk, 0, threshold);
}

std::unique_ptr<FileBinary> FileManager::Open(const std::wstring& path, bool write, u32 threshold)
{
    const std::wstring absolute = MakeAbsolute(path);
    if (write) {
        // Folders are made before opening so a write to a new nested path succeeds; reading never
        // creates anything.
        CreateDirectories(absolute);
    }
    return std::make_unique<FileBinary>(absolute, write ? 1 : 0, threshold);
}

std::unique_ptr<FileTextual> FileManager::OpenTextRead(const std::string& path, i32 encoding)
{
    std::unique_ptr<FileBinary> file = OpenRead(path, kTextReadThreshold);
    // Ownership of the binary file passes to the text wrapper; 0 is the mode value Open uses for
    // reading.
    return std::make_unique<FileTextual>(file.release(), 0, encoding);
}

std::unique_ptr<FileTextual> FileManager::OpenText(const std::wstring& path, bool write, i32 encoding)
{
    std::unique_ptr<FileBinary> file = Open(path, write, kTextWideThreshold);
    return std::make_unique<FileTextual>(file.release(), write ? 1 : 0, encoding);
}

bool FileManager::Exists(const std::string& path) const
{
    const std::wstring wide = CStringToWide(path.c_str());
    // The search goes user folder, then base folder, then archives, and the first hit ends it.
    return ExistsInUserFolder(path) || LumoraEngine::FileExists(MakeAbsolute(wide)) || ExistsInPacks(path);
}

bool FileManager::ExistsInUserFolder(const std::string& path) const
{
    // With no user folder this is false, rather than falling back to the base-folder test that
    // MakeUserPath would make.
    return !m_userFolder.empty() && LumoraEngine::FileExists(MakeUserPath(CStringToWide(path.c_str())));
}

bool FileManager::FolderExists(const std::string& path) const
{
    std::string folder = path;
    // Only one trailing '\' is dropped for the disk test, so "data\\" keeps one.
    if (!folder.empty() && folder.back() == '\\') {
        folder.pop_back();
    }
    if (LumoraEngine::FolderExists(MakeAbsolute(CStringToWide(folder.c_str())))) {
        return true;
    }
    // Archives see the name with a trailing '\' and with their mount prefix cut off.
    const std::string withSlash = WithTrailingBackslash(path);
    for (size_t i = 0; i < m_archives.size(); ++i) {
        if (BeginsWith(withSlash, m_mountPrefixes[i]) &&
            m_archives[i]->FolderExists(withSlash.substr(m_mountPrefixes[i].size()))) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<MemoryMappedFile> FileManager::OpenFromPacks(const std::string& path) const
{
    for (size_t i = 0; i < m_archives.size(); ++i) {
        if (BeginsWith(path, m_mountPrefixes[i])) {
            // An archive whose prefix matches but which lacks the name lets later archives try.
            if (std::unique_ptr<MemoryMappedFile> view = m_archives[i]->OpenFile(path.substr(m_mountPrefixes[i].size()))) {
                return view;
            }
        }
    }
    return nullptr;
}

bool FileManager::ExistsInPacks(const std::string& path) const
{
    for (size_t i = 0; i < m_archives.size(); ++i) {
        if (BeginsWith(path, m_mountPrefixes[i]) && m_archives[i]->FileExists(path.substr(m_mountPrefixes[i].size()))) {
            return true;
        }
    }
    return false;
}

void FileManager::ListFiles(const std::string& folder, const std::string& mask, bool recursive,
                            std::vector<std::string>& list) const
{
    // The disk listing gets a wide copy of the mask; archives get the narrow mask unchanged.
    const std::wstring wideMask = CStringToWide(mask.c_str());
    MergeListing(
        *this, folder,
        [&](const std::wstring& absolute, std::vector<std::wstring>& disk) {
            ListFilesOnDisk(absolute, wideMask, recursive, disk);
        },
        [&](const PackFile& pack, const std::string& inner, std::vector<std::string>& packed) {
            pack.ListFiles(inner, mask, recursive, packed);
        },
        list);
}

void FileManager::ListFolder(const std::string& folder, std::vector<std::string>& list) const
{
    MergeListing(
        *this, folder,
        [](const std::wstring& absolute, std::vector<std::wstring>& disk) { ListFoldersOnDisk(absolute, disk); },
        [](const PackFile& pack, const std::string& inner, std::vector<std::string>& packed) {
            pack.ListFolders(inner, packed);
        },
        list);
}

i32 FileManager::ShellOpen(const std::wstring& path)
{
    std::string target;
    // Text containing a scheme ("://" or a leading "mailto:") goes to the shell as given; anything
    // else is a disk path resolved to its actual case on disk.
    if (path.find(L"://") != std::wstring::npos || path.compare(0, 7, L"mailto:") == 0) {
        target = WideToString(path);
    } else {
        target = ResolveNativePath(path);
        if (!target.empty() && target[0] == '-') {
            target = "./" + target; // never read as an option
        }
    }
    const i32 answer = SystemShellOpen(target);
    // Answer 31 is logged as plain text; any other answer of 32 or less is logged as an error.
    if (answer == kShellNoHandler) {
        LogText(L"Shell open of '" + path + L"' skipped: no display");
    } else if (answer <= 32) {
        LogErrorText(L"Shell open of '" + path + L"' failed: xdg-open could not be started");
    }
    return answer;
}

bool FileManager::InstallScreenSaver(const std::wstring& file)
{
    LogErrorText(L"Installing the screen saver '" + file + L"' is not supported on this platform");
    return false;
}

void FileManager::RecreateFolder(const std::wstring& folder, const std::wstring& fileName)
{
    // The result of the delete is not checked. CreateFolder throws if the folder is still there or
    // cannot be made.
    DeletePath(folder);
    CreateFolder(folder);
    // Opening for writing creates the empty file, and the temporary is closed at once.
    Open(folder + L"\\" + fileName, true, 0)->Close();
}

std::wstring FileManager::GetFirstFileName(const std::wstring& folder) const
{
    std::vector<std::wstring> files;
    ListFilesOnDisk(folder, std::wstring(), false, files);
    // ListFilesOnDisk returns full lower-cased paths in byte order, non-recursively, so the front
    // is the folder's first file; only its name part is returned.
    return files.empty() ? std::wstring() : GetFileName(files.front());
}

} // namespace LumoraEngine

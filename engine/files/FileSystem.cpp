/*
 * Maps the engine's Windows-style paths ('\' separators, case-insensitive names) onto a POSIX file
 * system. Most functions pass through ResolveNativePath, which converts a path to native form.
 * When that path does not exist as given, it walks it piece by piece and asks a process-wide cache
 * of folder listings for a name differing only in case. Listings read folders in byte order, skip
 * hidden entries, and return lower-cased names under the folder as given. Special folders come
 * from XDG environment variables and the user-dirs file. The path-part helpers work on text alone
 * and share one extension rule.
 */
#include "engine/files/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/SystemError.h"
#include "engine/core/TextTools.h"
#include "engine/files/DurableFiles.h"
#include "engine/files/FolderProblems.h"

namespace LumoraEngine {

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// A null-terminated separator set for find_last_of, available in either character width.
template <class Char>
constexpr Char kSeparators[] = {Char('\\'), Char('/'), Char(0)};

bool IsSeparatorNarrow(char c)
{
    return c == '\\' || c == '/';
}

// lstat does not follow links, so a dangling link still counts as present and is not looked up
// again in another case.
bool PathEntryExists(const std::string& native)
{
    struct stat info {};
    return ::lstat(native.c_str(), &info) == 0;
}

// ---------------------------------------------------------------------------------------------
// Case-insensitive lookup

// Names of one folder by their lower-cased form. A cached name that has gone is looked up again;
// a name the listing lacks is looked up again only when the folder changed since it was read (or
// changed so shortly before that a change in the same clock tick could have been missed).
class FolderNameCache {
public:
    // The actual name in the folder for the name, or the empty string.
    std::string Find(const std::string& folder, const std::string& name)
    {
        // Entries are keyed by the lower-cased name. The folder is stat'ed before the lock is
        // taken, so its current modification time is known.
        const std::string key = ToLowerCopy(name);
        const char* native = folder.empty() ? "." : folder.c_str();
        struct stat info {};
        // A missing folder, or one that is not a folder, gives no match and leaves the cache
        // untouched.
        if (::stat(native, &info) != 0 || !S_ISDIR(info.st_mode)) {
            return std::string();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_folders.find(folder);
        if (it != m_folders.end()) {
            const Listing& listing = it->second;
            auto hit = listing.names.find(key);
            // A cached name is trusted only while it still exists on disk; otherwise the folder is
            // read again below.
            if (hit != listing.names.end()) {
                if (PathEntryExists(Join(folder, hit->second))) {
                    return hit->second;
                }
            } else if (SameTime(listing.modified, info.st_mtim) && !listing.changedNearScan) {
                return std::string();
            }
        }
        // Past 512 folders the whole cache is dropped at once rather than evicting single entries.
        if (m_folders.size() >= kMaxFolders) {
            m_folders.clear();
        }
        Listing& listing = m_folders[folder];
        // Scanning happens under the lock, so concurrent lookups wait for one reading of the
        // folder.
        Scan(native, listing.names);
        listing.modified = info.st_mtim;
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // A folder changed at 100 s and scanned at 101 s is flagged, so a later miss rescans even
        // with an unchanged time; scanned at 102 s, it is not flagged.
        listing.changedNearScan = now.tv_sec - info.st_mtim.tv_sec < 2;
        auto hit = listing.names.find(key);
        return hit == listing.names.end() ? std::string() : hit->second;
    }

    // Joins with '/' and adds none after an empty folder or one ending in '/'. So ("", "a") gives
    // "a" and ("/", "a") gives "/a".
    static std::string Join(const std::string& folder, const std::string& name)
    {
        if (folder.empty()) {
            return name;
        }
        return folder.back() == '/' ? folder + name : folder + "/" + name;
    }

private:
    static constexpr size_t kMaxFolders = 512;

    struct Listing {
        // Maps each lower-cased name to the actual name on disk.
        std::unordered_map<std::string, std::string> names;
        timespec modified {};
        bool changedNearScan = true;
    };

    static bool SameTime(const timespec& a, const timespec& b)
    {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }

    static void Scan(const char* folder, std::unordered_map<std::string, std::string>& names)
    {
        names.clear();
        DIR* dir = ::opendir(folder);
        if (dir == nullptr) {
            return;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            auto [slot, added] = names.emplace(ToLowerCopy(name), name);
            // Names that differ only in case: the first in byte order, whatever order the disk gives.
            if (!added && name < slot->second) {
                slot->second = name;
            }
        }
        ::closedir(dir);
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, Listing> m_folders;
};

// A function-local static, built on first use and shared by all threads through its own mutex.
FolderNameCache& NameCache()
{
    static FolderNameCache cache;
    return cache;
}

// ---------------------------------------------------------------------------------------------
// Special folders

std::string GetEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    // Trailing slashes are trimmed but "/" itself stays; an unset or relative HOME gives the empty
    // string.
    std::string home = GetEnvironment("HOME");
    while (home.size() > 1 && home.back() == '/') {
        home.pop_back();
    }
    return home.empty() || home[0] != '/' ? std::string() : home;
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Whether the bytes are well-formed UTF-8. Engine paths are wide text made from UTF-8: any other byte
// would become U+FFFD, and the game would make and use a folder the player never named.
bool IsWellFormedUtf8(const std::string& text)
{
    char32_t c = 0;
    for (size_t i = 0; i < text.size();) {
        // A length of 0 from Utf8CharAt is taken as a malformed sequence; otherwise the loop steps
        // over the whole character.
        const size_t length = Utf8CharAt(text.data(), text.size(), i, c);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// Makes the folder when missing; the folder when it is there afterwards, else the empty string (also
// for a name that is not UTF-8, which no engine path can hold).
std::wstring EnsureFolder(const std::string& folder)
{
    // Only absolute, UTF-8 names are made.
    if (folder.empty() || folder[0] != '/' || !IsWellFormedUtf8(folder)) {
        return std::wstring();
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The creation error is not checked; this test decides instead, so a folder that already
    // existed, or was made elsewhere meanwhile, still counts.
    if (!std::filesystem::is_directory(folder, error)) {
        return std::wstring();
    }
    return StringToWide(WithoutTrailingSlash(folder));
}

// The value of one key of the XDG user-dirs file ("$HOME/Documents" form), or the empty string.
std::string UserDirectory(const char* key)
{
    const std::string home = HomeFolder();
    std::string config = GetEnvironment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        if (home.empty()) {
            return std::string();
        }
        config = home + "/.config";
    }
    // If the file is missing the stream fails, the loop never runs, and the empty string comes
    // back.
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        Trim(line);
        // Lines are matched on "KEY=" after trimming. With HOME "/home/u",
        // XDG_PICTURES_DIR="$HOME/Pictures" gives "/home/u/Pictures".
        if (line.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        std::string value = line.substr(prefix.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.compare(0, 5, "$HOME") == 0) {
            if (home.empty()) {
                return std::string();
            }
            value = home + value.substr(5);
        }
        value = WithoutTrailingSlash(value);
        // A value that is still not absolute after expansion is rejected.
        return value.empty() || value[0] != '/' ? std::string() : value;
    }
    return std::string();
}

std::string UserFolderPath(const char* key)
{
    const std::string folder = UserDirectory(key);
    // A missing or unusable entry falls back to the home folder itself.
    return folder.empty() ? HomeFolder() : folder;
}

// ---------------------------------------------------------------------------------------------
// Listings

std::wstring WithTrailingSeparator(const std::wstring& folder)
{
    // '\' is added only when no separator ends the folder; an empty folder stays empty.
    if (folder.empty() || IsSeparator(folder.back())) {
        return folder;
    }
    return folder + L"\\";
}

struct DiskEntry {
    std::string name;
    bool isFile = false;
    bool isFolder = false;
    // Device and inode identify a folder for the cycle check in ListFilesIn.
    dev_t device = 0;
    ino_t inode = 0;
};

// The visible entries of a folder in byte order of their names; nothing when it cannot be read.
std::vector<DiskEntry> ReadFolder(const std::string& native)
{
    std::vector<DiskEntry> entries;
    DIR* dir = ::opendir(native.empty() ? "." : native.c_str());
    if (dir == nullptr) {
        return entries;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue; // hidden, "." and ".."
        }
        DiskEntry item;
        item.name = entry->d_name;
        struct stat info {};
        // stat follows links, so a link to a folder is listed as a folder. An entry whose stat
        // fails, such as a dangling link, is skipped.
        if (::stat(FolderNameCache::Join(native, item.name).c_str(), &info) != 0) {
            continue;
        }
        item.isFile = S_ISREG(info.st_mode);
        item.isFolder = S_ISDIR(info.st_mode);
        item.device = info.st_dev;
        item.inode = info.st_ino;
        entries.push_back(std::move(item));
    }
    ::closedir(dir);
    // readdir gives no fixed order; sorting by bytes makes every listing repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const DiskEntry& a, const DiskEntry& b) { return a.name < b.name; });
    return entries;
}

using VisitedFolders = std::set<std::pair<dev_t, ino_t>>;

void ListFilesIn(const std::wstring& folder, const std::wstring& mask, bool recursive, std::vector<std::wstring>& list,
                 VisitedFolders& visited)
{
    const std::string native = ResolveNativePath(folder);
    struct stat info {};
    if (::stat(native.empty() ? "." : native.c_str(), &info) != 0 ||
        !visited.insert({info.st_dev, info.st_ino}).second) {
        return; // missing, or a folder already listed (a link cycle)
    }
    for (const DiskEntry& entry : ReadFolder(native)) {
        // Names come out lower-cased, and the mask is tested as a substring: mask "pak" matches
        // both "a.pak" and "pakfile.txt".
        const std::wstring name = ToLowerCopyW(StringToWide(entry.name));
        if (entry.isFile) {
            if (mask.empty() || name.find(mask) != std::wstring::npos) {
                // The folder already ends in a separator and keeps the caller's text, so found
                // paths share the folder's prefix exactly.
                list.push_back(folder + name);
            }
        } else if (entry.isFolder && recursive) {
            // visited is shared across the whole recursion, so each folder is listed at most once
            // even when several links reach it.
            ListFilesIn(folder + name + L"\\", mask, recursive, list, visited);
        }
    }
}

void ThrowError(const std::wstring& message)
{
    throw Error(message);
}

// The first whole ".." component (between separators '\' or at either end), or npos.
template <class Text>
size_t FindParentStep(const Text& path, typename Text::value_type separator)
{
    const typename Text::value_type dot = '.';
    for (size_t p = 0; p + 1 < path.size(); ++p) {
        // "a\..\b" gives 1. "a..\b" and "a\...\b" give npos, because ".." must be the whole
        // component.
        if (path[p] == dot && path[p + 1] == dot && (p == 0 || path[p - 1] == separator) &&
            (p + 2 == path.size() || path[p + 2] == separator)) {
            return p;
        }
    }
    return Text::npos;
}

size_t LastSeparator(const std::wstring& path)
{
    return path.find_last_of(L"\\/");
}

} // namespace

// ---------------------------------------------------------------------------------------------

std::string ResolveNativePath(const std::wstring& path)
{
    const std::string native = ToNativePath(path);
    // Paths that exist, and the empty path, are returned at once without touching the cache.
    if (native.empty() || PathEntryExists(native)) {
        return native;
    }
    // An absolute path is rebuilt from "/", a relative one from the current folder ("").
    std::string current = native[0] == '/' ? "/" : "";
    size_t pos = 0;
    while (pos < native.size()) {
        // Runs of slashes are skipped, so the rebuilt path has single separators.
        while (pos < native.size() && native[pos] == '/') {
            ++pos;
        }
        if (pos >= native.size()) {
            break;
        }
        const size_t end = std::min(native.find('/', pos), native.size());
        const std::string piece = native.substr(pos, end - pos);
        std::string candidate = FolderNameCache::Join(current, piece);
        // Only pieces missing in the given case are looked up; "." and ".." are kept as written.
        // With a folder "data" on disk, "/g/Data/x.tsf" becomes "/g/data/x.tsf".
        if (piece != "." && piece != ".." && !PathEntryExists(candidate)) {
            const std::string actual = NameCache().Find(current, piece);
            if (actual.empty()) {
                // Nothing of that name in any case: the rest stays as given.
                return FolderNameCache::Join(current, native.substr(pos));
            }
            candidate = FolderNameCache::Join(current, actual);
        }
        current = candidate;
        pos = end;
    }
    // A trailing slash on the input is put back, because the walk drops it.
    if (native.back() == '/' && !current.empty() && current.back() != '/') {
        current.push_back('/');
    }
    return current;
}

std::string SpecialFolderPath(SpecialFolder folder)
{
    switch (folder) {
    case SpecialFolder::AppData: {
        const std::string data = GetEnvironment("XDG_DATA_HOME");
        // Only an absolute XDG_DATA_HOME is used; otherwise $HOME/.local/share, or empty when
        // there is no usable home.
        if (!data.empty() && data[0] == '/') {
            return data;
        }
        const std::string home = HomeFolder();
        return home.empty() ? std::string() : home + "/.local/share";
    }
    case SpecialFolder::CommonAppData: {
        const std::string dirs = GetEnvironment("XDG_DATA_DIRS");
        // Only the entry before the first ':' is taken. An unset variable gives an empty first
        // entry and so the fallback.
        const std::string first = dirs.substr(0, dirs.find(':'));
        return first.empty() || first[0] != '/' ? "/usr/local/share" : first;
    }
    case SpecialFolder::Pictures:
        return UserFolderPath("XDG_PICTURES_DIR");
    case SpecialFolder::Documents:
        return UserFolderPath("XDG_DOCUMENTS_DIR");
    case SpecialFolder::Desktop:
        return UserFolderPath("XDG_DESKTOP_DIR");
    }
    return std::string();
}

std::wstring GetAppDataFolder()
{
    const std::wstring made = EnsureFolder(SpecialFolderPath(SpecialFolder::AppData));
    // A folder that cannot be made falls back to the executable's folder.
    return made.empty() ? GetExecutableFolder() : made;
}

std::wstring GetAppDataFolderProblem()
{
    const std::string folder = SpecialFolderPath(SpecialFolder::AppData);
    // Reasons are checked in the order they are reported: no name, folder fine (empty answer), bad
    // UTF-8, a non-folder in the way, and last the creation error.
    if (folder.empty()) {
        return L"neither $XDG_DATA_HOME nor $HOME names a folder";
    }
    if (!EnsureFolder(folder).empty()) {
        return std::wstring();
    }
    // The message says whether the name came from $XDG_DATA_HOME by comparing it with that
    // variable's value.
    const std::wstring named = StringToWide(folder == GetEnvironment("XDG_DATA_HOME")
                                                ? "$XDG_DATA_HOME '" + folder + "'"
                                                : "'" + folder + "'");
    if (!IsWellFormedUtf8(folder)) {
        return named + L" is not valid UTF-8";
    }
    std::error_code error;
    // Creation is tried again here only to capture its error code for the message.
    std::filesystem::create_directories(folder, error);
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        return named + L" is not a folder";
    }
    return named + L" cannot be made" + (error ? L" (" + SystemErrorText(error.value()) + L")" : std::wstring());
}

std::wstring GetFolderWriteProblem(const std::wstring& folder)
{
    std::string probe = ResolveNativePath(folder);
    if (probe.empty() || probe.back() != '/') {
        probe += '/';
    }
    // mkstemp needs a writable buffer ending in six X's and replaces them in place with a unique
    // name; the probe file is made, closed and removed.
    probe += ".write_test_XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        // The failure is reported through FileCreationError's reading of errno.
        return SystemErrorText(FileCreationError(probe, errno));
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return std::wstring();
}

int FileCreationError(const std::string& native, int error)
{
    // Only ENOENT is examined further; any other error is returned as it is.
    if (error != ENOENT) {
        return error;
    }
    std::filesystem::path folder = std::filesystem::path(native).parent_path();
    std::error_code ignored;
    // Climbs to the nearest existing ancestor and stops at the root, whose parent_path is itself.
    // For "/a/b/c/f" with only "/a" present, "/a" is tested.
    while (!folder.empty() && !std::filesystem::exists(folder, ignored) && folder != folder.parent_path()) {
        folder = folder.parent_path();
    }
    // When that ancestor is a folder the process cannot write, access's errno (such as EACCES)
    // replaces ENOENT as the reason.
    if (!folder.empty() && std::filesystem::is_directory(folder, ignored) && ::access(folder.c_str(), W_OK) != 0) {
        return errno;
    }
    return error;
}

std::wstring GetCommonAppDataFolder()
{
    const std::string first = SpecialFolderPath(SpecialFolder::CommonAppData);
    std::error_code error;
    // Nothing is created here; an absent folder falls back to the executable's folder.
    if (!std::filesystem::is_directory(first, error)) {
        return GetExecutableFolder();
    }
    return StringToWide(WithoutTrailingSlash(first));
}

namespace {

std::wstring MadeOr(SpecialFolder folder, const std::wstring& fallback)
{
    const std::wstring made = EnsureFolder(SpecialFolderPath(folder));
    return made.empty() ? fallback : made;
}

} // namespace

std::wstring GetPicturesFolder()
{
    return MadeOr(SpecialFolder::Pictures, GetExecutableFolder());
}

std::wstring GetDocumentsFolder()
{
    return MadeOr(SpecialFolder::Documents, GetExecutableFolder());
}

std::wstring GetDesktopFolder()
{
    // The desktop has no fallback: the result is empty when the folder cannot be made.
    return MadeOr(SpecialFolder::Desktop, std::wstring());
}

std::wstring GetExecutablePath()
{
    std::error_code error;
    // On Linux, /proc/self/exe is a link to the running executable; any error gives the empty
    // string.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::wstring() : StringToWide(exe.string());
}

std::wstring GetExecutableName()
{
    return GetFileName(GetExecutablePath());
}

bool FileExists(const std::wstring& path)
{
    struct stat info {};
    // Links are followed, and anything that exists and is not a folder counts as a file.
    return !path.empty() && ::stat(ResolveNativePath(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool FolderExists(const std::wstring& path)
{
    struct stat info {};
    return !path.empty() && ::stat(ResolveNativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool EntryExists(const std::wstring& path)
{
    return !path.empty() && PathEntryExists(ResolveNativePath(path));
}

bool GetRegularFileSize(const std::wstring& path, u64& size)
{
    struct stat info {};
    if (path.empty() || ::stat(ResolveNativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    size = static_cast<u64>(info.st_size);
    return true;
}

u32 GetFileModifiedTime(const std::wstring& path)
{
    struct stat info {};
    if (path.empty() || ::stat(ResolveNativePath(path).c_str(), &info) != 0) {
        return 0;
    }
    // The result is seconds since the epoch cut to 32 bits. Failure also gives 0, so 0 cannot be
    // told apart from a time of 0.
    return static_cast<u32>(static_cast<u64>(info.st_mtime));
}

void CreateDirectories(const std::wstring& path)
{
    // Each prefix ending at a separator is made, but the last piece is not: "a\b\c.txt" makes "a"
    // and "a\b". i > 0 skips a leading root separator, and mkdir failures, including existing
    // folders, are ignored.
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsSeparator(path[i]) && i > 0) {
            // A folder that exists in another case is used, not doubled.
            ::mkdir(ResolveNativePath(path.substr(0, i)).c_str(), 0777);
        }
    }
}

void CreateFolder(const std::wstring& path)
{
    // mkdir fails, and so this throws, when the folder already exists or its parent is missing.
    if (path.empty() || ::mkdir(ResolveNativePath(path).c_str(), 0777) != 0) {
        ThrowError(L"Error creating folder '" + path + L"'!");
    }
}

bool DeletePath(const std::wstring& path)
{
    if (path.empty()) {
        // An empty path counts as already deleted.
        return true;
    }
    std::error_code error;
    std::filesystem::remove_all(ResolveNativePath(path), error);
    if (error) {
        // The error is passed on through errno for callers that read it.
        errno = error.value();
        return false;
    }
    return true;
}

void CopyFile(const std::wstring& source, const std::wstring& destination)
{
    std::error_code error;
    // An existing destination is overwritten; the call throws when nothing was copied.
    const bool copied = std::filesystem::copy_file(ResolveNativePath(source), ResolveNativePath(destination),
                                                   std::filesystem::copy_options::overwrite_existing, error);
    if (!copied || error) {
        ThrowError(L"Error copying file '" + source + L"' to '" + destination + L"'!");
    }
}

void CopyFolder(const std::wstring& source, const std::wstring& destination)
{
    // The destination is made first, then sub-folders are copied recursively, then the files.
    if (!FolderExists(destination)) {
        CreateFolder(destination);
    }
    std::vector<std::wstring> folders;
    ListFoldersOnDisk(source, folders);
    for (const std::wstring& folder : folders) {
        // Listed names are lower-cased, so the copies get lower-case names.
        CopyFolder(folder, destination + L"\\" + GetFileName(folder));
    }
    std::vector<std::wstring> files;
    // "*.*" becomes an empty mask, meaning every file, without recursion.
    ListFilesOnDisk(source, L"*.*", false, files);
    for (const std::wstring& file : files) {
        CopyFile(file, ResolveRelativePathW(destination + L"\\", GetFileName(file)));
    }
}

void MoveFolder(const std::wstring& source, const std::wstring& destination)
{
    if (::rename(ResolveNativePath(source).c_str(), ResolveNativePath(destination).c_str()) != 0) {
        ThrowError(L"Error moving folder from '" + source + L" to " + destination + L"'!");
    }
}

bool ReplaceFile(const std::wstring& source, const std::wstring& destination)
{
    const std::string from = ResolveNativePath(source);
    const std::string to = ResolveNativePath(destination);
    // A source the disk did not take whole (its sync fails: an I/O error, a full disk found late)
    // never replaces the destination.
    if (!SyncNative(from) || RenameNative(from, to) != 0) {
        return false;
    }
    // The destination's folder: "f" gives ".", "/f" gives "/", and "/a/f" gives "/a".
    const size_t slash = to.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : to.substr(0, slash));
    // The folder is synced after the rename so the new directory entry reaches the disk. Failures
    // here are ignored because the rename has already happened.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void ListFilesOnDisk(const std::wstring& folder, const std::wstring& mask, bool recursive,
                     std::vector<std::wstring>& list)
{
    std::wstring lowerMask = ToLowerCopyW(mask);
    // The usual match-all pattern becomes an empty mask, which lists every file.
    if (lowerMask == L"*.*") {
        lowerMask.clear();
    }
    VisitedFolders visited;
    // Each call gets its own visited set, so separate listings never affect each other.
    ListFilesIn(WithTrailingSeparator(folder), lowerMask, recursive, list, visited);
}

void ListFoldersOnDisk(const std::wstring& folder, std::vector<std::wstring>& list)
{
    const std::wstring prefix = WithTrailingSeparator(folder);
    for (const DiskEntry& entry : ReadFolder(ResolveNativePath(prefix))) {
        if (entry.isFolder) {
            // Only immediate sub-folders are listed, with names lower-cased like file names.
            list.push_back(prefix + ToLowerCopyW(StringToWide(entry.name)));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Path parts

const char* GetFileNamePtr(const char* path)
{
    // The result points into the same buffer, just past the last separator, or at the path itself
    // when there is none.
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (IsSeparatorNarrow(*p)) {
            name = p + 1;
        }
    }
    return name;
}

namespace {

// The one extension rule: the '.' that ends the last name of a path (after its last "\\" or "/");
// dots in folder names never count. Position of that '.', or npos.
template <class Char>
size_t ExtensionDot(std::basic_string_view<Char> path)
{
    const size_t dot = path.rfind(Char('.'));
    const size_t separator = path.find_last_of(std::basic_string_view<Char>(kSeparators<Char>));
    // "dir.v2\file" gives npos because the dot is in a folder name; "a\b.txt" gives 3.
    if (dot == std::basic_string_view<Char>::npos ||
        (separator != std::basic_string_view<Char>::npos && dot < separator)) {
        return std::basic_string_view<Char>::npos;
    }
    return dot;
}

template <class Text>
void ChangeExtensionOf(Text& path, const Text& extension)
{
    const size_t dot = ExtensionDot<typename Text::value_type>(path);
    if (dot != Text::npos) {
        // "a.txt" with "png" keeps the dot and gives "a.png"; an empty extension erases from the
        // dot, giving "a".
        path.erase(extension.empty() ? dot : dot + 1);
        path += extension;
    } else if (!extension.empty()) {
        path.push_back('.');
        path += extension;
    }
}

} // namespace

const char* FindExtension(const char* path)
{
    const size_t dot = ExtensionDot<char>(path);
    // The result points just past the dot into the caller's string, so for "a." it points at empty
    // text.
    return dot == std::string_view::npos ? nullptr : path + dot + 1;
}

std::wstring GetExtension(const std::wstring& path)
{
    const size_t dot = ExtensionDot<wchar_t>(path);
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot + 1);
}

void ChangeExtension(std::string& path, const std::string& extension)
{
    ChangeExtensionOf(path, extension);
}

void ChangeExtensionW(std::wstring& path, const std::wstring& extension)
{
    ChangeExtensionOf(path, extension);
}

bool RemoveExtension(std::string& path)
{
    const size_t dot = ExtensionDot<char>(path);
    if (dot == std::string::npos) {
        return false;
    }
    // The dot goes too, so "a." becomes "a" and the call answers true.
    path.erase(dot);
    return true;
}

bool RemoveExtensionW(std::wstring& path)
{
    // A trailing dot with nothing after it counts as no extension here: "a." is left unchanged and
    // the call answers false.
    if (GetExtension(path).empty()) {
        return false;
    }
    path.erase(ExtensionDot<wchar_t>(path));
    return true;
}

std::wstring GetFileName(const std::wstring& path)
{
    const size_t separator = LastSeparator(path);
    // Either separator ends the folder part, so a path ending in a separator has an empty name.
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::string GetFolderPart(const std::string& path)
{
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

std::wstring GetFolderPartW(const std::wstring& path)
{
    const size_t separator = LastSeparator(path);
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::string ResolveRelativePath(const std::string& baseFile, const std::string& relativePath)
{
    std::string result;
    // A leading separator makes the path start from the root: the separator is dropped and the
    // base file is not used.
    if (!relativePath.empty() && IsSeparatorNarrow(relativePath[0])) {
        result = relativePath.substr(1);
    } else {
        result = GetFolderPart(baseFile) + "\\" + relativePath;
    }
    // Each step removes at least the ".." and the separator before it, so the loop ends.
    for (;;) {
        const size_t p = FindParentStep(result, '\\');
        if (p == std::string::npos || p <= 2) {
            break; // no component before the ".." with a separator before it: kept
        }
        const size_t slash = result.rfind('\\', p - 3);
        if (slash == std::string::npos) {
            break;
        }
        const size_t end = std::min(p + 3, result.size());
        result.erase(slash + 1, end - (slash + 1));
    }
    return result;
}

std::wstring ResolveRelativePathW(const std::wstring& baseFile, const std::wstring& relativePath)
{
    std::wstring result;
    if (!relativePath.empty() && IsSeparator(relativePath[0])) {
        result = relativePath.substr(1);
    } else {
        result = GetFolderPartW(baseFile) + L"\\" + relativePath;
    }
    for (;;) {
        const size_t p = FindParentStep(result, L'\\');
        if (p == std::wstring::npos || p < 2) {
            break;
        }
        const size_t slash = result.rfind(L'\\', p - 2);
        const size_t end = std::min(p + 2, result.size());
        if (slash != std::wstring::npos) {
            result.erase(slash, end - slash);
        } else {
            result.erase(0, std::min(p + 3, result.size()));
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Dialogs

namespace {

bool NoFileDialog(const std::wstring& title)
{
    // The warning is written only when a message manager exists; without one, the call fails
    // silently.
    if (MessageManager* log = MessageManager::Instance()) {
        log->LogWarning(L"File dialog '" + title + L"' is not available on this platform");
    }
    return false;
}

} // namespace

bool ShowOpenFileDialog(const std::wstring& title, const std::wstring&, const std::wstring&, std::wstring&,
                        const std::wstring&)
{
    // Parameters other than the title are unused, and any output string is left as it was.
    return NoFileDialog(title);
}

bool ShowSaveFileDialog(const std::wstring& title, const std::wstring&, const std::wstring&, std::wstring&,
                        const std::wstring&)
{
    return NoFileDialog(title);
}

} // namespace LumoraEngine

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class FileBinary;
class FileTextual;
class MemoryMappedFile;
class PackFile;

// The program's file service. Relative narrow names of the data tree ("data\textures.tsf") are
// read from the base folder, then from the mounted archives, then from the user folder:
//
//   base folder has it | an archive has it | user folder has it | opened
//   yes                | any               | yes                | the user folder's copy
//   yes                | any               | no                 | the base folder's file
//   no                 | yes               | any                | the first archive's copy
//   no                 | no                | yes                | the user folder's copy
//   no                 | no                | no                 | FileError of the base-folder path
//
// Archives: the one appended to the executable (trailer: archive, u32 size, "APC") is mounted
// first at "data\"; then every file under the base folder whose lower-cased name contains ".pak"
// (hidden entries skipped), in listing order, each at the lower-cased folder that holds it,
// relative to the base folder, plus '\' ("\" for the base folder itself). Archive names are
// compared byte for byte: prefix and path must agree in case and separators.
class FileManager : public GlobalPointerHolder<FileManager> {
public:
    // An empty base folder means the executable's folder; a relative one is taken from the current
    // folder. executablePath names the file whose appended archive is mounted (empty: the running
    // executable).
    FileManager(const std::wstring& baseFolder, const std::wstring& userFolder, bool mount,
                const std::wstring& executablePath = std::wstring());
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;
    virtual ~FileManager();

    // Reading by relative name (table above). Throws the FileError of the file that could not be
    // opened.
    std::unique_ptr<FileBinary> OpenRead(const std::string& path, u32 threshold);
    // The path made absolute against the base folder; writing creates its folders first.
    std::unique_ptr<FileBinary> Open(const std::wstring& path, bool write, u32 threshold);
    // Text files over OpenRead (path, 2 MiB) and Open (path, write, 1 MiB).
    std::unique_ptr<FileTextual> OpenTextRead(const std::string& path, i32 encoding);
    std::unique_ptr<FileTextual> OpenText(const std::wstring& path, bool write, i32 encoding);

    const std::wstring& GetBaseFolder() const { return m_baseFolder; }
    const std::wstring& GetUserFolder() const { return m_userFolder; }
    // Unchanged when absolute (a POSIX path, "\\" + server or a drive letter); otherwise
    // base folder + "\" + path (so "\a" gives base + "\\a").
    std::wstring MakeAbsolute(const std::wstring& path) const;
    // The same against the user folder; with no user folder, MakeAbsolute.
    std::wstring MakeUserPath(const std::wstring& path) const;

    // As a file under the user folder, the base folder, or in an archive.
    bool Exists(const std::string& path) const;
    bool ExistsInUserFolder(const std::string& path) const;
    // As a folder under the base folder (one trailing '\' dropped) or in an archive.
    bool FolderExists(const std::string& path) const;
    // The first view found in the archives, in mount order; null when none holds the name.
    std::unique_ptr<MemoryMappedFile> OpenFromPacks(const std::string& path) const;
    bool ExistsInPacks(const std::string& path) const;

    // Files (matching the mask) or sub-folders of a folder on disk and in the archives together,
    // sorted by byte value without repeats. Disk names are lower-cased and matched with the mask
    // lower-cased; archive names and the mask are compared unchanged. A folder without a trailing
    // '\' reaches the archives mounted inside it too.
    void ListFiles(const std::string& folder, const std::string& mask, bool recursive,
                   std::vector<std::string>& list) const;
    void ListFolder(const std::string& folder, std::vector<std::string>& list) const;

    // Opens a file, folder or address with the desktop's handler (xdg-open, started without a
    // shell and not waited for). Answers as the shell did: above 32 when started; 31 when there is
    // no display (logged, nothing started); 2 when xdg-open could not be started.
    i32 ShellOpen(const std::wstring& path);
    // Screen savers cannot be installed on this platform: logged as an error, false.
    bool InstallScreenSaver(const std::wstring& file);
    // Deletes the folder with everything in it, creates it again with one empty file. Throws the
    // Error of CreateFolder.
    void RecreateFolder(const std::wstring& folder, const std::wstring& fileName);
    // Name of the first file of a folder on disk (byte order), or the empty string.
    std::wstring GetFirstFileName(const std::wstring& folder) const;

    size_t GetPackCount() const { return m_archives.size(); }
    const std::vector<std::string>& GetMountPrefixes() const { return m_mountPrefixes; }
    const PackFile* GetPack(size_t index) const { return m_archives[index].get(); }

private:
    // Hands a native path or an address to the system shell (FileManager_WinOS.cpp); answers as ShellOpen.
    static i32 SystemShellOpen(const std::string& target);
    void MountAppendedArchive(const std::wstring& executablePath);
    void MountArchiveFiles();

    std::wstring m_baseFolder;
    std::vector<std::string> m_mountPrefixes;
    std::vector<std::unique_ptr<PackFile>> m_archives;
    std::wstring m_userFolder;
};

} // namespace LumoraEngine

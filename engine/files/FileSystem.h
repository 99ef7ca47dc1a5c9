#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/files/NativePath.h"

namespace LumoraEngine {

// Paths and folders of the disk. Engine paths use '\' (or '/') between names; ResolveNativePath
// turns them into the POSIX path to use. Nothing here looks into the archives.

// The POSIX path for an engine path. When the exact path does not exist, each component that is
// missing is looked up case-insensitively in its folder (folder listings are cached; a cached name
// that has gone is looked up again); the components from the first one found in no case on are
// kept as given. Where several names differ only in case, the exact one wins, else the first in
// byte order.
std::string ResolveNativePath(const std::wstring& path);

// The folder each special folder below stands for, before it is made: what HOME, XDG_DATA_HOME,
// XDG_DATA_DIRS and the user's "user-dirs.dirs" (in XDG_CONFIG_HOME, else ~/.config) say; the empty
// string when they say nothing usable.
enum class SpecialFolder { AppData, CommonAppData, Pictures, Documents, Desktop };
std::string SpecialFolderPath(SpecialFolder folder);

// Special folders, without a trailing separator; created when missing.
// Application data: $XDG_DATA_HOME, else ~/.local/share; the executable's folder on failure.
std::wstring GetAppDataFolder();
// Data shared by all users: the first folder of $XDG_DATA_DIRS (else /usr/local/share) when it
// exists; the executable's folder otherwise.
std::wstring GetCommonAppDataFolder();
// The XDG user folders (user-dirs.dirs), else $HOME; the executable's folder on failure (the
// desktop: the empty string).
std::wstring GetPicturesFolder();
std::wstring GetDocumentsFolder();
std::wstring GetDesktopFolder();

// Full path of the running executable (/proc/self/exe); empty when unknown.
std::wstring GetExecutablePath();
// The executable's file name.
std::wstring GetExecutableName();

// Status tests (symbolic links followed).
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// Whether anything has the name: a symbolic link counts as itself (a broken or looping one too).
bool EntryExists(const std::wstring& path);
// The size of the regular file the path names (symbolic links followed), from its status alone:
// nothing is opened. False for anything else (missing, a folder, a device or pipe, a link loop).
bool GetRegularFileSize(const std::wstring& path, u64& size);
// Seconds since 1 January 1970 of the last modification, cut to 32 bits; 0 when unknown.
u32 GetFileModifiedTime(const std::wstring& path);

// Creates every folder of the path; the text after the last separator is a file name and is not
// created. Failures are ignored.
void CreateDirectories(const std::wstring& path);
// Throws Error "Error creating folder '<path>'!".
void CreateFolder(const std::wstring& path);
// Deletes a file, or a folder with everything in it. False when something of it stays (errno says
// why); a path that is not there is deleted.
bool DeletePath(const std::wstring& path);
// Replaces an existing destination. Throws Error "Error copying file '<source>' to '<destination>'!".
void CopyFile(const std::wstring& source, const std::wstring& destination);
// Copies a folder tree; files and folders get lower-cased names. Errors of the copy end it.
void CopyFolder(const std::wstring& source, const std::wstring& destination);
// Throws Error "Error moving folder from '<source> to <destination>'!".
void MoveFolder(const std::wstring& source, const std::wstring& destination);
// Puts a finished file in place of another one in one step: the source's bytes are synced to the
// disk, then it is renamed over the destination and the folder synced. False (source kept) when
// the source's sync or the rename failed (errno says why).
bool ReplaceFile(const std::wstring& source, const std::wstring& destination);

// Listings: folder (with '\' appended unless empty or already ending in '\' or '/') + lower-cased
// name. Hidden entries (names beginning with '.') are skipped, with everything in them. Entries of
// one folder come in byte order of their names; a sub-folder is listed where it is met. Only
// regular files count as files. The mask is lower-cased and matches anywhere in the name; "*.*"
// and the empty mask match every name.
void ListFilesOnDisk(const std::wstring& folder, const std::wstring& mask, bool recursive,
                     std::vector<std::wstring>& list);
void ListFoldersOnDisk(const std::wstring& folder, std::vector<std::wstring>& list);

// Path parts. An extension is the text after the last '.' of the last component (the name after
// the last '\' or '/'); a '.' in a folder name is no extension. This is the engine's one extension
// rule: everything that tells files by their extension asks these functions.
const char* FindExtension(const char* path);
std::wstring GetExtension(const std::wstring& path);
// A non-empty extension replaces the old one or is appended after a new '.'; an empty one removes
// the old extension with its '.'.
void ChangeExtension(std::string& path, const std::string& extension);
void ChangeExtensionW(std::wstring& path, const std::wstring& extension);
// Drops the extension with its '.'; false and unchanged when there is none.
bool RemoveExtension(std::string& path);
bool RemoveExtensionW(std::wstring& path);
const char* GetFileNamePtr(const char* path);
std::wstring GetFileName(const std::wstring& path);
std::string GetFolderPart(const std::string& path);
std::wstring GetFolderPartW(const std::wstring& path);

// Joins a relative path to the folder of a base file. A relative path beginning with '\' or '/'
// is taken from the data root instead. Then each "..\" component removes the one before it while
// one is there (a first component is kept: a\b\..\..\c gives a\..\c).
std::string ResolveRelativePath(const std::string& baseFile, const std::string& relativePath);
// As above; a ".." that has no component before it removes everything up to and including its
// following separator (x\..\z gives z, x\y\.. gives x).
std::wstring ResolveRelativePathW(const std::wstring& baseFile, const std::wstring& relativePath);

// Common file dialogs: none on this platform. Logged; always false, the file name unchanged.
bool ShowOpenFileDialog(const std::wstring& title, const std::wstring& filterName, const std::wstring& filterPattern,
                        std::wstring& fileName, const std::wstring& initialFolder);
bool ShowSaveFileDialog(const std::wstring& title, const std::wstring& filterName, const std::wstring& filterPattern,
                        std::wstring& fileName, const std::wstring& initialFolder);

} // namespace LumoraEngine

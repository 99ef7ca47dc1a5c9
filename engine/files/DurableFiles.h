#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

// Writes that must survive a crash or a full disk (player data): every step reaches the disk before
// the next one, and every failure, a failed sync included, is a FileError. Paths are engine paths.

// Test hook, called before every step below; writers that count steps of their own call
// NotifyFileOperation too. Null removes it.
using FileOperationHook = void (*)();
void SetFileOperationHook(FileOperationHook hook);
void NotifyFileOperation();

// Test hook, asked before every rename of the disk layer that puts a file or folder in place, with
// the target's native path: an errno it answers fails that rename with it (nothing is renamed), 0
// lets it run. Null removes it.
using RenameFaultHook = int (*)(const std::string& target);
void SetRenameFaultHook(RenameFaultHook hook);
// rename(2) of native paths, the fault hook asked first: 0, or -1 with errno set.
int RenameNative(const std::string& from, const std::string& to);

// Test hook, asked before every sync of the disk layer, with the native path of the file or folder:
// an errno it answers fails that sync with it, 0 lets it run. Null removes it.
using SyncFaultHook = int (*)(const std::string& path);
void SetSyncFaultHook(SyncFaultHook hook);
// fsync(2) of a native path opened for reading, the fault hook asked first: true, or false with
// errno set.
bool SyncNative(const std::string& native);

// fsync of one file or folder. Throws FileError "Failed to sync '<path>'".
void SyncPath(const std::wstring& path);
// Syncs every file and folder of the tree, the folder itself included (a missing folder: nothing).
void SyncTree(const std::wstring& folder);

// Writes the bytes to a hidden temporary file beside the target, syncs it, renames it over the
// target and syncs the folder; the old file stays whole until the rename. Missing folders are made.
void WriteFileDurably(const std::wstring& path, const void* data, u32 size);
// The whole file; throws FileError when it cannot be opened or read.
std::vector<u8> ReadWholeFile(const std::wstring& path, u32 maxSize);

// rename(2): a file replaces an existing file in one step; a folder only takes a free name.
// Throws FileError "Failed to rename '<from>' to '<to>'".
void RenamePath(const std::wstring& from, const std::wstring& to);
// Copies a file byte for byte and syncs the copy (an existing destination is replaced).
void CopyFileDurably(const std::wstring& source, const std::wstring& destination);
// Copies a folder tree byte for byte, names as on disk, every file and folder synced. Hidden
// names (beginning with ".") are skipped except those listed in keptHiddenNames.
void CopyTreeDurably(const std::wstring& source, const std::wstring& destination,
                     const std::vector<std::string>& keptHiddenNames);

} // namespace LumoraEngine

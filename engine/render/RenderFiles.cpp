/*
 * Opens, creates and probes data files, going through the file manager when one exists and through
 * the file layer and the filesystem library otherwise.
 */
#include "engine/render/RenderFiles.h"

#include <filesystem>
#include <system_error>

#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/NativePath.h"

namespace LumoraEngine {

std::unique_ptr<FileBinary> OpenDataFile(const std::string& name, u32 threshold)
{
    if (FileManager* files = FileManager::Instance()) {
        return files->OpenRead(name, threshold);
    }
    return std::make_unique<FileBinary>(name, 0, threshold);
}

std::unique_ptr<FileBinary> CreateDataFile(const std::wstring& path, u32 threshold)
{
    if (FileManager* files = FileManager::Instance()) {
        return files->Open(path, true, threshold);
    }
    const std::filesystem::path native(ToNativePath(path));
    if (native.has_parent_path()) {
        std::error_code ignored;
        // The error_code overload reports failure instead of throwing. The error is dropped, and
        // the file open follows regardless.
        std::filesystem::create_directories(native.parent_path(), ignored);
    }
    return std::make_unique<FileBinary>(path, 1, threshold);
}

bool DataFileExists(const std::string& name)
{
    // An empty name returns false without asking the file manager or the filesystem.
    if (name.empty()) {
        return false;
    }
    if (const FileManager* files = FileManager::Instance()) {
        return files->Exists(name);
    }
    std::error_code ignored;
    // With an error_code, both a missing path and an access error yield false.
    return std::filesystem::is_regular_file(ToNativePath(StringToWide(name)), ignored);
}

} // namespace LumoraEngine

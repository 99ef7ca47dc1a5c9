#pragma once

#include <memory>
#include <string>

#include "engine/core/Types.h"

namespace LumoraEngine {

class FileBinary;

// How the render readers reach the data tree: reading a relative narrow name (disk before packs),
// writing a wide path, and the existence test used when texture names are probed. They go through
// the file manager; before it exists (tools, some tests) they use the file layer directly, so
// relative names resolve against the working folder.

// Opens a data-tree file for reading with the given whole-file threshold. Throws FileError.
std::unique_ptr<FileBinary> OpenDataFile(const std::string& name, u32 threshold);
// Opens a file for writing, creating its missing folders. Throws FileError.
std::unique_ptr<FileBinary> CreateDataFile(const std::wstring& path, u32 threshold);
// True when a regular file of that name can be opened for reading.
bool DataFileExists(const std::string& name);

} // namespace LumoraEngine

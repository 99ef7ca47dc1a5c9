#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

// Builds "LMPAK" version 201 archives (the format PackFile reads) for the pack builder tool and
// the tests. Files and sub-folders are stored in strcmp order of their names; data follows the
// directory in the same order, offsets counting from the archive's first byte.

struct PackSource {
    std::string path; // relative, '\' or '/' between names
    std::vector<u8> data;
};

// The archive's bytes. Throws Error for an empty name, a name longer than 254 bytes, a path given
// twice, or an archive of 4 GiB or more.
std::vector<u8> BuildPackArchive(const std::vector<PackSource>& files);

// Every regular file under a folder (hidden entries skipped), with paths relative to it; names
// lower-cased unless keepCase. Throws Error when two names become the same.
std::vector<PackSource> CollectPackSources(const std::wstring& folder, bool keepCase);

// Writes the archive as a file of its own. Throws FileError.
void WritePackFile(const std::wstring& path, const std::vector<u8>& archive);

// Appends the archive to an executable as archive, u32 archive size, "APC"; an archive appended
// earlier is replaced. Throws FileError.
void AppendPackToExecutable(const std::wstring& executable, const std::vector<u8>& archive);

} // namespace LumoraEngine

#pragma once

#include <filesystem>

namespace FuzzSupport {

// Seeds of the targets of the game's readers, one sub-folder per target under the root: the files
// of the demo tree the build writes (through the game's own start-up, FuzzGame.h), the forms of the
// few files the tree has none of, and snapshots the live demo scenes save.
void WriteGameSeeds(const std::filesystem::path& root);

} // namespace FuzzSupport

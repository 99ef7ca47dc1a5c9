#pragma once

#include <filesystem>

// Seeds of the game tools' media readers (videos, seek files, texture packs, movement tracks, sound
// and playlist lists), one sub-folder per target under the root.
void WriteMediaSeeds(const std::filesystem::path& root);

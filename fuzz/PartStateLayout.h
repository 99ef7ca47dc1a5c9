#pragma once

// One game part's saved state as one input, shared by the part-state fuzz target and its seeds: the
// part block, the scene record "ho_1.sif", "_inventory.kts", "_hint_system_state.kts",
// "_variables.kts", the mini-game "safe"'s "base_info.mgs" and an achievements body, joined by a
// marker. The part folder is <profile>\se.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quest/support/QuestWorlds.h"

namespace FuzzSupport {

using PartBytes = std::vector<std::uint8_t>;

// Where each piece goes, below the working folder; the block and the achievements body lie beside
// the profile folder.
inline const char* const kPartStateFiles[] = {"block.bin",
                                              "profile/se/ho_1.sif",
                                              "profile/se/_inventory.kts",
                                              "profile/se/_hint_system_state.kts",
                                              "profile/se/_variables.kts",
                                              "profile/se/safe/base_info.mgs",
                                              "achievements.bin"};
constexpr std::size_t kPartStatePieces = sizeof(kPartStateFiles) / sizeof(kPartStateFiles[0]);
inline const std::string kPartMarker = std::string("\0PART\0", 6);

// The quest, alternative and navigation files of both parts under base\data (what a part state's hint system reads).
inline void WritePartQuestData(const std::filesystem::path& base)
{
    std::filesystem::create_directories(base / "data" / "hint_system");
    for (const char* part : {"se", "ce"}) {
        std::ofstream(base / "data" / "hint_system" / (std::string("quest_") + part + ".xml")) << QuestTest::kQuests;
        std::ofstream(base / "data" / "hint_system" / (std::string("navigation_") + part + ".xml"))
            << QuestTest::Navigation("");
        std::ofstream(base / "data" / "hint_system" / (std::string("quest_specialty_") + part + ".xml"))
            << QuestTest::kAlternative;
    }
}

// The pieces of an input; missing ones are empty and pieces past the last are dropped.
inline std::vector<PartBytes> SplitPartInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<PartBytes> pieces(kPartStatePieces);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (std::size_t i = 0; i < kPartStatePieces && start <= input.size(); ++i) {
        std::size_t end = input.find(kPartMarker, start);
        if (end == std::string::npos || i + 1 == kPartStatePieces) {
            end = input.size();
        }
        pieces[i].assign(input.begin() + static_cast<std::ptrdiff_t>(start), input.begin() + static_cast<std::ptrdiff_t>(end));
        start = end + kPartMarker.size();
    }
    return pieces;
}

inline PartBytes JoinPartInput(const std::vector<PartBytes>& pieces)
{
    PartBytes input;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i != 0) {
            input.insert(input.end(), kPartMarker.begin(), kPartMarker.end());
        }
        input.insert(input.end(), pieces[i].begin(), pieces[i].end());
    }
    return input;
}

} // namespace FuzzSupport

#pragma once

// The diary's and the map's data: a map world of five locations on four map slots, the map scene and
// slot file, a diary scene, their scripts, the slot titles, the scroll (a yellow morph-animated quad of
// kScrollFrames frames, "map/scroll") and the title font "map_location_title" baked from a TrueType
// file.

#include <filesystem>
#include <string>

#include "engine/core/Types.h"

namespace GameTools {
class DataKeeper;
}

namespace QuestTest {

constexpr LumoraEngine::u32 kScrollFrames = 41;

// Locations (map location): hall and hall_2 (house), yard (garden), cellar (cellar, locked until "key"
// is solved), tower (tower, reached from nowhere, leads nowhere). Quests: "hq" in the hall, "key" in
// the yard, "fin" in the cellar; the alternative quest "coin" in hall_2.
extern const char* const kMapQuests;
extern const char* const kMapNavigation;
extern const char* const kMapAlternative;

// Slots in file order: slot_house (house), slot_garden (garden), slot_cellar (cellar), slot_tower
// (tower); each slot's picture is 100 x 80 at x = 50 + 150 * index, y = 300, its label layer below it.
constexpr const char* kSlotNames[] = {"house", "garden", "cellar", "tower"};

// The map scene for the slots above (a layer "without_label" may be left out to break it).
std::string MapScene(const std::string& missing = "");

// Writes everything under base ("data/..."), declares the scroll in the keeper and creates it.
void WriteScreenData(const std::filesystem::path& base, GameTools::DataKeeper& keeper);

} // namespace QuestTest

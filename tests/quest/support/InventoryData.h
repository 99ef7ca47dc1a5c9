#pragma once

// The inventory tests' data: "inventory.xml" and the resources its items name.

#include <filesystem>

namespace GameTools {
class DataKeeper;
}

namespace QuestTest {

// Items: "apple" (big picture red, icon green, sound, two zones: "tree" plain with a sound and "basket"
// animated and conditional), "map" (five parts, icons by count for 1 and 2), "gem" (icons by
// condition), "wand" (interactive), "coin" (every attribute absent, one optional zone), "key" (the
// collect quest of the quest tests' world).
extern const char* const kInventoryXml;

// Writes solid pictures (red big pictures, green icons, white plus signs), a morph-animated quad of 31
// frames (100 x 100 units) as "inventory/models/item" and the flight trail's particle file under
// base + "data/inventory", and creates them in the keeper (the file manager reads from base).
void WriteInventoryData(const std::filesystem::path& base, GameTools::DataKeeper& keeper);

} // namespace QuestTest

#pragma once

// The inventory tests' data: "inventory.xml" and the resources its items name.

#include <filesystem>

#include <vector>

#include "engine/core/Types.h"

namespace GameTools {
class DataKeeper;
}
namespace LumoraEngine {
struct Color;
}

namespace QuestTest {

// Items: "apple" (big picture red, icon green, sound, two zones: "tree" plain with a sound and "basket"
// animated and conditional), "map" (five parts, icons by count for 1 and 2), "gem" (icons by
// condition), "wand" (interactive), "coin" (every attribute absent, one optional zone), "key" (the
// collect quest of the quest tests' world).
extern const char* const kInventoryXml;

// A 16 x 16 PNG picture of one colour.
void WriteSolidPng(const std::filesystem::path& path, const LumoraEngine::Color& color);

// A model file: a quad of 100 x 100 units whose morph frames (frameCount of them) are all alike.
std::vector<LumoraEngine::u8> MorphQuadFile(LumoraEngine::u32 frameCount);

// Writes solid pictures (red big pictures, green icons, white plus signs), a morph-animated quad of 31
// frames (100 x 100 units) as "inventory/models/item" and the flight trail's particle file under
// base + "data/inventory", and creates them in the keeper (the file manager reads from base).
void WriteInventoryData(const std::filesystem::path& base, GameTools::DataKeeper& keeper);

} // namespace QuestTest

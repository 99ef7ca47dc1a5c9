#pragma once

// The glint material of the quest and host tests: a frame sheet of four sparkles on 64 x 64 pages (a bright
// diamond that grows, on transparent black), one frame a page, written by the texture-pack writer.

#include <filesystem>
#include <string>

namespace GameTools {
class DataKeeper;
}

namespace QuestTest {

// Writes <folder>/data/glint/glint.srf with its pages and declares it in the keeper under the name.
void DeclareGlintMaterial(const std::filesystem::path& folder, GameTools::DataKeeper& keeper,
                          const std::string& name = "gameplay/glint");

} // namespace QuestTest

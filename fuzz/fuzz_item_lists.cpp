// The study's hidden-object item lists as a level reads them, played with clicks on its items and
// beside them. The first byte of the input chooses the file the rest replaces:
//   0  the study's item list "items.xml" (its root's list modes and colour, its items and groups;
//      an interactive list's panels in a scene the target adds);
//   1  an item groups file, "fz_groups.xml" in the study's folder, whose children's "items_file"
//      name the location's item lists in order: the level list names it as the study's
//      "item_groups_file" in place of its "items_file".

#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "game/play/level/LevelManager.h"

namespace {

// The study's interactive item list (interactive_mode) shows its panels in a scene of the location's
// folder that the demo tree has none of; the target adds one, with two panels.
constexpr const char* kKeysScene =
    "<ui><layers><info><item_title size='165,20'/><groups count='2'/></info><parent><slide_parent><background>"
    "<titles_parent_0 columns_count='2'><w size='300,20'/></titles_parent_0><lock_0/>"
    "<titles_parent_1 columns_count='2'><w size='300,20'/></titles_parent_1><lock_1/>"
    "<items_list_label type='text_label'/></background></slide_parent></parent></layers><maps/></ui>";

constexpr const char* kLevels = "data/levels/levels.xml";
constexpr const char* kGroups = "data/scenes/study/fz_groups.xml";

// The coins, the feather, the lamp, a miss and the way back to the hall: GUI points, each visited,
// pressed and let go over three frames.
constexpr float kClicks[][2] = {{288, 188}, {502, 394}, {888, 444}, {718, 548}, {1038, 258}, {100, 700}};
constexpr int kClickCount = sizeof(kClicks) / sizeof(kClicks[0]);

void Click(FuzzSupport::LevelRun&, int frame)
{
    if (frame < 0 || frame >= 3 * kClickCount) {
        return;
    }
    const float* at = kClicks[frame / 3];
    if (frame % 3 == 0) {
        FuzzSupport::InjectPointer(at[0], at[1]);
    } else {
        FuzzSupport::InjectLeftButton(frame % 3 == 1);
    }
}

// The game's level list with the study's item list given as an item groups file.
const std::string& GroupsLevelList()
{
    static const std::string list = [] {
        std::ifstream in(FuzzSupport::TreePath(kLevels), std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string items = "items_file=\"items.xml\"";
        const std::size_t at = text.find(items);
        if (at != std::string::npos) {
            text.replace(at, items.size(), "item_groups_file=\"fz_groups.xml\"");
        }
        return text;
    }();
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    static const bool keysScene = [] {
        FuzzSupport::StartGame();
        FuzzSupport::ReplaceFile("data/scenes/study/ui_ho_keys_list.xml", reinterpret_cast<const std::uint8_t*>(kKeysScene),
                                 std::string(kKeysScene).size());
        return true;
    }();
    (void)keysScene;
    constexpr int frames = 3 * kClickCount + 4;
    if (data[0] % 2 == 0) {
        FuzzSupport::PlayPlaceWithFile("data/scenes/study/items.xml", data + 1, size - 1, "study", frames, false, Click);
        return 0;
    }
    const std::string& list = GroupsLevelList();
    FuzzSupport::ReplaceFile(kLevels, reinterpret_cast<const std::uint8_t*>(list.data()), list.size());
    FuzzSupport::ReplaceFile(kGroups, data + 1, size - 1);
    FuzzSupport::Run([] {
        TheGame::LevelManager levels;
        FuzzSupport::RestoreFile(kLevels);
        const TheGame::LevelLocation study = levels.FindLevelByPlace("study");
        FuzzSupport::PlayLevel(&levels, study.stage, study.level, frames, false, Click);
    });
    FuzzSupport::RestoreFile(kLevels);
    FuzzSupport::RestoreFile(kGroups);
    return 0;
}

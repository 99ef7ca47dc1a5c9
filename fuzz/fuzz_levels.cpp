// Level list: the input is "data\levels\levels.xml". A level manager reads it (broken data is fatal),
// every question the game asks of it is asked (both parts' start places, the cheat jumps, each
// level's place and resource lists), and the start level of each part is played over the demo tree
// as the game plays it: the location, its subscreens, mini-games and item lists come from the
// level's element.

#include <string>
#include <vector>

#include "framework/LevelManagerBase.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzSupport.h"
#include "game/play/level/LevelManager.h"
#include "gametools/xml/XMLNode.h"

namespace {

// Levels asked about at most: every question walks the whole list.
constexpr int kMaxAskedLevels = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::StartGame();
    FuzzSupport::ReplaceFile("data/levels/levels.xml", data, size);
    FuzzSupport::Run([] {
        TheGame::LevelManager levels;
        levels.GetSecondHourStartScene();
        int asked = 0;
        for (int stage = 0; stage < levels.GetStageCount(); ++stage) {
            levels.GetJumpToScene(stage);
            for (const GameFramework::LevelRecord* level : levels.GetLevels(stage)) {
                if (++asked > kMaxAskedLevels) {
                    break;
                }
                std::vector<std::string> lists;
                levels.GetLevelResources(level, lists);
                if (const char* place = level->element->GetAttribute("place")) {
                    levels.HasPlace(place);
                }
            }
        }
        for (const bool bonus : {false, true}) {
            FuzzSupport::Run([&] {
                const TheGame::LevelLocation start = levels.GetStartPlace(bonus);
                FuzzSupport::PlayLevel(&levels, start.stage, start.level, 3, false);
            });
        }
    });
    FuzzSupport::RestoreFile("data/levels/levels.xml");
    return 0;
}

// Hidden-object hints: the input is the study's "hints.xml" (the demo's hidden-object place). The
// study is played and the hint key (the cheat key F2, as the hint button) is pressed every other
// frame while hinted items are collected; the hint's runes are placed.

#include <SDL.h>

#include "fuzz/FuzzGame.h"
#include "game/play/level/GameLogic.h"
#include "scene/SceneVariableManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::PlayPlaceWithFile("data/scenes/study/hints.xml", data, size, "study", 6, false,
                                   [](FuzzSupport::LevelRun& run, int frame) {
                                       FuzzSupport::InjectKey(SDL_SCANCODE_F2, frame % 2 == 0);
                                       if (frame == 2) {
                                           run.level->GetVariables()->SetVariable("_collected-study-coin_1", "1");
                                       }
                                   });
    FuzzSupport::InjectKey(SDL_SCANCODE_F2, false);
    return 0;
}

// Map slots: the input is the map's "data\map\scenes_names.xml" (the main part's slot list). The hall
// is played with the map opened (its slots and titles come from the file), drawn, then closed.

#include "fuzz/FuzzGame.h"
#include "game/play/hud/HUDManager.h"
#include "quest/Map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::PlayPlaceWithFile("data/map/scenes_names.xml", data, size, "hall", 5, true,
                                   [](FuzzSupport::LevelRun& run, int frame) {
                                       QuestEngine::Map* map = run.hud->GetMap();
                                       if (map == nullptr) {
                                           return;
                                       }
                                       if (frame == 0) {
                                           map->Open();
                                       } else if (frame == 3) {
                                           map->Close();
                                       }
                                   });
    return 0;
}

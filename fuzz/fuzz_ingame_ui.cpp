// The HUD's scene data under "data\ingame_ui\": the first byte of the input chooses the file, the
// rest replaces it: the UI bar's scene "ui.xml", the inventory panel's "ui_inventory.xml" and its
// counter label "inventory_item_counter_text.xml", the item list's "ui_ho_list.xml" (its root's
// cell size and grid) and the mini-game description's "ui_minigame_description.xml". The study (the
// item list) or, for the description, the garden with its mini-game started is played with an item
// in the inventory, drawn.

#include <string>

#include "fuzz/FuzzGame.h"
#include "fuzz/GameInputs.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/level/GameLogic.h"
#include "quest/MiniGamesManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t file = data[0] % FuzzSupport::kIngameUiFileCount;
    const bool description = file + 1 == FuzzSupport::kIngameUiFileCount;
    FuzzSupport::PlayPlaceWithFile(FuzzSupport::kIngameUiFiles[file], data + 1, size - 1, description ? "garden" : "study", 5, true,
                                   [&](FuzzSupport::LevelRun& run, int frame) {
                                       if (frame != 0) {
                                           return;
                                       }
                                       if (TheGame::Inventory* inventory = run.hud->GetInventory()) {
                                           inventory->AddItem("key");
                                           inventory->AddItem("key");
                                       }
                                       if (description) {
                                           run.level->GetMiniGamesManager()->StartMiniGame("rune_lock");
                                       }
                                   });
    return 0;
}

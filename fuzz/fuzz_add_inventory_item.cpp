// "g_add_inventory_item.txt": the input is the cheat list of items beside the game. The garden is
// played in cheat mode; the level gives the listed items to the inventory (unknown names are
// logged) and deletes the file.

#include "fuzz/FuzzGame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::PlayPlaceWithFile("g_add_inventory_item.txt", data, size, "garden", 3, false);
    return 0;
}

#include "quest/Quest.h"
#include "game/play/inventory/Inventory.h" // planted violation: groups side by side stay apart

#include "game/app/Game.h"
#include "quest/Quest.h"

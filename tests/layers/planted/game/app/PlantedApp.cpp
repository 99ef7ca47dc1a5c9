#include "game/play/hud/Hud.h"
#include "game/play/level/GameLogic.h"
#include "game/session/Profile.h"

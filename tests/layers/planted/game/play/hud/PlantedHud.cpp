#include "game/play/extras/Puzzle.h"
#include "game/play/itemlist/List.h"
#include "game/session/Profile.h"
#include "game/play/level/GameLogic.h" // planted violation: the HUD sits below the level
#include "game/app/Game.h" // planted violation: the gameplay sits below the application

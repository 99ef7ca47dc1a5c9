#include "quest/Quest.h"
#include "game/play/hud/Hud.h" // planted violation: the session sits below the gameplay

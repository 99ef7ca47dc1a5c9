#include "quest/Quest.h"
#include "game/play/Hud.h" // planted violation: the session sits below the gameplay

#include "game/play/Hud.h"
#include "game/session/Profile.h"

#include "game/app/Game.h" // planted violation: the gameplay sits below the application
#include "game/session/Profile.h"
#include "quest/Quest.h"

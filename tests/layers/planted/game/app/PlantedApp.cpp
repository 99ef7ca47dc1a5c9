#include "game/play/Hud.h" // planted violation: the app installs play through a hook

#include "game/play/Hud.h" // allowed: the app and the gameplay are one layer

#include "engine/core/Types.h"
#include "engine/files/File.h" // planted violation: core builds on nothing
#include "engine/render/Model.h" // planted violation
#include <SDL.h>
#include <engine/core/Types.h>
#include <game/app/Game.h> // planted violation: a bracketed name reaches the tree too

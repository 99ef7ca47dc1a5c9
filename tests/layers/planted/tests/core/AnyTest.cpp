#include "engine/engine/Engine.h"
#include "compat/d3d8/d3d8.h"

#include "compat/d3d8/d3d8.h"
#include "engine/render/PlantedRender.h"

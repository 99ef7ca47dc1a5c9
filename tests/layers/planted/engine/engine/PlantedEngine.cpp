#include "engine/gui/PlantedGui.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "guitools/Cursor.h" // planted violation

#pragma once
#include "engine/render/Model.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h" // planted violation: gui draws through the abstract side

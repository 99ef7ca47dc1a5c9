#pragma once
#include "Beside.h"
#include "../gui/PlantedGui.h" // planted violation: resolved beside the file

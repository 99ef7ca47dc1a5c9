#include "engine/render/PlantedRender.h"
#include "engine/platform/Window.h"
#include "engine/core/Types.h"
#include "compat/win32/win32.h" // planted violation: not a back end
#include "demo/DemoScene.h" // planted violation: above every layer
  #  include "engine/engine/Engine.h" // planted violation

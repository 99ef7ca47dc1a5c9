#include "gametools/xml/Xml.h"
#include "engine/core/Types.h"
#include "gametools/Sprite.h" // planted violation

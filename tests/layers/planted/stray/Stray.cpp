// planted violation: a folder in no layer
#include "engine/core/Types.h"

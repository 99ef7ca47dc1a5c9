#include "compat/win32/win32.h"
#include "engine/core/Types.h" // planted violation: stand-ins know no engine

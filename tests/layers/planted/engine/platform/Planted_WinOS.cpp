#include "compat/win32/win32.h"
#include "compat/dinput8/dinput8.h"

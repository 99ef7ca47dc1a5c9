// planted violation: a file straight in game/play belongs in one of its groups
#include "quest/Quest.h"

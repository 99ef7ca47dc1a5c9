#include "engine/files/File.h"

namespace LumoraEngine {

File::~File() = default;

} // namespace LumoraEngine

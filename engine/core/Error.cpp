/*
 * Constructors of the engine's single-message exception base; the default message is "Unknown
 * error".
 */
#include "engine/core/Error.h"

#include <utility>

namespace LumoraEngine {

Error::Error() : m_message(L"Unknown error") {}

Error::Error(std::wstring message) : m_message(std::move(message)) {}

} // namespace LumoraEngine

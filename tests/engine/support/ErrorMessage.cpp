/*
 * Runs an action and returns the message of the engine Error it throws, or "<no error>" when it
 * throws none.
 */
#include "engine/support/ErrorMessage.h"

#include "engine/core/Error.h"

namespace LumoraTest {

std::wstring MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const LumoraEngine::Error& error) {
        return error.GetMessage();
    }
    return L"<no error>";
}

} // namespace LumoraTest

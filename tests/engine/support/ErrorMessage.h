#pragma once

#include <functional>
#include <string>

namespace LumoraTest {

// The message of the engine Error the action throws, or "<no error>".
std::wstring MessageOf(const std::function<void()>& action);

} // namespace LumoraTest

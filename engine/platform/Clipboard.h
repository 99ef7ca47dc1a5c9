#pragma once

#include <string>

namespace LumoraEngine {

// The desktop clipboard's text ("ANSI" code page bytes, UTF-8 here): opened, read when it holds text,
// closed. False, and the text untouched, when it holds none or cannot be opened.
bool ReadClipboardText(std::string& text);

} // namespace LumoraEngine

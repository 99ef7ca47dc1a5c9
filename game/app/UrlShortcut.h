#pragma once

#include <string>

namespace TheGame {

// Opens the address of an internet shortcut file (INI text with a "URL=" line) with the desktop's
// handler; opening the file itself would only show its text here. A file that cannot be read or
// holds no address is logged and opens nothing. True when the address was handed on.
bool OpenUrlShortcut(const std::wstring& path);

} // namespace TheGame

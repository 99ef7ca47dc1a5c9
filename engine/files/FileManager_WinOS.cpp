// The file manager's way to the system shell.
#include "engine/files/FileManager.h"

#include <cstdint>

#include "compat/win32/win32.h"
#include "engine/core/TextTools.h"

namespace LumoraEngine {

i32 FileManager::SystemShellOpen(const std::string& target)
{
    const std::wstring file = StringToWide(target);
    const HINSTANCE answer = ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return static_cast<i32>(reinterpret_cast<std::intptr_t>(answer));
}

} // namespace LumoraEngine

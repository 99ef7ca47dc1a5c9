/*
 * Maps small integer kinds to the predefined registry roots and reads REG_SZ values through the
 * Win32 registry calls, converting the stored UTF-16LE bytes to a wide string; the two-argument
 * overload chains two reads by root.
 */
#include "gametools/Registry.h"

#include "compat/win32/win32_registry.h"
#include "engine/core/TextTools.h"

namespace GameTools {

HKEY GetRegistryRoot(int kind)
{
    switch (kind) {
    case 0:
        return HKEY_CLASSES_ROOT;
    case 1:
        return HKEY_CURRENT_CONFIG;
    case 3:
        return HKEY_LOCAL_MACHINE;
    case 4:
        return HKEY_USERS;
    default:
        return HKEY_CURRENT_USER;
    }
}

bool ReadRegistryString(int rootKind, const std::wstring& keyPath, const std::wstring& valueName, std::wstring& text)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(GetRegistryRoot(rootKind), keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    constexpr DWORD BufferSize = 8192;
    BYTE buffer[BufferSize] = {};
    DWORD size = BufferSize;
    DWORD type = REG_NONE;
    const LONG status = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, buffer, &size);
    // The key is closed before the status is checked, so no later return leaves the handle open.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        return false;
    }
    // UTF-16LE units up to the first zero unit, within the bytes read.
    std::u16string units;
    // Both bounds keep i + 1 inside the bytes read and the buffer; an odd trailing byte is
    // dropped.
    for (DWORD i = 0; i + 1 < size && i + 1 < BufferSize; i += 2) {
        const char16_t unit = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        units.push_back(unit);
    }
    text = LumoraEngine::Utf16ToWide(units);
    return true;
}

bool ReadRegistryString(const std::wstring& keyPath, const std::wstring& valueName, std::wstring& text)
{
    // Kind 2 has no case of its own and falls to HKEY_CURRENT_USER; the second read runs only when
    // the first returns false.
    return ReadRegistryString(3, keyPath, valueName, text) || ReadRegistryString(2, keyPath, valueName, text);
}

} // namespace GameTools

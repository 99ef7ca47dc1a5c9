#pragma once

#include <string>

struct HKEY__;

namespace GameTools {

// The root key of a kind: 0 HKEY_CLASSES_ROOT, 1 HKEY_CURRENT_CONFIG, 3 HKEY_LOCAL_MACHINE,
// 4 HKEY_USERS, any other kind HKEY_CURRENT_USER.
HKEY__* GetRegistryRoot(int kind);

// Reads a string value (REG_SZ, at most 8192 bytes) of a key below the root of that kind. The out
// text is changed only on success; a missing key or value, a value too large or of another type
// gives false. Nothing is ever written to the registry.
bool ReadRegistryString(int rootKind, const std::wstring& keyPath, const std::wstring& valueName, std::wstring& text);
// Tries HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER.
bool ReadRegistryString(const std::wstring& keyPath, const std::wstring& valueName, std::wstring& text);

} // namespace GameTools

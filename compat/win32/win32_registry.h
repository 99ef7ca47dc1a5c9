#pragma once

// Our own read-only stand-in for the Win32 registry calls the game makes. Each root that has one is
// a text file in the registry editor's export form:
//
//   [SOFTWARE\Company\Title]            (a leading root name such as HKEY_CURRENT_USER\ is allowed)
//   "InstallPath"="C:\\Games\\Title"    (\\ and \" escapes; @ names the key's default value)
//   "Count"=dword:0000002a
//
// HKEY_LOCAL_MACHINE is "lumora/registry.reg" under the first folder of $XDG_CONFIG_DIRS (default
// /etc/xdg), HKEY_CURRENT_USER the same under $XDG_CONFIG_HOME (default ~/.config). Other roots, a
// missing file or a key without a section: no key. The file is read (UTF-8) each time a key is
// opened; nothing is ever written. Key and value names compare without regard to case. REG_SZ data
// is UTF-16LE code units with a terminating zero unit, as on Windows.

#include <cstdint>

#include "compat/win32/win32.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef DWORD REGSAM;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u)))
#define HKEY_CURRENT_CONFIG (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000005u)))

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif

constexpr REGSAM KEY_READ = 0x20019;
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

// Opens a key below a root or an open key; ERROR_FILE_NOT_FOUND when there is none.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, HKEY* result);
// The value's type and data. With data null only the size is answered; a buffer too small gives
// ERROR_MORE_DATA with the size needed.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
LONG RegCloseKey(HKEY key);

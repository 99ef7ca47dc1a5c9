#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

// Narrow text is UTF-8, wide text is UTF-32 in std::wstring. The conversions do not depend on the
// process locale; malformed input becomes U+FFFD.
std::wstring StringToWide(const std::string& text);
std::wstring CStringToWide(const char* text);
std::string WideToString(const std::wstring& text);

// Boundary with files that store UTF-16 code units (surrogate pairs included).
std::u16string WideToUtf16(const std::wstring& text);
std::wstring Utf16ToWide(const std::u16string& text);

} // namespace LumoraEngine

#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

// Narrow text is UTF-8, wide text is UTF-32 in std::wstring. The conversions do not depend on the
// process locale; malformed input becomes U+FFFD. The whole string is converted, embedded zeros
// included; the C-string forms stop at the terminator.
std::wstring StringToWide(const std::string& text);
std::wstring CStringToWide(const char* text);
void StringToWideInto(const std::string& text, std::wstring& out);
std::string WideToString(const std::wstring& text);
std::string CWideToString(const wchar_t* text);
void WideToStringInto(const std::wstring& text, std::string& out);

// Decodes the well-formed UTF-8 character at text[i]; returns its byte length, or 0 when the bytes
// there are not one (stray, truncated, overlong, surrogate or beyond U+10FFFF).
size_t Utf8CharAt(const char* text, size_t size, size_t i, char32_t& c);

// Boundary with files that store UTF-16 code units (surrogate pairs included).
std::u16string WideToUtf16(const std::wstring& text);
std::wstring Utf16ToWide(const std::u16string& text);
// The longest start of the text that takes at most maxUnits UTF-16 units; a character outside the
// BMP (one surrogate pair) is kept whole or not at all.
std::wstring CutToUtf16Units(const std::wstring& text, u32 maxUnits);

// Case folding. The length of the string never changes.
// Wide: every character through towlower / towupper of the current LC_CTYPE.
// Narrow: ASCII letters A-Z / a-z fold (under every locale); a well-formed UTF-8 sequence is folded as its
// character (towlower / towupper) only when the folded character encodes to the same number of
// bytes, otherwise it is kept; stray bytes >= 0x80 are kept. UTF-8 text is never corrupted.
void ToLower(std::string& text);
void ToLowerW(std::wstring& text);
std::string ToLowerCopy(const std::string& text);
std::wstring ToLowerCopyW(const std::wstring& text);
void ToUpper(std::string& text);
void ToUpperW(std::wstring& text);
std::string ToUpperCopy(const std::string& text);
std::wstring ToUpperCopyW(const std::wstring& text);

// Trimming. White space: narrow = ASCII white space (bytes >= 0x80 never are, so a UTF-8 sequence
// is never cut); wide = iswspace. The Char forms strip every copy of the given character.
void Trim(std::string& text);
void TrimW(std::wstring& text);
std::string TrimCopy(const std::string& text);
std::wstring TrimCopyW(const std::wstring& text);
void TrimLeft(std::string& text);
void TrimLeftW(std::wstring& text);
std::string TrimLeftCopy(const std::string& text);
std::wstring TrimLeftCopyW(const std::wstring& text);
void TrimRight(std::string& text);
void TrimRightW(std::wstring& text);
std::string TrimRightCopy(const std::string& text);
std::wstring TrimRightCopyW(const std::wstring& text);

void TrimChar(std::string& text, char c);
void TrimCharW(std::wstring& text, wchar_t c);
std::string TrimCharCopy(const std::string& text, char c);
std::wstring TrimCharCopyW(const std::wstring& text, wchar_t c);
void TrimLeftChar(std::string& text, char c);
void TrimLeftCharW(std::wstring& text, wchar_t c);
std::string TrimLeftCharCopy(const std::string& text, char c);
std::wstring TrimLeftCharCopyW(const std::wstring& text, wchar_t c);
void TrimRightChar(std::string& text, char c);
void TrimRightCharW(std::wstring& text, wchar_t c);
std::string TrimRightCharCopy(const std::string& text, char c);
std::wstring TrimRightCharCopyW(const std::wstring& text, wchar_t c);

// Replacing every occurrence; replaced text is never searched again. count (may be null) is set
// to the number of replacements. An empty search text replaces nothing.
void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement, int* count = nullptr);
void ReplaceAllW(std::wstring& text, const std::wstring& search, const std::wstring& replacement,
                 int* count = nullptr);
std::string ReplaceAllCopy(const std::string& text, const std::string& search, const std::string& replacement,
                           int* count = nullptr);
std::wstring ReplaceAllCopyW(const std::wstring& text, const std::wstring& search, const std::wstring& replacement,
                             int* count = nullptr);
void ReplaceAllNoCase(std::string& text, const std::string& search, const std::string& replacement,
                      int* count = nullptr);
void ReplaceAllNoCaseW(std::wstring& text, const std::wstring& search, const std::wstring& replacement,
                       int* count = nullptr);
std::string ReplaceAllNoCaseCopy(const std::string& text, const std::string& search, const std::string& replacement,
                                 int* count = nullptr);
std::wstring ReplaceAllNoCaseCopyW(const std::wstring& text, const std::wstring& search,
                                   const std::wstring& replacement, int* count = nullptr);

void RemoveAll(std::string& text, const std::string& search);
void RemoveAllW(std::wstring& text, const std::wstring& search);
std::string RemoveAllCopy(const std::string& text, const std::string& search);
std::wstring RemoveAllCopyW(const std::wstring& text, const std::wstring& search);
void RemoveAllNoCase(std::string& text, const std::string& search);
void RemoveAllNoCaseW(std::wstring& text, const std::wstring& search);
std::string RemoveAllNoCaseCopy(const std::string& text, const std::string& search);
std::wstring RemoveAllNoCaseCopyW(const std::wstring& text, const std::wstring& search);

// Removes every character that is not visible (blanks and control characters too).
// Narrow: ASCII bytes by isgraph, UTF-8 sequences by iswgraph of their character; stray bytes go.
void KeepPrintable(std::string& text);
void KeepPrintableW(std::wstring& text);

// Clears out, strips leading and trailing delimiters, then appends every piece between delimiters
// (empty pieces included) and always the piece after the last one. Empty input gives no piece.
void Split(const std::string& text, char delimiter, std::vector<std::string>& out);
void SplitW(const std::wstring& text, wchar_t delimiter, std::vector<std::wstring>& out);
// Appends (without clearing) every non-empty run of characters that are not in delimiters.
// Narrow delimiters are bytes: use ASCII delimiters on UTF-8 text.
void SplitAny(const std::string& text, const std::string& delimiters, std::vector<std::string>& out);
void SplitAnyW(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out);

// Byte-wise equality of two C strings; a null pointer reads as the empty text.
bool StringsEqual(const char* a, const char* b);
// The path with exactly one trailing backslash ("\" for the empty path).
std::string AddTrailingBackslash(const std::string& path);
std::string AppendChar(const std::string& text, char c);

// Calendar time (seconds since 1970, UTC) of local midnight at the start of the same local day.
i64 DateOnly(i64 time);
// Signed number of local calendar days from first to second (exact across daylight-saving changes).
i64 DaysBetween(i64 first, i64 second);

} // namespace LumoraEngine

/*
 * Converts between text and numbers for narrow (UTF-8) and wide strings. Every integer reader goes
 * through ScanInteger, which skips white space, takes a sign and a base prefix and builds an
 * unsigned 64-bit magnitude with an overflow flag; ReadLong32, ReadULong32, ReadInt64 and
 * ReadShort then clamp or wrap that magnitude to their width. ReadFloat copies the number's
 * characters into a narrow buffer and hands it to strtod_l with a "C" locale made once, so the
 * process locale never moves the decimal point. The writers pass their counts through
 * NormalizeCount and format with std::to_chars, and ParseList cuts text into tokens and feeds each
 * token to one reader.
 */
#include "engine/core/ValueText.h"

#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cwctype>
#include <limits>
#include <locale.h>

#include "engine/core/TextTools.h"

namespace LumoraEngine {

namespace {

// ---- Reading numbers (C runtime rules, as a 32-bit runtime with the "C" numeric locale) ----

bool IsSpaceChar(char c)
{
    // A fixed ASCII set, so narrow white space never depends on the locale or on the signedness of
    // char; bytes of 0x80 and up never count as space.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The wide form asks iswspace, which follows the current C locale's character classes.
bool IsSpaceChar(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// Maps both letter cases to 10 through 35 and everything else, the terminator included, to 99,
// which is above every accepted base; the digit loop's d < base test therefore stops on the
// terminator, on punctuation and on a letter too large for the base, such as 'g' in base 16.
template <typename C>
int DigitValue(C c)
{
    if (c >= C('0') && c <= C('9')) {
        return static_cast<int>(c - C('0'));
    }
    if (c >= C('a') && c <= C('z')) {
        return static_cast<int>(c - C('a')) + 10;
    }
    if (c >= C('A') && c <= C('Z')) {
        return static_cast<int>(c - C('A')) + 10;
    }
    return 99;
}

// Callers check overflow before trusting magnitude; text with no digits leaves magnitude 0, so
// unreadable text reads as 0.
struct IntegerScan {
    u64 magnitude = 0;
    bool negative = false;
    bool overflow = false; // magnitude exceeds 64 bits
};

template <typename C>
IntegerScan ScanInteger(const C* p, int base)
{
    IntegerScan s;
    // A null text or a base outside 0 and 2 to 36 gives the empty scan, which every reader turns
    // into 0.
    if (p == nullptr || base < 0 || base == 1 || base > 36) {
        return s;
    }
    while (IsSpaceChar(*p)) {
        ++p;
    }
    // A lone sign is accepted: "-" scans as negative with magnitude 0, which still reads as 0 in
    // every reader.
    if (*p == C('+') || *p == C('-')) {
        s.negative = *p == C('-');
        ++p;
    }
    // The prefix counts only when a hex digit follows it, so "0x" and "0xg" read as 0, stopping at
    // the 'x'. The && chain reads p[2] only after p[1] has proved to be an 'x' rather than the
    // terminator.
    const bool hexPrefix = p[0] == C('0') && (p[1] == C('x') || p[1] == C('X')) && DigitValue(p[2]) < 16;
    // Base 0 picks the base as the C runtime does: "0x1F" is 31, "017" is octal 15 and "09" is 0
    // because 9 is no octal digit.
    if (base == 0) {
        base = hexPrefix ? 16 : (p[0] == C('0') ? 8 : 10);
    }
    // With any other explicit base the prefix is not skipped: base 10 reads "0x10" as 0, while
    // base 36 takes 'x' as digit 33 and reads "0x10" as 42804.
    if (base == 16 && hexPrefix) {
        p += 2;
    }
    const u64 limit = std::numeric_limits<u64>::max();
    for (int d = DigitValue(*p); d < base; d = DigitValue(*++p)) {
        // Tests magnitude * base + d <= limit without overflowing. In base 10, magnitude
        // 1844674407370955161 with d = 5 passes, since (limit - 5) / 10 equals it, and gives the
        // u64 maximum; with d = 6 the quotient is one less, so overflow is set.
        if (s.magnitude > (limit - static_cast<u64>(d)) / static_cast<u64>(base)) {
            s.overflow = true;
        } else {
            s.magnitude = s.magnitude * static_cast<u64>(base) + static_cast<u64>(d);
        }
    }
    return s;
}

// strtol of a 32-bit long: clamped to the 32-bit extremes.
template <typename C>
i32 ReadLong32(const C* text, int base)
{
    const IntegerScan s = ScanInteger(text, base);
    // The negative limit is one larger than the positive one; negating through i64 lets
    // "-2147483648" come out exact without overflowing in 32 bits.
    if (s.negative) {
        return s.overflow || s.magnitude > 0x80000000ull ? std::numeric_limits<i32>::min()
                                                         : static_cast<i32>(-static_cast<i64>(s.magnitude));
    }
    return s.overflow || s.magnitude > 0x7FFFFFFFull ? std::numeric_limits<i32>::max()
                                                     : static_cast<i32>(s.magnitude);
}

// strtoul of a 32-bit long: too large a magnitude gives the maximum, a negative one wraps.
template <typename C>
u32 ReadULong32(const C* text, int base)
{
    const IntegerScan s = ScanInteger(text, base);
    // Clamping comes before the sign, so "-4294967296" gives 4294967295, while "-4294967295" wraps
    // to 1 and "-1" to 4294967295.
    if (s.overflow || s.magnitude > 0xFFFFFFFFull) {
        return std::numeric_limits<u32>::max();
    }
    const u32 value = static_cast<u32>(s.magnitude);
    return s.negative ? static_cast<u32>(0u - value) : value;
}

template <typename C>
i64 ReadInt64(const C* text, int base)
{
    const IntegerScan s = ScanInteger(text, base);
    const u64 maxPositive = static_cast<u64>(std::numeric_limits<i64>::max());
    if (s.negative) {
        // A magnitude of exactly 2^63 is split off because negating it as an i64 would overflow;
        // it is the one negative magnitude that lands exactly on the minimum.
        if (s.overflow || s.magnitude > maxPositive + 1) {
            return std::numeric_limits<i64>::min();
        }
        return s.magnitude == maxPositive + 1 ? std::numeric_limits<i64>::min()
                                              : -static_cast<i64>(s.magnitude);
    }
    return s.overflow || s.magnitude > maxPositive ? std::numeric_limits<i64>::max()
                                                   : static_cast<i64>(s.magnitude);
}

// A 32-bit long truncated to its low 16 bits.
template <typename C>
i16 ReadShort(const C* text, int base)
{
    // Going through u32 and u16 keeps only the low 16 bits of the clamped 32-bit value: "70000"
    // gives 4464 and "40000" gives -25536.
    return static_cast<i16>(static_cast<u16>(static_cast<u32>(ReadLong32(text, base))));
}

locale_t NumericLocale()
{
    // Built on the first call and kept in a function-local static, so every ReadFloat call shares
    // one "C" locale and the process locale is never touched.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

template <typename C>
bool IsDigit(C c)
{
    return c >= C('0') && c <= C('9');
}

// atof: the longest decimal number at the start (after white space), in the "C" locale.
template <typename C>
f32 ReadFloat(const C* p)
{
    if (p == nullptr) {
        return 0.0f;
    }
    while (IsSpaceChar(*p)) {
        ++p;
    }
    // The number is rebuilt in a narrow string so wide text can reach strtod_l; only ASCII signs,
    // digits, '.' and 'e' are copied, so the cast to char loses nothing, and "inf", "nan" or
    // "0x1p3" stop at their first letter (the last reads as 0).
    std::string number;
    if (*p == C('+') || *p == C('-')) {
        number.push_back(static_cast<char>(*p));
        ++p;
    }
    size_t digits = 0;
    for (; IsDigit(*p); ++p, ++digits) {
        number.push_back(static_cast<char>(*p));
    }
    if (*p == C('.')) {
        number.push_back('.');
        for (++p; IsDigit(*p); ++p, ++digits) {
            number.push_back(static_cast<char>(*p));
        }
    }
    // digits counts both sides of the point: ".5" reads 0.5 and "5." reads 5, but "." or "-" alone
    // reads 0.
    if (digits == 0) {
        return 0.0f;
    }
    // The exponent is appended only when a digit follows the 'e' and its optional sign, so "1e"
    // and "1e+" read as 1.
    if (*p == C('e') || *p == C('E')) {
        const C* q = p + 1;
        std::string exponent = "e";
        if (*q == C('+') || *q == C('-')) {
            exponent.push_back(static_cast<char>(*q));
            ++q;
        }
        if (IsDigit(*q)) {
            for (; IsDigit(*q); ++q) {
                exponent.push_back(static_cast<char>(*q));
            }
            number += exponent;
        }
    }
    // The text is read as a double and then rounded to f32.
    return static_cast<f32>(strtod_l(number.c_str(), nullptr, NumericLocale()));
}


} // namespace

// Each public reader forwards to the template for its character type; the std::string forms pass
// c_str(), so reading stops at the first embedded null character.
i16 StringToShort(const char* text, int base)
{
    return ReadShort(text, base);
}

i16 StringToShort(const std::string& text, int base) { return StringToShort(text.c_str(), base); }

i16 StringToShortW(const wchar_t* text, int base)
{
    return ReadShort(text, base);
}

i16 StringToShortW(const std::wstring& text, int base) { return StringToShortW(text.c_str(), base); }
void StringToShort(const char* text, i16& value, int base) { value = StringToShort(text, base); }
void StringToShort(const std::string& text, i16& value, int base) { value = StringToShort(text, base); }
void StringToShortW(const wchar_t* text, i16& value, int base) { value = StringToShortW(text, base); }
void StringToShortW(const std::wstring& text, i16& value, int base) { value = StringToShortW(text, base); }

u16 StringToUShort(const char* text, int base)
{
    // Reads an unsigned 32-bit value and keeps its low 16 bits: "70000" gives 4464, "-1" gives
    // 65535, and "5000000000" clamps to 4294967295, then becomes 65535.
    return static_cast<u16>(ReadULong32(text, base));
}

u16 StringToUShort(const std::string& text, int base) { return StringToUShort(text.c_str(), base); }

u16 StringToUShortW(const wchar_t* text, int base)
{
    return static_cast<u16>(ReadULong32(text, base));
}

u16 StringToUShortW(const std::wstring& text, int base) { return StringToUShortW(text.c_str(), base); }
void StringToUShort(const char* text, u16& value, int base) { value = StringToUShort(text, base); }
void StringToUShort(const std::string& text, u16& value, int base) { value = StringToUShort(text, base); }
void StringToUShortW(const wchar_t* text, u16& value, int base) { value = StringToUShortW(text, base); }
void StringToUShortW(const std::wstring& text, u16& value, int base) { value = StringToUShortW(text, base); }

i32 StringToInt(const char* text, int base)
{
    return ReadLong32(text, base);
}

i32 StringToInt(const std::string& text, int base) { return StringToInt(text.c_str(), base); }

i32 StringToIntW(const wchar_t* text, int base)
{
    return ReadLong32(text, base);
}

i32 StringToIntW(const std::wstring& text, int base) { return StringToIntW(text.c_str(), base); }
void StringToInt(const char* text, i32& value, int base) { value = StringToInt(text, base); }
void StringToInt(const std::string& text, i32& value, int base) { value = StringToInt(text, base); }
void StringToIntW(const wchar_t* text, i32& value, int base) { value = StringToIntW(text, base); }
void StringToIntW(const std::wstring& text, i32& value, int base) { value = StringToIntW(text, base); }

u32 StringToUInt(const char* text, int base)
{
    return ReadULong32(text, base);
}

u32 StringToUInt(const std::string& text, int base) { return StringToUInt(text.c_str(), base); }

u32 StringToUIntW(const wchar_t* text, int base)
{
    return ReadULong32(text, base);
}

u32 StringToUIntW(const std::wstring& text, int base) { return StringToUIntW(text.c_str(), base); }
void StringToUInt(const char* text, u32& value, int base) { value = StringToUInt(text, base); }
void StringToUInt(const std::string& text, u32& value, int base) { value = StringToUInt(text, base); }
void StringToUIntW(const wchar_t* text, u32& value, int base) { value = StringToUIntW(text, base); }
void StringToUIntW(const std::wstring& text, u32& value, int base) { value = StringToUIntW(text, base); }

i64 StringToInt64(const char* text, int base)
{
    return ReadInt64(text, base);
}

i64 StringToInt64(const std::string& text, int base) { return StringToInt64(text.c_str(), base); }

i64 StringToInt64W(const wchar_t* text, int base)
{
    return ReadInt64(text, base);
}

i64 StringToInt64W(const std::wstring& text, int base) { return StringToInt64W(text.c_str(), base); }
void StringToInt64(const char* text, i64& value, int base) { value = StringToInt64(text, base); }
void StringToInt64(const std::string& text, i64& value, int base) { value = StringToInt64(text, base); }
void StringToInt64W(const wchar_t* text, i64& value, int base) { value = StringToInt64W(text, base); }
void StringToInt64W(const std::wstring& text, i64& value, int base) { value = StringToInt64W(text, base); }

f32 StringToFloat(const char* text) { return ReadFloat(text); }
f32 StringToFloat(const std::string& text) { return StringToFloat(text.c_str()); }
f32 StringToFloatW(const wchar_t* text) { return ReadFloat(text); }
f32 StringToFloatW(const std::wstring& text) { return StringToFloatW(text.c_str()); }
void StringToFloat(const char* text, f32& value) { value = StringToFloat(text); }
void StringToFloat(const std::string& text, f32& value) { value = StringToFloat(text); }
void StringToFloatW(const wchar_t* text, f32& value) { value = StringToFloatW(text); }
void StringToFloatW(const std::wstring& text, f32& value) { value = StringToFloatW(text); }

// Any nonzero base-10 integer is true: "2" is true, while "true" and "0.5" read 0 and are false.
bool StringToBool(const char* text) { return StringToInt(text, 10) != 0; }
bool StringToBool(const std::string& text) { return StringToBool(text.c_str()); }
bool StringToBoolW(const wchar_t* text) { return StringToIntW(text, 10) != 0; }
bool StringToBoolW(const std::wstring& text) { return StringToBoolW(text.c_str()); }
void StringToBool(const char* text, bool& value) { value = StringToBool(text); }
void StringToBool(const std::string& text, bool& value) { value = StringToBool(text); }
void StringToBoolW(const wchar_t* text, bool& value) { value = StringToBoolW(text); }
void StringToBoolW(const std::wstring& text, bool& value) { value = StringToBoolW(text); }

// ---- Numbers to text ----

namespace {

// Caps both the padding width and the decimals, and sizes the FloatToString buffer.
constexpr i32 kMaxCount = 512;

// Only the low 32 bits of a count take part; negative counts mean none.
i32 NormalizeCount(i64 count)
{
    // Casting through u64 and u32 keeps the low 32 bits as a signed value: 0x100000005 gives 5,
    // 4294967295 gives -1 and so 0, and 1000 gives 512.
    const i32 low = static_cast<i32>(static_cast<u32>(static_cast<u64>(count)));
    return low < 0 ? 0 : (low > kMaxCount ? kMaxCount : low);
}

// printf "%.<digits>" of an integer: at least `digits` digits, zeros after the sign.
std::string FormatInteger(u64 magnitude, bool negative, i64 digits)
{
    // Twenty digits hold the largest u64, so to_chars always fits here.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), magnitude);
    const size_t length = static_cast<size_t>(result.ptr - buffer);
    const size_t minimum = static_cast<size_t>(NormalizeCount(digits));
    std::string out;
    out.reserve((minimum > length ? minimum : length) + 1);
    if (negative) {
        out.push_back('-');
    }
    // Padding counts digits only, not the sign: -7 with 3 digits becomes "-007", and 1234 with 2
    // digits stays "1234".
    if (minimum > length) {
        out.append(minimum - length, '0');
    }
    out.append(buffer, length);
    return out;
}

std::string FormatSigned(i64 value, i64 digits)
{
    // Negating in u64 gives the magnitude even for the i64 minimum, where negation as i64 would
    // overflow.
    const u64 magnitude = value < 0 ? 0 - static_cast<u64>(value) : static_cast<u64>(value);
    return FormatInteger(magnitude, value < 0, digits);
}

} // namespace

// i8 and u8 values go through the integer path, so they print as numbers, never as characters.
std::string IntToString(i8 value, i64 digits) { return FormatSigned(value, digits); }
std::wstring IntToWString(i8 value, i64 digits) { return StringToWide(FormatSigned(value, digits)); }
std::string IntToString(i16 value, i64 digits) { return FormatSigned(value, digits); }
std::wstring IntToWString(i16 value, i64 digits) { return StringToWide(FormatSigned(value, digits)); }
std::string IntToString(i32 value, i64 digits) { return FormatSigned(value, digits); }
std::wstring IntToWString(i32 value, i64 digits) { return StringToWide(FormatSigned(value, digits)); }
std::string UIntToString(u8 value, i64 digits) { return FormatInteger(value, false, digits); }
std::wstring UIntToWString(u8 value, i64 digits) { return StringToWide(FormatInteger(value, false, digits)); }
std::string UIntToString(u16 value, i64 digits) { return FormatInteger(value, false, digits); }
std::wstring UIntToWString(u16 value, i64 digits) { return StringToWide(FormatInteger(value, false, digits)); }
std::string UIntToString(u32 value, i64 digits) { return FormatInteger(value, false, digits); }
std::wstring UIntToWString(u32 value, i64 digits) { return StringToWide(FormatInteger(value, false, digits)); }
std::string UInt64ToString(u64 value, i64 digits) { return FormatInteger(value, false, digits); }

std::string FloatToString(f32 value, i64 decimals)
{
    // Fixed notation of a double: up to 309 integer digits, the decimals, sign and point.
    char buffer[320 + kMaxCount];
    // Fixed notation with an explicit precision rounds the exact float value: 0.1f with 3 decimals
    // gives "0.100", with 10 decimals "0.1000000015". The buffer holds 320 characters plus up to
    // 512 decimals.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value),
                                      std::chars_format::fixed, NormalizeCount(decimals));
    return std::string(buffer, result.ptr);
}

std::wstring FloatToWString(f32 value, i64 decimals) { return StringToWide(FloatToString(value, decimals)); }

// Writes the two forms StringToBool reads back.
std::string BoolToString(bool value) { return value ? "1" : "0"; }
std::wstring BoolToWString(bool value) { return value ? L"1" : L"0"; }

// ---- Number lists ----

namespace {

// Length of the token character at p, 0 when it separates. Narrow text is UTF-8: a multibyte
// character counts as its letter or digit class, like its wide twin.
size_t TokenCharLength(const char* p)
{
    const unsigned char b = static_cast<unsigned char>(*p);
    // ASCII bytes use isalnum plus the sign and point characters; each such byte is a token
    // character of length 1.
    if (b < 0x80) {
        return std::isalnum(b) != 0 || b == '+' || b == '-' || b == '.' ? 1 : 0;
    }
    char32_t c = 0;
    // The decoder stops at the first byte that is no continuation byte, the terminator included.
    const size_t length = Utf8CharAt(p, 4, 0, c);
    // A non-ASCII character joins a token with its full byte length only when iswalnum accepts it;
    // otherwise, or when the decoder returns length 0, the byte separates.
    return length != 0 && std::iswalnum(static_cast<wint_t>(c)) != 0 ? length : 0;
}

size_t TokenCharLength(const wchar_t* p)
{
    // Wide text is judged one wchar_t at a time.
    const wchar_t c = *p;
    return std::iswalnum(static_cast<wint_t>(c)) != 0 || c == L'+' || c == L'-' || c == L'.' ? 1 : 0;
}

template <typename C, typename T, typename Convert>
void ParseList(const C* text, T* values, int count, Convert convert)
{
    // A null text or values array, or a count of 0 or less, writes nothing.
    if (text == nullptr || values == nullptr || count <= 0) {
        return;
    }
    std::basic_string<C> token;
    int index = 0;
    // The terminator is treated as a separator, so the last token is written before returning.
    // Runs of separators write nothing, so "1,,2" fills two elements, and a letter run is a token
    // of its own: "rgb(1,2,3)" gives 0, 1, 2, 3.
    for (const C* p = text;; ++p) {
        const bool end = *p == C(0);
        const size_t length = end ? 0 : TokenCharLength(p);
        if (length != 0) {
            token.append(p, length);
            // The loop's ++p steps past the last byte of the character, so p is moved onto that
            // byte here.
            p += length - 1;
            continue;
        }
        if (!token.empty()) {
            values[index++] = convert(token.c_str());
            token.clear();
            // Writing stops once count elements are filled; the rest of the text is not looked at.
            if (index == count) {
                return;
            }
        }
        if (end) {
            return;
        }
    }
}

} // namespace

void ParseFloats(const char* text, f32* values, int count)
{
    ParseList(text, values, count, [](const char* t) { return StringToFloat(t); });
}

void ParseFloatsW(const wchar_t* text, f32* values, int count)
{
    ParseList(text, values, count, [](const wchar_t* t) { return StringToFloatW(t); });
}

void ParseIntList(const char* text, i32* values, int count)
{
    ParseList(text, values, count, [](const char* t) { return StringToInt(t, 10); });
}

void ParseIntListW(const wchar_t* text, i32* values, int count)
{
    ParseList(text, values, count, [](const wchar_t* t) { return StringToIntW(t, 10); });
}

// Tokens are read as base-10 unsigned values, so "-1" becomes 4294967295 (ParseIntList gives -1),
// "0x10" reads 0 and "010" reads 10. Since '-' is a token character, "1-2" is one token and reads
// 1.
void ParseInts(const char* text, u32* values, int count)
{
    ParseList(text, values, count, [](const char* t) { return StringToUInt(t, 10); });
}

void ParseIntsW(const wchar_t* text, u32* values, int count)
{
    ParseList(text, values, count, [](const wchar_t* t) { return StringToUIntW(t, 10); });
}

} // namespace LumoraEngine

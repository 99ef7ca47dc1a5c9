/*
 * Tests the ValueText readers and writers: integer readers that follow the C runtime strtol and
 * strtoul rules, a float reader that ignores the locale, number writers with a minimum width or a
 * decimal count, token lists, and the vector, colour, point, matrix and box forms built on them.
 * Each reader row runs through the const char*, std::string and wide forms and through the forms
 * that fill a target, and all must agree. The token rows show which characters separate and which
 * belong to a token. The last test feeds writer output back into the readers.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/BoundingBox.h"
#include "engine/core/MathTypes.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"

using namespace LumoraEngine;

namespace {

TEST(ValueTextRead, Int32ClampsLikeA32BitRuntime)
{
    struct Case {
        const char* text;
        i32 value;
    };
    // Reading stops at the first character that cannot continue the number: "12abc" gives 12,
    // "1.9" gives 1, and "0x1F" gives 0 because base 10 reads only the leading "0". A sign must
    // touch the digits, so "- 7" is 0. Overflow clamps, so one past the maximum and a 26-digit
    // number both give 2147483647.
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"12abc", 12},
        {"  \t-42", -42},
        {"+7", 7},
        {"- 7", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999", 2147483647},
        {"-2147483648", std::numeric_limits<i32>::min()},
        {"-2147483649", std::numeric_limits<i32>::min()},
        {"99999999999999999999999999", 2147483647},
        {"-99999999999999999999999999", std::numeric_limits<i32>::min()},
        {"0x1F", 0},
        {"1.9", 1},
        {"\xC3\xA9" "5", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringToInt(c.text, 10), c.value) << c.text;
        EXPECT_EQ(StringToInt(std::string(c.text), 10), c.value) << c.text;
        const std::wstring w = StringToWide(c.text);
        EXPECT_EQ(StringToIntW(w.c_str(), 10), c.value) << c.text;
        EXPECT_EQ(StringToIntW(w, 10), c.value) << c.text;
        // The target starts at 123, so the fill forms are seen to write 0 on empty or unreadable
        // text instead of keeping the old value.
        i32 out = 123;
        StringToInt(c.text, out, 10);
        EXPECT_EQ(out, c.value);
        out = 123;
        StringToIntW(w, out, 10);
        EXPECT_EQ(out, c.value);
    }
    // The cast selects the pointer overload; a null pointer reads as 0.
    EXPECT_EQ(StringToInt(static_cast<const char*>(nullptr), 10), 0);
    EXPECT_EQ(StringToIntW(static_cast<const wchar_t*>(nullptr), 10), 0);
}

TEST(ValueTextRead, UnsignedAnd16BitAnd64Bit)
{
    struct Case {
        const char* text;
        u32 u;
        i16 s16;
        u16 u16v;
        i64 s64;
    };
    // The columns are the 32-bit unsigned, 16-bit signed, 16-bit unsigned and 64-bit signed
    // readings of the same text. The signed 16 bits come from the clamped signed 32-bit result and
    // the unsigned 16 bits from the unsigned one. "99999" is 0x1869F, whose low half 0x869F is
    // 34463 unsigned and 34463 - 65536 = -31073 signed. The magnitude in "-4294967295" fits 32
    // bits, so strtoul negates it modulo 2^32 to 1, while strtol clamps to INT32_MIN, whose low
    // half is 0.
    const Case cases[] = {
        {"", 0, 0, 0, 0},
        {"-1", 4294967295u, -1, 65535, -1},
        {"4294967295", 4294967295u, -1, 65535, 4294967295ll},
        // 32-bit strtoul: an out-of-range magnitude gives the maximum, whatever the sign.
        {"4294967296", 4294967295u, -1, 65535, 4294967296ll},
        {"-4294967295", 1u, 0, 1, -4294967295ll},
        {"-4294967296", 4294967295u, 0, 65535, -4294967296ll},
        // 16-bit forms keep the low 16 bits of the 32-bit result.
        {"65536", 65536u, 0, 0, 65536},
        {"99999", 99999u, -31073, 34463, 99999},
        {"32768", 32768u, -32768, 32768, 32768},
        // strtol clamps to 0x7FFFFFFF first; its low half is 0xFFFF.
        {"99999999999", 4294967295u, -1, 65535, 99999999999ll},
        {"9223372036854775807", 4294967295u, -1, 65535, std::numeric_limits<i64>::max()},
        {"9223372036854775808", 4294967295u, -1, 65535, std::numeric_limits<i64>::max()},
        {"-9223372036854775808", 4294967295u, 0, 65535, std::numeric_limits<i64>::min()},
        {"-9223372036854775809", 4294967295u, 0, 65535, std::numeric_limits<i64>::min()},
        {" 12 34", 12u, 12, 12, 12},
    };
    for (const Case& c : cases) {
        const std::wstring w = StringToWide(c.text);
        EXPECT_EQ(StringToUInt(c.text, 10), c.u) << c.text;
        EXPECT_EQ(StringToUIntW(w, 10), c.u) << c.text;
        EXPECT_EQ(StringToShort(c.text, 10), c.s16) << c.text;
        EXPECT_EQ(StringToShortW(w, 10), c.s16) << c.text;
        EXPECT_EQ(StringToUShort(c.text, 10), c.u16v) << c.text;
        EXPECT_EQ(StringToUShortW(w, 10), c.u16v) << c.text;
        EXPECT_EQ(StringToInt64(c.text, 10), c.s64) << c.text;
        EXPECT_EQ(StringToInt64W(w, 10), c.s64) << c.text;

        // Each fill form is checked through a different overload, so the string, pointer and wide
        // entry points are all reached.
        u32 u = 1;
        i16 s16 = 1;
        u16 u16v = 1;
        i64 s64 = 1;
        StringToUInt(std::string(c.text), u, 10);
        StringToShortW(w.c_str(), s16, 10);
        StringToUShort(c.text, u16v, 10);
        StringToInt64W(w, s64, 10);
        EXPECT_EQ(u, c.u);
        EXPECT_EQ(s16, c.s16);
        EXPECT_EQ(u16v, c.u16v);
        EXPECT_EQ(s64, c.s64);
    }
}

TEST(ValueTextRead, OtherBasesFollowTheRuntimeRules)
{
    // A "0x" prefix is accepted in base 16, and "0x" alone reads as 0. Base 0 takes the base from
    // the prefix, so "0x1A" is 26 and "017" is octal 15.
    EXPECT_EQ(StringToInt("ff", 16), 255);
    EXPECT_EQ(StringToInt("0xff", 16), 255);
    EXPECT_EQ(StringToInt("0x", 16), 0);
    EXPECT_EQ(StringToInt("0x1A", 0), 26);
    EXPECT_EQ(StringToInt("017", 0), 15);
    EXPECT_EQ(StringToInt("19", 0), 19);
    // "1012" stops at the digit 2, so binary 101 gives 5. "zz" in base 36 is 35 * 36 + 35 = 1295.
    // Bases 1 and 37 are outside the runtime range and give 0.
    EXPECT_EQ(StringToInt("1012", 2), 5);
    EXPECT_EQ(StringToInt("zz", 36), 1295);
    EXPECT_EQ(StringToInt("12", 1), 0);
    EXPECT_EQ(StringToInt("12", 37), 0);
    // The unsigned reader negates after converting, so -0x1 becomes 0xFFFFFFFF.
    EXPECT_EQ(StringToUIntW(L"-0x1", 16), 4294967295u);
    EXPECT_EQ(StringToInt64("7fffffffffffffff", 16), std::numeric_limits<i64>::max());
}

TEST(ValueTextRead, FloatsAreDecimalAndLocaleIndependent)
{
    struct Case {
        const char* text;
        f32 value;
    };
    // An exponent counts only with digits after it, so "1e" and "1e+" read 1. A comma ends the
    // number, so "1,5" reads 1. "1e-60" is below the float range and reads 0.
    const Case cases[] = {
        {"", 0.0f},
        {"  ", 0.0f},
        {"abc", 0.0f},
        {"1.5", 1.5f},
        {"  -2.25xyz", -2.25f},
        {"+.5", 0.5f},
        {"3.", 3.0f},
        {".", 0.0f},
        {"-", 0.0f},
        {"1e-3", 0.001f},
        {"2E+2", 200.0f},
        {"1e", 1.0f},
        {"1e+", 1.0f},
        {"1,5", 1.0f},
        // No special values and no hexadecimal form: they read as far as a decimal number goes.
        {"inf", 0.0f},
        {"nan", 0.0f},
        {"0x10", 0.0f},
        {"1e-60", 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringToFloat(c.text), c.value) << c.text;
        EXPECT_EQ(StringToFloat(std::string(c.text)), c.value) << c.text;
        const std::wstring w = StringToWide(c.text);
        EXPECT_EQ(StringToFloatW(w), c.value) << c.text;
        EXPECT_EQ(StringToFloatW(w.c_str()), c.value) << c.text;
        f32 out = 9.0f;
        StringToFloat(c.text, out);
        EXPECT_EQ(out, c.value);
        out = 9.0f;
        StringToFloatW(w, out);
        EXPECT_EQ(out, c.value);
    }
    // 1e39 is beyond the largest float and reads as infinity.
    EXPECT_TRUE(std::isinf(StringToFloat("1e39")));
    EXPECT_EQ(StringToFloat(static_cast<const char*>(nullptr)), 0.0f);

    // A decimal-comma numeric locale (when installed) changes nothing.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // saved holds a copy because the next setlocale call may overwrite the returned text. When the
    // locale is not installed, the inner checks are skipped and the test still passes.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(StringToFloat("1.5"), 1.5f);
        EXPECT_EQ(FloatToString(1.5f, 2), "1.50");
    }
    // The original numeric locale is put back so later tests are unaffected.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ValueTextRead, BoolsAreNumbers)
{
    struct Case {
        const char* text;
        bool value;
    };
    // Text is read as an integer and any nonzero value is true: "true" and "yes" read as 0, "7x"
    // as 7, and the clamped 2147483647 is true.
    const Case cases[] = {
        {"1", true}, {" 1", true}, {"-1", true}, {"0", false}, {"", false},
        {"true", false}, {"yes", false}, {"7x", true}, {"99999999999", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringToBool(c.text), c.value) << c.text;
        EXPECT_EQ(StringToBoolW(StringToWide(c.text)), c.value) << c.text;
        // The target starts as the opposite of the expected value, so a fill form that leaves it
        // alone fails.
        bool out = !c.value;
        StringToBool(std::string(c.text), out);
        EXPECT_EQ(out, c.value);
        out = !c.value;
        StringToBoolW(StringToWide(c.text).c_str(), out);
        EXPECT_EQ(out, c.value);
    }
}

TEST(ValueTextWrite, Integers)
{
    struct Case {
        i32 value;
        i64 digits;
        const char* text;
    };
    // The count is a minimum number of digits, not counting the sign, so -7 with 3 gives "-007";
    // zero with a count of 0 still prints one digit.
    const Case cases[] = {
        {7, 2, "07"},
        {-7, 3, "-007"},
        {123, 2, "123"},
        {0, 0, "0"},
        {0, 2, "00"},
        {-5, 0, "-5"},
        {std::numeric_limits<i32>::min(), 0, "-2147483648"},
        {std::numeric_limits<i32>::max(), 12, "002147483647"},
        {5, -3, "5"},                    // a negative count means none
        {5, (i64(1) << 32) + 3, "005"},  // only the low 32 bits of the count take part
        {5, i64(0xFFFFFFFF), "5"},       // low 32 bits read as -1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntToString(c.value, c.digits), c.text) << c.value << ' ' << c.digits;
        EXPECT_EQ(IntToWString(c.value, c.digits), StringToWide(c.text));
    }
    // The 8-bit and 16-bit overloads print the full negative value, and padding again ignores the
    // sign: -32768 with 6 gives "-032768".
    EXPECT_EQ(IntToString(i8(-128)), "-128");
    EXPECT_EQ(IntToString(i16(-32768), 6), "-032768");
    EXPECT_EQ(IntToWString(i8(-1), 2), L"-01");
    EXPECT_EQ(IntToWString(i16(300)), L"300");
    EXPECT_EQ(UIntToString(4294967295u), "4294967295");
    EXPECT_EQ(UIntToString(u8(255), 4), "0255");
    EXPECT_EQ(UIntToString(u16(65535)), "65535");
    EXPECT_EQ(UIntToWString(7u, 3), L"007");
    EXPECT_EQ(UIntToWString(u8(200)), L"200");
    EXPECT_EQ(UIntToWString(u16(9), 2), L"09");
    EXPECT_EQ(UInt64ToString(18446744073709551615ull), "18446744073709551615");
    EXPECT_EQ(UInt64ToString(42, 5), "00042");
    // Counts are capped, so a wild count cannot ask for gigabytes.
    EXPECT_EQ(IntToString(1, 0x7FFFFFFF).size(), 512u);
}

TEST(ValueTextWrite, FloatsAndBools)
{
    struct Case {
        f32 value;
        i64 decimals;
        const char* text;
    };
    // Rounding follows printf on the exact binary value, half to even: 0.5 and 1.5 give 0 and 2,
    // and -0.25 with one decimal gives -0.2. 0.1f with 10 decimals shows the float's binary value
    // widened to double. A negative count means no decimals.
    const Case cases[] = {
        {1.0f, 6, "1.000000"},
        {1.0f, 0, "1"},
        {1.0f, 1, "1.0"},
        {0.5f, 0, "0"}, // round half to even, as printf
        {1.5f, 0, "2"},
        {-0.25f, 1, "-0.2"},
        {3.14159f, 2, "3.14"},
        {3.14159f, 4, "3.1416"},
        {-1.0f, 2, "-1.00"},
        {0.1f, 10, "0.1000000015"}, // the float printed as double
        {123456.0f, -1, "123456"},
        {1e20f, 0, "100000002004087734272"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToString(c.value, c.decimals), c.text) << c.value << ' ' << c.decimals;
        EXPECT_EQ(FloatToWString(c.value, c.decimals), StringToWide(c.text));
    }
    // The largest float has 39 integer digits, so with 512 decimals the text is 39 + 1 point + 512
    // characters.
    EXPECT_EQ(FloatToString(std::numeric_limits<f32>::max(), 512).size(), 39u + 1u + 512u);
    EXPECT_EQ(BoolToString(true), "1");
    EXPECT_EQ(BoolToString(false), "0");
    EXPECT_EQ(BoolToWString(true), L"1");
    EXPECT_EQ(BoolToWString(false), L"0");
}

TEST(ValueTextLists, TokensAndSeparators)
{
    struct Case {
        const char* text;
        int found;
        f32 a, b, c;
    };
    // Space, comma, semicolon and brackets separate. Anything else in a run is part of the token,
    // which is then read as a float, so "w1" yields 0 but still fills a slot, and "1-2" reads as
    // 1.
    const Case cases[] = {
        {"1 2 3", 3, 1, 2, 3},
        {"1,2;3", 3, 1, 2, 3},
        {"(1; -2.5) [3e1]", 3, 1, -2.5f, 30},
        {"w1 h2 7", 3, 0, 0, 7}, // letters belong to a token
        {"1-2 3", 2, 1, 3, 0},   // "-" inside a run does not split it
        {"", 0, 0, 0, 0},
        {"  ,, ", 0, 0, 0, 0},
        {"5", 1, 5, 0, 0},
        // Non-ASCII letters belong to a token as in the wide twin; other characters separate.
        {"\xC3\xA9" "4 \xE2\x82\xAC" "5", 2, 0, 5, 0},
        {"4\xC2\xA0" "5\xFF" "6", 3, 4, 5, 6},
    };
    for (const Case& c : cases) {
        // The -9 sentinels show which slots were written: only as many slots as values found may
        // change, and slot 3 never does, since the count is 3.
        f32 values[4] = {-9, -9, -9, -9};
        ParseFloats(c.text, values, 3);
        const f32 expected[3] = {c.a, c.b, c.c};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(values[i], i < c.found ? expected[i] : -9.0f) << c.text << " #" << i;
        }
        EXPECT_EQ(values[3], -9.0f);

        f32 wide[4] = {-9, -9, -9, -9};
        // The wide parser must give exactly the narrow results, row by row.
        ParseFloatsW(StringToWide(c.text).c_str(), wide, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(wide[i], values[i]) << c.text << " #" << i;
        }
    }
}

TEST(ValueTextLists, CountLimitsWritesAndIntegerForms)
{
    // A count of 2 writes two values and leaves the third slot as it was.
    f32 floats[3] = {-1, -1, -1};
    ParseFloats("1 2 3", floats, 2);
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_EQ(floats[1], 2.0f);
    EXPECT_EQ(floats[2], -1.0f);
    // A count of 0 and a null text both write nothing, so floats[0] keeps 1.
    ParseFloats("4 5", floats, 0);
    ParseFloats(nullptr, floats, 3);
    EXPECT_EQ(floats[0], 1.0f);

    i32 ints[3] = {9, 9, 9};
    // Each token goes through the clamping integer reader: 99999999999 becomes 2147483647, and
    // "x5" reads 0.
    ParseIntList("-1 99999999999 x5", ints, 3);
    EXPECT_EQ(ints[0], -1);
    EXPECT_EQ(ints[1], 2147483647);
    EXPECT_EQ(ints[2], 0);
    ParseIntListW(L"7 -8", ints, 3);
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(ints[1], -8);
    EXPECT_EQ(ints[2], 0);

    u32 uints[2] = {9, 9};
    // The unsigned list wraps "-1" to 4294967295.
    ParseInts("-1 3", uints, 2);
    EXPECT_EQ(uints[0], 4294967295u);
    EXPECT_EQ(uints[1], 3u);
    // Slots after the last token keep their values, so uints[1] stays 3.
    ParseIntsW(L"12", uints, 2);
    EXPECT_EQ(uints[0], 12u);
    EXPECT_EQ(uints[1], 3u);

    // A long token is read whole.
    const std::string longToken = std::string(300, '0') + "42";
    i32 one = 0;
    // 300 zeros followed by 42 make a 302-character token; the result is 42 only if the token is
    // not cut short.
    ParseIntList(longToken.c_str(), &one, 1);
    EXPECT_EQ(one, 42);
}

TEST(ValueTextTypes, VectorsFromText)
{
    struct Case {
        const char* text;
        f32 x, y;
    };
    // Tokens after the second are ignored, and a missing second token reads 0. A non-ASCII word is
    // a token that reads 0, which pushes 3 into y, while a non-ASCII symbol only separates.
    const Case cases[] = {
        {"12 34", 12, 34}, {"12,34", 12, 34}, {"(12; 34)", 12, 34}, {"12", 12, 0},
        {"", 0, 0},        {"   ", 0, 0},    {"1 2 3", 1, 2},       {"-0.5\t1e1", -0.5f, 10},
        {"\xC3\xA9 3 4", 0, 3}, // a non-ASCII word is a token that reads as 0
        {"\xE2\x82\xAC" "3 4", 3, 4}, // a non-ASCII symbol separates
    };
    for (const Case& c : cases) {
        const std::wstring w = StringToWide(c.text);
        const Vector2 forms[4] = {StringToVector2(c.text), StringToVector2(std::string(c.text)),
                                  StringToVector2W(w.c_str()), StringToVector2W(w)};
        for (const Vector2& v : forms) {
            EXPECT_EQ(v.x, c.x) << c.text;
            EXPECT_EQ(v.y, c.y) << c.text;
        }
    }

    // The fill forms zero the object first.
    Vector3 v3(7, 7, 7);
    ParseVector3("1", v3);
    EXPECT_EQ(v3.x, 1.0f);
    EXPECT_EQ(v3.y, 0.0f);
    EXPECT_EQ(v3.z, 0.0f);
    v3 = Vector3(7, 7, 7);
    // The fourth number is ignored.
    ParseVector3W(std::wstring(L"1 2 3 4"), v3);
    EXPECT_EQ(v3.z, 3.0f);
    v3 = StringToVector3W(L"[0.25, -1, 2]");
    EXPECT_EQ(v3.x, 0.25f);
    EXPECT_EQ(v3.y, -1.0f);
    EXPECT_EQ(v3.z, 2.0f);
    Vector2 v2(5, 5);
    ParseVector2(std::string(), v2);
    EXPECT_EQ(v2.x, 0.0f);
    EXPECT_EQ(v2.y, 0.0f);
    ParseVector2W(L"3;4", v2);
    EXPECT_EQ(v2.y, 4.0f);

    Color color(9, 9, 9, 9);
    // "w1" and "h2" are tokens that read 0, so the two numbers land in b and a.
    ParseColor("w1 h2 1 1", color);
    EXPECT_EQ(color.r, 0.0f);
    EXPECT_EQ(color.g, 0.0f);
    EXPECT_EQ(color.b, 1.0f);
    EXPECT_EQ(color.a, 1.0f);
    color = Color(9, 9, 9, 9);
    // Two numbers fill r and g; the fill zeroed alpha first, so it is 0 and not the earlier 9.
    ParseColorW(L"0.5 0.25", color);
    EXPECT_EQ(color.g, 0.25f);
    EXPECT_EQ(color.a, 0.0f);
    const Color c2 = StringToColor(std::string("1 0.5 0 1"));
    EXPECT_EQ(c2.g, 0.5f);
    EXPECT_EQ(c2.a, 1.0f);
    EXPECT_EQ(StringToColorW(std::wstring(L"0 0 0 0.75")).a, 0.75f);
    ParseColor(std::string("1"), color);
    EXPECT_EQ(color.r, 1.0f);
    ParseColorW(std::wstring(L""), color);
    EXPECT_EQ(color.r, 0.0f);
}

TEST(ValueTextTypes, IntegerRecordsFromText)
{
    // Point reading uses the integer reader on each token: "1-2" is one token that reads 1, and
    // the zeroed y stays 0.
    const Point p = StringToPoint("1-2");
    EXPECT_EQ(p.x, 1); // "1-2" is one token
    EXPECT_EQ(p.y, 0);
    const Point q = StringToPoint(std::string("-3, 99999999999"));
    EXPECT_EQ(q.x, -3);
    EXPECT_EQ(q.y, 2147483647);
    // The unsigned forms wrap negative numbers into the same 32 bits.
    const Point u = StringToUPoint("-1 4294967295");
    // "-1" wraps to 0xFFFFFFFF, which is -1 in the signed Point field, the same value as
    // 4294967295.
    EXPECT_EQ(u.x, -1);
    EXPECT_EQ(u.y, -1);
    // 3000000000 fits in 32 unsigned bits; 99999999999 saturates at 4294967295.
    const Point big = StringToUPointW(L"3000000000 99999999999");
    EXPECT_EQ(static_cast<u32>(big.x), 3000000000u);
    EXPECT_EQ(static_cast<u32>(big.y), 4294967295u);
    EXPECT_EQ(StringToPointW(std::wstring(L"(4; 5)")).y, 5);
    EXPECT_EQ(StringToUPoint(std::string("6 7")).y, 7);
    EXPECT_EQ(StringToUPointW(std::wstring(L"8")).x, 8);
    EXPECT_EQ(StringToPointW(L"").x, 0);

    Point filled(9, 9);
    // The pair fill zeroes first, so the missing y becomes 0 instead of keeping 9.
    StringToIntPair("5", filled);
    EXPECT_EQ(filled.x, 5);
    EXPECT_EQ(filled.y, 0);
    StringToIntPairW(L"6 7", filled);
    EXPECT_EQ(filled.y, 7);
    ParsePoint(std::string("8"), filled);
    EXPECT_EQ(filled.y, 0);
    ParsePointW(std::wstring(L"1 2"), filled);
    EXPECT_EQ(filled.y, 2);

    IntVector3 v3 = StringToIntVector3("1 -2 3 4");
    EXPECT_EQ(v3.x, 1);
    EXPECT_EQ(v3.y, -2);
    EXPECT_EQ(v3.z, 3);
    // The unsigned reader wraps -2 to 0xFFFFFFFE, which is -2 again in the signed field; the
    // missing z is 0.
    v3 = StringToUIntVector3W(L"-2 5");
    EXPECT_EQ(v3.x, -2);
    EXPECT_EQ(v3.y, 5);
    EXPECT_EQ(v3.z, 0);
    v3 = StringToIntVector3W(std::wstring(L"7"));
    EXPECT_EQ(v3.x, 7);
    v3 = StringToUIntVector3(std::string("1 2 3"));
    EXPECT_EQ(v3.z, 3);
    // A non-numeric token reads 0 and the missing components are zeroed.
    ParseIntVector3W(L"x", v3);
    EXPECT_EQ(v3.x, 0);
    EXPECT_EQ(v3.z, 0);
    ParseUIntVector3(std::string("4 5 6"), v3);
    EXPECT_EQ(v3.z, 6);

    IntVector4 v4 = StringToIntVector4(std::string("1 2 3 4 5"));
    EXPECT_EQ(v4.w, 4);
    v4 = StringToUIntVector4("1 2");
    EXPECT_EQ(v4.y, 2);
    EXPECT_EQ(v4.w, 0);
    v4 = StringToIntVector4W(L"-1 -2 -3 -4");
    EXPECT_EQ(v4.w, -4);
    v4 = StringToUIntVector4W(std::wstring(L"0 0 0 4294967295"));
    EXPECT_EQ(v4.w, -1);
    ParseIntVector4(std::string("9"), v4);
    EXPECT_EQ(v4.x, 9);
    EXPECT_EQ(v4.w, 0);
    ParseUIntVector4W(L"1 1 1 1", v4);
    EXPECT_EQ(v4.w, 1);
}

TEST(ValueTextTypes, ValuesToText)
{
    // Writers join components with single spaces and no trailing separator.
    EXPECT_EQ(PointToString(Point(-3, 40)), "-3 40");
    EXPECT_EQ(PointToWString(Point(0, 7)), L"0 7");
    IntVector3 v3;
    v3.x = 1;
    v3.y = -2;
    v3.z = 300;
    EXPECT_EQ(IntVector3ToString(v3), "1 -2 300");
    EXPECT_EQ(IntVector3ToWString(v3), L"1 -2 300");
    IntVector4 v4;
    v4.w = std::numeric_limits<i32>::min();
    EXPECT_EQ(IntVector4ToString(v4), "0 0 0 -2147483648");
    EXPECT_EQ(IntVector4ToWString(v4), L"0 0 0 -2147483648");

    // 2.125 is exact in binary, so two decimals round half to even to 2.12.
    EXPECT_EQ(Vector3ToString(Vector3(1, -0.5f, 2.125f), 2), "1.00 -0.50 2.12");
    EXPECT_EQ(Vector3ToWString(Vector3(1, 2, 3), 0), L"1 2 3");
    EXPECT_EQ(ColorToString(Color(1, 0.5f, 0.25f, 1), 4), "1.0000 0.5000 0.2500 1.0000");
    EXPECT_EQ(ColorToWString(Color(0, 0, 0, 0), 1), L"0.0 0.0 0.0 0.0");
    EXPECT_EQ(Vector4ToString(Vector4(1, 2, 3, 4), 1), "1.0 2.0 3.0 4.0");
    EXPECT_EQ(Vector4ToWString(Vector4(-1, 0, 0, 0), 0), L"-1 0 0 0");

    Matrix4 identity;
    identity.SetIdentity();
    // Rows are joined with CR LF, and the last row has no line ending.
    EXPECT_EQ(Matrix4ToString(identity, 1),
              "1.0 0.0 0.0 0.0\r\n0.0 1.0 0.0 0.0\r\n0.0 0.0 1.0 0.0\r\n0.0 0.0 0.0 1.0");
    Matrix4 translation;
    MatrixTranslation(&translation, Vector3(5, 6, 7));
    // Rows in storage order: the translation ends each of the first three rows.
    EXPECT_EQ(Matrix4ToWString(translation, 0), L"1 0 0 5\r\n0 1 0 6\r\n0 0 1 7\r\n0 0 0 1");

    BoundingBox box(Vector3(-1, -2, -3), Vector3(1, 2, 3));
    // The box prints six numbers: the first corner given to the constructor, then the second.
    EXPECT_EQ(BoundingBoxToString(box, 1), "-1.0 -2.0 -3.0 1.0 2.0 3.0");
    // The world corners are written, so a moved box shows where it is.
    box.SetTransform(translation);
    // Translating by (5, 6, 7) moves the corners from (-1, -2, -3) and (1, 2, 3) to (4, 4, 4) and
    // (6, 8, 10).
    EXPECT_EQ(BoundingBoxToWString(box, 0), L"4 4 4 6 8 10");
}

TEST(ValueTextTypes, TextRoundTrips)
{
    const Color c(0.125f, 0.5f, 0.75f, 1.0f);
    // 0.125, 0.5, 0.75 and 1 are exact in binary and need at most three decimals, so six decimals
    // bring back the same floats.
    const Color back = StringToColor(ColorToString(c, 6));
    EXPECT_EQ(back.r, c.r);
    EXPECT_EQ(back.b, c.b);
    const Vector3 v(-12.5f, 0.0625f, 1000.0f);
    // Four decimals are enough for -12.5, 0.0625 and 1000, so the wide round trip must be exact.
    const Vector3 vb = StringToVector3W(Vector3ToWString(v, 4));
    EXPECT_EQ(vb.x, v.x);
    EXPECT_EQ(vb.y, v.y);
    EXPECT_EQ(vb.z, v.z);
    const Point p = StringToPoint(PointToString(Point(-7, 8)));
    EXPECT_EQ(p.x, -7);
    EXPECT_EQ(p.y, 8);
}

} // namespace

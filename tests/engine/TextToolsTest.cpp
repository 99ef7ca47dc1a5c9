/*
 * Checks the TextTools helpers: UTF-8 to wide conversion and back, case folding, trimming,
 * replacing and removing, keeping printable characters, splitting, a few small string helpers and
 * two local-calendar date functions. Most tests are tables of Case rows. Each row runs through the
 * copying form, the in-place form and usually the wide twin, whose input is built with
 * StringToWide, so the narrow and wide families are held to the same results. Conversion is tested
 * first because the later wide checks depend on it. The date fixture puts a POSIX daylight-saving
 * rule into TZ for each test and restores the previous value afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/TextTools.h"

using namespace LumoraEngine;

namespace {

// "é" "ß" "ÿ" "Ω" "€" "😀" in UTF-8 and UTF-32.
const std::string kMixedUtf8 = "Ab \xC3\xA9\xC3\x89 \xC3\x9F \xCE\xA9\xCF\x89 \xE2\x82\xAC \xF0\x9F\x98\x80";
// The \U0001F600 literal is a single element only where wchar_t holds 32 bits, which the UTF-32
// note above relies on.
const std::wstring kMixedWide = L"Ab \u00E9\u00C9 \u00DF \u03A9\u03C9 \u20AC \U0001F600";

TEST(TextToolsConvert, NonAsciiRoundTripsBothWays)
{
    // Each direction is compared with the fixed table, not only with the other direction, so two
    // conversions that agreed with each other but not with UTF-8 would still fail.
    EXPECT_EQ(StringToWide(kMixedUtf8), kMixedWide);
    EXPECT_EQ(WideToString(kMixedWide), kMixedUtf8);
    EXPECT_EQ(CStringToWide(kMixedUtf8.c_str()), kMixedWide);
    EXPECT_EQ(CWideToString(kMixedWide.c_str()), kMixedUtf8);
    // Text after an embedded zero is kept; the C-string forms stop at the terminator.
    EXPECT_EQ(StringToWide(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
    // The length constructor keeps the embedded zero, which a plain literal would end at.
    EXPECT_EQ(WideToString(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
    // The literal decays to a pointer, so the C form reads only up to the first zero and returns
    // just "a".
    EXPECT_EQ(CStringToWide("a\0b"), L"a");
    // Null pointers give empty results instead of being read.
    EXPECT_EQ(CStringToWide(nullptr), L"");
    EXPECT_EQ(CWideToString(nullptr), "");
}

TEST(TextToolsConvert, IntoFormsReplaceTheTarget)
{
    std::wstring wide = L"old";
    // The target starts as "old", so appending instead of replacing would show up as leftover
    // text.
    StringToWideInto("n\xC3\xA9w", wide);
    EXPECT_EQ(wide, L"n\u00E9w");
    std::string narrow = "old";
    WideToStringInto(L"\u00FCber", narrow);
    EXPECT_EQ(narrow, "\xC3\xBC" "ber");
    // Empty input must still empty the target rather than leave the previous result in place.
    StringToWideInto("", wide);
    EXPECT_TRUE(wide.empty());
}

TEST(TextToolsConvert, UndecodableInputIsReplacedAndTheRestKept)
{
    // A stray continuation byte, a truncated sequence, an overlong form.
    EXPECT_EQ(StringToWide("a\x80" "b"), L"a\uFFFD" L"b");
    // The two bytes cut off by the end of input give one U+FFFD between them, not one per byte.
    EXPECT_EQ(StringToWide("a\xE2\x82"), L"a\uFFFD");
    // Both bytes of the overlong form become one U+FFFD, and decoding resumes at "z".
    EXPECT_EQ(StringToWide("\xC0\xAF" "z"), L"\uFFFDz");
    // A lone surrogate and a value beyond Unicode have no UTF-8 form.
    EXPECT_EQ(WideToString(std::wstring(L"a") + wchar_t(0xD800) + L"b"), "a\xEF\xBF\xBD" "b");
    // 0x110000 is one past U+10FFFF, the largest Unicode code point.
    EXPECT_EQ(WideToString(std::wstring(L"a") + wchar_t(0x110000)), "a\xEF\xBF\xBD");
}

TEST(TextToolsCase, WideFoldsUnicodeLetters)
{
    // Digits, spaces and punctuation pass through; only letters change, including letters outside
    // Latin-1.
    EXPECT_EQ(ToLowerCopyW(L"ABC \u00C9\u03A9\u0416 xyz 1!"), L"abc \u00E9\u03C9\u0436 xyz 1!");
    EXPECT_EQ(ToUpperCopyW(L"abc \u00E9\u03C9\u0436 XYZ"), L"ABC \u00C9\u03A9\u0416 XYZ");
    std::wstring s = L"MiXeD";
    ToLowerW(s);
    EXPECT_EQ(s, L"mixed");
    ToUpperW(s);
    EXPECT_EQ(s, L"MIXED");
}

TEST(TextToolsCase, NarrowFoldsWithoutCorruptingUtf8)
{
    struct Case {
        std::string in, lower, upper;
    };
    // Each row gives the input and the expected lower and upper results; the empty row checks that
    // zero length is handled.
    const Case cases[] = {
        {"", "", ""},
        {"Key_NAME 42", "key_name 42", "KEY_NAME 42"},
        // Two-byte letters fold to two-byte letters.
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
        {"\xCE\xA9\xCF\x89", "\xCF\x89\xCF\x89", "\xCE\xA9\xCE\xA9"},
        // KELVIN SIGN (3 bytes) lowers to "k" (1 byte): kept, so the length never changes.
        {"\xE2\x84\xAA", "\xE2\x84\xAA", "\xE2\x84\xAA"},
        // Stray bytes >= 0x80 are never touched.
        {"A\xC3" "B\xFF", "a\xC3" "b\xFF", "A\xC3" "B\xFF"},
        // Four-byte characters pass unchanged.
        {"\xF0\x9F\x98\x80x", "\xF0\x9F\x98\x80x", "\xF0\x9F\x98\x80X"},
    };
    for (const Case& c : cases) {
        // Streaming c.in names the failing row in the test output.
        EXPECT_EQ(ToLowerCopy(c.in), c.lower) << c.in;
        EXPECT_EQ(ToUpperCopy(c.in), c.upper) << c.in;
        std::string s = c.in;
        ToLower(s);
        EXPECT_EQ(s, c.lower);
        // The string is reset to the input, so ToUpper works on the original and not on the
        // lowered result.
        s = c.in;
        ToUpper(s);
        EXPECT_EQ(s, c.upper);
    }
}

TEST(TextToolsTrim, WhiteSpaceAllDirections)
{
    struct Case {
        std::string in, both, left, right;
    };
    // Each row lists the input, then the result of trimming both ends, only the left end and only
    // the right end.
    const Case cases[] = {
        {"", "", "", ""},
        {" \t\r\n\v\f ", "", "", ""},
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\tx\n", "x", "x\n", "\tx"},
        {"x", "x", "x", "x"},
        // Bytes of a UTF-8 sequence are never white space (U+00A0 NO-BREAK SPACE stays).
        {"\xC2\xA0" "a\xC2\xA0", "\xC2\xA0" "a\xC2\xA0", "\xC2\xA0" "a\xC2\xA0", "\xC2\xA0" "a\xC2\xA0"},
        {" \xC3\xA9 ", "\xC3\xA9", "\xC3\xA9 ", " \xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimCopy(c.in), c.both) << '[' << c.in << ']';
        EXPECT_EQ(TrimLeftCopy(c.in), c.left) << '[' << c.in << ']';
        EXPECT_EQ(TrimRightCopy(c.in), c.right) << '[' << c.in << ']';
        std::string s = c.in;
        Trim(s);
        EXPECT_EQ(s, c.both);
        s = c.in;
        TrimLeft(s);
        EXPECT_EQ(s, c.left);
        s = c.in;
        TrimRight(s);
        EXPECT_EQ(s, c.right);

        // The wide half of the loop compares wide results with each other, not with the narrow
        // table, so it does not settle whether wide trimming removes the no-break space of the
        // sixth row.
        const std::wstring w = StringToWide(c.in);
        // Padding with ASCII white space and an ideographic space must trim to the same result as
        // the unpadded text, which shows that the wide white-space set is wider than the narrow
        // one.
        EXPECT_EQ(TrimCopyW(L" \t\r\n" + w + L"\u3000 "), TrimCopyW(w));
        // Each in-place wide form must match its copying form.
        std::wstring ws = w;
        TrimLeftW(ws);
        EXPECT_EQ(ws, TrimLeftCopyW(w));
        ws = w;
        TrimRightW(ws);
        EXPECT_EQ(ws, TrimRightCopyW(w));
        ws = w;
        TrimW(ws);
        EXPECT_EQ(ws, TrimCopyW(w));
    }
    // Wide white space is Unicode white space (ideographic space U+3000).
    EXPECT_EQ(TrimCopyW(L"\u3000\t\u00E9x \n"), L"\u00E9x");
    EXPECT_EQ(TrimLeftCopyW(L"\u3000a "), L"a ");
    EXPECT_EQ(TrimRightCopyW(L" a\u3000"), L" a");
}

TEST(TextToolsTrim, GivenCharacter)
{
    // Only runs at the ends go; the separator between a and b stays.
    EXPECT_EQ(TrimCharCopy("||a|b||", '|'), "a|b");
    EXPECT_EQ(TrimLeftCharCopy("||a|b||", '|'), "a|b||");
    EXPECT_EQ(TrimRightCharCopy("||a|b||", '|'), "||a|b");
    // A string made only of the given character trims to empty.
    EXPECT_EQ(TrimCharCopy("|||", '|'), "");
    EXPECT_EQ(TrimCharCopy("", '|'), "");
    std::string s = "xxaxx";
    TrimChar(s, 'x');
    EXPECT_EQ(s, "a");
    s = "xxa";
    TrimLeftChar(s, 'x');
    EXPECT_EQ(s, "a");
    s = "axx";
    TrimRightChar(s, 'x');
    EXPECT_EQ(s, "a");

    // The wide forms accept a non-ASCII character as the one to trim.
    EXPECT_EQ(TrimCharCopyW(L"\u00E9\u00E9a\u00E9b\u00E9", L'\u00E9'), L"a\u00E9b");
    EXPECT_EQ(TrimLeftCharCopyW(L"//a/", L'/'), L"a/");
    EXPECT_EQ(TrimRightCharCopyW(L"//a/", L'/'), L"//a");
    std::wstring w = L"--a--";
    TrimCharW(w, L'-');
    EXPECT_EQ(w, L"a");
    w = L"--a";
    TrimLeftCharW(w, L'-');
    EXPECT_EQ(w, L"a");
    w = L"a--";
    TrimRightCharW(w, L'-');
    EXPECT_EQ(w, L"a");
}

TEST(TextToolsReplace, CaseSensitive)
{
    struct Case {
        std::string in, search, replacement, out;
        int count;
    };
    // Each row gives input, search text, replacement, expected output and expected number of
    // replacements. For "aaa" with "aa", the scan takes the first two characters and the last "a"
    // no longer matches, so the result is "ba" with a count of 1.
    const Case cases[] = {
        {"xxx", "x", "xx", "xxxxxx", 3}, // inserted text is not scanned again
        {"aaa", "aa", "b", "ba", 1},
        {"a.b.c", ".", "\\", "a\\b\\c", 2},
        {"abc", "d", "e", "abc", 0},
        {"", "a", "b", "", 0},
        {"abc", "", "z", "abc", 0}, // empty search text replaces nothing
        {"aAa", "a", "x", "xAx", 2},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", "e", "ete", 2},
    };
    for (const Case& c : cases) {
        // The count starts at -5, so a function that never writes it fails even on rows whose
        // expected count is 0.
        int count = -5;
        EXPECT_EQ(ReplaceAllCopy(c.in, c.search, c.replacement, &count), c.out) << c.in;
        EXPECT_EQ(count, c.count) << c.in;
        std::string s = c.in;
        // The in-place form is called without a count pointer, so that argument must be optional.
        ReplaceAll(s, c.search, c.replacement);
        EXPECT_EQ(s, c.out);

        const std::wstring w = StringToWide(c.in);
        count = -5;
        EXPECT_EQ(ReplaceAllCopyW(w, StringToWide(c.search), StringToWide(c.replacement), &count),
                  StringToWide(c.out));
        EXPECT_EQ(count, c.count);
        std::wstring ws = w;
        // The wide in-place form receives nullptr for the count and must skip writing it.
        ReplaceAllW(ws, StringToWide(c.search), StringToWide(c.replacement), nullptr);
        EXPECT_EQ(ws, StringToWide(c.out));
    }
}

TEST(TextToolsReplace, IgnoringCase)
{
    struct Case {
        std::string in, search, replacement, out;
        int count;
    };
    // Same row layout as the case-sensitive table. "AAA" with "a" turns each character into "aA"
    // for a count of 3, and the "a" inside each inserted text is not matched again.
    const Case cases[] = {
        {"xABCyabc", "abc", "X", "xXyX", 2}, // unmatched characters keep their case
        {"AAA", "a", "aA", "aAaAaA", 3},     // the replacement is not searched again
        {"Data\\Textures\\A.DDS", "data\\", "", "Textures\\A.DDS", 1},
        {"abc", "", "z", "abc", 0},
        // Non-ASCII letters match across case and the positions stay aligned after them.
        {"\xC3\x89t\xC3\xA9 ABC \xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\x89", "#", "# ABC #", 2},
    };
    for (const Case& c : cases) {
        int count = -5;
        EXPECT_EQ(ReplaceAllNoCaseCopy(c.in, c.search, c.replacement, &count), c.out) << c.in;
        EXPECT_EQ(count, c.count) << c.in;
        std::string s = c.in;
        ReplaceAllNoCase(s, c.search, c.replacement);
        EXPECT_EQ(s, c.out);

        count = -5;
        const std::wstring w = StringToWide(c.in);
        EXPECT_EQ(ReplaceAllNoCaseCopyW(w, StringToWide(c.search), StringToWide(c.replacement), &count),
                  StringToWide(c.out));
        EXPECT_EQ(count, c.count);
        std::wstring ws = w;
        // As in the narrow form, the count argument is left out here.
        ReplaceAllNoCaseW(ws, StringToWide(c.search), StringToWide(c.replacement));
        EXPECT_EQ(ws, StringToWide(c.out));
    }
}

TEST(TextToolsReplace, RemoveFamilies)
{
    // Removing replaces every match with nothing; the no-case forms also drop matches that differ
    // in case.
    EXPECT_EQ(RemoveAllCopy("a-b-c", "-"), "abc");
    EXPECT_EQ(RemoveAllNoCaseCopy("aXbxc", "x"), "abc");
    EXPECT_EQ(RemoveAllCopyW(L"a\u00E9b\u00E9", L"\u00E9"), L"ab");
    EXPECT_EQ(RemoveAllNoCaseCopyW(L"a\u00C9b\u00E9", L"\u00E9"), L"ab");
    std::string s = "a--b";
    RemoveAll(s, "-");
    EXPECT_EQ(s, "ab");
    s = "aBbb";
    // All three "b" characters go whatever their case, leaving "a".
    RemoveAllNoCase(s, "b");
    EXPECT_EQ(s, "a");
    std::wstring w = L"a--b";
    // The search text may be longer than one character.
    RemoveAllW(w, L"--");
    EXPECT_EQ(w, L"ab");
    w = L"\u03A9a\u03C9";
    RemoveAllNoCaseW(w, L"\u03C9");
    EXPECT_EQ(w, L"a");
}

TEST(TextToolsKeepPrintable, DropsBlanksAndControlsOnly)
{
    // Space, tab, carriage return, line feed and the control bytes 0x01 and 0x7F are all dropped.
    std::string s = "a b\tc\r\n\x01\x7F";
    KeepPrintable(s);
    EXPECT_EQ(s, "abc");
    // Non-ASCII letters are visible; an ideographic space and stray bytes are not.
    s = "\xC3\xA9 \xE2\x82\xAC\xE3\x80\x80z\xFF";
    KeepPrintable(s);
    EXPECT_EQ(s, "\xC3\xA9\xE2\x82\xACz");
    // An empty string stays empty.
    s.clear();
    KeepPrintable(s);
    EXPECT_EQ(s, "");

    // The wide form drops the ideographic space and the ASCII blanks but keeps the two non-ASCII
    // visible characters.
    std::wstring w = L"a b\tc\u3000\u00E9\u20AC\n";
    KeepPrintableW(w);
    EXPECT_EQ(w, L"abc\u00E9\u20AC");
}

TEST(TextToolsSplit, SingleDelimiter)
{
    struct Case {
        std::string in;
        std::vector<std::string> pieces;
    };
    // Leading and trailing delimiters add no piece, while an empty field between two delimiters
    // does; input made only of delimiters gives one empty piece, and empty input gives none.
    const Case cases[] = {
        {"", {}},
        {"|||", {""}},
        {"|a||b|", {"a", "", "b"}},
        {"a", {"a"}},
        {"a|b", {"a", "b"}},
        {"\xC3\xA9|\xE2\x82\xAC", {"\xC3\xA9", "\xE2\x82\xAC"}},
    };
    for (const Case& c : cases) {
        // The vector starts non-empty, so Split must replace its contents; SplitAny below appends
        // instead.
        std::vector<std::string> out = {"stale"};
        Split(c.in, '|', out);
        EXPECT_EQ(out, c.pieces) << c.in;

        std::vector<std::wstring> wout = {L"stale"};
        SplitW(StringToWide(c.in), L'|', wout);
        // The expected wide pieces are the narrow pieces converted one by one.
        std::vector<std::wstring> expected;
        for (const std::string& p : c.pieces) {
            expected.push_back(StringToWide(p));
        }
        EXPECT_EQ(wout, expected) << c.in;
    }
}

TEST(TextToolsSplit, AnyOfASetAppends)
{
    // "keep" must survive because SplitAny appends to what is already there.
    std::vector<std::string> out = {"keep"};
    // Runs of delimiters give no empty pieces.
    SplitAny("  a  bb c ", " ", out);
    EXPECT_EQ(out, (std::vector<std::string>{"keep", "a", "bb", "c"}));
    // Any character of the set splits; this call adds x, y and z, so the vector grows from 4 to 7
    // entries.
    SplitAny("x,y;;z", ",;", out);
    EXPECT_EQ(out.size(), 7u);
    EXPECT_EQ(out.back(), "z");
    // Empty input and input made only of delimiters add nothing, so the size stays 7.
    SplitAny("", " ", out);
    SplitAny("   ", " ", out);
    EXPECT_EQ(out.size(), 7u);

    std::vector<std::wstring> wout;
    // The wide set can hold a non-ASCII delimiter such as the ideographic space.
    SplitAnyW(L"\u00E9,\u3000\u20AC", L",\u3000", wout);
    EXPECT_EQ(wout, (std::vector<std::wstring>{L"\u00E9", L"\u20AC"}));
}

TEST(TextToolsSmall, EqualityBackslashAppend)
{
    // The comparison is case-sensitive and also checks length.
    EXPECT_TRUE(StringsEqual("abc", "abc"));
    EXPECT_FALSE(StringsEqual("abc", "ABC"));
    EXPECT_FALSE(StringsEqual("abc", "ab"));
    // A null pointer equals only the empty string.
    EXPECT_TRUE(StringsEqual(nullptr, ""));
    EXPECT_FALSE(StringsEqual(nullptr, "a"));

    // Only a backslash counts as already present: an empty path gets one, and "data/" gets one
    // after the slash.
    EXPECT_EQ(AddTrailingBackslash(""), "\\");
    EXPECT_EQ(AddTrailingBackslash("data\\"), "data\\");
    EXPECT_EQ(AddTrailingBackslash("data"), "data\\");
    EXPECT_EQ(AddTrailingBackslash("data/"), "data/\\");

    EXPECT_EQ(AppendChar("ab", 'c'), "abc");
    EXPECT_EQ(AppendChar("", '\\'), "\\");
}

// Runs the body with a daylight-saving time zone (no zone database needed: a POSIX rule).
class TextToolsDates : public ::testing::Test {
protected:
    // SetUp records whether TZ was set and copies its value into a std::string, because setenv may
    // invalidate the pointer getenv returned.
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        m_hadTz = old != nullptr;
        if (m_hadTz) {
            m_oldTz = old;
        }
        // Central Europe: summer time from the last Sunday of March 01:00 UTC to the last Sunday of October.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // tzset makes the C library read the new TZ before the next mktime.
        tzset();
    }
    // TearDown unsets TZ when it was unset before, because setting it to an empty string is not
    // the same as leaving it out.
    void TearDown() override
    {
        if (m_hadTz) {
            setenv("TZ", m_oldTz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // Local turns a local wall-clock time into seconds with mktime. std::tm counts years from 1900
    // and months from 0. tm_isdst = -1 lets mktime decide whether summer time applies, so 12:00 in
    // May and 12:00 in January both mean 12:00 on the wall clock.
    static i64 Local(int year, int month, int day, int hour, int minute = 0)
    {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_isdst = -1;
        return static_cast<i64>(std::mktime(&tm));
    }

private:
    // m_hadTz tells an unset TZ apart from one set to any value.
    bool m_hadTz = false;
    std::string m_oldTz;
};

TEST_F(TextToolsDates, DaysBetweenCountsCalendarDays)
{
    struct Case {
        i64 first, second, days;
    };
    // DaysBetween counts local calendar days, not 24-hour blocks: 23:59 to 00:01 of the next day
    // is 1, 12:00 to 13:00 of the same day is 0, and swapping the arguments flips the sign.
    const Case cases[] = {
        {Local(2024, 5, 10, 12), Local(2024, 5, 10, 13), 0},
        {Local(2024, 5, 10, 13), Local(2024, 5, 10, 12), 0},
        {Local(2024, 5, 10, 12), Local(2024, 5, 13, 12), 3},
        {Local(2024, 5, 13, 12), Local(2024, 5, 10, 12), -3},
        {Local(2024, 5, 10, 23, 59), Local(2024, 5, 11, 0, 1), 1},
        // Across the spring change (31 March 2024): the later midnight is an hour closer.
        {Local(2024, 3, 30, 12), Local(2024, 4, 2, 12), 3},
        {Local(2024, 4, 2, 12), Local(2024, 3, 30, 12), -3},
        {Local(2024, 3, 31, 0), Local(2024, 3, 31, 23), 0},
        // Across the autumn change (27 October 2024) and a whole year.
        {Local(2024, 10, 26, 1), Local(2024, 10, 28, 23), 2},
        {Local(2024, 1, 1, 12), Local(2025, 1, 1, 12), 366},
        {Local(2023, 12, 31, 23), Local(2024, 1, 1, 1), 1},
    };
    for (const Case& c : cases) {
        // From 30 March 12:00 to 2 April 12:00 only 71 hours pass because of the lost hour, so
        // dividing the seconds by 86400 would give 2, not 3. From 26 October 01:00 to 28 October
        // 23:00 is 71 hours with the extra hour, and the answer is still 2. The 2024 leap year
        // gives 366.
        EXPECT_EQ(DaysBetween(c.first, c.second), c.days) << c.first << " -> " << c.second;
    }
}

TEST_F(TextToolsDates, DateOnlyIsLocalMidnight)
{
    // DateOnly returns the local midnight of the given day; a time already at midnight maps to
    // itself.
    EXPECT_EQ(DateOnly(Local(2024, 5, 10, 15, 30)), Local(2024, 5, 10, 0));
    EXPECT_EQ(DateOnly(Local(2024, 1, 10, 0)), Local(2024, 1, 10, 0));
    // On the day of each change midnight lies on the other side of it than the afternoon.
    EXPECT_EQ(DateOnly(Local(2024, 3, 31, 15)), Local(2024, 3, 31, 0));
    EXPECT_EQ(DateOnly(Local(2024, 10, 27, 15)), Local(2024, 10, 27, 0));
    // The two midnights are 23 h = 82800 s apart because 31 March lost an hour. Subtracting the 15
    // shown hours from 15:00 summer time (13:00 UTC) would land at 23:00 winter time on 30 March,
    // so DateOnly cannot just remove the time of day as seconds.
    EXPECT_EQ(Local(2024, 4, 1, 0) - DateOnly(Local(2024, 3, 31, 15)), 23 * 3600);
}

} // namespace

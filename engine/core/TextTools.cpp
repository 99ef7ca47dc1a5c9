/*
 * Converts between UTF-8, UTF-32 wide strings and UTF-16 without the process locale, and edits
 * strings by folding case, trimming, replacing, filtering and splitting; it also does
 * local-calendar date arithmetic. Utf8CharAt is the decoder shared by the narrow case folding and
 * KeepPrintable. StringToWide decodes on its own so it can emit U+FFFD and resynchronise. Every
 * encoder checks characters with IsScalar first. Each Copy form runs its in-place twin on a copy
 * through EditedCopy, and the no-case replace relies on ToLowerCopy keeping the byte length. The
 * date helpers read local time with localtime_r and count days with a civil-calendar formula.
 */
#include "engine/core/TextTools.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <cwctype>

namespace LumoraEngine {

namespace {

// U+FFFD is written for any code point that cannot be encoded and for any bytes that do not
// decode.
constexpr char32_t kReplacement = 0xFFFD;

// A Unicode scalar value: at most U+10FFFF and not a surrogate (U+D800 to U+DFFF).
bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void AppendUtf8(std::string& out, char32_t c)
{
    // Surrogates and values beyond U+10FFFF have no UTF-8 form, so they become U+FFFD (three
    // bytes).
    if (!IsScalar(c)) {
        c = kReplacement;
    }
    // The length comes from the range: below 0x80 one byte, below 0x800 two, below 0x10000 three,
    // else four. For example, U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Runs an in-place edit on a copy of the text and returns the copy.
template <typename S, typename Edit, typename... Args>
S EditedCopy(const S& text, Edit edit, const Args&... args)
{
    // The edit gets the copy by reference and the extra arguments go on as const references, so a
    // count pointer given to a Copy form is still written.
    S out(text);
    edit(out, args...);
    return out;
}

} // namespace

size_t Utf8CharAt(const char* text, size_t size, size_t i, char32_t& c)
{
    // Null text, or an index at or past the end, reads as no character.
    if (text == nullptr || i >= size) {
        return 0;
    }
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    // The lead byte fixes how many continuations follow and the smallest value that length may
    // carry; min rejects overlong forms such as C0 80 (value 0 < 0x80).
    size_t extra = 0;
    char32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
        extra = 1; c = b & 0x1F; min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2; c = b & 0x0F; min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3; c = b & 0x07; min = 0x10000;
    } else {
        // A continuation byte (10xxxxxx) or a byte from F8 to FF cannot start a sequence.
        return 0;
    }
    // The last continuation would be text[i + extra], which must lie before size.
    if (i + extra >= size) {
        return 0;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char t = static_cast<unsigned char>(text[i + k]);
        if ((t & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (t & 0x3F);
    }
    // For example, ED A0 80 decodes to 0xD800, a surrogate, and is rejected.
    if (c < min || !IsScalar(c)) {
        return 0;
    }
    return extra + 1;
}

std::wstring StringToWide(const std::string& text)
{
    std::wstring out;
    // One wide character per byte is the most the output can need, since every branch consumes at
    // least one byte per character written.
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        int extra = 0;
        char32_t c = 0;
        char32_t min = 0;
        if ((b & 0xE0) == 0xC0) {
            extra = 1; c = b & 0x1F; min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2; c = b & 0x0F; min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3; c = b & 0x07; min = 0x10000;
        } else {
            // A stray continuation or an F8 to FF byte becomes one U+FFFD, and only that byte is
            // consumed.
            out.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            // Stops at the end of the text or at the first byte that is not a continuation; j then
            // points at that byte, not past it.
            if (j >= n || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
        }
        if (!ok || c < min || !IsScalar(c)) {
            out.push_back(static_cast<wchar_t>(kReplacement));
            // A broken sequence consumes the lead and the good continuations before the bad byte,
            // and that byte is read again as a new start, so E2 82 41 gives U+FFFD then 'A'. A
            // complete but overlong, surrogate or too-large sequence is skipped whole.
            i = ok ? j : (j > i + 1 ? j : i + 1);
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        i = j;
    }
    return out;
}

std::wstring CStringToWide(const char* text)
{
    // std::string(text) stops at the first zero; a null pointer gives an empty result without
    // being read.
    return text == nullptr ? std::wstring() : StringToWide(std::string(text));
}

std::string WideToString(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        // Each wide character is one code point; surrogates and values above U+10FFFF come out as
        // U+FFFD.
        AppendUtf8(out, static_cast<char32_t>(w));
    }
    return out;
}

std::wstring CutToUtf16Units(const std::wstring& text, u32 maxUnits)
{
    u32 units = 0;
    size_t kept = 0;
    for (wchar_t w : text) {
        // A code point above U+FFFF counts as a surrogate pair. With maxUnits 3 and the text 'a',
        // U+1F600, 'b', the first takes 1 unit and the emoji 2, making 3, so 'b' (4) is cut and
        // two characters are kept.
        const u32 size = static_cast<u32>(w) > 0xFFFFu ? 2u : 1u;
        // Stops at the first character that would pass the limit, so nothing after it is kept even
        // if it would fit.
        if (units + size > maxUnits) {
            break;
        }
        units += size;
        ++kept;
    }
    return text.substr(0, kept);
}

std::u16string WideToUtf16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        if (!IsScalar(c)) {
            c = kReplacement;
        }
        // A supplementary character splits into a high surrogate from its top 10 bits and a low
        // one from its bottom 10: U+1F600 - 0x10000 = 0xF600, giving 0xD800 + 0x3D = 0xD83D and
        // 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::wstring Utf16ToWide(const std::u16string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // Only a high surrogate followed directly by a low one forms a pair, and the extra ++i
        // consumes the second unit.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            out.push_back(static_cast<wchar_t>(c));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(static_cast<wchar_t>(kReplacement));
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}

void StringToWideInto(const std::string& text, std::wstring& out)
{
    // The result is assigned whole, so whatever out held before is replaced.
    out = StringToWide(text);
}

std::string CWideToString(const wchar_t* text)
{
    return text == nullptr ? std::string() : WideToString(std::wstring(text));
}

void WideToStringInto(const std::wstring& text, std::string& out)
{
    out = WideToString(text);
}

// ---- Case folding ----

namespace {

template <typename Map>
void FoldNarrow(std::string& text, int (*byteMap)(int), Map wideMap)
{
    // Edits in place by byte position, which stays valid only because a replacement below never
    // changes the byte length.
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // ASCII bytes go through byteMap, so their folding never depends on the locale.
        if (b < 0x80) {
            text[i] = static_cast<char>(byteMap(b));
            ++i;
            continue;
        }
        char32_t c = 0;
        const size_t len = Utf8CharAt(text.data(), text.size(), i, c);
        // Malformed bytes are kept and stepped over one at a time.
        if (len == 0) {
            ++i;
            continue;
        }
        const char32_t folded = static_cast<char32_t>(wideMap(static_cast<wint_t>(c)));
        // A folded character whose UTF-8 length differs, such as a two-byte character folding to a
        // one-byte one, is left unchanged, because it would shift every later byte.
        if (folded != c && IsScalar(folded)) {
            std::string enc;
            AppendUtf8(enc, folded);
            if (enc.size() == len) {
                text.replace(i, len, enc);
            }
        }
        i += len;
    }
}

// ASCII letters fold the same under every locale; names and keys must fold alike everywhere.
int AsciiLower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
int AsciiUpper(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

bool IsNarrowSpace(char c)
{
    const unsigned char b = static_cast<unsigned char>(c);
    // isspace is only asked about ASCII; bytes of 0x80 and above are never treated as space, so
    // trimming cannot cut into a UTF-8 sequence.
    return b < 0x80 && std::isspace(b) != 0;
}

// Follows the current LC_CTYPE, so the wide trims depend on the locale.
bool IsWideSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

} // namespace

void ToLower(std::string& text)
{
    FoldNarrow(text, AsciiLower, [](wint_t c) { return std::towlower(c); });
}

void ToLowerW(std::wstring& text)
{
    // Each wide character is folded on its own, one to one, so the length stays the same.
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
}

std::string ToLowerCopy(const std::string& text) { return EditedCopy(text, ToLower); }

std::wstring ToLowerCopyW(const std::wstring& text) { return EditedCopy(text, ToLowerW); }

void ToUpper(std::string& text)
{
    FoldNarrow(text, AsciiUpper, [](wint_t c) { return std::towupper(c); });
}

void ToUpperW(std::wstring& text)
{
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    }
}

std::string ToUpperCopy(const std::string& text) { return EditedCopy(text, ToUpper); }

std::wstring ToUpperCopyW(const std::wstring& text) { return EditedCopy(text, ToUpperW); }

// ---- Trimming ----

namespace {

template <typename S, typename Pred>
void StripFront(S& text, Pred strip)
{
    // Counts the run of matching characters first and erases once, so stripping is linear in the
    // text length.
    size_t k = 0;
    while (k < text.size() && strip(text[k])) {
        ++k;
    }
    text.erase(0, k);
}

template <typename S, typename Pred>
void StripBack(S& text, Pred strip)
{
    // Walks back from the end; when every character matches, k reaches 0 and the text becomes
    // empty.
    size_t k = text.size();
    while (k > 0 && strip(text[k - 1])) {
        --k;
    }
    text.erase(k);
}

// A predicate true for one given character.
template <typename C>
auto Matching(C c)
{
    // Captures c by value, so the predicate stays valid after Matching returns.
    return [c](C x) { return x == c; };
}

} // namespace

void Trim(std::string& text)
{
    StripFront(text, IsNarrowSpace);
    StripBack(text, IsNarrowSpace);
}

void TrimW(std::wstring& text)
{
    StripFront(text, IsWideSpace);
    StripBack(text, IsWideSpace);
}

std::string TrimCopy(const std::string& text) { return EditedCopy(text, Trim); }

std::wstring TrimCopyW(const std::wstring& text) { return EditedCopy(text, TrimW); }

void TrimLeft(std::string& text) { StripFront(text, IsNarrowSpace); }
void TrimLeftW(std::wstring& text) { StripFront(text, IsWideSpace); }

std::string TrimLeftCopy(const std::string& text) { return EditedCopy(text, TrimLeft); }

std::wstring TrimLeftCopyW(const std::wstring& text) { return EditedCopy(text, TrimLeftW); }

void TrimRight(std::string& text) { StripBack(text, IsNarrowSpace); }
void TrimRightW(std::wstring& text) { StripBack(text, IsWideSpace); }

std::string TrimRightCopy(const std::string& text) { return EditedCopy(text, TrimRight); }

std::wstring TrimRightCopyW(const std::wstring& text) { return EditedCopy(text, TrimRightW); }

void TrimChar(std::string& text, char c)
{
    StripFront(text, Matching(c));
    StripBack(text, Matching(c));
}

void TrimCharW(std::wstring& text, wchar_t c)
{
    StripFront(text, Matching(c));
    StripBack(text, Matching(c));
}

std::string TrimCharCopy(const std::string& text, char c) { return EditedCopy(text, TrimChar, c); }

std::wstring TrimCharCopyW(const std::wstring& text, wchar_t c) { return EditedCopy(text, TrimCharW, c); }

void TrimLeftChar(std::string& text, char c) { StripFront(text, Matching(c)); }
void TrimLeftCharW(std::wstring& text, wchar_t c) { StripFront(text, Matching(c)); }

std::string TrimLeftCharCopy(const std::string& text, char c) { return EditedCopy(text, TrimLeftChar, c); }

std::wstring TrimLeftCharCopyW(const std::wstring& text, wchar_t c) { return EditedCopy(text, TrimLeftCharW, c); }

void TrimRightChar(std::string& text, char c) { StripBack(text, Matching(c)); }
void TrimRightCharW(std::wstring& text, wchar_t c) { StripBack(text, Matching(c)); }

std::string TrimRightCharCopy(const std::string& text, char c) { return EditedCopy(text, TrimRightChar, c); }

std::wstring TrimRightCharCopyW(const std::wstring& text, wchar_t c) { return EditedCopy(text, TrimRightCharW, c); }

// ---- Replacing and removing ----

namespace {

template <typename S>
void ReplaceAllT(S& text, const S& search, const S& replacement, int* count)
{
    // count is reset before the empty-search check, so an empty search still reports 0.
    if (count != nullptr) {
        *count = 0;
    }
    if (search.empty()) {
        return;
    }
    size_t pos = 0;
    // The search resumes after the inserted replacement, so a replacement that contains the search
    // text cannot loop: replacing "a" by "aa" in "aa" gives "aaaa" with count 2.
    while ((pos = text.find(search, pos)) != S::npos) {
        if (count != nullptr) {
            ++*count;
        }
        text.replace(pos, search.size(), replacement);
        pos += replacement.size();
    }
}

// Searches in a lower-cased copy kept aligned with the real text (case folding keeps lengths).
template <typename S, typename Lower>
void ReplaceAllNoCaseT(S& text, const S& search, const S& replacement, int* count, Lower lower)
{
    if (count != nullptr) {
        *count = 0;
    }
    if (search.empty()) {
        return;
    }
    // Matching runs on folded copies of both strings; positions found there fit the real text
    // because folding keeps the length.
    S folded = lower(text);
    const S key = lower(search);
    size_t pos = 0;
    while ((pos = folded.find(key, pos)) != S::npos) {
        if (count != nullptr) {
            ++*count;
        }
        text.replace(pos, key.size(), replacement);
        // The same replacement goes into the folded copy so both strings stay the same length and
        // later positions keep lining up; the inserted text is skipped, so its case never matters.
        folded.replace(pos, key.size(), replacement);
        pos += replacement.size();
    }
}

} // namespace

void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement, int* count)
{
    ReplaceAllT(text, search, replacement, count);
}

void ReplaceAllW(std::wstring& text, const std::wstring& search, const std::wstring& replacement, int* count)
{
    ReplaceAllT(text, search, replacement, count);
}

std::string ReplaceAllCopy(const std::string& text, const std::string& search, const std::string& replacement,
                           int* count)
{
    return EditedCopy(text, ReplaceAll, search, replacement, count);
}

std::wstring ReplaceAllCopyW(const std::wstring& text, const std::wstring& search, const std::wstring& replacement,
                             int* count)
{
    return EditedCopy(text, ReplaceAllW, search, replacement, count);
}

void ReplaceAllNoCase(std::string& text, const std::string& search, const std::string& replacement, int* count)
{
    ReplaceAllNoCaseT(text, search, replacement, count, [](const std::string& s) { return ToLowerCopy(s); });
}

void ReplaceAllNoCaseW(std::wstring& text, const std::wstring& search, const std::wstring& replacement, int* count)
{
    ReplaceAllNoCaseT(text, search, replacement, count, [](const std::wstring& s) { return ToLowerCopyW(s); });
}

std::string ReplaceAllNoCaseCopy(const std::string& text, const std::string& search, const std::string& replacement,
                                 int* count)
{
    return EditedCopy(text, ReplaceAllNoCase, search, replacement, count);
}

std::wstring ReplaceAllNoCaseCopyW(const std::wstring& text, const std::wstring& search,
                                   const std::wstring& replacement, int* count)
{
    return EditedCopy(text, ReplaceAllNoCaseW, search, replacement, count);
}

// Removal is a replacement with the empty string, so an empty search removes nothing.
void RemoveAll(std::string& text, const std::string& search) { ReplaceAll(text, search, std::string()); }
void RemoveAllW(std::wstring& text, const std::wstring& search) { ReplaceAllW(text, search, std::wstring()); }

std::string RemoveAllCopy(const std::string& text, const std::string& search)
{
    return ReplaceAllCopy(text, search, std::string());
}

std::wstring RemoveAllCopyW(const std::wstring& text, const std::wstring& search)
{
    return ReplaceAllCopyW(text, search, std::wstring());
}

void RemoveAllNoCase(std::string& text, const std::string& search) { ReplaceAllNoCase(text, search, std::string()); }

void RemoveAllNoCaseW(std::wstring& text, const std::wstring& search)
{
    ReplaceAllNoCaseW(text, search, std::wstring());
}

std::string RemoveAllNoCaseCopy(const std::string& text, const std::string& search)
{
    return ReplaceAllNoCaseCopy(text, search, std::string());
}

std::wstring RemoveAllNoCaseCopyW(const std::wstring& text, const std::wstring& search)
{
    return ReplaceAllNoCaseCopyW(text, search, std::wstring());
}

// ---- Visible characters, splitting, small helpers ----

void KeepPrintable(std::string& text)
{
    // Builds a new string instead of erasing in place, so each character is examined once.
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        char32_t c = 0;
        const size_t len = Utf8CharAt(text.data(), text.size(), i, c);
        // Malformed bytes are dropped one at a time and never copied.
        if (len == 0) {
            ++i;
            continue;
        }
        // A single-byte character is tested with isgraph and a longer one with iswgraph on its
        // code point; both follow the current locale.
        const bool visible = len == 1 ? std::isgraph(static_cast<unsigned char>(c)) != 0
                                      : std::iswgraph(static_cast<wint_t>(c)) != 0;
        if (visible) {
            out.append(text, i, len);
        }
        i += len;
    }
    text = std::move(out);
}

void KeepPrintableW(std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        // Keeps only what iswgraph calls visible, so spaces, tabs and control characters go.
        if (std::iswgraph(static_cast<wint_t>(c)) != 0) {
            out.push_back(c);
        }
    }
    text = std::move(out);
}

namespace {

template <typename S, typename C>
void SplitT(const S& text, C delimiter, std::vector<S>& out)
{
    // out is cleared even when the text is empty.
    out.clear();
    if (text.empty()) {
        return;
    }
    // Leading and trailing delimiters are stripped from a copy first, so ",a,,b," yields "a", ""
    // and "b". Text made only of delimiters, such as ",,", leaves an empty copy and yields one
    // empty piece.
    S rest(text);
    StripFront(rest, Matching(delimiter));
    StripBack(rest, Matching(delimiter));
    size_t start = 0;
    size_t pos = 0;
    while ((pos = rest.find(delimiter, start)) != S::npos) {
        out.push_back(rest.substr(start, pos - start));
        // Steps past the one-character delimiter.
        start = pos + 1;
    }
    // The tail after the last delimiter is always pushed, even when it is empty.
    out.push_back(rest.substr(start));
}

template <typename S>
void SplitAnyT(const S& text, const S& delimiters, std::vector<S>& out)
{
    size_t pos = 0;
    while (pos < text.size()) {
        // Skips a whole run of delimiters, so no empty piece is made: with delimiters " ," the
        // text " a, b " gives "a" and "b".
        const size_t begin = text.find_first_not_of(delimiters, pos);
        if (begin == S::npos) {
            // Only delimiters remain, so nothing more is appended.
            break;
        }
        size_t end = text.find_first_of(delimiters, begin);
        if (end == S::npos) {
            end = text.size();
        }
        out.push_back(text.substr(begin, end - begin));
        pos = end;
    }
}

} // namespace

void Split(const std::string& text, char delimiter, std::vector<std::string>& out)
{
    SplitT(text, delimiter, out);
}

void SplitW(const std::wstring& text, wchar_t delimiter, std::vector<std::wstring>& out)
{
    SplitT(text, delimiter, out);
}

void SplitAny(const std::string& text, const std::string& delimiters, std::vector<std::string>& out)
{
    SplitAnyT(text, delimiters, out);
}

void SplitAnyW(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out)
{
    SplitAnyT(text, delimiters, out);
}

bool StringsEqual(const char* a, const char* b)
{
    // Null pointers become "" before the call, because strcmp needs two valid strings.
    return std::strcmp(a == nullptr ? "" : a, b == nullptr ? "" : b) == 0;
}

std::string AddTrailingBackslash(const std::string& path)
{
    // A path that already ends in a backslash is returned unchanged; otherwise one is added, so
    // the empty path becomes a single backslash.
    if (!path.empty() && path.back() == '\\') {
        return path;
    }
    std::string out;
    out.reserve(path.size() + 1);
    out = path;
    out.push_back('\\');
    return out;
}

std::string AppendChar(const std::string& text, char c)
{
    std::string out;
    out.reserve(text.size() + 1);
    out = text;
    out.push_back(c);
    return out;
}

// ---- Dates ----

namespace {

bool LocalDate(i64 time, std::tm& out)
{
    const std::time_t t = static_cast<std::time_t>(time);
    // localtime_r fills the caller's tm instead of a shared buffer; a time it cannot convert gives
    // false.
    return localtime_r(&t, &out) != nullptr;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1 to 12).
i64 DayNumber(i64 year, i64 month, i64 day)
{
    // Counts years from March, so a leap day falls at the end of its year; January and February
    // belong to the previous year.
    year -= month <= 2 ? 1 : 0;
    // Splits the year into 400-year eras of 146097 days; the -399 makes the division round down
    // for negative years.
    const i64 era = (year >= 0 ? year : year - 399) / 400;
    const i64 yoe = year - era * 400;
    // mp is the month counted from March (March 0, February 11); doy uses 153 days per 5 months,
    // so mp 10 (January) gives (1530 + 2) / 5 = 306.
    const i64 mp = (month + 9) % 12;
    const i64 doy = (153 * mp + 2) / 5 + day - 1;
    const i64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 yields 0: year 1969, era 4, yoe 369, doy 306, doe 134685 + 92 - 3 + 306 = 135080,
    // and 4 × 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

} // namespace

i64 DateOnly(i64 time)
{
    std::tm tm{};
    // If the local date cannot be found, the time is returned unchanged.
    if (!LocalDate(time, tm)) {
        return time;
    }
    // Zeroes the clock fields and lets mktime build the calendar time of that local midnight.
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // Midnight may lie on the other side of a daylight-saving change than the given time.
    tm.tm_isdst = -1;
    return static_cast<i64>(std::mktime(&tm));
}

i64 DaysBetween(i64 first, i64 second)
{
    std::tm a{};
    std::tm b{};
    // If either time fails to convert, the result is 0 days.
    if (!LocalDate(first, a) || !LocalDate(second, b)) {
        return 0;
    }
    // Subtracts the day numbers of the two local dates instead of elapsed seconds, so 23:30 on one
    // day and 00:30 on the next differ by 1.
    return DayNumber(i64(b.tm_year) + 1900, i64(b.tm_mon) + 1, b.tm_mday) -
           DayNumber(i64(a.tm_year) + 1900, i64(a.tm_mon) + 1, a.tm_mday);
}

} // namespace LumoraEngine

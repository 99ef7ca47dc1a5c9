/*
 * A read-only registry backed by text files in the .reg format. RegOpenKeyExW joins a root or an
 * open handle with a subkey into a normalised lower-case path, has LoadKey read the root's file,
 * and keeps a snapshot of that key's values under a small handle number. RegQueryValueExW answers
 * only from that snapshot, and RegCloseKey drops it. Only HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER
 * have files, found through the XDG configuration folders. The file is read again on each open, so
 * changes show only in keys opened later.
 */
#include "compat/win32/win32_registry.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// REG_NONE with empty data until a parsed line fills it. The data holds the raw bytes exactly as
// RegQueryValueExW hands them out.
struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Values by lower-cased name.
using ValueMap = std::map<std::wstring, RegistryValue>;

// Root and path are kept so that a subkey can be opened relative to this handle.
struct OpenKey {
    HKEY root = nullptr;
    std::wstring path;
    ValueMap values;
};

// Open keys by handle number. Handles are small numbers, never pointers; the program calls the
// registry from one thread.
std::map<std::uintptr_t, OpenKey> g_openKeys;
// Starts at 1 so that no handle is null. The counter only grows, so a closed handle number is not
// handed out again.
std::uintptr_t g_nextHandle = 1;

// std::towlower follows the C locale; lower-casing makes names compare without case.
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return text;
}

// UTF-8 to code points; a broken sequence gives U+FFFD for its first byte.
std::wstring DecodeUtf8(const std::string& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx
        // is 4. A stray continuation byte gives 0.
        const size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = length != 0 && i + length <= text.size();
        for (size_t k = 1; ok && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Surrogates and values beyond U+10FFFF are also rejected. As an example, bytes C3 A9 give
        // (0x03 << 6) | 0x29 = U+00E9.
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(static_cast<wchar_t>(0xFFFD));
            // Only the lead byte is skipped, so decoding picks up again at the next byte.
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        i += length;
    }
    return out;
}

// REG_SZ data: UTF-16LE units and a zero unit.
std::vector<BYTE> Utf16Data(const std::wstring& text)
{
    std::vector<BYTE> data;
    const auto unit = [&data](std::uint32_t u) {
        data.push_back(static_cast<BYTE>(u & 0xFF));
        data.push_back(static_cast<BYTE>(u >> 8));
    };
    for (const wchar_t wc : text) {
        const std::uint32_t c = static_cast<std::uint32_t>(wc);
        // A code point above 0xFFFF becomes a surrogate pair. For U+1F600: 0xF600 >> 10 = 0x3D
        // gives 0xD83D, and 0xF600 & 0x3FF = 0x200 gives 0xDE00.
        if (c > 0xFFFF) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    // The zero unit counts in the data size, so "ab" takes 6 bytes.
    unit(0);
    return data;
}

bool IsRoot(HKEY key)
{
    // Root handles are the predefined constants; they are never opened or stored.
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS ||
           key == HKEY_CURRENT_CONFIG;
}

std::string EnvironmentFolder(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// The file that stands for a root; empty for the roots that have none.
std::string RootFile(HKEY root)
{
    std::string folder;
    if (root == HKEY_LOCAL_MACHINE) {
        folder = EnvironmentFolder("XDG_CONFIG_DIRS");
        // Only the first colon-separated entry is used. An unset variable or an empty first entry
        // falls back to /etc/xdg.
        folder = folder.substr(0, folder.find(':'));
        if (folder.empty()) {
            folder = "/etc/xdg";
        }
    } else if (root == HKEY_CURRENT_USER) {
        folder = EnvironmentFolder("XDG_CONFIG_HOME");
        if (folder.empty()) {
            const std::string home = EnvironmentFolder("HOME");
            // Without HOME there is no file, so every open under HKEY_CURRENT_USER fails with
            // ERROR_FILE_NOT_FOUND.
            if (home.empty()) {
                return std::string();
            }
            folder = home + "/.config";
        }
    } else {
        return std::string();
    }
    // Both roots use the same file name, so HOME=/home/u without XDG_CONFIG_HOME gives
    // /home/u/.config/lumora/registry.reg.
    return folder + "/lumora/registry.reg";
}

// A key path without a leading root name and without separators at either end, lower-cased.
std::wstring NormalisePath(const std::wstring& path)
{
    std::wstring lower = Lower(path);
    // A root name is stripped only as a whole component, and only the first match.
    // "HKLM\Software\X\" becomes "software\x", while "hklmx\a" keeps its first part.
    for (const wchar_t* root : {L"hkey_local_machine", L"hklm", L"hkey_current_user", L"hkcu", L"hkey_classes_root",
                                L"hkey_users", L"hkey_current_config"}) {
        const std::wstring name(root);
        if (lower.compare(0, name.size(), name) == 0 && (lower.size() == name.size() || lower[name.size()] == L'\\')) {
            lower.erase(0, name.size());
            break;
        }
    }
    const size_t first = lower.find_first_not_of(L'\\');
    // A path of only separators or only a root name becomes empty, which stands for the root
    // itself.
    if (first == std::wstring::npos) {
        return std::wstring();
    }
    const size_t last = lower.find_last_not_of(L'\\');
    return lower.substr(first, last - first + 1);
}

// A quoted text with \\ and \" escapes starting at text[i] (the opening quote); i ends behind the
// closing quote. False when it is not closed.
bool ReadQuoted(const std::wstring& text, size_t& i, std::wstring& out)
{
    if (i >= text.size() || text[i] != L'"') {
        return false;
    }
    for (++i; i < text.size(); ++i) {
        if (text[i] == L'"') {
            ++i;
            return true;
        }
        // A backslash takes the next character literally, whatever it is; a backslash in last
        // place is kept as it is.
        if (text[i] == L'\\' && i + 1 < text.size()) {
            ++i;
        }
        out.push_back(text[i]);
    }
    return false;
}

// One value line: "name"="text", "name"=dword:hex or @= for the default value. False for anything
// else (other value kinds are not read).
bool ParseValueLine(const std::wstring& line, std::wstring& name, RegistryValue& value)
{
    size_t i = 0;
    // LoadKey never passes an empty line. With @ the name stays empty, the same key a null or
    // empty value name looks up.
    if (line[0] == L'@') {
        i = 1;
    } else if (!ReadQuoted(line, i, name)) {
        return false;
    }
    if (i >= line.size() || line[i] != L'=') {
        return false;
    }
    ++i;
    if (i < line.size() && line[i] == L'"') {
        std::wstring text;
        if (!ReadQuoted(line, i, text)) {
            return false;
        }
        value.type = REG_SZ;
        value.data = Utf16Data(text);
        return true;
    }
    const std::wstring rest = Lower(line.substr(i));
    // Accepts 1 to 8 hex digits after "dword:", so the value always fits in 32 bits. For example,
    // dword:0000002a stores 42 as bytes 2a 00 00 00.
    if (rest.compare(0, 6, L"dword:") != 0 || rest.size() == 6 || rest.size() > 14 ||
        rest.find_first_not_of(L"0123456789abcdef", 6) != std::wstring::npos) {
        return false;
    }
    const std::uint32_t number = static_cast<std::uint32_t>(std::wcstoul(rest.c_str() + 6, nullptr, 16));
    value.type = REG_DWORD;
    value.data = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                  static_cast<BYTE>(number >> 24)};
    return true;
}

// Reads the root's file: whether the key exists (a section names it or a key below it) and the
// values of its own sections.
bool LoadKey(HKEY root, const std::wstring& path, ValueMap& values)
{
    const std::string file = RootFile(root);
    if (file.empty()) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    // The root itself exists whenever its file opens.
    bool exists = path.empty();
    bool inKey = false;
    std::string raw;
    bool firstLine = true;
    while (std::getline(in, raw)) {
        // A UTF-8 byte-order mark is skipped on the first line only.
        if (firstLine && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            raw.erase(0, 3);
        }
        firstLine = false;
        std::wstring line = DecodeUtf8(raw);
        // Strips the carriage return of CRLF files along with trailing blanks.
        while (!line.empty() && (line.back() == L'\r' || line.back() == L' ' || line.back() == L'\t')) {
            line.pop_back();
        }
        const size_t start = line.find_first_not_of(L" \t");
        if (start == std::wstring::npos) {
            continue;
        }
        line.erase(0, start);
        if (line[0] == L'[') {
            const size_t close = line.find(L']');
            // "[-key]" deletes a key in an import; here it names nothing.
            const bool named = close != std::wstring::npos && line.size() > 1 && line[1] != L'-';
            // Broken or "[-...]" sections become "\n", which no section line can produce, so the
            // values under them are ignored until the next section.
            const std::wstring section = named ? NormalisePath(line.substr(1, close - 1)) : std::wstring(L"\n");
            inKey = section == path;
            // A descendant section also proves the key exists: for "software\x", "[software\x\y]"
            // counts but "[software\xy]" does not.
            if (inKey || (section.size() > path.size() && section.compare(0, path.size(), path) == 0 &&
                          (path.empty() || section[path.size()] == L'\\'))) {
                exists = true;
            }
            continue;
        }
        std::wstring name;
        RegistryValue value;
        if (inKey && ParseValueLine(line, name, value)) {
            // Later lines overwrite earlier values of the same name, and repeated sections of the
            // key merge.
            values[Lower(name)] = value;
        }
    }
    return exists;
}

} // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, HKEY* result)
{
    if (result == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    *result = nullptr;
    HKEY root = key;
    std::wstring path;
    if (!IsRoot(key)) {
        // A non-root handle must be one returned here and not yet closed.
        const auto open = g_openKeys.find(reinterpret_cast<std::uintptr_t>(key));
        if (open == g_openKeys.end()) {
            return ERROR_INVALID_HANDLE;
        }
        root = open->second.root;
        path = open->second.path;
    }
    // A null or empty subkey opens a fresh handle on the same key.
    const std::wstring below = NormalisePath(subKey != nullptr ? std::wstring(subKey) : std::wstring());
    if (!below.empty()) {
        path = path.empty() ? below : path + L"\\" + below;
    }
    OpenKey opened;
    opened.root = root;
    opened.path = path;
    // A missing key, a missing file and an unreadable file all give ERROR_FILE_NOT_FOUND.
    if (!LoadKey(root, path, opened.values)) {
        return ERROR_FILE_NOT_FOUND;
    }
    // Every successful open gets its own handle and snapshot, even for the same key, and each one
    // needs its own RegCloseKey.
    const std::uintptr_t handle = g_nextHandle++;
    g_openKeys.emplace(handle, std::move(opened));
    *result = reinterpret_cast<HKEY>(handle);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    const auto open = g_openKeys.find(reinterpret_cast<std::uintptr_t>(key));
    if (open == g_openKeys.end()) {
        return ERROR_INVALID_HANDLE;
    }
    // A null value name looks up the default value written as @.
    const auto found = open->second.values.find(Lower(valueName != nullptr ? std::wstring(valueName) : std::wstring()));
    if (found == open->second.values.end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    const RegistryValue& value = found->second;
    if (type != nullptr) {
        *type = value.type;
    }
    const DWORD needed = static_cast<DWORD>(value.data.size());
    // With null data only the size is reported. A buffer that is too small gets the needed size
    // and ERROR_MORE_DATA; REG_SZ "ab", for example, needs 6.
    if (data != nullptr) {
        if (dataSize == nullptr) {
            return ERROR_INVALID_HANDLE;
        }
        if (*dataSize < needed) {
            *dataSize = needed;
            return ERROR_MORE_DATA;
        }
        std::copy(value.data.begin(), value.data.end(), data);
    }
    if (dataSize != nullptr) {
        *dataSize = needed;
    }
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    // Closing a root succeeds and does nothing; an unknown or already closed handle fails.
    if (IsRoot(key)) {
        return ERROR_SUCCESS;
    }
    return g_openKeys.erase(reinterpret_cast<std::uintptr_t>(key)) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

#include "engine/core/MessageManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <ctime>
#include <utility>

#include "engine/core/Error.h"
#include "engine/core/SystemError.h"
#include "engine/core/TextTools.h"

namespace LumoraEngine {

namespace {

const Color kWhite(1.0f, 1.0f, 1.0f);
const Color kGreen(0.0f, 1.0f, 0.0f);
const Color kGrey(0.5f, 0.5f, 0.5f);
const Color kRed(1.0f, 0.0f, 0.0f);
const Color kBlack(0.0f, 0.0f, 0.0f);

// ctime text of now without its closing line break.
std::wstring CTimeNow()
{
    const std::time_t now = std::time(nullptr);
    char buffer[64] = {};
    if (ctime_r(&now, buffer) == nullptr) {
        return std::wstring();
    }
    std::string text(buffer);
    if (!text.empty()) {
        text.pop_back();
    }
    return StringToWide(text);
}

LogDisk g_disk;

bool HasDisk() { return g_disk.executableFolder != nullptr && g_disk.isAbsolute != nullptr && g_disk.open != nullptr; }

// Room kept on the disk past the last message for the stop line and the closing lines.
constexpr u64 kStopRoom = 1024;

// An engine path as the system names it, for messages.
std::string NativeName(const std::wstring& path)
{
    std::string native = WideToString(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

std::wstring Tag(const Color& color) { return L"<FONT color=\"" + MessageManager::ColorToHtml(color) + L"\">"; }

// The HTML form of a text ("\n" as "<BR>") in the file's narrow encoding.
std::string ToFileText(const std::wstring& text)
{
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find(L'\n', start);
        const std::wstring piece = text.substr(start, nl == std::wstring::npos ? std::wstring::npos : nl - start);
        if (!piece.empty()) {
            out += WideToString(piece);
        }
        if (nl == std::wstring::npos) {
            break;
        }
        out += "<BR>";
        start = nl + 1;
    }
    return out;
}

std::wstring Footer(const std::wstring& title)
{
    return Tag(kWhite) + L"\n======== </FONT>" + Tag(kGreen) + MessageManager::EscapeHtml(title) + L" Log end: " +
           CTimeNow() + L"</FONT>" + Tag(kWhite) + L" ========\n</FONT></FONT></BODY></HTML>";
}

// Appends the bytes to the (unbuffered) file whole, or not at all: 0, or the errno of why the disk
// did not take them. Room for them and for the stop line after them is taken from the disk first
// (without growing the file), where the file system can promise it; so when the disk is full, the
// stop line still fits.
int PutWhole(std::FILE* file, const std::string& bytes)
{
    const long at = std::ftell(file);
    const off_t end = at > 0 ? static_cast<off_t>(at) : 0;
    const int fd = ::fileno(file);
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, end, static_cast<off_t>(bytes.size() + kStopRoom)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        return errno;
    }
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()) {
        return 0;
    }
    const int error = errno != 0 ? errno : ENOSPC;
    if (::ftruncate(fd, end) == 0) {
        std::fseek(file, 0, SEEK_END);
    }
    return error;
}

// Ends a file the disk takes no more of: after its last whole piece, the stop line and the closing
// lines; said on stderr too.
void StopFile(std::FILE* file, const std::wstring& title, const std::wstring& path, int error)
{
    const long at = std::ftell(file);
    const std::wstring reason = SystemErrorText(error);
    const std::string stop = ToFileText(Tag(kRed) + L"\nThe log stops here: the disk takes no more of it (" + reason +
                                        L").\n</FONT>" + Footer(title));
    if (std::fwrite(stop.data(), 1, stop.size(), file) != stop.size() && at >= 0 &&
        ::ftruncate(::fileno(file), static_cast<off_t>(at)) != 0) {
        // The file keeps what the disk took of the line.
    }
    std::fputs((WideToString(title) + ": the log '" + NativeName(path) + "' cannot be written (" +
                WideToString(reason) + "); the rest of this run's messages are not kept.\n")
                   .c_str(),
               stderr);
}

bool IsColor(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// printf formatting into 512 bytes (longer text is cut), as wide text.
__attribute__((format(printf, 1, 0))) std::wstring FormatWide(const char* format, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return CStringToWide(buffer);
}

} // namespace

MessageManager::MessageManager(const std::wstring& title, bool fileEnabled, bool reopenPerMessage,
                               const std::wstring& folder, const std::wstring& name)
    : m_title(title), m_fileEnabled(fileEnabled), m_reopenPerMessage(reopenPerMessage)
{
    m_path = name.empty() ? title : name;
    if (!m_fileEnabled) {
        return;
    }
    if (!folder.empty()) {
        m_path = folder + L"\\" + m_path + L".html";
    }
    if (!HasDisk()) {
        m_fileEnabled = false;
        return;
    }
    if (!g_disk.isAbsolute(m_path)) {
        m_path = g_disk.executableFolder() + L"\\" + m_path;
    }
    if (!OpenFile("wt")) {
        // The run goes on without its file; whatever lies at that path is an older run's.
        const std::wstring reason = SystemErrorText(errno);
        std::string line = WideToString(m_title) + ": the log '" + NativeName(m_path) + "' cannot be written";
        line += reason.empty() ? std::string() : " (" + WideToString(reason) + ")";
        if (std::FILE* old = g_disk.open(m_path, "rb")) {
            std::fclose(old);
            line += "; the log there is an earlier run's";
        }
        std::fputs((line + ".\n").c_str(), stderr);
        return;
    }
    const std::wstring title_html = EscapeHtml(m_title);
    // One piece: a header cut short would read as a log.
    WriteRaw(L"<HTML><HEAD><TITLE>" + title_html + L" Log</TITLE></HEAD><BODY bgcolor=\"" + ColorToHtml(kBlack) +
             L"\">" + ColorTag(kWhite) + ColorTag(kWhite) + L"======== </FONT>" + ColorTag(kGreen) + title_html +
             L" Log: " + CTimeNow() + L"</FONT>" + ColorTag(kWhite) + L" ========\n\n</FONT>");
    if (m_reopenPerMessage) {
        CloseFile();
    }
}

MessageManager::~MessageManager()
{
    if (m_fileEnabled) {
        if (m_reopenPerMessage) {
            OpenFile("at");
        }
        WriteRaw(Footer(m_title));
        CloseFile();
    }
    m_messages.clear();
}

bool MessageManager::OpenFile(const char* mode)
{
    CloseFile();
    m_file = g_disk.open(m_path, mode);
    if (m_file == nullptr) {
        return false;
    }
    // Unbuffered: a piece goes to the disk in one write, and what the disk did not take is known at once.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    std::fseek(m_file, 0, SEEK_END);
    return true;
}

void MessageManager::CloseFile()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

std::wstring MessageManager::ColorTag(const Color& color) const { return Tag(color); }

void MessageManager::Write(i32 level, const std::wstring& text)
{
    if (m_fileEnabled) {
        const Color& color = level == LevelSuccess ? kGreen
                             : level == LevelWarning ? kGrey
                             : level >= LevelError  ? kRed
                                                    : kWhite;
        if (m_reopenPerMessage) {
            OpenFile("at");
        }
        // Every message reaches the disk at once, so the lines before a crash are kept.
        const std::wstring body = EscapeHtml(text) + L"\n";
        WriteRaw(IsColor(color, kWhite) ? body : ColorTag(color) + body + L"</FONT>");
        if (m_reopenPerMessage) {
            CloseFile();
        }
    }
    m_messages.push_back(LogMessage{level, text});
}

void MessageManager::Log(const std::wstring& text) { Write(LevelMessage, text); }

void MessageManager::LogSuccess(const std::wstring& text) { Write(LevelSuccess, text); }

void MessageManager::LogWarning(const std::wstring& text) { Write(LevelWarning, L"\n" + text + L"!"); }

void MessageManager::LogError(const std::wstring& text) { Write(LevelError, L"\n" + text + L"!"); }

namespace {

thread_local FatalContext* g_fatalContext = nullptr;

} // namespace

FatalContext::FatalContext(std::wstring prefix, std::wstring mark)
    : m_prefix(std::move(prefix)), m_mark(std::move(mark)), m_outer(g_fatalContext)
{
    g_fatalContext = this;
}

FatalContext::~FatalContext() { g_fatalContext = m_outer; }

std::wstring FatalContext::Apply(const std::wstring& text)
{
    const FatalContext* context = g_fatalContext;
    if (context == nullptr || (!context->m_mark.empty() && text.find(context->m_mark) != std::wstring::npos)) {
        return text;
    }
    return context->m_prefix + text;
}

void MessageManager::LogFatal(const std::wstring& message)
{
    const std::wstring text = FatalContext::Apply(message);
    std::FILE* file = nullptr;
    if (HasDisk()) {
        file = g_disk.open(g_disk.executableFolder() + L"\\FatalErrorLog.txt", "at");
    }
    if (file != nullptr) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::wstring line = std::to_wstring(local.tm_mday) + L"." + std::to_wstring(local.tm_mon + 1) + L"." +
                            std::to_wstring(local.tm_year + 1900) + L" " + std::to_wstring(local.tm_hour) + L":" +
                            std::to_wstring(local.tm_min) + L":" + std::to_wstring(local.tm_sec) + L": ";
        std::wstring copy = text;
        for (wchar_t& c : copy) {
            if (c == L'\n') {
                c = L' ';
            }
        }
        line += copy + L"\n";
        const std::string narrow = WideToString(line);
        std::fwrite(narrow.data(), 1, narrow.size(), file);
        std::fclose(file);
    }
    Write(LevelFatal, L"PROGRAM ABORTING: " + text + L"\n");
    throw FatalError(text);
}

void MessageManager::SetDisk(const LogDisk& disk) { g_disk = disk; }

void MessageManager::LogTime() { Write(LevelMessage, CTimeNow()); }

void MessageManager::ClearMessages() { m_messages.clear(); }

void MessageManager::WriteRaw(const std::wstring& text)
{
    if (m_file == nullptr) {
        return;
    }
    if (const int error = PutWhole(m_file, ToFileText(text))) {
        // Nothing more goes to the file; the messages still go to the list.
        StopFile(m_file, m_title, m_path, error);
        CloseFile();
        m_fileEnabled = false;
    }
}

std::wstring MessageManager::ColorToHtml(const Color& color)
{
    auto channel = [](f32 v) {
        int n = static_cast<int>(v * 255.0f);
        if (n < 0) {
            n = 0;
        } else if (n > 255) {
            n = 255;
        }
        return n;
    };
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"#%02X%02X%02X", channel(color.r), channel(color.g), channel(color.b));
    return buffer;
}

std::wstring MessageManager::EscapeHtml(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        default: out.push_back(c); break;
        }
    }
    return out;
}

void MessageManager::LogSuccessFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = FormatWide(format, args);
    va_end(args);
    if (MessageManager* log = Instance()) {
        log->LogSuccess(text);
    }
}

void MessageManager::LogFatalFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = FormatWide(format, args);
    va_end(args);
    if (MessageManager* log = Instance()) {
        log->LogFatal(text);
    }
    throw FatalError(FatalContext::Apply(text));
}

void LogText(const std::wstring& text)
{
    if (MessageManager* log = MessageManager::Instance()) {
        log->Log(text);
    }
}

void LogWarningText(const std::wstring& text)
{
    if (MessageManager* log = MessageManager::Instance()) {
        log->LogWarning(text);
    }
}

void LogErrorText(const std::wstring& text)
{
    if (MessageManager* log = MessageManager::Instance()) {
        log->LogError(text);
    }
}

void LogFatalText(const std::wstring& text)
{
    if (MessageManager* log = MessageManager::Instance()) {
        log->LogFatal(text);
    }
    throw FatalError(FatalContext::Apply(text));
}

} // namespace LumoraEngine

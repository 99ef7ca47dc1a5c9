#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

// One logged message as passed to Write (prefixes and suffixes of the level included).
struct LogMessage {
    i32 level = 0;
    std::wstring text;
};

// How the log reaches the disk. The file layer provides it (InstallLogDisk in engine/files/NativePath.h);
// until it is installed a log writes no file and keeps only its messages.
struct LogDisk {
    // Folder of the running executable: home of relative log paths and of "FatalErrorLog.txt".
    std::wstring (*executableFolder)() = nullptr;
    bool (*isAbsolute)(const std::wstring& path) = nullptr;
    // Opens an engine path ("\" separators) with a C runtime mode; null when it cannot.
    std::FILE* (*open)(const std::wstring& path, const char* mode) = nullptr;
};

// The engine's log: an HTML file coloured by level, and the messages of the current frame.
// Levels: 0 message, 1 success, 2 warning, 3 error, 4 fatal.
class MessageManager : public GlobalPointerHolder<MessageManager> {
public:
    enum Level : i32 { LevelMessage = 0, LevelSuccess = 1, LevelWarning = 2, LevelError = 3, LevelFatal = 4 };

    MessageManager(const std::wstring& title, bool fileEnabled, bool reopenPerMessage, const std::wstring& folder,
                   const std::wstring& name);
    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;
    virtual ~MessageManager();

    void Write(i32 level, const std::wstring& text);
    void Log(const std::wstring& text);
    void LogSuccess(const std::wstring& text);
    void LogWarning(const std::wstring& text);
    void LogError(const std::wstring& text);
    // Appends to "FatalErrorLog.txt" beside the executable, logs, and throws FatalError.
    [[noreturn]] void LogFatal(const std::wstring& text);
    void LogTime();

    void ClearMessages();
    u32 GetMessageCount() const { return static_cast<u32>(m_messages.size()); }
    const LogMessage& GetMessage(u32 index) const { return m_messages.at(index); }

    // Writes text to the file with every "\n" turned into "<BR>"; markup passes unchanged.
    void WriteRaw(const std::wstring& text);
    static std::wstring ColorToHtml(const Color& color);

    static void LogSuccessFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    [[noreturn]] static void LogFatalFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    const std::wstring& GetPath() const { return m_path; }

    // Installs the disk side for every log made after it.
    static void SetDisk(const LogDisk& disk);

    // Escapes the characters that would break the HTML ("&", "<", ">").
    static std::wstring EscapeHtml(const std::wstring& text);

private:
    bool OpenFile(const char* mode);
    void CloseFile();
    std::wstring ColorTag(const Color& color) const;

    std::wstring m_title;
    bool m_fileEnabled = false;
    bool m_reopenPerMessage = false;
    std::wstring m_path;
    std::FILE* m_file = nullptr;
    std::vector<LogMessage> m_messages;
};

// While one lives, fatal messages (LogFatal, LogFatalText, LogFatalFormat) read prefix + message,
// unless the message already contains the mark: a load names the file it was reading whatever
// ends it, also from the layers below that never saw the file. The innermost one counts.
class FatalContext {
public:
    FatalContext(std::wstring prefix, std::wstring mark);
    ~FatalContext();
    FatalContext(const FatalContext&) = delete;
    FatalContext& operator=(const FatalContext&) = delete;

    // The message as the innermost context has it (unchanged without one).
    static std::wstring Apply(const std::wstring& text);

private:
    std::wstring m_prefix;
    std::wstring m_mark;
    FatalContext* m_outer = nullptr;
};

// Logging through the installed log; nothing happens when none is installed (tools, some tests).
void LogText(const std::wstring& text);
void LogWarningText(const std::wstring& text);
void LogErrorText(const std::wstring& text);
// LogFatal through the installed log; without one it only throws FatalError.
[[noreturn]] void LogFatalText(const std::wstring& text);

} // namespace LumoraEngine

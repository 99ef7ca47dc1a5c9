#pragma once

#include <string>

namespace LumoraEngine {

// The engine's exception family: each carries one wide message.
class Error {
public:
    Error();
    explicit Error(std::wstring message);
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;

    const std::wstring& GetMessage() const { return m_message; }

private:
    std::wstring m_message;
};

// Missing files, failed opens and bad formats.
class FileError : public Error {
public:
    using Error::Error;
};

// Thrown only by MessageManager::LogFatal.
class FatalError : public Error {
public:
    using Error::Error;
};

} // namespace LumoraEngine

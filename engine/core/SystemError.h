#pragma once

#include <string>

#include "engine/core/Error.h"

namespace LumoraEngine {

// A FileError of a system call that failed: the message ends with the system's words for the error
// in parentheses, and the errno stays with it for a caller that tells the player why. Caught as a
// FileError by everyone else.
class SystemFileError : public FileError {
public:
    // message + " (" + SystemErrorText(systemError) + ")"; a systemError of 0 adds nothing.
    SystemFileError(const std::wstring& message, int systemError);

    int GetSystemError() const { return m_systemError; }

private:
    int m_systemError = 0;
};

// The system's words for an error number ("No space left on device"); empty for 0.
std::wstring SystemErrorText(int systemError);
// Inside a handler: the errno the exception being handled keeps when it is a SystemFileError, else
// 0 (also outside any handler).
int CurrentSystemError();

} // namespace LumoraEngine

/*
 * Builds file errors that keep the errno of a failed system call, and turns an errno into the C
 * library's words for it. CurrentSystemError rethrows the exception being handled to get that
 * errno back, and SaveReport::FailedByCurrentError passes it through SystemErrorText.
 */
#include "engine/core/SystemError.h"

#include <cstring>
#include <exception>

#include "engine/core/TextTools.h"

namespace LumoraEngine {

namespace {

std::wstring WithReason(const std::wstring& message, int systemError)
{
    const std::wstring reason = SystemErrorText(systemError);
    return reason.empty() ? message : message + L" (" + reason + L")";
}

} // namespace

SystemFileError::SystemFileError(const std::wstring& message, int systemError)
    : FileError(WithReason(message, systemError)), m_systemError(systemError)
{
}

std::wstring SystemErrorText(int systemError)
{
    if (systemError == 0) {
        return std::wstring();
    }
    char buffer[256] = {};
    // The GNU form answers its own text or the buffer; the process's messages are the C locale's.
    const char* text = strerror_r(systemError, buffer, sizeof buffer);
    return StringToWide(text != nullptr ? text : "Unknown error " + std::to_string(systemError));
}

int CurrentSystemError()
{
    if (std::current_exception() == nullptr) {
        return 0;
    }
    try {
        // Rethrowing the current exception is how its type is tested here; any type other than
        // SystemFileError gives 0.
        throw;
    } catch (const SystemFileError& error) {
        return error.GetSystemError();
    } catch (...) {
        return 0;
    }
}

} // namespace LumoraEngine

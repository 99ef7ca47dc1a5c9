/*
 * Reads the whole shortcut as wide text through the file manager. It then scans the text line by
 * line for the first line whose key before '=' is URL, ignoring case and surrounding spaces. The
 * trimmed value after '=' is handed to the shell.
 */
#include "game/app/UrlShortcut.h"

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileTextual.h"

using namespace LumoraEngine;

namespace TheGame {

bool OpenUrlShortcut(const std::wstring& path)
{
    FileManager* files = FileManager::Instance();
    if (files == nullptr) {
        return false;
    }
    std::wstring text;
    try {
        // Open or read failures thrown as Error end here with a log and false; other exceptions
        // pass on to the caller.
        std::unique_ptr<FileTextual> file = files->OpenText(path, false, 0);
        file->ReadAllW(text);
    } catch (const Error& error) {
        LogErrorText(L"Cannot read the shortcut '" + path + L"': " + error.GetMessage());
        return false;
    }
    size_t start = 0;
    while (start < text.size()) {
        // Lines split at either CR or LF; a CRLF pair leaves an empty line between, which has no
        // '=' and is skipped.
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos) {
            end = text.size();
        }
        const std::wstring line = text.substr(start, end - start);
        const size_t equals = line.find(L'=');
        if (equals != std::wstring::npos && ToUpperCopyW(TrimCopyW(line.substr(0, equals))) == L"URL") {
            const std::wstring address = TrimCopyW(line.substr(equals + 1));
            // An empty URL= value does not stop the scan, so a later URL line can still supply the
            // address.
            if (!address.empty()) {
                files->ShellOpen(address);
                return true;
            }
        }
        start = end + 1;
    }
    LogErrorText(L"The shortcut '" + path + L"' holds no address");
    return false;
}

} // namespace TheGame

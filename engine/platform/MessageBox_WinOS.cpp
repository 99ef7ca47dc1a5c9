/*
 * Maps the engine's icon and button codes to a MessageBoxW style, and maps the system's reply back
 * to an answer from 0 to 2. When the box cannot be shown, the text goes to stderr instead.
 */
#include "engine/platform/MessageBox.h"

#include <cstdio>

#include "compat/win32/win32.h"
#include "engine/core/TextTools.h"

namespace LumoraEngine {

u32 MessageBoxStyle(int icon, int buttons)
{
    const UINT set = buttons == 1 ? MB_OKCANCEL : buttons == 2 ? MB_YESNO : buttons == 3 ? MB_YESNOCANCEL : MB_OK;
    const UINT sign = icon == 0 ? MB_ICONINFORMATION : icon == 1 ? MB_ICONERROR : icon == 2 ? MB_ICONQUESTION : 0;
    return set | sign;
}

int MessageBoxAnswer(int buttons, int reply)
{
    // IDOK, IDYES and a 0 reply all give 0. IDCANCEL gives 1 under set 1 and 2 under set 3.
    switch (reply) {
    case IDNO: return 1;
    case IDCANCEL: return buttons == 3 ? 2 : 1;
    default: return 0;
    }
}

int ShowMessageBox(const std::wstring& text, const std::wstring& caption, int icon, int buttons)
{
    const int reply = MessageBoxW(nullptr, text.c_str(), caption.c_str(), MessageBoxStyle(icon, buttons));
    // MessageBoxW returns 0 when it could not show the box.
    if (reply == 0) {
        std::fprintf(stderr, "%s: %s\n", WideToString(caption).c_str(), WideToString(text).c_str());
        std::fflush(stderr);
    }
    return MessageBoxAnswer(buttons, reply);
}

} // namespace LumoraEngine

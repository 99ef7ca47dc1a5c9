#pragma once

#include <string>

#include "engine/core/Types.h"

namespace LumoraEngine {

// Modal message box with no owner window. icon: 0 information, 1 error, 2 question, other none.
// buttons: 0 OK, 1 OK/Cancel, 2 Yes/No, 3 Yes/No/Cancel, other OK. Answer: 0 for OK/Yes,
// 1 for Cancel (set 1) or No (sets 2, 3), 2 for Cancel (set 3). Without a display the message goes
// to stderr and the answer is 0.
int ShowMessageBox(const std::wstring& text, const std::wstring& caption, int icon, int buttons);

// The system box's style for an icon and a button set, and the answer for the system's reply (0 when
// the box could not be shown).
u32 MessageBoxStyle(int icon, int buttons);
int MessageBoxAnswer(int buttons, int reply);

} // namespace LumoraEngine

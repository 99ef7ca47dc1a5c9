#pragma once

#include <vector>

namespace LumoraEngine {

// One button of the message box: its label and the answer ShowMessageBox gives for it.
struct MessageBoxButton {
    const char* label;
    int answer;
    bool returnKey; // default for the Return key
    bool escapeKey; // default for the Escape key
};

// The buttons of a button set (0 OK, 1 OK/Cancel, 2 Yes/No, 3 Yes/No/Cancel, other OK), left to right.
std::vector<MessageBoxButton> MessageBoxButtons(int buttons);

// The answer when the box is closed without a button: Cancel where the set has one, else 0.
int MessageBoxClosedAnswer(int buttons);

} // namespace LumoraEngine

#include "engine/platform/KeyNameTable.h"

namespace LumoraEngine {

const KeyNameEntry KeyNameTable[KeyNameCount] = {
    // Mouse buttons ("MOUSE9" to "MOUSE11" exist as names; the mouse delivers eight buttons).
    {"MOUSE1", 0}, {"MOUSE2", 1}, {"MOUSE3", 2}, {"MOUSE4", 3}, {"MOUSE5", 4}, {"MOUSE6", 5}, {"MOUSE7", 6},
    {"MOUSE8", 7}, {"MOUSE9", 8}, {"MOUSE10", 9}, {"MOUSE11", 10},
    // Locks.
    {"CAPS_LOCK", 58}, {"NUM_LOCK", 69}, {"SCROLL_LOCK", 70},
    // Digits.
    {"0", 11}, {"1", 2}, {"2", 3}, {"3", 4}, {"4", 5}, {"5", 6}, {"6", 7}, {"7", 8}, {"8", 9}, {"9", 10},
    // Letters.
    {"A", 30}, {"B", 48}, {"C", 46}, {"D", 32}, {"E", 18}, {"F", 33}, {"G", 34}, {"H", 35}, {"I", 23},
    {"J", 36}, {"K", 37}, {"L", 38}, {"M", 50}, {"N", 49}, {"O", 24}, {"P", 25}, {"Q", 16}, {"R", 19},
    {"S", 31}, {"T", 20}, {"U", 22}, {"V", 47}, {"W", 17}, {"X", 45}, {"Y", 21}, {"Z", 44},
    // Editing and modifiers ("RALT" is the right menu key).
    {"BACKSPACE", 14}, {"TAB", 15}, {"SPACE", 57}, {"ENTER", 28}, {"ESCAPE", 1}, {"RSHIFT", 54},
    {"LSHIFT", 42}, {"RCTRL", 157}, {"LCTRL", 29}, {"RALT", 184}, {"LALT", 56},
    // Navigation ("PRINTSCRN" is the system-request code).
    {"PAGEUP", 201}, {"PAGEDOWN", 209}, {"END", 207}, {"HOME", 199}, {"PRINTSCRN", 183}, {"INSERT", 210},
    {"DELETE", 211}, {"PAUSE", 197}, {"LEFTARROW", 203}, {"UPARROW", 200}, {"RIGHTARROW", 205},
    {"DOWNARROW", 208},
    // Numeric pad ("NUMPAD_DELETE" is the decimal key).
    {"NUMPAD_0", 82}, {"NUMPAD_1", 79}, {"NUMPAD_2", 80}, {"NUMPAD_3", 81}, {"NUMPAD_4", 75},
    {"NUMPAD_5", 76}, {"NUMPAD_6", 77}, {"NUMPAD_7", 71}, {"NUMPAD_8", 72}, {"NUMPAD_9", 73},
    {"NUMPAD_MULTIPLY", 55}, {"NUMPAD_PLUS", 78}, {"NUMPAD_MINUS", 74}, {"NUMPAD_DELETE", 83},
    {"NUMPAD_DIVIDE", 181},
    // Function keys.
    {"F1", 59}, {"F2", 60}, {"F3", 61}, {"F4", 62}, {"F5", 63}, {"F6", 64}, {"F7", 65}, {"F8", 66},
    {"F9", 67}, {"F10", 68}, {"F11", 87}, {"F12", 88},
    // Punctuation ("~" is the grave-accent key).
    {"~", 41}, {";", 39}, {"=", 13}, {",", 51}, {"-", 12}, {".", 52}, {"/", 53}, {"[", 26}, {"\\", 43},
    {"]", 27}, {"'", 40},
};

} // namespace LumoraEngine

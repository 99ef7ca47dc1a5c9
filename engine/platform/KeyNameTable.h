#pragma once

#include <cstddef>

#include "engine/core/Types.h"

namespace LumoraEngine {

// One key name: an upper-case name and its code. For the mouse names the code is the button index; for
// every other name the DirectInput keyboard scan code (the DIK_ value, an index into the 256-byte
// keyboard state).
struct KeyNameEntry {
    const char* name;
    i32 code;
};

// The key names, the vocabulary of key bindings in settings, scripts and game code, in table order:
// the eleven mouse names first, then the keyboard.
constexpr std::size_t KeyNameCount = 111;
constexpr std::size_t MouseNameCount = 11;
extern const KeyNameEntry KeyNameTable[KeyNameCount];

} // namespace LumoraEngine

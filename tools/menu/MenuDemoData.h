#pragma once

// The demo tree's menus: copies the committed text data (scenes, scripts, lists, texts, levels, quest
// files) from demo/data under the base folder's "data", then writes what cannot be committed: the
// fonts "button", "credits_title", "credits_line" and "menu" (listed in "data/fonts/fonts.xml" with
// "demo" and "console", which FontBaker::WriteDemoFonts bakes), the PNG panels of the menu and the credits, the cursors "default" and
// "click", the three-frame button texture pack "data/ui/buttons.tpf" (normal, hovered, pressed), the
// profile windows' panel and edit field, and the GUI sounds' tones. Throws std::runtime_error or LumoraEngine::Error.

#include <filesystem>

#include "engine/core/MathTypes.h"

namespace LumoraTools {

// The committed text tree, demo/data of the sources.
std::filesystem::path MenuDemoTextFolder();

// Colours a test can look for: the menu's panel, the profile windows' panel inside its border, the
// credits' backdrop, the default cursor's arrow and the buttons' frames (normal, hovered, pressed).
extern const LumoraEngine::Color kMenuBackColor;
extern const LumoraEngine::Color kDialogBackColor;
extern const LumoraEngine::Color kCreditsBackColor;
extern const LumoraEngine::Color kCursorColor;
// The hand cursors' fill ("hand", "finger").
extern const LumoraEngine::Color kHandColor;
extern const LumoraEngine::Color kMenuButtonColors[3];
// The options windows: the sliders' thumb and track, and the check boxes' mark.
extern const LumoraEngine::Color kSliderThumbColor;
extern const LumoraEngine::Color kSliderTrackColor;
extern const LumoraEngine::Color kCheckMarkColor;
// The buttons as the menu scene places them (GUI units, y up): lower-left corners and size.
inline constexpr float kCreditsButton[2] = {563.0f, 330.0f};
inline constexpr float kQuitButton[2] = {926.0f, 20.0f};
inline constexpr float kMenuButtonSize[2] = {240.0f, 56.0f};
// The welcome window's OK button, whose window has its lower-left corner at kWelcomeWindow.
inline constexpr float kWelcomeWindow[2] = {383.0f, 234.0f};
inline constexpr float kWelcomeOkButton[2] = {180.0f, 24.0f};

void WriteMenuDemoData(const std::filesystem::path& base);

} // namespace LumoraTools

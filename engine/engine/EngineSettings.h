#pragma once

#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

// The engine's start-up record, filled by the application before it builds the engine.
struct EngineSettings {
    // Log title and GetTitle; the engine replaces an empty name by "Lumora Engine" (version 74).
    std::wstring gameName;
    // Hundreds = major number, remainder = minor number.
    i32 version = 0;
    // Folder of relative paths; empty = the executable's folder.
    std::wstring baseFolder;
    // The engine's destructor writes the settings file.
    bool saveSettingsAtExit = false;
    // Base name of the settings file.
    std::wstring settingsFileName;
    bool logEnabled = false;
    // Open and close the log file around every message.
    bool logReopenPerMessage = false;
    std::wstring logFolder;
    // Base name of the log file; empty = the game name.
    std::wstring logName;
    std::wstring userFolder;
    std::wstring settingsFolder;
    bool mountPacks = true;
    // When not 0 the game window is created as a child of this window.
    i32 parentWindow = 0;
    // Resource number of the window icon; 0 = the system's application icon.
    i32 iconResource = 0;
    bool reservedFlag = false;
    // Width "x" height "x" bits; the engine takes the window size from it.
    std::string displayMode = "800x600x32";
    // After the settings file is read, "v_fullscreen" goes back to its default.
    bool resetFullScreenAfterLoading = false;
    // Default of "v_fullscreen".
    bool fullScreenDefault = false;
    // Passed through to the render system.
    bool secondRenderFlag = false;
    bool firstRenderFlag = false;
    // A windowed window is centred in the work area.
    bool centreWindow = false;
    // Top-left corner of a windowed window that is not centred.
    Point windowPosition;
    // Registered message that brings the running game's window back.
    i32 restoreMessage = 0;
    i32 reservedNumber = 0;
};

} // namespace LumoraEngine

#pragma once

// What the benchmarks that run the whole engine share: its settings over a scratch folder, and the
// built game's fonts copied into the data tree there.

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/engine/EngineSettings.h"

namespace BenchEngine {

// The user, settings and log folders in root/user, the data tree in root/base.
inline LumoraEngine::EngineSettings Settings(const std::wstring& game, const std::filesystem::path& root,
                                             const char* displayMode, bool fullScreen, bool log)
{
    LumoraEngine::EngineSettings settings;
    settings.gameName = game;
    settings.settingsFolder = (root / "user").wstring();
    settings.userFolder = settings.settingsFolder;
    settings.logFolder = settings.settingsFolder;
    settings.baseFolder = (root / "base").wstring();
    settings.displayMode = displayMode;
    settings.fullScreenDefault = fullScreen;
    settings.logEnabled = log;
    return settings;
}

// The fonts the build baked for the demo tree (LM_BINARY_DIR/game/data/fonts), into base/data/fonts.
inline void CopyFonts(const std::filesystem::path& base)
{
    std::error_code ignored;
    std::filesystem::copy(std::filesystem::path(LM_BINARY_DIR) / "game" / "data" / "fonts", base / "data" / "fonts",
                          std::filesystem::copy_options::recursive, ignored);
}

} // namespace BenchEngine

#pragma once

// What the benchmarks that run the whole engine share: the benchmark library's start on drivers that
// show and play nothing, a report that keeps each case's times, the engine's settings over a scratch
// folder, and the built game's fonts copied into the data tree there.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/engine/EngineSettings.h"

namespace BenchEngine {

// False when the command line holds arguments the benchmark library does not know (it says which).
inline bool Start(int& argc, char** argv)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    benchmark::Initialize(&argc, argv);
    return !benchmark::ReportUnrecognizedArguments(argc, argv);
}

// The console report, keeping each case's times by name and argument ("LabelMarkup/4096"): those of
// the named aggregate of its repetitions ("min", "median"), or its only times without repetitions.
class AggregateReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double wall = 0;
        double cpu = 0;
    };

    explicit AggregateReporter(std::string aggregate) : m_aggregate(std::move(aggregate)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if ((run.run_type == Run::RT_Aggregate && run.aggregate_name == m_aggregate) ||
                (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
                times[run.run_name.function_name + "/" + run.run_name.args] =
                    Times{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            }
        }
    }

    std::map<std::string, Times> times;

private:
    std::string m_aggregate;
};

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

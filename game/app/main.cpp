#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Engine.h"
#include "engine/files/NativePath.h"

namespace {

const wchar_t* const kCompany = L"Lumora";
const wchar_t* const kTitle = L"Lumora";
const int kVersion = 1;

// Frames run before the host quits on its own, until the window delivers "exit".
const int kFrameLimit = 3;

// Application-data folder: $XDG_DATA_HOME, else ~/.local/share.
std::wstring AppDataFolder()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return LumoraEngine::StringToWide(data);
    }
    const char* home = std::getenv("HOME");
    return LumoraEngine::StringToWide(std::string(home != nullptr ? home : "") + "/.local/share");
}

int Run()
{
    const std::wstring userFolder = AppDataFolder() + L"\\" + kCompany + L"\\" + kTitle;
    std::error_code ignored;
    std::filesystem::create_directories(LumoraEngine::ToNativePath(userFolder), ignored);

    LumoraEngine::EngineSettings settings;
    settings.gameName = kTitle;
    settings.version = kVersion;
    settings.saveSettingsAtExit = true;
    settings.settingsFileName = kTitle;
    settings.logEnabled = true;
    settings.logName = kTitle;
    settings.logFolder = userFolder;
    settings.settingsFolder = userFolder;
    settings.userFolder = userFolder;
    settings.iconResource = 101;
    settings.displayMode = "1366x768x32";
    settings.fullScreenDefault = true;
    settings.centreWindow = true;

    auto engine = std::make_unique<LumoraEngine::Engine>(settings);
    for (int frame = 1; !engine->IsQuitting(); ++frame) {
        engine->Update();
        engine->UpdateSystems();
        engine->Render();
        if (frame >= kFrameLimit) {
            engine->Quit();
        }
        engine->EndFrame();
    }
    return 0;
}

} // namespace

int main()
{
    std::setlocale(LC_ALL, "C");
    std::setlocale(LC_CTYPE, "C.UTF-8");
    try {
        return Run();
    } catch (const LumoraEngine::Error& e) {
        std::fprintf(stderr, "Fatal Error: %s\n", LumoraEngine::WideToString(e.GetMessage()).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Fatal Error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Fatal Error: Unhandled exception!\n");
    }
    return 1;
}

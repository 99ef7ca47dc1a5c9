// The demo host: builds the engine on the data tree beside the program and shows the demo scene
// until "exit" is pending (window close, or the settings file).
//
// "d_demo_frames" (console variable, not saved; 0 = no limit) ends the run after that many frames.
// Tests put it into the settings file to run the host headless.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "demo/DemoGUI.h"
#include "demo/DemoMedia.h"
#include "demo/DemoScene.h"
#include "demo/DemoSprite.h"
#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileSystem.h"
#include "engine/files/NativePath.h"

namespace {

const wchar_t* const kCompany = L"Lumora";
const wchar_t* const kTitle = L"Lumora";
const int kVersion = 1;

int Run()
{
    // The user folder: application data + company + title.
    const std::wstring userFolder = LumoraEngine::GetAppDataFolder() + L"\\" + kCompany + L"\\" + kTitle;
    std::error_code ignored;
    std::filesystem::create_directories(LumoraEngine::ToNativePath(userFolder), ignored);

    LumoraEngine::EngineSettings settings;
    settings.gameName = kTitle;
    settings.version = kVersion;
    // Base folder left empty: the program's folder, where the build puts the demo data tree.
    settings.saveSettingsAtExit = true;
    settings.settingsFileName = kTitle;
    settings.logEnabled = true;
    settings.logName = kTitle;
    settings.logFolder = userFolder;
    settings.settingsFolder = userFolder;
    settings.userFolder = userFolder;
    settings.iconResource = 101;
    // A window on the desktop rather than the game's full screen.
    settings.displayMode = "1024x768x32";
    settings.fullScreenDefault = false;
    settings.centreWindow = true;

    auto engine = std::make_unique<LumoraEngine::Engine>(settings);
    LumoraEngine::i32* frameLimit = nullptr;
    LumoraEngine::Config::Instance()->RegisterNumber("d_demo_frames", LumoraEngine::VariableInt, false, false,
                                                     &frameLimit, "0", false);
    {
        Demo::DemoScene scene;
        Demo::DemoGUI gui;
        Demo::DemoSprite sprite;
        Demo::DemoMedia media;
        Demo::CreateDemoConsole(*engine);
        for (int frame = 1; !engine->IsQuitting(); ++frame) {
            Demo::RunFrame(*engine, scene, *frameLimit > 0 && frame >= *frameLimit, &media);
        }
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

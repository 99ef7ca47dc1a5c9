#pragma once

#include <memory>
#include <string>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/Types.h"

#include "engine/engine/EngineSettings.h"

namespace LumoraEngine {

class Console;

// The one object through which a game starts and drives the engine. The constructor creates every
// engine manager in a fixed order and installs each in its singleton holder; the destructor takes them
// down in the reverse order and leaves the holders as it found them (empty in the program), so a second
// engine in the same process starts afresh. Call the four frame phases once per frame,
// in order, with the application's own work between Update and UpdateSystems and between
// UpdateSystems and Render.
class Engine {
public:
    explicit Engine(const EngineSettings& settings);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    virtual ~Engine();

    void Update();
    void UpdateSystems();
    void Render();
    void EndFrame();

    // Sets the "exit" command pending.
    void Quit();
    // True while "exit" is pending.
    bool IsQuitting() const;

    // Creates the developer console, installs it in its holder and returns it; the application calls
    // it after start-up. The material is a data-tree name: its ".srf" file when there is one, else
    // the texture of that name blended by its alpha.
    Console* CreateConsole(const std::wstring& title, const std::string& material, const std::string& fontName,
                           wchar_t prompt, wchar_t probe, const std::string& keyName, f32 alpha, f32 size, f32 speed);

    // Game name + " v" + major + "." + minor with at least two digits.
    std::wstring GetTitle() const;
    const std::wstring& GetName() const { return m_settings->gameName; }
    i32 GetVersion() const { return m_settings->version; }

private:
    std::unique_ptr<EngineSettings> m_settings;
    // Every manager this engine installed, the console included.
    SingletonScope m_services;
};

} // namespace LumoraEngine

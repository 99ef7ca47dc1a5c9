#pragma once

#include <memory>
#include <string>

#include "engine/engine/EngineSettings.h"

namespace LumoraEngine {

// The one object through which a game starts and drives the engine. The constructor creates every
// engine manager in a fixed order and installs each in its singleton holder; the managers outlive the
// engine and are deleted by their holders at program exit. Call the four frame phases once per frame,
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

    // Still to come with the developer console: CreateConsole(title, material description, font name, prompt character, probe
    // character, key name, alpha, size, speed) creates the developer console, installs it in its holder
    // and returns it; the application calls it after start-up.

    // Game name + " v" + major + "." + minor with at least two digits.
    std::wstring GetTitle() const;
    const std::wstring& GetName() const { return m_settings->gameName; }
    i32 GetVersion() const { return m_settings->version; }

private:
    std::unique_ptr<EngineSettings> m_settings;
};

} // namespace LumoraEngine

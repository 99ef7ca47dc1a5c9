#include "engine/engine/Engine.h"

#include "engine/engine/Console.h"

#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/TimerManager.h"
#include "engine/core/ValueText.h"
#include "engine/files/FileManager.h"
#include "engine/files/NativePath.h"
#include "engine/gui/GUIManager.h"
#include "engine/platform/Controls_DI8.h"
#include "engine/platform/SoundSystem_BASS.h"
#include "engine/platform/Window_WinOS.h"
#include "engine/render/CameraManager.h"
#include "engine/render/LightManager.h"
#include "engine/render/ModelManager.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/RenderFiles.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/SpriteGroupManager.h"
#include "engine/render/TextureInfoBox.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"

namespace LumoraEngine {

// Each manager's constructor finds the managers created before it through their holders, so the order
// is binding: the log before everything, the configuration before the window and the render system,
// the window before the render system and the input devices, the render system before the managers
// that create device resources.
//
// Every manager is installed through the engine's own scope, which takes them down again in reverse order
// when the engine goes (or when its construction fails half-way). The holders the engine fills are its
// own from the start: the optional ones (texture table, sound, console) begin empty, whatever an earlier
// user of the process left in them.
Engine::Engine(const EngineSettings& settings) : m_settings(std::make_unique<EngineSettings>(settings))
{
    // 1. Own copy of the settings (above).
    // 2. A nameless engine.
    if (m_settings->gameName.empty()) {
        m_settings->gameName = L"Lumora Engine";
        m_settings->version = 74;
    }

    // 3. COM start-up: nothing on this platform.

    // 4. Log, with the file layer's disk side. Everything after this point may log.
    InstallLogDisk();
    m_services.Install<MessageManager>(new MessageManager(m_settings->gameName, m_settings->logEnabled,
                                                m_settings->logReopenPerMessage, m_settings->logFolder,
                                                m_settings->logName));

    // 5. Timers.
    m_services.Install<TimerManager>(new TimerManager());

    // 6. Files: mounts the packs.
    m_services.Install<FileManager>(new FileManager(m_settings->baseFolder, m_settings->userFolder, m_settings->mountPacks));

    // 7. Configuration: the engine's variables, then the settings file.
    Config* config = m_services.Install<Config>(new Config(m_settings->settingsFolder, m_settings->settingsFileName,
                                                 m_settings->resetFullScreenAfterLoading,
                                                 m_settings->fullScreenDefault));
    config->LoadIni();

    // 8. The window's size from the display mode; the bit depth is not used.
    u32 width = 0;
    u32 height = 0;
    Config::ParseDisplayMode(m_settings->displayMode, &width, &height, nullptr);

    // 9. The texture info table. It logs its own format errors; any Error (a fatal one included) is
    //    dropped here and start-up goes on without the table.
    m_services.Install<TextureInfoBox>(nullptr);
    try {
        m_services.Install<TextureInfoBox>(new TextureInfoBox());
    } catch (const Error&) {
    }

    // 10. The window, full screen or not as the settings file left "v_fullscreen".
    m_services.Install<Window>(new Window_WinOS(GetTitle(), static_cast<i32>(width), static_cast<i32>(height),
                                      *config->GetVideoVariables()->fullScreen, m_settings->centreWindow,
                                      m_settings->windowPosition.x, m_settings->windowPosition.y,
                                      reinterpret_cast<HWND>(static_cast<std::intptr_t>(m_settings->parentWindow)),
                                      m_settings->iconResource, static_cast<u32>(m_settings->restoreMessage)));

    // 11. The render system: creates the Direct3D 8 device for the window.
    m_services.Install<RenderSystem>(new RenderSystem_D3D8(m_settings->firstRenderFlag, m_settings->secondRenderFlag));

    // 12. Cameras.
    m_services.Install<CameraManager>(new CameraManager());
    // 13. Lights.
    m_services.Install<LightManager>(new LightManager());
    // 14. Materials, with the texture cache and the "bad_texture" placeholder.
    m_services.Install<ShaderManager>(new ShaderManager());
    // 15. Models.
    m_services.Install<ModelManager>(new ModelManager());
    // 16. Sprite groups.
    m_services.Install<SpriteGroupManager>(new SpriteGroupManager());
    // 17. Particle systems.
    m_services.Install<ParticleSystemManager>(new ParticleSystemManager());

    // 18. Input: both devices read in buffered mode.
    m_services.Install<Controls>(new Controls_DI8(true));

    // 19. Sound, inside one handler that drops every Error: SoundSystem_BASS, install; then
    //     SoundManager, install. When the sound system fails neither is installed; the game runs silent,
    //     and the log says why.
    m_services.Install<SoundSystem>(nullptr);
    m_services.Install<SoundManager>(nullptr);
    try {
        m_services.Install<SoundSystem>(new SoundSystem_BASS());
        m_services.Install<SoundManager>(new SoundManager());
    } catch (const Error&) {
        MessageManager::Instance()->LogWarning(L"No sound output device could be opened: the game runs without sound");
    }

    // 20. The GUI manager.
    m_services.Install<GUIManager>(new GUIManager());
    // The console comes later, from CreateConsole.
    m_services.Install<Console>(nullptr);

    // 21. Every run draws the same random sequence.
    SetRandomSeed(1234);
}

// The engine takes down what its constructor set up: the managers in the reverse order of their
// creation, each holder emptied, so nothing made by this engine outlives it. From the first step on
// the holders answer this engine's managers, also when an engine made later still runs (it gets its
// own back afterwards).
Engine::~Engine()
{
    // Steps 1 and 2 run before anything goes; then 3: the console, the GUI, sound, input, the render
    // managers, the render system, the window, the texture table, the configuration, the files, the
    // timers and, last, the log.
    m_services.TakeDown([this] {
        // 1. Focus loss no longer clears the input state while the window goes away.
        if (Window* window = Window::Instance()) {
            window->SetClosing();
        }
        // 2. The settings file, when asked for.
        if (m_settings->saveSettingsAtExit) {
            Config::Instance()->SaveIni();
        }
    });

    // 4. The owned settings record goes with m_settings.
    // 5. COM: nothing to end on this platform.
}

void Engine::Update()
{
    // 1. A pending "reset_config" runs; the changed flags of tracked variables are set.
    Config::Instance()->BeginFrame();
    // 2. The frame step is measured (at least 1 ms).
    TimerManager::Instance()->Update();
    // 3. The message pump.
    Window::Instance()->Update();
    // 4. The device state for this frame.
    if (Controls* controls = Controls::Instance()) {
        controls->Update();
    }
    // 5. GUI input.
    if (GUIManager* gui = GUIManager::Instance()) {
        gui->Update();
    }
    // 6. The console copies the frame's messages and takes its keys.
    if (Console* console = Console::Instance()) {
        console->Update();
    }

    // 7. The messages since the previous frame have been copied by the console: drop them.
    MessageManager::Instance()->ClearMessages();
}

Console* Engine::CreateConsole(const std::wstring& title, const std::string& material, const std::string& fontName,
                               wchar_t prompt, wchar_t probe, const std::string& keyName, f32 alpha, f32 size,
                               f32 speed)
{
    ShaderDescriptor description;
    const std::string file = material + ".srf";
    bool loaded = false;
    if (DataFileExists(file)) {
        try {
            description.Load(file);
            loaded = true;
        } catch (const Error&) {
            // Logged by the reader.
        }
    }
    if (!loaded) {
        description = ShaderDescriptor();
        description.AddTexture(material, false, true);
        description.SetAlphaBlend();
    }
    return m_services.Install<Console>(
        new Console(title, description, fontName, prompt, probe, keyName, alpha, size, speed));
}

void Engine::UpdateSystems()
{
    // 1. The render system's device-loss check.
    RenderSystem::Instance()->Update();
    // 2. Every camera's matrices.
    CameraManager::Instance()->Update();
    // 3. Particle systems move their sprites ...
    ParticleSystemManager::Instance()->Update();
    // 4. ... before the sprite groups rebuild their quads.
    SpriteGroupManager::Instance()->Update();
    // 5. The ambient colour and every light to the device.
    LightManager::Instance()->Update();
    // 6. Animations of the managed materials, then the texture cache's budget and idle counts.
    ShaderManager::Instance()->Update();
    // 7. The sound system's Update, when one is held.
    if (SoundSystem* sound = SoundSystem::Instance()) {
        sound->Update();
    }
    // 8. SoundManager::SetEnabled(true), when one is held: carries out the frame's deferred requests.
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->SetEnabled(true);
    }
}

void Engine::Render()
{
    // 1. The GUI prepares its models.
    if (GUIManager* gui = GUIManager::Instance()) {
        gui->Render();
    }
    // 2. Every registered model's update and the two draw lists.
    ModelManager::Instance()->Update();
    // 3. The lists drawn between begin-scene and end-scene.
    ModelManager::Instance()->Render();
}

void Engine::EndFrame()
{
    // 1. The back buffer presented.
    ModelManager::Instance()->Present();
    Controls* controls = Controls::Instance();
    // 2. A screenshot request; no engine part consumes it.
    if (controls != nullptr && controls->IsKeyPressed("PRINTSCRN")) {
        Config::Instance()->SetCommandState("sc_take_screenshot", CommandPending);
    }
    // 3. Pressed-this-frame flags and the typed key end with the frame.
    if (controls != nullptr) {
        controls->EndFrame();
    }
    // 4. Every changed flag is cleared.
    Config::Instance()->EndFrame();

    // 5. Logged in every frame that ends with "exit" pending.
    if (IsQuitting()) {
        MessageManager::Instance()->Log(L"\nExiting...\n");
    }
}

void Engine::Quit() { Config::Instance()->SetCommandState("exit", CommandPending); }

bool Engine::IsQuitting() const { return Config::Instance()->GetCommandState("exit") == CommandPending; }

std::wstring Engine::GetTitle() const
{
    const i32 version = m_settings->version;
    return m_settings->gameName + L" v" + IntToWString(version / 100) + L"." + IntToWString(version % 100, 2);
}

} // namespace LumoraEngine

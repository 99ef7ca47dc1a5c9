#pragma once

#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "scene/SceneEffectBase.h"

namespace LumoraEngine {
class GUIWindow;
} // namespace LumoraEngine

namespace PyroParticles {
class IPyroFile;
class IPyroParticleEmitter;
class IPyroParticleLibrary;
} // namespace PyroParticles

namespace SceneTools {

class PyroDevice;
class SceneLayer;
class SceneVariableManager;

// One particle library of the kit, bound to an effect's device; destroying it lets the device go.
class PyroLibrary {
public:
    static constexpr std::uint32_t kVersion = 0x1010F;

    // Throws the kit's exception for a version it does not serve.
    explicit PyroLibrary(PyroDevice* device);
    ~PyroLibrary();
    PyroLibrary(const PyroLibrary&) = delete;
    PyroLibrary& operator=(const PyroLibrary&) = delete;

    PyroParticles::IPyroParticleLibrary* Get() const { return m_library.get(); }

private:
    std::unique_ptr<PyroParticles::IPyroParticleLibrary> m_library;
};

// A layer's particle effect (effect="pyro"): the kit's emitter placed at the layer, simulated in
// steps of at most 0.02 s while the layer is shown, its kit objects made when the layer shows and
// released when it hides.
class Pyro : public SceneEffectBase {
public:
    static constexpr LumoraEngine::f32 kStep = 0.02f;
    static constexpr LumoraEngine::f32 kPrewarmStep = 0.2f;
    // The most prewarm steps one start runs (five simulated minutes).
    static constexpr LumoraEngine::u32 kMaxPrewarmSteps = 1500;
    static constexpr const char* kFolder = "data\\scenes\\common\\particles\\";

    // Reads the layer's attributes; "hot_start" marks the effect started at once; a missing or empty
    // "effect_file" is fatal.
    Pyro(SceneLayer* layer, SceneVariableManager* variables);
    // Stops the effect.
    ~Pyro() override;

    void Update(bool paused) override;
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    bool IsStarted() const { return m_library != nullptr; }
    LumoraEngine::f32 GetTime() const { return m_time; }
    LumoraEngine::i32 GetHadParticles() const { return m_hadParticles; }
    bool HasOffsetMovement() const { return m_offsetMovement; }
    const std::string& GetStartedVariable() const { return m_startedVariable; }
    LumoraEngine::GUIWindow* GetWindow() const { return m_window; }
    PyroDevice* GetDevice() const { return m_device.get(); }
    PyroParticles::IPyroParticleEmitter* GetEmitter() const { return m_emitter.get(); }

private:
    void Start();
    void Stop();
    bool IsActive() const;
    // Where new particles start, in the kit's axes: the origin with offset movement, else the
    // window's absolute position with y negated.
    LumoraEngine::Vector2 EmitPosition() const;

    LumoraEngine::GUIWindow* m_window = nullptr;
    SceneVariableManager* m_variables = nullptr;
    std::string m_effectFile;
    bool m_manualLoop = false;
    bool m_offsetMovement = false;
    LumoraEngine::f32 m_startTime = 0.0f;
    std::string m_startedVariable;
    bool m_enabled = true;
    LumoraEngine::f32 m_time = 0.0f;
    LumoraEngine::i32 m_hadParticles = 0;
    std::unique_ptr<PyroDevice> m_device;
    std::unique_ptr<PyroLibrary> m_library;
    std::unique_ptr<PyroParticles::IPyroFile> m_file;
    std::unique_ptr<PyroParticles::IPyroParticleEmitter> m_emitter;
};

} // namespace SceneTools

/*
 * Runs one particle effect for a scene layer, with settings read from the layer's XML: effect
 * file, manual looping, offset movement, start time and hot start. Update runs each frame: it
 * starts the effect when the layer's window becomes shown and stops it when the window is hidden,
 * then advances the emitter by the frame time in slices of at most kStep. Start creates the
 * device, the library, the effect file and the first emitter, in that order, and Stop releases
 * them. A scene variable keyed by the layer's path records that the effect has started once, and
 * later starts prewarm to start_time.
 */
#include "scene/Pyro.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/xml/XMLNode.h"
#include "scene/PyroDevice_Pyro.h"
#include "scene/SceneLayer.h"
#include "scene/SceneVariableManager.h"

namespace SceneTools {

using namespace LumoraEngine;

namespace {

// The window's total alpha must be above this for the effect to count as shown, so a fully faded
// window stops the effect.
constexpr f32 kShownAlpha = 0.0001f;

// Returns true only when the attribute is present and reads as a nonzero integer, so a missing
// attribute means false.
bool Flag(const GameTools::XMLNode<char>& element, const char* name)
{
    int value = 0;
    return element.GetAttribute(name, value) && value != 0;
}

} // namespace

PyroLibrary::PyroLibrary(PyroDevice* device)
    : m_library(PyroParticles::CreateParticleLibrary(kVersion, 0))
{
    // The library draws through this device, so the device must outlive it, which is why Stop
    // resets the library before the device.
    m_library->Init(device, 0);
}

PyroLibrary::~PyroLibrary()
{
    if (m_library != nullptr) {
        m_library->Done();
    }
}

// Each layer gets its own started flag, named by its full path plus "_already_started".
Pyro::Pyro(SceneLayer* layer, SceneVariableManager* variables)
    : m_window(layer->GetWindow()), m_variables(variables), m_startedVariable(layer->GetFullPath() + "_already_started")
{
    const GameTools::XMLNode<char>* element = layer->GetElement();
    if (element != nullptr) {
        element->GetAttribute("effect_file", m_effectFile);
        m_manualLoop = Flag(*element, "manual_loop");
        m_offsetMovement = Flag(*element, "offset_movement");
        element->GetAttribute("start_time", m_startTime);
        // Setting the flag in advance makes even the first Start prewarm to start_time instead of
        // starting at time 0.
        if (Flag(*element, "hot_start") && m_variables != nullptr) {
            m_variables->SetVariable(m_startedVariable, "1");
        }
    }
    // Every effect needs a file, so a missing effect_file attribute is fatal.
    if (m_effectFile.empty()) {
        LogFatalText(L"Pyro effect hasnt effect file_name (" + StringToWide(layer->GetName()) + L")");
    }
}

Pyro::~Pyro() { Stop(); }

bool Pyro::IsActive() const
{
    // Every condition must hold: the effect is enabled, the window exists and is enabled and
    // visible, and its alpha is above kShownAlpha.
    return m_enabled && m_window != nullptr && m_window->IsEnabled() && m_window->IsVisible() &&
           m_window->GetTotalAlpha() > kShownAlpha;
}

Vector2 Pyro::EmitPosition() const
{
    // With offset movement the device's world matrix carries the window position, so particles are
    // emitted at the origin, and the position would be counted twice if it were also used here.
    if (m_offsetMovement || m_window == nullptr) {
        return Vector2(0.0f, 0.0f);
    }
    const Vector2 position = m_window->GetAbsolutePosition();
    // The window's y is negated so it matches the effect's vertical axis.
    return Vector2(position.x, -position.y);
}

void Pyro::Update(bool paused)
{
    const bool active = IsActive();
    // Only a change in shown state starts or stops the effect; an unchanged state keeps the
    // running emitter and its time.
    if (active && !IsStarted()) {
        Start();
    } else if (!active && IsStarted()) {
        Stop();
    }
    if (IsStarted()) {
        m_device->UpdatePlacement();
    }
    if (m_emitter == nullptr) {
        return;
    }
    if (!paused) {
        const TimerManager* timers = TimerManager::Instance();
        f32 remaining = timers != nullptr ? timers->GetFrameTime() : 0.0f;
        const Vector2 at = EmitPosition();
        // The frame time is split into steps of at most kStep; a frame lasting 2.5 steps runs two
        // full steps and then one half step.
        while (remaining > 0.0f) {
            const f32 step = std::min(remaining, kStep);
            m_emitter->Move(m_time, step);
            m_emitter->Emit(m_time, step, at.x, at.y, 0.0f, 1);
            remaining -= step;
            m_time += step;
        }
        // Keeps the largest particle count seen since the last reset, clamped to 0x7FFFFFFF so the
        // cast to i32 cannot overflow; it is not updated while paused.
        m_hadParticles = std::max(m_hadParticles, static_cast<i32>(std::min<std::uint32_t>(
                                                      m_emitter->GetNumParticles(), 0x7FFFFFFF)));
    }
    // A manual loop restarts only a finite-life emitter that has produced particles and now has
    // none, so the next frame begins the effect again from time 0.
    if (m_manualLoop && !m_emitter->HasInfiniteLife() && m_hadParticles != 0 && !m_emitter->HasParticles()) {
        m_time = 0.0f;
        m_hadParticles = 0;
        m_emitter->Reset();
    }
}

void Pyro::Start()
{
    // The device must exist first because the library is initialised with it.
    m_device = std::make_unique<PyroDevice>(m_window, this);
    m_library = std::make_unique<PyroLibrary>(m_device.get());
    {
        // The reader is scoped to this block, so the file is released right after loading; an
        // effect file that cannot be opened is fatal inside the reader.
        PyroFileIO reader(kFolder + m_effectFile);
        m_file = m_library->Get()->LoadPyroFile(&reader);
    }
    m_file->CreateDeviceObjects();
    // A file without emitters: the kit answers the empty name with its own error.
    PyroParticles::IPyroParticleEmitter* first = m_file->GetFileEmitter(0);
    const std::string name = first != nullptr ? first->GetName() : "";
    m_emitter = m_file->CreateEmitter(name.c_str());

    // With no variable manager there is no flag, so every start runs without prewarm from time 0.
    std::string* started = m_variables != nullptr ? m_variables->GetOrCreateVariable(m_startedVariable) : nullptr;
    if (started == nullptr || started->empty()) {
        if (started != nullptr) {
            // assign(): GCC 12 reports a false -Wrestrict overlap for a literal assigned here.
            started->assign(1, '1');
        }
        m_time = 0.0f;
        return;
    }
    // Prewarm: the steps are counted first, so a huge start time can neither run for hours nor stall
    // where adding a step no longer changes the time.
    const f64 wanted = m_startTime > m_time ? std::ceil((static_cast<f64>(m_startTime) - m_time) / kPrewarmStep) : 0.0;
    // The step count is clamped to kMaxPrewarmSteps; for example, a start time 10.3 steps past
    // m_time gives ceil = 11 steps.
    u32 steps = static_cast<u32>(std::min<f64>(wanted, kMaxPrewarmSteps));
    if (wanted > kMaxPrewarmSteps) {
        LogWarningText(L"Pyro effect '" + StringToWide(m_effectFile) + L"': start_time " +
                       StringToWide(std::to_string(m_startTime)) + L" prewarmed for " +
                       StringToWide(std::to_string(kMaxPrewarmSteps)) + L" steps only");
    }
    // The emit position is read once and held for the whole prewarm.
    const Vector2 at = EmitPosition();
    for (; steps > 0; --steps) {
        m_emitter->Move(m_time, kPrewarmStep);
        m_emitter->Emit(m_time, kPrewarmStep, at.x, at.y, 0.0f, 1);
        m_time += kPrewarmStep;
    }
}

void Pyro::Stop()
{
    // Stop also runs when nothing was started, as it does from the destructor, because each
    // release is guarded or is a reset of an empty pointer.
    m_time = 0.0f;
    m_hadParticles = 0;
    if (m_file != nullptr) {
        // Device objects are destroyed while the file still exists, before it is released.
        m_file->DestroyDeviceObjects();
    }
    m_file.reset();
    m_emitter.reset();
    m_library.reset();
    m_device.reset();
}

} // namespace SceneTools

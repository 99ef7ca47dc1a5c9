/*
 * Saves and loads a scene snapshot by walking its record trees in one fixed order. The constructor
 * fills in empty layer, timer and sound records when none are given, but leaves variables null.
 * Save wraps WriteBody in a header object of its own and turns a FileError into a logged false.
 * Load opens and checks the file through m_header, reads the body and closes through the same
 * header. Writer and reader must visit the same records in the same order, because the body has no
 * counts or marks to realign on.
 */
#include "scene/SceneState.h"

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "scene/SceneAnimationState.h"
#include "scene/SceneLayerState.h"
#include "scene/SceneSoundManager.h"
#include "scene/SceneTimerManager.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace SceneTools {

SceneState::SceneState(const std::string& sceneName, std::unique_ptr<SceneLayerContainerState> layers,
                       std::unique_ptr<SceneTimerManagerState> timers,
                       std::unique_ptr<SceneVariableManagerState> variables,
                       std::unique_ptr<SceneSoundManagerState> sounds)
    : m_header(Magic, Version, false),
      m_sceneName(sceneName),
      m_layers(layers != nullptr ? std::move(layers) : std::make_unique<SceneLayerContainerState>()),
      m_timers(timers != nullptr ? std::move(timers) : std::make_unique<SceneTimerManagerState>()),
      m_variables(std::move(variables)),
      m_sounds(sounds != nullptr ? std::move(sounds) : std::make_unique<SceneSoundManagerState>())
{
}

SceneState::~SceneState() = default;

void SceneState::WriteBody(FileBinary& file) const
{
    file.WriteString(m_sceneName);
    m_layers->Write(file);
    m_timers->Write(file);
    // The reading tree must match this one in having or lacking variables; otherwise the sounds
    // would be read from the variables' bytes.
    if (m_variables != nullptr) {
        m_variables->Write(file);
    }
    m_sounds->Write(file);
    file.WriteFloat(m_sceneTime);
    file.WriteInt32(m_runState);
}

void SceneState::ReadBody(FileBinary& file)
{
    const std::string name = file.ReadString();
    if (name != m_sceneName) {
        LogErrorText(L"Loading scene state from file '" + file.GetPath() +
                                             L"' filed: wrong scene name'" + StringToWide(name) +
                                             L"', expected - '" + StringToWide(m_sceneName) + L"'");
    }
    m_layers->Read(file);
    m_timers->Read(file);
    if (m_variables != nullptr) {
        m_variables->Read(file);
    }
    m_sounds->Read(file);
    // Both values go to locals first: if ReadInt32 throws after ReadFloat succeeded, neither
    // m_sceneTime nor m_runState changes.
    const f32 sceneTime = file.ReadFloat();
    const i32 runState = file.ReadInt32();
    m_sceneTime = sceneTime;
    m_runState = runState;
}

bool SceneState::Save(const std::wstring& path)
{
    // A header object of its own: a save that fails takes its temporary file with it at once.
    GameTools::FileFormat header(Magic, Version, false);
    try {
        // header.Save calls the lambda with the file it opened. A FileError thrown anywhere
        // inside, including from the record writers, reaches the catch below.
        header.Save(path, [this](FileBinary& file) { WriteBody(file); });
        return true;
    } catch (const FileError& error) {
        LogErrorText(L"Saving scene state to file '" + path +
                                             L"' failed: " + error.GetMessage());
        return false;
    }
}

bool SceneState::Load(const std::wstring& path)
{
    try {
        std::unique_ptr<FileBinary> file = OpenForReading(path);
        ReadBody(*file);
        // Reached only when the whole body read without throwing; on a throw the unique_ptr
        // destroys the file without this call.
        m_header.Close(file.get());
        return true;
    } catch (const FileError& error) {
        // Unlike Save, only the error's own message is logged, with no path in front of it.
        LogErrorText(error.GetMessage());
        return false;
    }
}

std::unique_ptr<FileBinary> SceneState::OpenForReading(const std::wstring& path)
{
    return m_header.Open(path, false, false, nullptr);
}

} // namespace SceneTools

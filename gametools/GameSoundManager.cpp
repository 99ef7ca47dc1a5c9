/*
 * Keeps named sound instances in volume groups, built from the engine's loaded sounds (the GUI
 * group) and from an XML sounds file. Callers play, pause, stop and fade them by name, and Update
 * advances group and instance fades each frame, sets each sound's volume to the product of
 * instance and group factors, and writes the group volumes back to four config variables. Those
 * variables are reached through member pointers that start at the object's own storage and that
 * registration may rebind. The config registry and sound manager in force when first used are
 * remembered by generation; once replaced, the object stops touching them.
 */
#include "gametools/GameSoundManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MathTypes.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileBinary.h"
#include "engine/platform/Sound.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"

namespace GameTools {

using namespace LumoraEngine;

namespace {

// Indices into the volume arrays, in the order of the constructor's arguments.
enum : int { MusicSlot = 0, SoundSlot = 1, VoiceSlot = 2, EnvironmentSlot = 3 };

// Indexed by the slot enum, so each name lines up with its default and volume pointer.
const char* const kVariables[4] = {"g_music_volume", "g_sound_volume", "g_voice_volume", "g_environment_volume"};

f32 Now()
{
    TimerManager* timers = TimerManager::Instance();
    // Without a timer both helpers return 0, so every PlaySound then happens at time 0.
    return timers != nullptr ? timers->GetTime() : 0.0f;
}

f32 FrameTime()
{
    TimerManager* timers = TimerManager::Instance();
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

std::string SixDecimals(f32 value)
{
    char text[64];
    // The default is handed over as text, e.g. 0.8 becomes "0.800000".
    std::snprintf(text, sizeof(text), "%.6f", static_cast<double>(value));
    return text;
}

} // namespace

GameSoundManager::GameSoundManager(f32 musicDefault, f32 soundDefault, f32 voiceDefault, f32 environmentDefault)
{
    m_defaults[MusicSlot] = musicDefault;
    m_defaults[SoundSlot] = soundDefault;
    m_defaults[VoiceSlot] = voiceDefault;
    m_defaults[EnvironmentSlot] = environmentDefault;
    // Registration receives the address of each member pointer, so the registry can bind it;
    // without a registry each keeps pointing at its m_ownVolumes slot.
    f32** slots[4] = {&m_musicVolume, &m_soundVolume, &m_voiceVolume, &m_environmentVolume};
    for (int i = 0; i < 4; ++i) {
        m_ownVolumes[i] = m_defaults[i];
        *slots[i] = &m_ownVolumes[i];
    }
    if (Config* config = Config::Instance()) {
        // 0 stays the mark of no registry, which StoreVolumeSettings checks.
        m_configOwner = Config::Generation();
        // Registration order: music, environment, sound, voice.
        const int order[4] = {MusicSlot, EnvironmentSlot, SoundSlot, VoiceSlot};
        for (int i : order) {
            config->RegisterNumber(kVariables[i], VariableFloat, false, true, slots[i], SixDecimals(m_defaults[i]),
                                   false);
        }
    }
    // GuiGroup comes first, which is why m_guiGroup can be set to index 0.
    for (const char* name : {GuiGroup, "voices", "sounds", "music", "environment"}) {
        auto* group = new GameSoundGroup;
        group->name = name;
        m_groups.push_back(group);
    }
    m_guiGroup = 0;
    // These are no-ops without a sound manager; the volumes are read through the pointers, so
    // registry values apply when bound, and the GUI group takes the sound volume.
    SetGroupVolume("voices", *m_voiceVolume);
    SetGroupVolume("sounds", *m_soundVolume);
    SetGroupVolume("music", *m_musicVolume);
    SetGroupVolume("environment", *m_environmentVolume);
    SetGUISoundsVolume(*m_soundVolume);
}

GameSoundManager::~GameSoundManager()
{
    SoundManager* engine = Engine();
    for (GameSoundInstance* instance : m_instances) {
        // The GUI sounds belong to the GUI sound manager.
        if (engine != nullptr && instance->group != m_guiGroup && instance->sound != nullptr) {
            engine->DestroySound(instance->sound);
        }
        delete instance;
    }
    for (GameSoundGroup* group : m_groups) {
        delete group;
    }
    // The variables live in the registry they were registered with: another one in force holds those
    // of another owner.
    if (Config::IsCurrent(m_configOwner)) {
        for (const char* name : kVariables) {
            Config::Instance()->Unregister(name);
        }
    }
}

SoundManager* GameSoundManager::Engine() const
{
    SoundManager* engine = SoundManager::Instance();
    if (engine == nullptr) {
        return nullptr;
    }
    // The first call that finds a sound manager latches its generation; 0 means none latched yet.
    if (m_soundOwner == 0) {
        m_soundOwner = SoundManager::Generation();
    }
    // The instances' sounds belong to the sound manager that made them.
    return SoundManager::IsCurrent(m_soundOwner) ? engine : nullptr;
}

Sound* GameSoundManager::SoundOf(const GameSoundInstance& instance) const
{
    return instance.sound != nullptr && Engine() != nullptr ? instance.sound : nullptr;
}

// Only a playing sound has a channel to pause: one that has played out or never started is left as it
// is (a short tune over before its playlist fades out, a sound whose file failed to load).
bool GameSoundManager::Playing(const GameSoundInstance& instance) const
{
    Sound* sound = SoundOf(instance);
    return sound != nullptr && sound->GetState() == Sound::Playing;
}

void GameSoundManager::LoadSounds(const std::string& path)
{
    // Every sound the manager already holds is wrapped as an instance of the GUI group under its
    // own name, at that group's volume.
    if (SoundManager* engine = Engine()) {
        const u32 count = engine->GetSoundCount();
        for (u32 i = 0; i < count; ++i) {
            Sound* sound = engine->GetSound(i);
            if (sound == nullptr) {
                continue;
            }
            auto* instance = new GameSoundInstance;
            instance->name = sound->GetName();
            instance->group = m_guiGroup;
            instance->sound = sound;
            sound->SetVolume(m_groups[m_guiGroup]->volume);
            m_instances.push_back(instance);
        }
    }
    XMLNode<char>* root = nullptr;
    try {
        XMLParser().LoadFile(path, root);
    } catch (const FileError& error) {
        // A load failure is logged as fatal; root stays null and the function returns.
        LogFatalText(error.GetMessage());
    }
    if (root == nullptr) {
        return;
    }
    const std::wstring file = StringToWide(path);
    // Held while the nodes are read, giving errors raised during reading this file's context.
    const FatalContext context(L"Sounds file '" + file + L"': ", L"'" + file + L"'");
    try {
        for (int i = 0; i < root->GetChildCount(); ++i) {
            ReadSoundNode(*root->GetChild(i), std::string());
        }
    } catch (...) {
        // The tree is deleted on both paths.
        delete root;
        throw;
    }
    delete root;
}

void GameSoundManager::ReadSoundNode(const XMLNode<char>& node, const std::string& parentPath)
{
    // Names join nested element names with "/": an element wind with file_name "w.ogg" inside
    // ambient becomes "ambient/wind", loaded from "data\audio\w.ogg".
    const std::string path = parentPath.empty() ? node.GetName() : parentPath + "/" + node.GetName();
    std::string fileName;
    if (!node.GetAttribute("file_name", fileName)) {
        // An element without file_name is only a folder; one with it is a sound, and its children
        // are not read.
        for (int i = 0; i < node.GetChildCount(); ++i) {
            ReadSoundNode(*node.GetChild(i), path);
        }
        return;
    }
    // Scene snapshots keep playing sounds by this name.
    RequireStorableName(path, "Sound");
    bool loop = false;
    int count = 1;
    bool memory = false;
    bool saveState = false;
    std::string track = "sounds";
    // Each missing attribute keeps its default: no loop, one copy, not in memory, not saved, group
    // "sounds".
    node.GetAttribute("loop", loop);
    node.GetAttribute("count", count);
    node.GetAttribute("memory", memory);
    node.GetAttribute("save_state", saveState);
    node.GetAttribute("track", track);
    AddSound(path, track, "data\\audio\\" + fileName, loop, count, memory, saveState);
}

void GameSoundManager::AddSound(const std::string& name, const std::string& groupName, const std::string& filePath,
                                bool looping, i32 count, bool memory, bool saveState)
{
    // An over-limit count makes no copies and no group; a count of 0 or less makes no copies but
    // still creates an unknown group.
    if (count > MaxInstanceCount) {
        LogErrorText(L"GameSoundManager: Sound '" + StringToWide(name) + L"' asks for " + std::to_wstring(count) +
                     L" copies, more than " + std::to_wstring(MaxInstanceCount) + L"; none is made");
        return;
    }
    i32 group = FindGroupIndex(groupName);
    if (group < 0) {
        auto* created = new GameSoundGroup;
        created->name = groupName;
        m_groups.push_back(created);
        group = static_cast<i32>(m_groups.size() - 1);
    }
    SoundManager* engine = Engine();
    if (engine == nullptr) {
        return;
    }
    for (i32 i = 0; i < count; ++i) {
        auto* instance = new GameSoundInstance;
        instance->name = name;
        instance->group = group;
        // A copy whose sound failed to load is still stored, so its name resolves and PlaySound
        // marks it started.
        instance->sound = engine->CreateSound(filePath, memory, saveState);
        instance->looping = looping;
        if (instance->sound != nullptr) {
            instance->sound->SetLoop(looping);
            instance->sound->SetVolume(m_groups[group]->volume);
        }
        m_instances.push_back(instance);
    }
}

void GameSoundManager::RemoveSound(const std::string& name)
{
    SoundManager* engine = Engine();
    for (std::size_t i = 0; i < m_instances.size();) {
        GameSoundInstance* instance = m_instances[i];
        if (instance->name != name) {
            ++i;
            continue;
        }
        if (engine != nullptr && instance->sound != nullptr) {
            engine->DestroySound(instance->sound);
        }
        delete instance;
        // i is not advanced after erase, so the next element, now at i, is checked; every instance
        // of the name goes, including GUI-group ones.
        m_instances.erase(m_instances.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

f32 GameSoundManager::GetChannelVolume(const GameSoundInstance& instance) const
{
    const GameSoundGroup& group = *m_groups[static_cast<std::size_t>(instance.group)];
    // All five factors multiply: base 1, volume 0.5, fade 1, group 0.8, group fade 1 give 0.4.
    return instance.baseVolume * instance.volume * instance.fadeValue * group.volume * group.fadeValue;
}

void GameSoundManager::ApplyVolume(GameSoundInstance& instance) const
{
    if (Sound* sound = SoundOf(instance)) {
        // A RandomSigned() * 0.0005 offset is added before clamping to 0..1.
        sound->SetVolume(Clamp01(GetChannelVolume(instance) + RandomSigned() * 0.0005f));
    }
}

void GameSoundManager::StartFade(GameSoundInstance& instance, f32 target, f32 duration, bool stopAtEnd,
                                 bool pauseAtEnd) const
{
    instance.fadeActive = true;
    instance.fadeProgress = 0.0f;
    // Starting from the current fade value avoids a jump when one fade replaces another.
    instance.fadeStart = instance.fadeValue;
    instance.fadeTarget = target;
    instance.fadeDuration = duration;
    instance.stopAtEnd = stopAtEnd;
    instance.pauseAtEnd = pauseAtEnd;
}

void GameSoundManager::PlaySound(const std::string& name, bool withFade, f32 fadeTime)
{
    SoundManager* engine = Engine();
    if (engine == nullptr) {
        return;
    }
    const f32 now = Now();
    GameSoundInstance* chosen = nullptr;
    for (GameSoundInstance* instance : m_instances) {
        if (instance->name != name) {
            continue;
        }
        // Any copy started within 0.02 s blocks the call; otherwise the copy started longest ago
        // is reused, so copies rotate.
        if (instance->started && std::fabs(now - instance->lastStartTime) < 0.02f) {
            return; // just started
        }
        if (chosen == nullptr || instance->lastStartTime < chosen->lastStartTime) {
            chosen = instance;
        }
    }
    if (chosen == nullptr) {
        // Each missing name is logged once only.
        if (m_reportedMissing.insert(name).second) {
            LogErrorText(L"Can't find sound '" + StringToWide(name) + L"'!");
        }
        return;
    }
    if (withFade) {
        chosen->fadeActive = true;
        chosen->fadeProgress = 0.0f;
        chosen->fadeStart = 0.0f;
        chosen->fadeTarget = 1.0f;
        chosen->fadeDuration = fadeTime;
        chosen->fadeValue = 0.0f;
        chosen->stopAtEnd = false;
        chosen->pauseAtEnd = false;
        // The copy is set to zero volume before Play, so a faded start is silent at first.
        ApplyVolume(*chosen);
    }
    if (chosen->sound != nullptr) {
        engine->Play(chosen->sound, false);
    }
    chosen->lastStartTime = now;
    chosen->started = true;
}

void GameSoundManager::PauseSound(const std::string& name, bool withFade, f32 fadeTime)
{
    SoundManager* engine = Engine();
    if (engine == nullptr) {
        return;
    }
    for (GameSoundInstance* instance : m_instances) {
        if (instance->name != name || instance->sound == nullptr) {
            continue;
        }
        if (withFade) {
            // Update pauses the sound when the fade ends; without a fade only a playing sound is
            // paused.
            StartFade(*instance, 0.0f, fadeTime, false, true);
            ApplyVolume(*instance);
        } else if (Playing(*instance)) {
            engine->Pause(instance->sound, false);
        }
    }
}

void GameSoundManager::StopSound(const std::string& name, bool withFade, f32 fadeTime)
{
    SoundManager* engine = Engine();
    if (engine == nullptr) {
        return;
    }
    for (GameSoundInstance* instance : m_instances) {
        if (instance->name != name || instance->sound == nullptr) {
            continue;
        }
        if (withFade) {
            // The stop happens in Update when the fade ends.
            StartFade(*instance, 0.0f, fadeTime, true, false);
        } else {
            engine->Stop(instance->sound, true);
        }
    }
}

void GameSoundManager::StartSoundFade(const std::string& name, const SoundFade& fade)
{
    // Only the first copy of the name is faded, with the caller's start value rather than the
    // current one.
    if (GameSoundInstance* instance = FindFirst(name)) {
        instance->fadeActive = true;
        instance->fadeProgress = 0.0f;
        instance->fadeStart = fade.startValue;
        instance->fadeTarget = fade.targetValue;
        instance->fadeDuration = fade.duration;
        instance->stopAtEnd = fade.stopAtEnd;
        instance->pauseAtEnd = fade.pauseAtEnd;
        ApplyVolume(*instance);
    }
}

u32 GameSoundManager::GetSoundState(const std::string& name) const
{
    const GameSoundInstance* instance = FindFirst(name);
    if (Engine() == nullptr || instance == nullptr || instance->sound == nullptr) {
        return Sound::Stopped;
    }
    const u32 state = instance->sound->GetState();
    // Any state other than playing or paused is reported as stopped.
    return state == Sound::Playing || state == Sound::Paused ? state : static_cast<u32>(Sound::Stopped);
}

bool GameSoundManager::IsPlayRequested(const std::string& name) const
{
    const GameSoundInstance* instance = FindFirst(name);
    SoundManager* engine = Engine();
    return engine != nullptr && instance != nullptr && instance->sound != nullptr &&
           engine->GetDeferredOperation(instance->sound) == SoundManager::OpPlay;
}

f32 GameSoundManager::GetSoundTime(const std::string& name) const
{
    const GameSoundInstance* instance = FindFirst(name);
    Sound* sound = instance != nullptr ? SoundOf(*instance) : nullptr;
    return sound != nullptr ? sound->GetPlayTime() : 0.0f;
}

void GameSoundManager::SetSoundTime(const std::string& name, f32 seconds)
{
    GameSoundInstance* instance = FindFirst(name);
    if (Sound* sound = instance != nullptr ? SoundOf(*instance) : nullptr) {
        sound->SetStartTime(seconds);
    }
}

void GameSoundManager::SetSoundLooping(const std::string& name, bool looping)
{
    for (GameSoundInstance* instance : m_instances) {
        if (instance->name == name) {
            instance->looping = looping;
            if (Sound* sound = SoundOf(*instance)) {
                sound->SetLoop(looping);
            }
        }
    }
}

void GameSoundManager::SetSoundParameter(const std::string& name, f32 value)
{
    for (GameSoundInstance* instance : m_instances) {
        Sound* sound = instance->name == name ? SoundOf(*instance) : nullptr;
        if (sound != nullptr) {
            sound->SetParameter(value);
        }
    }
}

bool GameSoundManager::IsSoundLooping(const std::string& name) const
{
    const GameSoundInstance* instance = FindFirst(name);
    return instance != nullptr && instance->looping;
}

bool GameSoundManager::IsSoundSaved(const std::string& name) const
{
    const GameSoundInstance* instance = FindFirst(name);
    Sound* sound = instance != nullptr ? SoundOf(*instance) : nullptr;
    return sound != nullptr && sound->GetKeep();
}

void GameSoundManager::SetSoundVolume(const std::string& name, f32 volume)
{
    // Like the other single-instance setters, this changes only the first copy; the new value
    // takes effect at the next ApplyVolume.
    if (GameSoundInstance* instance = FindFirst(name)) {
        instance->volume = volume;
    }
}

void GameSoundManager::SetSoundBaseVolume(const std::string& name, f32 baseVolume)
{
    if (GameSoundInstance* instance = FindFirst(name)) {
        instance->baseVolume = baseVolume;
    }
}

void GameSoundManager::SetGroupVolume(const std::string& groupName, f32 volume)
{
    if (Engine() == nullptr) {
        return;
    }
    if (GameSoundGroup* group = FindGroup(groupName)) {
        // Group volumes are clamped to 0..1, but only while a sound manager exists.
        group->volume = Clamp01(volume);
    }
}

void GameSoundManager::SetGUISoundsVolume(f32 volume)
{
    if (Engine() != nullptr) {
        m_groups[static_cast<std::size_t>(m_guiGroup)]->volume = volume;
    }
}

f32 GameSoundManager::GetGroupVolume(const std::string& groupName) const
{
    const GameSoundGroup* group = FindGroup(groupName);
    return group != nullptr ? group->volume : 0.0f;
}

void GameSoundManager::FadeGroupVolume(const std::string& groupName, f32 target, f32 duration)
{
    if (GameSoundGroup* group = FindGroup(groupName)) {
        group->fadeStart = group->fadeValue;
        group->fadeTarget = target;
        group->fadeProgress = 0.0f;
        group->fadeDuration = duration;
    }
}

f32 GameSoundManager::DefaultSetting(const char* variable, f32 fallback) const
{
    if (Config::IsCurrent(m_configOwner)) {
        // The registry's default text wins over the constructor's default; empty text falls back,
        // and text atof cannot read gives 0.
        const std::string text = Config::Instance()->GetDefaultText(variable);
        if (!text.empty()) {
            return static_cast<f32>(std::atof(text.c_str()));
        }
    }
    return fallback;
}

f32 GameSoundManager::GetMusicVolumeSetting() const
{
    return DefaultSetting(kVariables[MusicSlot], m_defaults[MusicSlot]);
}

f32 GameSoundManager::GetSoundVolumeSetting() const
{
    return DefaultSetting(kVariables[SoundSlot], m_defaults[SoundSlot]);
}

f32 GameSoundManager::GetVoiceVolumeSetting() const
{
    return DefaultSetting(kVariables[VoiceSlot], m_defaults[VoiceSlot]);
}

f32 GameSoundManager::GetEnvironmentVolumeSetting() const
{
    return DefaultSetting(kVariables[EnvironmentSlot], m_defaults[EnvironmentSlot]);
}

void GameSoundManager::Update()
{
    SoundManager* engine = Engine();
    if (engine == nullptr) {
        return;
    }
    const f32 frameTime = FrameTime();
    for (GameSoundGroup* group : m_groups) {
        // A fade of no duration ends at once (frame time / 0 gave NaN volumes).
        group->fadeProgress = group->fadeDuration > 0.0f ? group->fadeProgress + frameTime / group->fadeDuration : 1.0f;
        group->fadeValue = Lerp(group->fadeStart, group->fadeTarget, Clamp01(group->fadeProgress));
        if (group->fadeProgress > 0.9999f) {
            group->fadeValue = group->fadeTarget;
            group->fadeProgress = 1.0f;
        }
    }
    for (GameSoundInstance* instance : m_instances) {
        if (instance->fadeActive) {
            instance->fadeProgress = instance->fadeDuration == 0.0f
                                         ? 1.0f
                                         : instance->fadeProgress + frameTime / instance->fadeDuration;
            instance->fadeValue = Lerp(instance->fadeStart, instance->fadeTarget, Clamp01(instance->fadeProgress));
            if (instance->fadeProgress > 0.9999f) {
                instance->fadeValue = instance->fadeTarget;
                instance->fadeActive = false;
                if (instance->stopAtEnd) {
                    if (instance->sound != nullptr) {
                        engine->Stop(instance->sound, true);
                    }
                    // After a stop or pause the fade factor returns to 1 so the next play is at
                    // full volume.
                    instance->fadeValue = 1.0f;
                } else if (instance->pauseAtEnd) {
                    if (Playing(*instance)) {
                        engine->Pause(instance->sound, true);
                    }
                    instance->fadeValue = 1.0f;
                }
            }
        }
        // Every instance is reapplied each frame, so group changes reach sounds without their own
        // fades.
        ApplyVolume(*instance);
    }
    // Group volumes are written back every frame.
    StoreVolumeSettings();
}

void GameSoundManager::StoreVolumeSettings()
{
    // Bound to a registry's storage, the variables are written only while that registry is in force.
    if (Engine() == nullptr || (m_configOwner != 0 && !Config::IsCurrent(m_configOwner))) {
        return;
    }
    *m_voiceVolume = GetGroupVolume("voices");
    *m_soundVolume = GetGroupVolume("sounds");
    *m_musicVolume = GetGroupVolume("music");
    *m_environmentVolume = GetGroupVolume("environment");
}

// Does nothing with its arguments.
void GameSoundManager::SuspendHook(bool, bool, f32) {}

i32 GameSoundManager::FindGroupIndex(const std::string& groupName) const
{
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i]->name == groupName) {
            return static_cast<i32>(i);
        }
    }
    // Lookup is linear by exact name; -1 means no such group.
    return -1;
}

const GameSoundGroup* GameSoundManager::FindGroup(const std::string& groupName) const
{
    const i32 index = FindGroupIndex(groupName);
    return index < 0 ? nullptr : m_groups[static_cast<std::size_t>(index)];
}

GameSoundGroup* GameSoundManager::FindGroup(const std::string& groupName)
{
    const i32 index = FindGroupIndex(groupName);
    return index < 0 ? nullptr : m_groups[static_cast<std::size_t>(index)];
}

GameSoundInstance* GameSoundManager::FindFirst(const std::string& name) const
{
    // The first match in insertion order: the earliest-added copy of a name.
    for (GameSoundInstance* instance : m_instances) {
        if (instance->name == name) {
            return instance;
        }
    }
    return nullptr;
}

} // namespace GameTools

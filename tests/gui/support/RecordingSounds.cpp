/*
 * Provides two test sound systems for GUI tests, and the calls that install each one into a
 * singleton scope together with a new sound manager. A recording sound appends its name to a
 * file-level list when played; TakePlayedSounds hands that list over and empties it. A state sound
 * keeps the state its last request left. Installing the recording system clears the list, so names
 * from an earlier test do not carry over.
 */
#include "gui/support/RecordingSounds.h"

#include "engine/platform/Sound.h"

using namespace LumoraEngine;

namespace GUITest {

namespace {

// Shared by every RecordingSound. Play fills it; InstallRecordingSounds and TakePlayedSounds empty
// it.
std::vector<std::string> g_played;

class RecordingSound : public Sound {
public:
    explicit RecordingSound(const std::string& name) : Sound(name, nullptr, false, false, false) {}
    bool Play() override
    {
        g_played.push_back(m_name);
        return true;
    }
    void Pause() override {}
    void Stop() override {}
    void Update() override {}
    // Always reports Stopped, so a recording sound never appears to be playing, even right after
    // Play.
    u32 GetState() override { return Stopped; }
};

class RecordingSoundSystem : public SoundSystem {
public:
    Sound* CreateSound(const std::string& name, bool, bool) override { return new RecordingSound(name); }
    Sound* CloneSound(const Sound* sound) override { return new RecordingSound(sound->GetName()); }
    SoundBuffer* CreateBuffer(const std::string&, u8*, bool) override { return nullptr; }
    SoundBuffer* CloneBuffer(const SoundBuffer*, u8*) override { return nullptr; }
};

class StateSoundSystem : public SoundSystem {
public:
    Sound* CreateSound(const std::string& name, bool, bool) override { return new StateSound(name); }
    Sound* CloneSound(const Sound* sound) override { return new StateSound(sound->GetName()); }
    SoundBuffer* CreateBuffer(const std::string&, u8*, bool) override { return nullptr; }
    SoundBuffer* CloneBuffer(const SoundBuffer*, u8*) override { return nullptr; }
};

} // namespace

void InstallStateSounds(SingletonScope& scope)
{
    scope.Install<SoundSystem>(new StateSoundSystem());
    scope.Install<SoundManager>(new SoundManager());
}

void InstallRecordingSounds(SingletonScope& scope)
{
    scope.Install<SoundSystem>(new RecordingSoundSystem());
    scope.Install<SoundManager>(new SoundManager());
    g_played.clear();
}

std::vector<std::string> TakePlayedSounds()
{
    // SetEnabled(true) is called before the list is taken. With no manager installed this step is
    // skipped and the list is still returned.
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->SetEnabled(true);
    }
    std::vector<std::string> out;
    // The swap leaves g_played empty, so the next call reports only sounds played after this one.
    out.swap(g_played);
    return out;
}

} // namespace GUITest

/*
 * Connects an options window's sliders and check boxes to the handler's working volumes, the sound
 * manager's groups and the configuration. The three static tables share slider order, so index i
 * ties a slider path, a group name and a sample sound together. Find must run before the per-frame
 * calls. Forget clears the pointers, and because IsFound tests only the full-screen box, Show,
 * FollowWindowToggle and TrackSliders then return at once. Volumes and slider ticks convert by a
 * factor of 1000.
 */
#include "game/app/OptionsControls.h"

#include <cmath>

#include "engine/core/Config.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUISlider.h"
#include "gametools/GameSoundManager.h"

using namespace LumoraEngine;

namespace TheGame {

namespace {

// Index of the sound slider, whose group "_GUI_SOUNDS" follows.
constexpr int kSoundIndex = 2;

} // namespace

const char* const OptionsControls::SliderPaths[VolumeCount] = {
    "window_options/controls/slider_music", "window_options/controls/slider_environment",
    "window_options/controls/slider_sound", "window_options/controls/slider_voice"};
const char* const OptionsControls::Groups[VolumeCount] = {"music", "environment", "sounds", "voices"};
const char* const OptionsControls::Samples[VolumeCount] = {
    "sounds/music_volume_slider", "sounds/environment_volume_slider", "sounds/volume_slider",
    "sounds/voice_volume_slider"};

OptionsControls::OptionsControls(GameTools::GameSoundManager* sounds, const std::array<f32*, VolumeCount>& volumes)
    : m_sounds(sounds), m_volumes(volumes)
{
}

void OptionsControls::SetUpSliders() const
{
    // Called from Find, so every slider pointer has just been set by the scene.
    for (GUISlider* slider : m_sliders) {
        slider->SetTickCount(TickCount);
        slider->SetButtonStep(ButtonStep);
    }
}

void OptionsControls::Forget()
{
    for (GUISlider*& slider : m_sliders) {
        slider = nullptr;
    }
    m_fullScreen = nullptr;
    m_customCursors = nullptr;
}

void OptionsControls::SaveVolumes(f32 (&copy)[VolumeCount]) const
{
    for (int i = 0; i < VolumeCount; ++i) {
        copy[i] = *m_volumes[i];
    }
}

void OptionsControls::RestoreVolumes(const f32 (&copy)[VolumeCount]) const
{
    for (int i = 0; i < VolumeCount; ++i) {
        *m_volumes[i] = copy[i];
    }
}

void OptionsControls::Show(bool fullScreen, bool customCursors) const
{
    if (!IsFound()) {
        return;
    }
    for (int i = 0; i < VolumeCount; ++i) {
        // Truncates: a volume of 0.7349 gives tick 734, which TrackSliders turns back into 0.734.
        m_sliders[i]->SetTick(static_cast<u32>(*m_volumes[i] * 1000.0f));
    }
    m_fullScreen->SetChecked(fullScreen);
    m_customCursors->SetChecked(customCursors);
}

void OptionsControls::FollowWindowToggle(const bool* fullScreenSetting) const
{
    const Config* config = Config::Instance();
    // The box takes the configuration's value only while "v_window_change_mode" is pending;
    // otherwise it keeps its own state.
    if (IsFound() && fullScreenSetting != nullptr && config != nullptr &&
        config->GetCommandState("v_window_change_mode") == CommandPending) {
        m_fullScreen->SetChecked(*fullScreenSetting);
    }
}

void OptionsControls::SetGroup(int index) const
{
    m_sounds->SetGroupVolume(Groups[index], *m_volumes[index]);
    // The sound slider also drives the GUI sounds volume, so the two always move together.
    if (index == kSoundIndex) {
        m_sounds->SetGUISoundsVolume(*m_volumes[index]);
    }
}

void OptionsControls::TrackSliders() const
{
    if (!IsFound()) {
        return;
    }
    for (int i = 0; i < VolumeCount; ++i) {
        *m_volumes[i] = static_cast<f32>(m_sliders[i]->GetTick()) / 1000.0f;
    }
    if (m_sounds == nullptr) {
        return;
    }
    for (int i = 0; i < VolumeCount; ++i) {
        // One tick is 0.001, which is below the 0.0011 threshold: a group at 0.500 is left alone
        // when the slider reads 0.501, but is set at 0.502.
        if (std::fabs(*m_volumes[i] - m_sounds->GetGroupVolume(Groups[i])) > VolumeThreshold) {
            SetGroup(i);
        }
    }
    for (int i = 0; i < VolumeCount; ++i) {
        const bool playing = m_sounds->GetSoundState(Samples[i]) == 0;
        if (m_sliders[i]->IsDragging()) {
            // A start the engine has not carried out yet counts as playing.
            if (!playing && !m_sounds->IsPlayRequested(Samples[i])) {
                m_sounds->PlaySound(Samples[i], false, 0.0f);
            }
        } else if (playing) {
            // A released slider's sample stops without a fade.
            m_sounds->StopSound(Samples[i], false, 0.0f);
        }
    }
}

void OptionsControls::ApplyAllVolumes() const
{
    if (m_sounds == nullptr) {
        return;
    }
    // The sound group goes first; the other three follow in slider order.
    SetGroup(kSoundIndex);
    for (int i = 0; i < VolumeCount; ++i) {
        if (i != kSoundIndex) {
            SetGroup(i);
        }
    }
}

void OptionsControls::SaveSettings() const
{
    // The sound manager copies the groups into their variables once a frame, before the handlers:
    // without this a write would hold the volumes of the frame's start, not the ones just set.
    if (m_sounds != nullptr) {
        m_sounds->StoreVolumeSettings();
    }
    // Without a configuration instance nothing is written to the file, though the volumes were
    // still stored above.
    if (Config* config = Config::Instance()) {
        config->SaveIni();
    }
}

void OptionsControls::SetFullScreen(bool* fullScreenSetting, bool on)
{
    // A null setting only skips the write; the video-mode update is still made pending.
    if (fullScreenSetting != nullptr) {
        *fullScreenSetting = on;
    }
    if (Config* config = Config::Instance()) {
        config->SetCommandState("g_update_video_mode", CommandPending);
    }
}

void OptionsControls::SetCustomCursors(bool on)
{
    if (Config* config = Config::Instance()) {
        config->SetValueText("ui_custom_cursors", on ? "1" : "0");
    }
}

} // namespace TheGame

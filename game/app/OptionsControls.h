#pragma once

#include <array>
#include <string>

#include "engine/core/Types.h"

namespace LumoraEngine {
class GUICheckBox;
class GUISlider;
} // namespace LumoraEngine
namespace GameTools {
class GameSoundManager;
}

namespace TheGame {

// The six controls of an options window (four volume sliders, the full-screen and custom-cursor check
// boxes) and the steps both options handlers take with them: sliders to volumes, volumes to the sound
// groups, the sliders' sample sounds, and the settings they write.
class OptionsControls {
public:
    static constexpr int VolumeCount = 4;
    static constexpr LumoraEngine::u32 TickCount = 1001;
    static constexpr LumoraEngine::i32 ButtonStep = 30;
    // A working volume reaches its group only when it differs by more than this.
    static constexpr LumoraEngine::f32 VolumeThreshold = 0.0011f;
    // In slider order: music, environment, sound, voice.
    static const char* const SliderPaths[VolumeCount];
    static const char* const Groups[VolumeCount];
    static const char* const Samples[VolumeCount];
    static constexpr const char* FullScreenPath = "window_options/controls/fullscreen_check_box";
    static constexpr const char* CustomCursorPath = "window_options/controls/custom_cursor_check_box";

    // volumes: the handler's working volumes in slider order (not owned).
    OptionsControls(GameTools::GameSoundManager* sounds, const std::array<LumoraEngine::f32*, VolumeCount>& volumes);

    // The controls of a menu scene (a missing or wrong-kind layer is fatal), each slider with 1001
    // ticks and a step of 30.
    template <class Scene>
    void Find(const Scene& scene)
    {
        for (int i = 0; i < VolumeCount; ++i) {
            m_sliders[i] = scene.GetLayerSlider(SliderPaths[i]);
        }
        m_fullScreen = scene.GetLayerCheckBox(FullScreenPath);
        m_customCursors = scene.GetLayerCheckBox(CustomCursorPath);
        SetUpSliders();
    }
    // Drops the controls of a scene that is gone.
    void Forget();
    bool IsFound() const { return m_fullScreen != nullptr; }

    // The working volumes into a copy and back (the backup taken when a window opens).
    void SaveVolumes(LumoraEngine::f32 (&copy)[VolumeCount]) const;
    void RestoreVolumes(const LumoraEngine::f32 (&copy)[VolumeCount]) const;
    // The sliders show the working volumes (tick = volume x 1000, truncated), the boxes the flags.
    void Show(bool fullScreen, bool customCursors) const;
    // While the window's mode toggle is pending the full-screen box shows the configuration's value.
    void FollowWindowToggle(const bool* fullScreenSetting) const;
    // The open window's frame: the working volumes become the ticks / 1000, each group whose volume
    // differs by more than the threshold takes its own ("_GUI_SOUNDS" with "sounds"), and a dragged
    // slider's sample starts when it is not playing while the others stop at once.
    void TrackSliders() const;
    // Every group to its working volume: "sounds" (and "_GUI_SOUNDS") first, then music, environment,
    // voices.
    void ApplyAllVolumes() const;
    // The groups' volumes copied into their console variables, then the settings file written.
    void SaveSettings() const;

    // The configuration's full-screen value written and "g_update_video_mode" made pending.
    static void SetFullScreen(bool* fullScreenSetting, bool on);
    // "ui_custom_cursors" as "1" or "0".
    static void SetCustomCursors(bool on);

    LumoraEngine::GUISlider* GetSlider(int index) const { return m_sliders[index]; }
    LumoraEngine::GUICheckBox* GetFullScreenBox() const { return m_fullScreen; }
    LumoraEngine::GUICheckBox* GetCustomCursorBox() const { return m_customCursors; }

private:
    void SetUpSliders() const;
    void SetGroup(int index) const;

    GameTools::GameSoundManager* m_sounds;
    std::array<LumoraEngine::f32*, VolumeCount> m_volumes;
    LumoraEngine::GUISlider* m_sliders[VolumeCount] = {};
    LumoraEngine::GUICheckBox* m_fullScreen = nullptr;
    LumoraEngine::GUICheckBox* m_customCursors = nullptr;
};

} // namespace TheGame

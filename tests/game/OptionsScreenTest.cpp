// The two options windows over small scenes of their six controls: the main menu's (check boxes
// applied on "ok") and the in-game one of the GUI scene (applied when clicked), with the volume groups,
// the slider samples and the settings file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/NativePath.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUISlider.h"
#include "engine/platform/Sound.h"
#include "game/app/GameHandlerGameLogicMenu.h"
#include "game/app/GameHandlerOptions.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameData.h"
#include "game/session/GameMainMenu.h"
#include "game/support/MenuFixture.h"
#include "gametools/GameSoundManager.h"
#include "gui/support/RecordingSounds.h"
#include "quest/support/QuestFixture.h"
#include "scene/SceneVariableManager.h"

using namespace TheGame;
using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

// The options window: four sliders 40 apart (thumb 20 wide on a 280-pixel track) and the two boxes.
std::string OptionsLayers(const std::string& customCursorKind = "check_box", const std::string& musicKind = "slider")
{
    std::string sliders;
    const char* names[] = {"slider_music", "slider_environment", "slider_sound", "slider_voice"};
    // Each slider sits 40 pixels below the one before it, so music is at y 400, environment at
    // 360, sound at 320 and voice at 280. Only the first slider takes musicKind, which lets a case
    // turn the music slider into a button.
    for (int i = 0; i < 4; ++i) {
        const std::string name = names[i];
        const std::string kind = i == 0 ? musicKind : "slider";
        // The thumb travels from x 0 to 280 inside its 300-wide track. In the drag test, moving
        // the thumb 70 pixels from tick 0 gives 70 / 280 of the range, which is tick 250 and
        // volume 0.25.
        sliders += "<" + name + " type='" + kind + "' position='100 " + std::to_string(400 - 40 * i) +
                   "' size='300 20' toddler='./thumb' toddler_min_position='0 0' toddler_max_position='280 0'>"
                   "<thumb type='button' size='20 20'/></" +
                   name + ">";
    }
    // Both check boxes sit below the sliders. customCursorKind lets a case turn the custom-cursor
    // box into a slider, so the handler's check-box test can be made to fail.
    return "<window_options><controls>" + sliders +
           "<fullscreen_check_box type='check_box' position='100 200' size='20 20'/>"
           "<custom_cursor_check_box type='" +
           customCursorKind + "' position='100 160' size='20 20'/></controls></window_options>";
}

// One fixture serves both handlers. MakeMenu builds the main-menu handler, MakeGUIScene builds the
// in-game one, and both share one sound manager, the config singleton, the scripted controls and
// the variable store.
class OptionsTest : public GameTest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // The scripted controls become the Controls instance, so Press and Hold act as the mouse.
        // TearDown puts a plain Controls back.
        controls = new GameTest::ScriptedControls();
        Controls::Instance(controls);
        // The recording sounds are installed before the sound manager below loads its samples.
        // Sample() reads those samples back as GUITest::StateSound.
        GUITest::InstallStateSounds(services);
        config = Config::Instance();
        bool* customCursors = nullptr;
        // ui_custom_cursors is registered so the handler can read and write it. It is then set to
        // "1", so each test starts with custom cursors on, the same as CustomCursorSwitch.
        config->RegisterBool("ui_custom_cursors", VariableBool, false, true, &customCursors, "1", false);
        // Pending() reads the state of this command. Both mode commands start idle, so a pending
        // state in a test can only come from the handler or from the test itself.
        config->RegisterCommand("g_update_video_mode");
        config->SetValueText("ui_custom_cursors", "1");
        config->SetCommandState("g_update_video_mode", CommandIdle);
        config->SetCommandState("v_window_change_mode", CommandIdle);
        // The tests write the full-screen flag through this pointer into the config's video
        // variables. It starts true here and is set back to false in TearDown.
        fullScreen = config->GetVideoVariables()->fullScreen;
        *fullScreen = true;
        ini = ToNativePath(config->GetIniPath());
        fs::create_directories(ini.parent_path());
        // Any settings file from an earlier test is removed, so Settings() shows only what this
        // test wrote.
        fs::remove(ini);
        // Each of the four sliders gets a sample sound, played while its thumb is dragged. The
        // missing-sample case later swaps this file for an empty one.
        Write("data/audio/audio.xml", "<audio><sounds><music_volume_slider file_name='m.wav'/>"
                                      "<environment_volume_slider file_name='e.wav'/><volume_slider file_name='s.wav'/>"
                                      "<voice_volume_slider file_name='v.wav'/></sounds></audio>");
        sounds = std::make_unique<GameTools::GameSoundManager>(0.7f, 0.7f, 0.7f, 0.7f);
        sounds->LoadSounds("data\\audio\\audio.xml");
        // The volume variables outlive a test's sound manager: every test starts at the defaults.
        for (const char* group : OptionsControls::Groups) {
            sounds->SetGroupVolume(group, 0.7f);
        }
        // The GUI sounds start at 0.7 too, because that group follows "sounds".
        sounds->SetGUISoundsVolume(0.7f);
        sounds->StoreVolumeSettings();
        // The global cursor switch is reset to match ui_custom_cursors "1"; tests that turn it off
        // would otherwise leak into the next test.
        GameFramework::CustomCursorSwitch = 1;
    }
    void TearDown() override
    {
        // Each handler is released before the menu or UI it was built over, the UI before its
        // GameData, and the sound manager last, since every object above was given sounds.get().
        options.reset();
        inGame.reset();
        menu.reset();
        ui.reset();
        resources.reset();
        sounds.reset();
        fs::remove(ini);
        *fullScreen = false;
        Controls::Instance(new Controls());
        MenuFixture::TearDown();
    }

    // The layers are written into the menu scene before GameMainMenu loads it. The options handler
    // is built over that menu and looks up its controls during a frame, which is why bad layers
    // throw from Frame().
    void MakeMenu(const std::string& layers = OptionsLayers())
    {
        WriteMenuScene(layers);
        menu = std::make_unique<GameMainMenu>(sounds.get(), nullptr, nullptr, store.get(), gui->GetMiddleLayerWindow());
        options = std::make_unique<GameHandlerOptions>(sounds.get(), menu.get());
    }
    void MakeGUIScene()
    {
        // The same six controls are wrapped in the GUI scene file that GUIGameUI loads, so the
        // in-game handler finds them under the same paths.
        Write("data/ui/gui_loaded.xml", GameTest::GUISceneText(OptionsLayers()));
        resources = std::make_unique<GameData>();
        ui = std::make_unique<GUIGameUI>(sounds.get(), nullptr, store.get(), nullptr, resources.get());
        inGame = std::make_unique<GameHandlerGameLogicMenu>(sounds.get(), ui.get());
    }
    // A frame in the game's order: GUI input, the sound manager, the handlers, the engine's sound
    // requests carried out, then the draw (which places the sliders' thumbs).
    void Frame()
    {
        StepFrame(33);
        gui->Update();
        sounds->Update();
        // Each handler is updated before the menu or UI it drives, so a request and its changes
        // are handled within the one frame.
        if (options) {
            options->Update();
            menu->Update();
        }
        if (inGame) {
            inGame->Update();
            ui->Update();
        }
        SoundManager::Instance()->SetEnabled(true);
        // The thumbs are placed only when drawn. After SetTick, a frame must run before a thumb's
        // position is read.
        gui->Render();
    }
    void Click(GUIWindow* window)
    {
        // The cursor goes to the centre of the window. The press and the release take one frame
        // each, so the click is complete after the second frame.
        gui->SetCursorPosition(window->GetAbsolutePosition() + window->GetSize() * 0.5f, 0);
        controls->Press("MOUSE1");
        Frame();
        controls->Hold("MOUSE1", false);
        Frame();
    }
    // The main-menu handler is used when it exists; otherwise the in-game handler is used.
    const OptionsControls& Opts() const { return options ? options->GetControls() : inGame->GetControls(); }
    // A word is written to the handler's request variable, and one frame lets the handler answer.
    // In these tests "1" opens the window and leaves "track", while "ok" and "cancel" clear the
    // variable to "".
    void Request(const std::string& word, const char* variable)
    {
        store->SetVariable(variable, word);
        Frame();
    }
    f32 Volume(const char* group) const { return sounds->GetGroupVolume(group); }
    std::string Settings() const { return LumoraTest::ScratchFolder::Read(ini); }
    bool Pending() const { return config->GetCommandState("g_update_video_mode") == CommandPending; }
    // The game's next frame applies the mode.
    void ApplyVideoMode() const { config->SetCommandState("g_update_video_mode", CommandIdle); }
    // The sound instances are searched in a line for the slider's sample name. The result is
    // nullptr when the sample was never loaded, as in the empty audio.xml case.
    GUITest::StateSound* Sample(int slider) const
    {
        for (u32 i = 0; i < sounds->GetInstanceCount(); ++i) {
            if (sounds->GetInstance(i).name == OptionsControls::Samples[slider]) {
                return static_cast<GUITest::StateSound*>(sounds->GetInstance(i).sound);
            }
        }
        return nullptr;
    }

    GameTest::ScriptedControls* controls = nullptr;
    Config* config = nullptr;
    bool* fullScreen = nullptr;
    fs::path ini;
    std::unique_ptr<GameTools::GameSoundManager> sounds;
    std::unique_ptr<GameMainMenu> menu;
    std::unique_ptr<GameHandlerOptions> options;
    std::unique_ptr<GameData> resources;
    std::unique_ptr<GUIGameUI> ui;
    std::unique_ptr<GameHandlerGameLogicMenu> inGame;
};

constexpr const char* kMenuWord = GameHandlerOptions::RequestVariable;
constexpr const char* kGameWord = GameHandlerGameLogicMenu::RequestVariable;

} // namespace

TEST_F(OptionsTest, MainMenuSlidersDriveTheGroupsAndCancelRestoresThem)
{
    MakeMenu();
    Frame();
    ASSERT_TRUE(options->AreControlsFound());
    // The 1001 ticks run from 0 to 1000, so a tick divided by 1000 is the group volume: tick 700
    // is 0.7.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(1001u, Opts().GetSlider(i)->GetTickCount());
        EXPECT_EQ(30, Opts().GetSlider(i)->GetButtonStep());
    }
    // Voices are set to 0.5 before the window opens. The voice slider therefore opens at 500, and
    // cancel has to return to 0.5, not to the 0.7 default.
    sounds->SetGroupVolume("voices", 0.5f);
    Request("1", kMenuWord);
    EXPECT_EQ("track", store->GetVariable(kMenuWord));
    EXPECT_EQ(700u, Opts().GetSlider(0)->GetTick());
    EXPECT_EQ(500u, Opts().GetSlider(3)->GetTick());
    EXPECT_TRUE(Opts().GetFullScreenBox()->IsChecked());
    EXPECT_TRUE(Opts().GetCustomCursorBox()->IsChecked());

    // A move reaches its group in the same frame; "_GUI_SOUNDS" follows "sounds".
    Opts().GetSlider(0)->SetTick(250);
    // Slider 2 is "sounds": tick 400 sets that group to 0.4, and the GUI group is set with it.
    Opts().GetSlider(2)->SetTick(400);
    Frame();
    EXPECT_FLOAT_EQ(0.25f, Volume("music"));
    EXPECT_FLOAT_EQ(0.4f, Volume("sounds"));
    EXPECT_FLOAT_EQ(0.4f, Volume(GameTools::GameSoundManager::GuiGroup));
    EXPECT_FLOAT_EQ(0.25f, options->GetMusicVolume());
    // A difference of 0.001 is not applied.
    Opts().GetSlider(0)->SetTick(251);
    Frame();
    EXPECT_FLOAT_EQ(0.25f, Volume("music"));
    // A difference of 0.01 from the applied 0.25 is applied.
    Opts().GetSlider(0)->SetTick(260);
    Frame();
    EXPECT_FLOAT_EQ(0.26f, Volume("music"));

    // "cancel": the volumes of the opening, in the groups and in the file written in that frame.
    Request("cancel", kMenuWord);
    EXPECT_EQ("", store->GetVariable(kMenuWord));
    EXPECT_FLOAT_EQ(0.7f, Volume("music"));
    EXPECT_FLOAT_EQ(0.7f, Volume("sounds"));
    EXPECT_FLOAT_EQ(0.7f, Volume(GameTools::GameSoundManager::GuiGroup));
    EXPECT_FLOAT_EQ(0.5f, Volume("voices"));
    const std::string settings = Settings();
    EXPECT_NE(std::string::npos, settings.find("g_music_volume 0.700000\r\n")) << settings;
    EXPECT_NE(std::string::npos, settings.find("g_sound_volume 0.700000\r\n")) << settings;
    EXPECT_NE(std::string::npos, settings.find("g_voice_volume 0.500000\r\n")) << settings;
    EXPECT_NE(std::string::npos, settings.find("ui_custom_cursors 1\r\n")) << settings;
    // Full screen is unchanged, so cancel asks for no mode change.
    EXPECT_FALSE(Pending());

    // A closed window moves nothing.
    Opts().GetSlider(0)->SetTick(100);
    Frame();
    EXPECT_FLOAT_EQ(0.7f, Volume("music"));
}

TEST_F(OptionsTest, MainMenuDefaultWaitsForOkAndCancelUndoesIt)
{
    MakeMenu();
    // These volumes are set before opening. Cancel must restore them, not the defaults.
    sounds->SetGroupVolume("music", 0.2f);
    sounds->SetGroupVolume("environment", 0.3f);
    Frame();
    Request("1", kMenuWord);
    // Full screen and custom cursors shown off in the window: "default" shows them on again.
    Opts().GetFullScreenBox()->SetChecked(false);
    Opts().GetCustomCursorBox()->SetChecked(false);
    *fullScreen = false;
    Request("default", kMenuWord);
    EXPECT_EQ("track", store->GetVariable(kMenuWord));
    EXPECT_FLOAT_EQ(0.7f, Volume("music"));
    EXPECT_FLOAT_EQ(0.7f, Volume("environment"));
    EXPECT_EQ(700u, Opts().GetSlider(1)->GetTick());
    EXPECT_TRUE(Opts().GetFullScreenBox()->IsChecked());
    EXPECT_TRUE(Opts().GetCustomCursorBox()->IsChecked());
    EXPECT_FALSE(*fullScreen);
    EXPECT_FALSE(Pending());
    Frame();
    EXPECT_FLOAT_EQ(0.7f, Volume("music")); // the shown ticks keep the defaults

    Request("cancel", kMenuWord);
    // Cancel undoes default: the opening volumes are back in the groups and are written to the
    // file.
    EXPECT_FLOAT_EQ(0.2f, Volume("music"));
    EXPECT_FLOAT_EQ(0.3f, Volume("environment"));
    EXPECT_FALSE(*fullScreen);
    EXPECT_FALSE(Pending());
    EXPECT_NE(std::string::npos, Settings().find("g_environment_volume 0.300000\r\n")) << Settings();
}

TEST_F(OptionsTest, MainMenuOkAppliesFullScreenAndCustomCursors)
{
    MakeMenu();
    Frame();
    *fullScreen = false;
    Request("1", kMenuWord);
    EXPECT_FALSE(Opts().GetFullScreenBox()->IsChecked());
    // Ticked and confirmed: one mode change; the cursor switch off with the setting.
    Click(Opts().GetFullScreenBox());
    Click(Opts().GetCustomCursorBox());
    EXPECT_TRUE(Opts().GetFullScreenBox()->IsChecked());
    EXPECT_FALSE(*fullScreen); // waits for "ok"
    EXPECT_FALSE(Pending());
    // The clicked cursor box is not applied before "ok"; the switch stays 1.
    EXPECT_EQ(1, GameFramework::CustomCursorSwitch);
    // "ok" applies both boxes at once: full screen on with one mode change pending, the cursor
    // switch and the setting at 0, and both saved.
    Request("ok", kMenuWord);
    EXPECT_EQ("", store->GetVariable(kMenuWord));
    EXPECT_TRUE(*fullScreen);
    EXPECT_TRUE(Pending());
    EXPECT_EQ(0, GameFramework::CustomCursorSwitch);
    EXPECT_EQ("0", config->GetValueText("ui_custom_cursors"));
    EXPECT_NE(std::string::npos, Settings().find("ui_custom_cursors 0\r\n")) << Settings();
    EXPECT_NE(std::string::npos, Settings().find("v_fullscreen 1\r\n")) << Settings();
    // The mode change is cleared before the next "ok", so a pending state after that could only be
    // new.
    ApplyVideoMode();
    Frame();
    EXPECT_FALSE(Pending());

    // Confirmed without a change: no request.
    Request("1", kMenuWord);
    Request("ok", kMenuWord);
    EXPECT_FALSE(Pending());
    EXPECT_TRUE(*fullScreen);
    EXPECT_EQ(0, GameFramework::CustomCursorSwitch);

    // A window toggle waiting to be applied shows in the box.
    Request("1", kMenuWord);
    *fullScreen = false;
    config->SetCommandState("v_window_change_mode", CommandPending);
    Frame();
    EXPECT_FALSE(Opts().GetFullScreenBox()->IsChecked());
    config->SetCommandState("v_window_change_mode", CommandIdle);
}

TEST_F(OptionsTest, DraggedSliderPlaysItsSampleUntilReleased)
{
    MakeMenu();
    Frame();
    Request("1", kMenuWord);
    // The thumb is moved to the start of the track and drawn there before its centre is read as
    // the drag's starting point.
    Opts().GetSlider(1)->SetTick(0);
    Frame();
    GUIButton* thumb = Opts().GetSlider(1)->GetThumbButton();
    const Vector2 start = thumb->GetAbsolutePosition() + thumb->GetSize() * 0.5f;
    gui->SetCursorPosition(start, 0);
    controls->Press("MOUSE1");
    Frame();
    controls->Hold("MOUSE1", true);
    gui->SetCursorPosition(start + Vector2(70.0f, 0.0f), 0);
    Frame();
    Frame(); // the thumb drawn under the pointer again
    EXPECT_TRUE(Opts().GetSlider(1)->IsDragging());
    EXPECT_EQ(250u, Opts().GetSlider(1)->GetTick());
    EXPECT_FLOAT_EQ(0.25f, Volume("environment"));
    ASSERT_NE(nullptr, Sample(1));
    EXPECT_EQ(Sound::Playing, Sample(1)->state);
    // Only the dragged slider's sample plays; the music sample stays stopped.
    EXPECT_EQ(Sound::Stopped, Sample(0)->state);
    // A sample that ended while the thumb is held starts again, once.
    const int plays = Sample(1)->plays;
    // The sample is marked as ended while the thumb is still held. Over the next two frames it
    // must start again, exactly once.
    Sample(1)->state = Sound::Stopped;
    Frame();
    Frame();
    EXPECT_EQ(Sound::Playing, Sample(1)->state);
    EXPECT_EQ(plays + 1, Sample(1)->plays);
    // Releasing the thumb stops the sample without starting another play.
    controls->Hold("MOUSE1", false);
    Frame();
    EXPECT_EQ(Sound::Stopped, Sample(1)->state);
    EXPECT_EQ(plays + 1, Sample(1)->plays);
}

TEST_F(OptionsTest, MainMenuRequestWaitsWhileTheMenuIsUnloaded)
{
    MakeMenu();
    Frame();
    Request("1", kMenuWord);
    // With the menu unloaded, the handler drops its controls but keeps the "track" word and the
    // volumes as they were.
    menu->Unload();
    Frame();
    EXPECT_FALSE(options->AreControlsFound());
    EXPECT_EQ(nullptr, Opts().GetSlider(0));
    EXPECT_EQ("track", store->GetVariable(kMenuWord));
    EXPECT_FLOAT_EQ(0.7f, Volume("music"));

    // Loaded again: new controls showing the working copy, the word served.
    menu->Load();
    Frame();
    ASSERT_TRUE(options->AreControlsFound());
    EXPECT_EQ(1001u, Opts().GetSlider(0)->GetTickCount());
    EXPECT_EQ(700u, Opts().GetSlider(0)->GetTick());
    EXPECT_FLOAT_EQ(0.7f, Volume("music"));
    // The controls found after reloading move the volume just as the first ones did.
    Opts().GetSlider(0)->SetTick(100);
    Frame();
    EXPECT_FLOAT_EQ(0.1f, Volume("music"));
}

TEST_F(OptionsTest, BadControlsAreFatalAndAMissingSampleIsLogged)
{
    // Each case pairs a broken options window with the FatalError message that the first frame
    // must raise.
    struct Case {
        std::string layers;
        const wchar_t* message;
    } const cases[] = {
        {"<window_options><controls/></window_options>",
         L"GUI: Cannot find layer 'window_options/controls/slider_music'!"},
        {OptionsLayers("check_box", "button"), L"GUI: Layer 'window_options/controls/slider_music' is not a slider!"},
        {OptionsLayers("slider"), L"GUI: Layer 'window_options/controls/custom_cursor_check_box' is not a check box!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToString(c.message));
        MakeMenu(c.layers);
        std::wstring message;
        // If no error is thrown, message stays empty and the comparison fails.
        try {
            Frame();
        } catch (const FatalError& error) {
            message = error.GetMessage();
        }
        EXPECT_EQ(c.message, message);
        // The handler is released before its menu, ready for the next case's MakeMenu.
        options.reset();
        menu.reset();
    }

    // Without its sample sound a dragged slider only logs the sound manager's line, once.
    Write("data/audio/audio.xml", "<audio/>");
    // The new sound manager is loaded from the empty audio file, so no slider has a sample.
    sounds = std::make_unique<GameTools::GameSoundManager>(0.7f, 0.7f, 0.7f, 0.7f);
    sounds->LoadSounds("data\\audio\\audio.xml");
    MakeMenu();
    Frame();
    Request("1", kMenuWord);
    // The old messages are cleared so that only lines logged during this drag are counted.
    MessageManager::Instance()->ClearMessages();
    Opts().GetSlider(3)->SetTick(0);
    Frame();
    GUIButton* thumb = Opts().GetSlider(3)->GetThumbButton();
    gui->SetCursorPosition(thumb->GetAbsolutePosition() + thumb->GetSize() * 0.5f, 0);
    controls->Press("MOUSE1");
    Frame();
    controls->Hold("MOUSE1", true);
    Frame();
    Frame();
    controls->Hold("MOUSE1", false);
    Frame();
    EXPECT_EQ(std::vector<std::string>{"Can't find sound 'sounds/voice_volume_slider'!"}, QuestTest::LoggedLines(3));
}

TEST_F(OptionsTest, InGameBoxesApplyWhenClicked)
{
    // The in-game handler is set up over the GUI scene during its first frame, without a request.
    MakeGUIScene();
    Frame();
    ASSERT_TRUE(inGame->IsSetUp());
    EXPECT_EQ(1001u, Opts().GetSlider(2)->GetTickCount());
    Request("1", kGameWord);
    EXPECT_EQ("track", store->GetVariable(kGameWord));
    EXPECT_TRUE(Opts().GetFullScreenBox()->IsChecked());

    // A click on full screen: windowed from the next frame, the file written before any button.
    Click(Opts().GetFullScreenBox());
    // Unlike the main menu, a click applies at once: windowed mode, a mode change pending, and the
    // file written before any button is pressed.
    EXPECT_FALSE(*fullScreen);
    EXPECT_TRUE(Pending());
    EXPECT_NE(std::string::npos, Settings().find("v_fullscreen 0\r\n")) << Settings();
    // The mode change is cleared here, so the pending check after the cursor click shows that this
    // click asks for no mode change.
    ApplyVideoMode();
    // Custom cursors off at once too.
    Click(Opts().GetCustomCursorBox());
    EXPECT_EQ("0", config->GetValueText("ui_custom_cursors"));
    EXPECT_EQ(0, GameFramework::CustomCursorSwitch);
    EXPECT_NE(std::string::npos, Settings().find("ui_custom_cursors 0\r\n")) << Settings();
    EXPECT_FALSE(Pending());
    // The in-game sliders also reach their group in the same frame.
    Opts().GetSlider(0)->SetTick(300);
    Frame();
    EXPECT_FLOAT_EQ(0.3f, Volume("music"));

    // "cancel": full screen again (a new mode change), the opening's cursors and volumes, saved.
    Request("cancel", kGameWord);
    EXPECT_EQ("", store->GetVariable(kGameWord));
    // Cancel restores full screen with a new mode change, and the opening's cursors and volumes,
    // and saves them all.
    EXPECT_TRUE(*fullScreen);
    EXPECT_TRUE(Pending());
    EXPECT_FLOAT_EQ(0.7f, Volume("music"));
    EXPECT_EQ(1, GameFramework::CustomCursorSwitch);
    const std::string settings = Settings();
    EXPECT_NE(std::string::npos, settings.find("v_fullscreen 1\r\n")) << settings;
    EXPECT_NE(std::string::npos, settings.find("ui_custom_cursors 1\r\n")) << settings;
    EXPECT_NE(std::string::npos, settings.find("g_music_volume 0.700000\r\n")) << settings;
    ApplyVideoMode();
}

TEST_F(OptionsTest, InGameDefaultAppliesEverythingAndOkOnlyCloses)
{
    MakeGUIScene();
    *fullScreen = false;
    config->SetValueText("ui_custom_cursors", "0");
    sounds->SetGroupVolume("voices", 0.1f);
    Frame();
    Request("1", kGameWord);
    EXPECT_FALSE(Opts().GetFullScreenBox()->IsChecked());
    EXPECT_FALSE(Opts().GetCustomCursorBox()->IsChecked());

    // In game, "default" applies everything at once and saves it: full screen with a mode change,
    // cursors on, and the voice volume at 0.7.
    Request("default", kGameWord);
    EXPECT_EQ("track", store->GetVariable(kGameWord));
    EXPECT_TRUE(*fullScreen);
    EXPECT_TRUE(Pending());
    EXPECT_EQ("1", config->GetValueText("ui_custom_cursors"));
    EXPECT_EQ(1, GameFramework::CustomCursorSwitch);
    EXPECT_FLOAT_EQ(0.7f, Volume("voices"));
    EXPECT_TRUE(Opts().GetFullScreenBox()->IsChecked());
    EXPECT_TRUE(Opts().GetCustomCursorBox()->IsChecked());
    EXPECT_NE(std::string::npos, Settings().find("g_voice_volume 0.700000\r\n")) << Settings();
    ApplyVideoMode();
    // The file is removed so the check after "ok" shows that "ok" writes nothing.
    fs::remove(ini);

    // "ok" only closes the window: no mode change is asked for and the settings stay as they are.
    Request("ok", kGameWord);
    EXPECT_EQ("", store->GetVariable(kGameWord));
    EXPECT_FALSE(Pending());
    EXPECT_TRUE(*fullScreen);
    EXPECT_FLOAT_EQ(0.7f, Volume("voices"));
    EXPECT_FALSE(fs::exists(ini));
}

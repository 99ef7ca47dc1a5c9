/*
 * These tests check the Lua binding of a scene player: the class functions reached through the
 * global "scene" object, the rejection of a bad first argument, fatal errors raised inside script
 * calls, and the fixed answers of a silent scene. SetUp writes a small scene and script, installs
 * PressingControls as the global controls, starts a player that has a sound manager, and fetches
 * the started script. Results wraps each call in the script's "show" function, which stores the
 * call's returned values in scene variable "out" as texts joined by "|". The test then reads "out"
 * back through the player, or gets "<error>" when RunString reports failure.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIManager.h"
#include "engine/support/ErrorMessage.h"
#include "gametools/GameSoundManager.h"
#include "gametools/LuaScript.h"
#include "scene/SceneEvent.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneSoundManager.h"
#include "scene/SceneSubAnimation.h"
#include "scene/SceneTimerManager.h"
#include "scene/support/PlayerFixture.h"

using namespace LumoraEngine;
using LumoraTest::MessageOf;
using SceneTests::LoggedErrors;
using SceneTests::PressingControls;
using SceneTools::ScenePlayer;

namespace {

// "show" keeps the results of a call, as texts joined by "|", in the scene variable "out".
const char* const kScript = R"(
function show(...)
    local parts = {}
    for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
    scene:set_var('out', table.concat(parts, '|'))
end
function boom(s) s:is_button_pushed('nothing') end
function swallow(s)
    local ok = pcall(s.get_edit_box_value, s, 'nothing')
    Write('@went on ' .. tostring(ok))
end
)";

class ScenePlayerLuaTest : public SceneTests::PlayerFixture {
protected:
    ScenePlayerLuaTest() : PlayerFixture("scene_lua") {}

    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The fixture keeps this pointer so tests can press keys, and Controls::Instance makes the
        // same object the global one; TearDown installs a plain Controls again so later tests see
        // no pressed keys.
        controls = new PressingControls();
        Controls::Instance(controls);
        // Both files must exist before the player is made, and the script is read only when Start
        // runs.
        Write("data/scenes/lua.lua", kScript);
        // The scene has one layer of each control kind the cases query, and "plain" sits at
        // 30.5,40.25 and plays the 0.25 s fade "appear" through map "m" when event "go" fires. The
        // edit box's text is written as 'Anna' in single quotes, which get_edit_box_value answers
        // as Anna.
        Write("data/scenes/lua.xml",
              "<lua><layers><ok type='button'/><box type='check_box'/><name type='edit_box' text=\"'Anna'\"/>"
              "<label/><volume type='slider' tick_count='5' tick='3'/><plain position='30.5,40.25' maps='m'/>"
              "</layers><maps><m><e event='go' animation='appear'/></m></maps>"
              "<animations><appear><fade time='0.25' alpha='0 1'/></appear></animations>"
              "<scripts><s file_name='lua.lua'/></scripts></lua>");
        // Among the optional pointers only the sound manager is given, so play_sound cases can be
        // checked through the player's SceneSoundManager.
        player = std::make_unique<ScenePlayer>("data\\scenes\\lua.xml", nullptr, nullptr, nullptr, &sounds, nullptr,
                                               nullptr, nullptr, false, false);
        player->Start();
        // Scripts are looked up by file name; before Start has loaded them the lookup has nothing
        // to find, and the ASSERT ends SetUp instead of letting later calls use a null pointer.
        script = player->GetScript("lua.lua");
        ASSERT_NE(script, nullptr);
    }
    void TearDown() override
    {
        // The script came from the player, so the pointer is cleared before the player it came
        // from is destroyed.
        script = nullptr;
        player.reset();
        Controls::Instance(new Controls());
        PlayerFixture::TearDown();
    }

    // The results of a call on "scene", or "<error>" when the call raised a Lua error.
    std::string Results(const std::string& call)
    {
        // Resetting "out" first keeps a value left by an earlier call from being read back as this
        // call's result.
        player->SetVariable("out", "<none>");
        // For example, "scene:is_layer('plain')" returns true and then its argument, so show
        // stores "true|plain"; a call that raises a Lua error makes RunString fail and yields
        // "<error>".
        return script->RunString("show(" + call + ")") ? player->GetVariable("out") : "<error>";
    }

    PressingControls* controls = nullptr;
    GameTools::GameSoundManager sounds{1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<ScenePlayer> player;
    GameTools::LuaScript* script = nullptr;
};

} // namespace

// Each class function answers with its own result first and then echoes its arguments, so a
// function with no result gives just the arguments: set_var('v', 'one') yields "v|one", and
// get_var('unset') yields an empty result, then the name, as "|unset".
TEST_F(ScenePlayerLuaTest, ClassFunctionsAnswerWithTheirTextsAfterTheResult)
{
    // Key A is pressed this frame, so is_key_pressed('a') and both "any key" queries answer true.
    controls->Press("A", true);
    // The cursor is placed at 12.25,-7.5, and get_cursor_pos_x and get_cursor_pos_y answer 13 and
    // -7 in the cases below.
    gui->SetCursorPosition(Vector2(12.25f, -7.5f), 0);
    const SceneTools::SceneSoundManager& sceneSounds = *player->GetSoundManager();
    const SceneTools::SceneTimerManager& timers = *player->GetTimerManager();
    // Event "go" exists because map "m" subscribes "plain" to it; the reference lets the
    // fire_event checks read the time value each call stored.
    const SceneTools::SceneEvent& go = *player->GetEventManager()->FindEvent("go");
    // This reads the duration of a named timer, so the create_timer checks can see which form of
    // the call was taken.
    auto timer = [&](const char* name) { return timers.GetTimer(name)->GetDuration(); };
    struct Case {
        const char* call;
        const char* results;
        std::function<void()> check;
    };
    // The cases depend on their order: get_var('v') reads what set_var stored,
    // is_playing_animation follows play_animation_on_layer, and the stop, pause and volume calls
    // act on sounds that earlier cases started.
    const std::vector<Case> cases = {
        {"scene:get_var('unset')", "|unset", nullptr},
        {"scene:set_var('v', 'one')", "v|one", nullptr},
        {"scene:get_var('v')", "one|v", nullptr},
        // Missing and nil texts read as empty; a number reads as its text.
        {"scene:get_var()", "|", nullptr},
        {"scene:set_var(nil, 5)", "|5", [&] { EXPECT_EQ(player->GetVariable(""), "5"); }},
        {"scene:dbg_write('x')", "x", nullptr},
        // The two-number form only with two numbers (or numeric texts) and nothing after them.
        {"scene:create_timer('t1', 1, 3)", "t1", [&] { EXPECT_TRUE(timer("t1") >= 1.0f && timer("t1") <= 3.0f); }},
        {"scene:create_timer('t2', 1)", "t2", [&] { EXPECT_FLOAT_EQ(timer("t2"), 1.0f); }},
        {"scene:create_timer('t3', 1, 'x')", "t3", [&] { EXPECT_FLOAT_EQ(timer("t3"), 1.0f); }},
        {"scene:create_timer('t4', 1, 3, 4)", "t4", [&] { EXPECT_FLOAT_EQ(timer("t4"), 1.0f); }},
        {"scene:create_timer('t5', '0', '2')", "t5", [&] { EXPECT_FLOAT_EQ(timer("t5"), 2.0f); }},
        {"scene:is_timer('t9')", "false|t9", nullptr},
        {"scene:get_scene_time()", "0", nullptr},
        {"scene:fire_event('go', 2)", "go", [&] { EXPECT_FLOAT_EQ(go.GetTimeValue(), 2.0f); }},
        {"scene:fire_event('go')", "go", [&] { EXPECT_FLOAT_EQ(go.GetTimeValue(), 0.0f); }},
        {"scene:fire_event_on_layers('go', 'pl', 3)", "go|pl", [&] { EXPECT_FLOAT_EQ(go.GetTimeValue(), 3.0f); }},
        {"scene:fire_event_on_layers('go', 'pl')", "go|pl", [&] { EXPECT_FLOAT_EQ(go.GetTimeValue(), 0.0f); }},
        {"scene:play_animation_on_layer('appear', 'label')", "appear|label", nullptr},
        {"scene:is_animation_complete('fade', 'label')", "false|fade|label", nullptr},
        {"scene:is_playing_animation('fade', 'label')", "true|fade|label", nullptr},
        {"scene:is_layer('plain')", "true|plain", nullptr},
        {"scene:is_layer('pla')", "false|pla", nullptr},
        {"scene:is_button_pushed('ok')", "false|ok", nullptr},
        {"scene:get_check_box_state('box')", "false|box", nullptr},
        {"scene:get_edit_box_value('name')", "Anna|name", nullptr},
        {"scene:get_cursor_pos_x()", "13", nullptr},
        {"scene:get_cursor_pos_y()", "-7", nullptr},
        {"scene:get_layer_pos_x('ain')", "30.5|ain", nullptr},
        {"scene:get_layer_pos_y('ain')", "40.25|ain", nullptr},
        {"scene:is_clicked_on_layer('plain')", "false|plain", nullptr},
        {"scene:is_mouse_on_layer('plain')", "false|plain", nullptr},
        {"scene:is_key_pressed('a')", "true|a", nullptr},
        {"scene:is_key_pressed_once('space')", "false|space", nullptr},
        {"scene:is_any_key_pressed()", "true", nullptr},
        {"scene:is_any_key_pressed_once()", "true", nullptr},
        {"scene:get_slider_tick('volume')", "3|volume", nullptr},
        {"scene:get_slider_tick_count('volume')", "5|volume", nullptr},
        // Group numbers lose their fraction; NaN is INT32_MIN.
        {"scene:play_sound('s0')", "s0", [&] { EXPECT_EQ(sceneSounds.FindSound("s0")->group, 0); }},
        {"scene:play_sound_in_group('s2', 2.9)", "s2", [&] { EXPECT_EQ(sceneSounds.FindSound("s2")->group, 2); }},
        {"scene:play_sound_in_group('s3', -3.9)", "s3", [&] { EXPECT_EQ(sceneSounds.FindSound("s3")->group, -3); }},
        {"scene:play_sound_in_group('big', 1e12)", "big",
         [&] { EXPECT_EQ(sceneSounds.FindSound("big")->group, INT_MIN); }},
        {"scene:mute_sounds_group(0/0)", "", [&] { EXPECT_TRUE(sceneSounds.FindGroup(INT_MIN)->muted); }},
        {"scene:unmute_sounds_group(4.5)", "", [&] { EXPECT_FALSE(sceneSounds.FindGroup(4)->muted); }},
        {"scene:set_sounds_group_volume_multiplier(5.5, 0.25)", "",
         [&] { EXPECT_FLOAT_EQ(sceneSounds.FindGroup(5)->multiplier, 0.25f); }},
        {"scene:stop_sound('s0')", "s0", nullptr},
        {"scene:stop_sound('s0', 1)", "s0", nullptr},
        {"scene:pause_sound('s2')", "s2", nullptr},
        {"scene:pause_sound('s2', 0.5)", "s2", nullptr},
        {"scene:set_sound_volume('s2', 0.5)", "s2", nullptr},
        {"scene:set_sound_volume('s2', 0.5, 7)", "s2", nullptr},
        {"scene:is_sound_complete('none')", "false|none", nullptr},
        {"scene:is_playing_sound('nothing')", "false|nothing", nullptr},
        {"Write('@written')", "@written", [&] { EXPECT_EQ(SceneTests::Trace(), "written"); }},
        {"Write()", "", nullptr},
    };
    // A failing result names its call through the stream message, and SCOPED_TRACE labels any
    // failure inside the check the same way.
    for (const Case& c : cases) {
        EXPECT_EQ(Results(c.call), c.results) << c.call;
        if (c.check) {
            SCOPED_TRACE(c.call);
            c.check();
        }
    }
    // None of the cases, wrong group numbers and missing sounds included, may log an error.
    EXPECT_EQ(LoggedErrors(), "");
}

// Each call below uses "." instead of ":", so argument 1 is a text, nothing, nil or a table, never
// the player itself.
TEST_F(ScenePlayerLuaTest, AnythingButTheScenePlayerAsArgumentOneIsALuaError)
{
    for (const char* call : {"scene.get_var('x')", "scene.get_var()", "SceneTools.ScenePlayer.is_layer(nil, 'a')",
                             "scene.create_timer('t', 1, 3)", "scene.get_cursor_pos_x({})"}) {
        // Clearing the log makes the search below find only the message of this call.
        MessageManager::Instance()->ClearMessages();
        EXPECT_EQ(Results(call), "<error>") << call;
        EXPECT_NE(LoggedErrors().find("argument 1 is not a scene player"), std::string::npos) << call;
    }
    // After five rejected calls the binding still answers normally.
    EXPECT_EQ(Results("scene:is_layer('plain')"), "true|plain");
}

TEST_F(ScenePlayerLuaTest, FatalErrorInAClassFunctionEndsTheRunAfterTheProtectedCall)
{
    const std::string message = "Scene 'lua'. Function IsButtonPushed(): Can't find button 'nothing' in scene!";
    // The fatal error raised by IsButtonPushed leaves CallScriptFunction and comes out as the
    // captured message, which names the scene and the C++ function.
    EXPECT_EQ(WideToString(MessageOf([&] { player->CallScriptFunction("boom"); })), message);
    // The script's own protected call does not keep it: the function goes on, then the run ends.
    SceneTests::Trace();
    EXPECT_EQ(WideToString(MessageOf([&] { player->CallScriptFunction("swallow"); })),
              "Scene 'lua'. Function GetEditBoxValue(): Can't find layer 'nothing' in scene!");
    // pcall returned false, yet "swallow" still wrote its line before the fatal error ended the
    // run.
    EXPECT_EQ(SceneTests::Trace(), "went on false");
    // Nothing is left over for the next call.
    EXPECT_EQ(Results("scene:is_layer('ok')"), "true|ok");
}

TEST_F(ScenePlayerLuaTest, SilentSceneAnswersWithoutLooking)
{
    // A silent scene answers timer and animation queries with fixed values and looks up neither
    // the timer nor the layer, so names that do not exist raise no error.
    player->SetSilent(true);
    EXPECT_EQ(Results("scene:is_timer('none')"), "true|none");
    EXPECT_EQ(Results("scene:is_animation_complete('window', 'none')"), "true|window|none");
    EXPECT_EQ(Results("scene:is_playing_animation('window', 'none')"), "false|window|none");
    EXPECT_EQ(Results("scene:play_sound('quiet')"), "quiet");
    EXPECT_EQ(Results("scene:play_sound_in_group('quiet', 1)"), "quiet");
    // Neither play call created a sound in the player's sound manager.
    EXPECT_EQ(player->GetSoundManager()->FindSound("quiet"), nullptr);
    // Events play their animations at once.
    EXPECT_EQ(Results("scene:fire_event('go')"), "go");
    // In silent mode the fade plays out within fire_event, so it is not playing afterwards; with
    // sound back on, the same event leaves it playing.
    EXPECT_FALSE(player->FindLayer("plain")->IsSubAnimationPlaying(SceneTools::SubAnimationFade));
    player->SetSilent(false);
    EXPECT_EQ(Results("scene:fire_event('go')"), "go");
    EXPECT_TRUE(player->FindLayer("plain")->IsSubAnimationPlaying(SceneTools::SubAnimationFade));
    // With silent mode off, is_timer looks again and finds no timer "none".
    EXPECT_EQ(Results("scene:is_timer('none')"), "false|none");
}

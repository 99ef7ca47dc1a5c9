/*
 * Exercises the engine's console variable registry. Covered are parsing and running text lines,
 * and registering bool, number, string and command entries with bound storage. Also covered are
 * per-frame change tracking, withdrawal and revival that keep values, the built-in engine
 * variables with their defaults, the video-variable pointers into them, the settings path and
 * display-mode parsing. TestConfig makes a Config with no folder or name and lifts the protected
 * HoldPendingLine into public view, so lines can be queued before their name is registered. Each
 * test builds its own TestConfig, except the last, which installs a singleton that stays for later
 * suites.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Config.h"

using namespace LumoraEngine;

namespace {

// Exposes the settings-file hand-over so that late registration can be tested without a file.
class TestConfig : public Config {
public:
    // fullScreenDefault chooses the default of v_fullscreen, as the windowed case further down
    // shows.
    TestConfig(bool fullScreenDefault = true) : Config(L"", L"", false, fullScreenDefault) {}
    using Config::HoldPendingLine;
};

// outName is what Execute writes to its name out-parameter, always in lower case.
struct ExecuteCase {
    const char* line;
    i32 result;
    const char* outName;
    const char* checkName; // variable whose value text is checked afterwards; null for none
    const char* checkValue;
};

TEST(ConfigTest, ExecuteLinesGiveResultNameAndValue)
{
    // Names match in any case. Leading blanks and backslashes are skipped, and a double backslash
    // after the name starts a comment. Float text prints with six decimals. A bool takes an
    // integer, so "true" reads as 0 and -1 or 7 as 1. An int takes its leading digits and clamps
    // on overflow. A string keeps inner blanks and drops trailing ones. Read-only and withdrawn
    // names keep their value text.
    const ExecuteCase cases[] = {
        {"V_FullScreen 0", ExecuteDone, "v_fullscreen", "v_fullscreen", "0"},
        {"\\v_gamma 1.5", ExecuteDone, "v_gamma", "v_gamma", "1.500000"},
        {"\\\\\\v_gamma 2", ExecuteDone, "v_gamma", "v_gamma", "2.000000"},
        {"  \tv_contrast\t0.25  ", ExecuteDone, "v_contrast", "v_contrast", "0.250000"},
        {"v_gamma   3", ExecuteDone, "v_gamma", "v_gamma", "3.000000"},
        {"v_gamma", ExecuteNoValue, "v_gamma", "v_gamma", "1.000000"},
        {"v_gamma   ", ExecuteNoValue, "v_gamma", "v_gamma", "1.000000"},
        {"v_gamma \\\\ 3", ExecuteNoValue, "v_gamma", "v_gamma", "1.000000"},
        {"exit 1", ExecuteDone, "exit", "exit", ""},
        {"", ExecuteEmptyLine, "", nullptr, nullptr},
        {"   \t ", ExecuteEmptyLine, "", nullptr, nullptr},
        {"\\\\", ExecuteEmptyLine, "", nullptr, nullptr},
        {"No_Such_Var 3", ExecuteUnknown, "no_such_var", "no_such_var", ""},
        {"t_word word \\\\ more text", ExecuteDone, "t_word", "t_word", "word"},
        {"t_word two  blanks kept ", ExecuteDone, "t_word", "t_word", "two  blanks kept"},
        {"v_vsync true", ExecuteDone, "v_vsync", "v_vsync", "0"},
        {"v_vsync -1", ExecuteDone, "v_vsync", "v_vsync", "1"},
        {"c_invert_mouse 7", ExecuteDone, "c_invert_mouse", "c_invert_mouse", "1"},
        {"r_texture_anisotropy 12abc", ExecuteDone, "r_texture_anisotropy", "r_texture_anisotropy", "12"},
        {"r_texture_anisotropy abc", ExecuteDone, "r_texture_anisotropy", "r_texture_anisotropy", "0"},
        {"r_texture_anisotropy 99999999999", ExecuteDone, "r_texture_anisotropy", "r_texture_anisotropy",
         "2147483647"},
        {"t_locked 9", ExecuteReadOnly, "t_locked", "t_locked", "5"},
        {"t_locked", ExecuteNoValue, "t_locked", "t_locked", "5"},
        {"t_gone 9", ExecuteUnknown, "t_gone", "t_gone", "4"},
    };
    // A fresh config per case keeps one line's writes out of the next case. outName is seeded so
    // each case proves Execute overwrites it, even to empty.
    for (const ExecuteCase& c : cases) {
        SCOPED_TRACE(c.line);
        TestConfig config;
        std::string* word = nullptr;
        i32* locked = nullptr;
        i32* gone = nullptr;
        // The third argument marks the entry read-only, the fifth receives the config's storage,
        // the sixth is the default text and the last turns on change tracking.
        config.RegisterString("t_word", VariableString, false, true, &word, "start", false);
        config.RegisterNumber("t_locked", VariableInt, true, true, &locked, "5", false);
        config.RegisterNumber("t_gone", VariableInt, false, true, &gone, "4", false);
        // Registering and then withdrawing t_gone leaves a kept record that Execute must treat as
        // unknown.
        config.Unregister("t_gone");

        std::string outName = "stale";
        EXPECT_EQ(config.Execute(c.line, &outName), c.result);
        EXPECT_EQ(outName, c.outName);
        if (c.checkName != nullptr) {
            EXPECT_EQ(config.GetValueText(c.checkName), c.checkValue);
        }
    }
}

// Executing a command marks it pending whatever arguments or comment follow. Only SetCommandState
// brings it back, with the name matched in any case.
TEST(ConfigTest, ExecutedCommandBecomesPendingWhateverFollows)
{
    TestConfig config;
    EXPECT_EQ(config.GetCommandState("exit"), CommandIdle);
    EXPECT_EQ(config.Execute("EXIT 1 \\\\ bye"), ExecuteDone);
    EXPECT_EQ(config.GetCommandState("exit"), CommandPending);
    config.SetCommandState("exit", CommandIdle);
    EXPECT_EQ(config.GetCommandState("Exit"), CommandIdle);

    // A read-only command is still run by a line.
    config.RegisterCommand("t_locked_cmd", VariableCommand, true, false);
    EXPECT_EQ(config.Execute("t_locked_cmd"), ExecuteDone);
    EXPECT_EQ(config.GetCommandState("t_locked_cmd"), CommandPending);
}

// For an unknown name, SetCommandState does nothing and GetCommandState reports idle.
TEST(ConfigTest, CommandStateOfNameNotRegisteredIsIdle)
{
    TestConfig config;
    EXPECT_EQ(config.GetCommandState("never_registered"), CommandIdle);
    config.SetCommandState("never_registered", CommandPending);
    EXPECT_EQ(config.GetCommandState("never_registered"), CommandIdle);

    config.RegisterCommand("t_cmd");
    config.SetCommandState("t_cmd", CommandPending);
    config.Unregister("t_cmd");
    EXPECT_EQ(config.GetCommandState("t_cmd"), CommandIdle);
    config.SetCommandState("t_cmd", CommandPending);
    // A withdrawn command cannot be made pending by a line.
    EXPECT_EQ(config.Execute("t_cmd"), ExecuteUnknown);

    // Revived, the command keeps the state it had when it was withdrawn.
    config.RegisterCommand("t_cmd");
    EXPECT_EQ(config.GetCommandState("t_cmd"), CommandPending);
}

// A flag set by BeginFrame lives until the next EndFrame. Registration raises it at once for
// tracked entries.
TEST(ConfigTest, ChangedFlagLastsExactlyOneFrame)
{
    TestConfig config;
    f32* f = nullptr;
    i32* n = nullptr;
    bool* b = nullptr;
    std::string* s = nullptr;
    f32* untracked = nullptr;
    config.RegisterNumber("t_float", VariableFloat, false, false, &f, "1.0", true);
    config.RegisterNumber("t_int", VariableInt, false, false, &n, "0", true);
    config.RegisterBool("t_bool", VariableBool, false, false, &b, "0", true);
    config.RegisterString("t_string", VariableString, false, false, &s, "", true);
    config.RegisterNumber("t_untracked", VariableFloat, false, false, &untracked, "1.0", false);

    // Registration marks a tracked variable changed for the frame it happens in.
    EXPECT_TRUE(config.HasChanged("t_float"));
    EXPECT_TRUE(config.HasChanged("t_int"));
    EXPECT_FALSE(config.HasChanged("t_untracked"));
    config.EndFrame();
    EXPECT_FALSE(config.HasChanged("t_float"));

    // The first frame sees 1.0 against the initial last value 0; values equal to it are quiet.
    config.BeginFrame();
    // 1.0 differs from the initial 0, while the int 0, the bool false and the empty string equal
    // it.
    EXPECT_TRUE(config.HasChanged("t_float"));
    EXPECT_FALSE(config.HasChanged("t_int"));
    EXPECT_FALSE(config.HasChanged("t_bool"));
    EXPECT_FALSE(config.HasChanged("t_string"));
    config.EndFrame();

    struct Step {
        const char* name;
        const char* value;
        bool changed;
    };
    // A float counts as changed only when it moves past a small tolerance: 1.00005 and 1.00008
    // stay quiet, while 1.00015 and 0.9 register. Bools compare by truth, so 1 to 5 is quiet.
    // Strings compare case-sensitively, so "a" to "A" counts. Untracked entries never report.
    const Step steps[] = {
        {"t_float", "1.00005", false}, {"t_float", "1.00008", false}, {"t_float", "1.00015", true},
        {"t_float", "1.0002", false},  {"t_float", "0.9", true},     {"t_int", "3", true},
        {"t_int", "3", false},         {"t_bool", "1", true},        {"t_bool", "5", false},
        {"t_string", "a", true},       {"t_string", "a", false},     {"t_string", "A", true},
        {"t_untracked", "7", false},
    };
    // Each step checks the flag in one frame, checks that EndFrame clears it, and checks that an
    // idle frame after it does not raise it again.
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.name) + " " + step.value);
        config.SetValueText(step.name, step.value);
        config.BeginFrame();
        EXPECT_EQ(config.HasChanged(step.name), step.changed);
        config.EndFrame();
        EXPECT_FALSE(config.HasChanged(step.name));
        config.BeginFrame();
        EXPECT_FALSE(config.HasChanged(step.name));
        config.EndFrame();
    }

    // Writing through the bound pointer is seen the same way.
    *n = 11;
    config.BeginFrame();
    EXPECT_TRUE(config.HasChanged("t_int"));
    config.EndFrame();
    EXPECT_FALSE(config.HasChanged("t_int"));
}

// Withdrawal keeps a flag already raised this frame, but later writes through the pointer go
// unnoticed.
TEST(ConfigTest, UnregisteredVariableIsNotTrackedButKeepsItsFlag)
{
    TestConfig config;
    i32* n = nullptr;
    config.RegisterNumber("t_int", VariableInt, false, false, &n, "0", true);
    config.EndFrame();
    *n = 4;
    config.BeginFrame();
    config.Unregister("t_int");
    EXPECT_TRUE(config.HasChanged("t_int"));
    config.EndFrame();
    *n = 9;
    config.BeginFrame();
    EXPECT_FALSE(config.HasChanged("t_int"));
    config.EndFrame();

    // Reviving marks it changed for the current frame and restores the kept value.
    config.RegisterNumber("t_int", VariableInt, false, false, &n, "0", true);
    EXPECT_TRUE(config.HasChanged("t_int"));
    // 4 is the value at withdrawal; the later write of 9 is lost.
    EXPECT_EQ(*n, 4);
}

// A withdrawn variable still answers GetValueText and GetDefaultText. Execute reports it unknown,
// and SetValueText, ResetToDefault and ResetAll leave its kept text alone. ListVariables leaves it
// out. Revival hands back the same storage, filled from the kept text, and keeps the first
// default.
TEST(ConfigTest, UnregisterKeepsValueAndRevivalRestoresIt)
{
    TestConfig config;
    i32* level = nullptr;
    std::string* word = nullptr;
    config.RegisterNumber("G_Level", VariableInt, false, true, &level, "3", false);
    config.RegisterString("g_word", VariableString, false, true, &word, "alpha", false);
    i32* const levelStorage = level;
    std::string* const wordStorage = word;
    *level = 7;
    *word = "beta";

    config.Unregister("g_level");
    config.Unregister("G_WORD");
    EXPECT_EQ(config.GetValueText("g_level"), "7");
    EXPECT_EQ(config.GetValueText("g_word"), "beta");
    EXPECT_EQ(config.GetDefaultText("g_level"), "3");
    EXPECT_EQ(config.Execute("g_level 8"), ExecuteUnknown);
    config.SetValueText("g_level", "9");
    config.ResetToDefault("g_level");
    config.ResetAll();
    EXPECT_EQ(config.GetValueText("g_level"), "7");

    std::vector<std::string> names;
    config.ListVariables(names);
    for (const std::string& name : names) {
        EXPECT_NE(name, "g_level");
        EXPECT_NE(name, "g_word");
    }

    // The owner writes through its stale pointer after withdrawing: the kept text wins on revival.
    *level = 100;
    *word = "gamma";
    config.RegisterNumber("g_level", VariableInt, false, true, &level, "55", false);
    config.RegisterString("g_word", VariableString, false, true, &word, "delta", false);
    EXPECT_EQ(level, levelStorage);
    EXPECT_EQ(word, wordStorage);
    EXPECT_EQ(*level, 7);
    EXPECT_EQ(*word, "beta");
    EXPECT_EQ(config.GetDefaultText("g_level"), "3");
    EXPECT_EQ(config.Execute("g_level 8"), ExecuteDone);
    EXPECT_EQ(*level, 8);

    // Unregistering twice keeps the first kept text.
    config.Unregister("g_level");
    *level = 1;
    config.Unregister("g_level");
    // The text kept by the first withdrawal stays; the write of 1 made in between is never
    // recorded.
    EXPECT_EQ(config.GetValueText("g_level"), "8");
}

// The name matches in any case. The later read-only flag, default and tracking flag are all
// ignored, and the first storage is returned.
TEST(ConfigTest, SecondRegistrationKeepsFirstRecord)
{
    TestConfig config;
    f32* first = nullptr;
    f32* second = nullptr;
    config.RegisterNumber("g_volume", VariableFloat, false, true, &first, "0.5", false);
    *first = 0.75f;
    config.RegisterNumber("G_VOLUME", VariableFloat, true, false, &second, "0.1", true);
    EXPECT_EQ(first, second);
    EXPECT_FLOAT_EQ(*second, 0.75f);
    EXPECT_EQ(config.GetDefaultText("g_volume"), "0.5");
    EXPECT_FALSE(config.HasChanged("g_volume"));
    EXPECT_EQ(config.Execute("g_volume 0.25"), ExecuteDone); // still writable
    EXPECT_FLOAT_EQ(*first, 0.25f);
}

// Registering a known name with another type keeps the first record; the caller's pointer gets
// storage of its own type, so no write through it can reach storage of another size or kind.
TEST(ConfigTest, SecondRegistrationWithAnotherTypeNeverAliasesStorage)
{
    TestConfig config;
    bool* flag = nullptr;
    config.RegisterBool("g_flag", VariableBool, false, true, &flag, "1", false);

    i32* asInt = nullptr;
    f32* asFloat = nullptr;
    std::string* asString = nullptr;
    config.RegisterNumber("g_flag", VariableInt, false, true, &asInt, "12345", false);
    config.RegisterNumber("g_flag", VariableFloat, false, true, &asFloat, "2.5", false);
    config.RegisterString("g_flag", VariableString, false, true, &asString, "text", false);
    ASSERT_NE(asInt, nullptr);
    ASSERT_NE(asFloat, nullptr);
    ASSERT_NE(asString, nullptr);
    EXPECT_NE(static_cast<void*>(asInt), static_cast<void*>(flag));
    EXPECT_NE(static_cast<void*>(asFloat), static_cast<void*>(flag));
    EXPECT_NE(static_cast<void*>(asString), static_cast<void*>(flag));
    // The separate storage starts from the record's value text "1", so the number is 1, the float
    // 1.0 and the string "1".
    EXPECT_EQ(*asInt, 1);
    EXPECT_FLOAT_EQ(*asFloat, 1.0f);
    EXPECT_EQ(*asString, "1");

    *asInt = 0x7fffffff;
    *asFloat = -3.0f;
    *asString = std::string(1000, 'x');
    EXPECT_TRUE(*flag);
    EXPECT_EQ(config.GetValueText("g_flag"), "1");
    EXPECT_EQ(config.Execute("g_flag 0"), ExecuteDone);
    EXPECT_FALSE(*flag);

    // A string variable asked for as a bool, and a command asked for as a number.
    std::string* text = nullptr;
    bool* textAsBool = nullptr;
    config.RegisterString("g_text", VariableString, false, true, &text, "hello", false);
    config.RegisterBool("g_text", VariableBool, false, true, &textAsBool, "1", false);
    *textAsBool = true;
    EXPECT_EQ(*text, "hello");
    i32* exitAsInt = nullptr;
    // The command gets an int of its own, and writing it leaves the command state and its empty
    // value text unchanged.
    config.RegisterNumber("exit", VariableInt, false, true, &exitAsInt, "5", false);
    ASSERT_NE(exitAsInt, nullptr);
    *exitAsInt = 0;
    EXPECT_EQ(config.GetCommandState("exit"), CommandIdle);
    EXPECT_EQ(config.GetValueText("exit"), "");

    // A variable asked for again as a command stays a variable.
    config.RegisterCommand("g_text");
    EXPECT_EQ(config.Execute("g_text bye"), ExecuteDone);
    EXPECT_EQ(*text, "bye");
}

// The form decides the storage of a new name: a type argument that contradicts it is overridden.
TEST(ConfigTest, NewNameTakesTheTypeOfItsForm)
{
    TestConfig config;
    bool* b = nullptr;
    i32* n = nullptr;
    f32* f = nullptr;
    // The pointer type of each call decides the storage: bool from RegisterBool, int or float from
    // the pointer passed to RegisterNumber, and a command from RegisterCommand.
    config.RegisterBool("t_b", VariableInt, false, true, &b, "1", false);
    config.RegisterNumber("t_n", VariableString, false, true, &n, "70000", false);
    config.RegisterNumber("t_f", VariableInt, false, true, &f, "0.5", false);
    config.RegisterCommand("t_c", VariableInt, false, false);

    // "300" is stored as true, which reads back as "1".
    config.SetValueText("t_b", "300");
    EXPECT_EQ(config.GetValueText("t_b"), "1");
    EXPECT_TRUE(*b);
    EXPECT_EQ(*n, 70000);
    EXPECT_EQ(config.GetValueText("t_f"), "0.500000");
    EXPECT_EQ(config.GetValueText("t_c"), "");
    EXPECT_EQ(config.Execute("t_c"), ExecuteDone);
    EXPECT_EQ(config.GetCommandState("t_c"), CommandPending);
}

// Value text by type: an int plainly, a float with six decimals, a bool as 0 or 1 (the default "2"
// gives "1") and a string verbatim, blanks included. Unknown names give empty text and no change
// flag.
TEST(ConfigTest, ValueTextByType)
{
    TestConfig config;
    i32* n = nullptr;
    f32* f = nullptr;
    bool* b = nullptr;
    std::string* s = nullptr;
    config.RegisterNumber("t_n", VariableInt, false, true, &n, "-12", false);
    config.RegisterNumber("t_f", VariableFloat, false, true, &f, "1", false);
    config.RegisterBool("t_b", VariableBool, false, true, &b, "2", false);
    config.RegisterString("t_s", VariableString, false, true, &s, "  padded ", false);
    EXPECT_EQ(config.GetValueText("T_N"), "-12");
    EXPECT_EQ(config.GetValueText("t_f"), "1.000000");
    EXPECT_EQ(config.GetValueText("t_b"), "1");
    EXPECT_EQ(config.GetValueText("t_s"), "  padded ");
    EXPECT_EQ(config.GetValueText("unknown"), "");
    EXPECT_EQ(config.GetDefaultText("unknown"), "");
    EXPECT_FALSE(config.HasChanged("unknown"));

    // SetValueText ignores read-only; Execute does not.
    i32* locked = nullptr;
    config.RegisterNumber("t_locked", VariableInt, true, true, &locked, "1", false);
    config.SetValueText("t_locked", "2");
    EXPECT_EQ(*locked, 2);
    // A command has no value, so setting its text does not make it pending.
    config.SetValueText("exit", "0");
    EXPECT_EQ(config.GetCommandState("exit"), CommandIdle);
}

// reset_config is only marked pending when executed. The next BeginFrame restores defaults and
// returns pending commands, itself included, to idle, but it spares the read-only t_locked.
TEST(ConfigTest, ResetConfigRunsAtNextFrameAndSparesReadOnly)
{
    TestConfig config;
    i32* locked = nullptr;
    config.RegisterNumber("t_locked", VariableInt, true, true, &locked, "1", false);
    *locked = 5;
    config.Execute("v_gamma 2");
    config.Execute("r_texture_anisotropy 8");
    config.Execute("exit");
    config.Execute("reset_config");
    EXPECT_EQ(config.GetValueText("v_gamma"), "2.000000");

    config.BeginFrame();
    EXPECT_EQ(config.GetValueText("v_gamma"), "1.000000");
    EXPECT_EQ(config.GetValueText("r_texture_anisotropy"), "1");
    EXPECT_EQ(config.GetCommandState("exit"), CommandIdle);
    EXPECT_EQ(config.GetCommandState("reset_config"), CommandIdle);
    EXPECT_EQ(*locked, 5);
    config.EndFrame();
}

// Only the first line held for a name is kept. Registration runs it as Execute would, so the name
// matches in any case and the default stays. A command becomes pending, and a read-only variable
// refuses the line.
TEST(ConfigTest, PendingLineIsAppliedAtRegistration)
{
    TestConfig config;
    config.HoldPendingLine("g_late", "G_Late 42");
    config.HoldPendingLine("g_late", "g_late 43"); // the first line wins
    config.HoldPendingLine("g_late_cmd", "g_late_cmd");
    config.HoldPendingLine("g_late_locked", "g_late_locked 9");

    i32* late = nullptr;
    config.RegisterNumber("g_late", VariableInt, false, true, &late, "1", false);
    EXPECT_EQ(*late, 42);
    EXPECT_EQ(config.GetDefaultText("g_late"), "1");
    config.RegisterCommand("g_late_cmd");
    EXPECT_EQ(config.GetCommandState("g_late_cmd"), CommandPending);
    i32* locked = nullptr;
    config.RegisterNumber("g_late_locked", VariableInt, true, true, &locked, "1", false);
    EXPECT_EQ(*locked, 1);

    // Applied once: a later revival keeps the value the variable had.
    *late = 5;
    config.Unregister("g_late");
    config.RegisterNumber("g_late", VariableInt, false, true, &late, "1", false);
    // The held line was used up at the first registration, so revival restores the kept 5 instead.
    EXPECT_EQ(*late, 5);
}

// The leftover entry must vanish, and the list must come back in ascending byte order, matched
// index by index.
TEST(ConfigTest, EngineVariablesAndDefaults)
{
    struct Variable {
        const char* name;
        const char* value; // null for a command
    };
    const Variable expected[] = {
        {"c_invert_mouse", "0"},
        {"exit", nullptr},
        {"focus_lost", nullptr},
        {"r_show_faces_edges", "0"},
        {"r_show_faces_normals", "0"},
        {"r_show_mip_maps", "0"},
        {"r_show_octree_nodes", "0"},
        {"r_texture_anisotropy", "1"},
        {"r_use_mip_mapping", "1"},
        {"reset_config", nullptr},
        {"sc_start_movie_record", nullptr},
        {"sc_stop_movie_record", nullptr},
        {"sc_take_screenshot", nullptr},
        {"sc_take_screenshot_format", "0"},
        {"sc_take_screenshot_jpg", nullptr},
        {"sc_take_screenshot_tga", nullptr},
        {"v_brightness", "1.000000"},
        {"v_contrast", "1.000000"},
        {"v_fullscreen", "1"},
        {"v_gamma", "1.000000"},
        {"v_vsync", "1"},
        {"v_window_change_mode", nullptr},
    };
    TestConfig config(true);
    std::vector<std::string> names = {"left over"};
    config.ListVariables(names);
    ASSERT_EQ(names.size(), std::size(expected));
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(names[i], expected[i].name);
        EXPECT_FALSE(config.HasChanged(expected[i].name));
        // Commands have empty value text. Every variable accepts "<name> 0", which shows that none
        // of them is read-only.
        if (expected[i].value == nullptr) {
            EXPECT_EQ(config.GetCommandState(expected[i].name), CommandIdle);
            EXPECT_EQ(config.GetValueText(expected[i].name), "");
        } else {
            EXPECT_EQ(config.GetValueText(expected[i].name), expected[i].value);
            EXPECT_EQ(config.Execute(std::string(expected[i].name) + " 0"), ExecuteDone);
        }
    }

    // false makes the windowed default: v_fullscreen's value and default are both "0", and the
    // video pointer sees false.
    TestConfig windowed(false);
    EXPECT_EQ(windowed.GetValueText("v_fullscreen"), "0");
    EXPECT_EQ(windowed.GetDefaultText("v_fullscreen"), "0");
    EXPECT_FALSE(*windowed.GetVideoVariables()->fullScreen);
}

// Every call returns the same struct. Its fields point straight at the variables' storage, so a
// write on either side is seen through the other.
TEST(ConfigTest, VideoVariablesPointAtTheEngineVariables)
{
    TestConfig config;
    VideoVariables* video = config.GetVideoVariables();
    ASSERT_EQ(video, config.GetVideoVariables());

    struct BoolSlot {
        bool* value;
        const char* name;
    };
    const BoolSlot bools[] = {
        {video->fullScreen, "v_fullscreen"},          {video->vsync, "v_vsync"},
        {video->useMipMapping, "r_use_mip_mapping"},  {video->showOctreeNodes, "r_show_octree_nodes"},
        {video->showFacesEdges, "r_show_faces_edges"}, {video->showFacesNormals, "r_show_faces_normals"},
        {video->showMipMaps, "r_show_mip_maps"},      {video->invertMouse, "c_invert_mouse"},
    };
    for (const BoolSlot& slot : bools) {
        SCOPED_TRACE(slot.name);
        ASSERT_NE(slot.value, nullptr);
        config.SetValueText(slot.name, "1");
        EXPECT_TRUE(*slot.value);
        *slot.value = false;
        EXPECT_EQ(config.GetValueText(slot.name), "0");
    }

    struct FloatSlot {
        f32* value;
        const char* name;
    };
    const FloatSlot floats[] = {
        {video->brightness, "v_brightness"}, {video->contrast, "v_contrast"}, {video->gamma, "v_gamma"}};
    for (const FloatSlot& slot : floats) {
        SCOPED_TRACE(slot.name);
        ASSERT_NE(slot.value, nullptr);
        config.Execute(std::string(slot.name) + " 2.5");
        EXPECT_FLOAT_EQ(*slot.value, 2.5f);
        *slot.value = 0.125f;
        EXPECT_EQ(config.GetValueText(slot.name), "0.125000");
    }

    ASSERT_NE(video->textureAnisotropy, nullptr);
    ASSERT_NE(video->screenshotFormat, nullptr);
    config.Execute("r_texture_anisotropy 16");
    EXPECT_EQ(*video->textureAnisotropy, 16);
    *video->screenshotFormat = 2;
    EXPECT_EQ(config.GetValueText("sc_take_screenshot_format"), "2");

    // A later owner registering the same name shares the engine's storage.
    bool* fullScreen = nullptr;
    config.RegisterBool("v_fullscreen", VariableBool, false, true, &fullScreen, "0", false);
    EXPECT_EQ(fullScreen, video->fullScreen);
}

// The folder and the name are joined with a backslash and ".ini" is added. An empty name falls
// back to "Lumora Engine", and an empty folder leaves a bare file name.
TEST(ConfigTest, SettingsPathFromFolderAndName)
{
    Config named(L"C:\\Users\\me\\Game", L"My Game", false, true);
    EXPECT_EQ(named.GetIniPath(), L"C:\\Users\\me\\Game\\My Game.ini");
    Config unnamed(L"", L"", false, true);
    EXPECT_EQ(unnamed.GetIniPath(), L"Lumora Engine.ini");
    Config noFolder(L"", L"Game", false, true);
    EXPECT_EQ(noFolder.GetIniPath(), L"Game.ini");
}

// The x separator matches in either case, and blanks around it are allowed. Text with fewer than
// two separators falls back to 640x480x16. Non-numeric or empty fields read as 0, and null outputs
// are skipped.
TEST(ConfigTest, ParseDisplayMode)
{
    struct Case {
        const char* text;
        u32 width, height, bits;
    };
    const Case cases[] = {
        {"1366x768x32", 1366, 768, 32}, {"1024 X 768 X 32", 1024, 768, 32}, {"800 x 600", 640, 480, 16},
        {"", 640, 480, 16},             {"axbxc", 0, 0, 0},                 {"800x600x", 800, 600, 0},
        {"xx", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        u32 width = 1, height = 1, bits = 1;
        Config::ParseDisplayMode(c.text, &width, &height, &bits);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(bits, c.bits);
    }
    u32 height = 0;
    Config::ParseDisplayMode("1366x768x32", nullptr, &height, nullptr);
    EXPECT_EQ(height, 768u);
}

TEST(ConfigTest, InstalledAsSingleton)
{
    // It stays installed for the suites after it, which may save it: in a folder of its own, never
    // the working folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lm_config_test";
    std::filesystem::create_directories(folder);
    // Heap-allocated and never deleted here, because Instance keeps it installed after this test.
    // Instance(config) installs the pointer, and the call with no argument returns it.
    Config* config = new Config(folder.wstring(), L"", false, true);
    EXPECT_EQ(Config::Instance(config), config);
    EXPECT_EQ(Config::Instance(), config);
    EXPECT_EQ(Config::Instance()->GetCommandState("exit"), CommandIdle);
}

} // namespace

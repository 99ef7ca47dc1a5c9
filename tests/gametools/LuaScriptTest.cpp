/*
 * Tests the Lua script wrapper through a test host that writes files, loads scripts and captures
 * the log. It covers preferring a precompiled twin beside the source and refusing bytecode
 * anywhere else. It also covers module search through the file layer and packs, and the blocked
 * loaders and C modules. Further cases cover calls into Lua with an owner object bound through a
 * generated binding, the error message formats, and dotted value access, memory reporting and
 * reload through Close and Open.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/core/Error.h"
#include "engine/files/PackWriter.h"
#include "gametools/support/ScriptHost.h"
#include "gametools/support/ScriptTestOwner.h"

using GameTools::LuaScript;
using GameTools::ScriptInitialiserBase;
using GameTools::ScriptObject;
using GameToolsTest::CompileChunk;
using GameToolsTest::ScriptHost;
using GameToolsTest::ScriptTestOwner;

namespace {

constexpr const char* MainScript = "data\\scenes\\x\\a.lua";

std::string Text(LuaScript& script, const std::string& name)
{
    // The text starts as "<unread>", so a call that leaves it untouched shows up in the
    // comparison.
    std::string text = "<unread>";
    script.GetString(name, text);
    return text;
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

} // namespace

TEST(LuaScript, PrecompiledTwinIsPreferredWhenItFitsThisBuild)
{
    ScriptHost host("lua_twin");
    host.Write(MainScript, "which = 'source'");
    // The twin sits at the same path with .luc and sets "twin", so the result tells which of the
    // two files ran.
    host.WriteBytes("data\\scenes\\x\\a.luc", CompileChunk("which = 'twin'", MainScript));
    EXPECT_EQ(Text(*host.Load(MainScript), "which"), "twin");

    // A twin made for another platform (here: a 4-byte size_t), or one without any bytecode, is
    // skipped with a warning and the source runs.
    std::string foreign = CompileChunk("which = 'twin'", MainScript);
    foreign[8] = 4;
    for (const std::string& twin : {foreign, std::string()}) {
        host.WriteBytes("data\\scenes\\x\\a.luc", twin);
        ScriptHost::ClearLog();
        EXPECT_EQ(Text(*host.Load(MainScript), "which"), "source");
        EXPECT_TRUE(Contains(ScriptHost::Logged(), L"precompiled script 'data\\scenes\\x\\a.luc' does not fit this build"));
    }

    // Without a source the file error is fatal.
    host.WriteBytes("data\\scenes\\y\\b.luc", foreign);
    EXPECT_THROW(host.Load("data\\scenes\\y\\b.lua"), LumoraEngine::FatalError);
    EXPECT_THROW(host.Load("data\\scenes\\y\\missing.lua"), LumoraEngine::FatalError);
}

// Lua 5.1 does not verify bytecode: only a twin runs it. A source, a module, RunString, loadstring
// and load that are handed bytecode refuse it; text still loads through all of them.
TEST(LuaScript, BytecodeRunsOnlyFromThePrecompiledTwin)
{
    ScriptHost host("lua_bytecode");
    const std::string bytecode = CompileChunk("ran = 'bytecode'", "chunk");
    // Bytecode written under a .lua name is loaded as source and refused. The script still opens,
    // and "ran" reads back as "".
    host.WriteBytes("data\\scenes\\y\\b.lua", bytecode);
    ScriptHost::ClearLog();
    std::unique_ptr<LuaScript> source = host.Load("data\\scenes\\y\\b.lua");
    EXPECT_EQ(Text(*source, "ran"), "");
    EXPECT_TRUE(Contains(ScriptHost::Logged(), L"precompiled chunks are refused"));
    // RunString refuses the same bytes, and nothing runs.
    EXPECT_FALSE(source->RunString(bytecode));
    EXPECT_EQ(Text(*source, "ran"), "");

    host.WriteBytes("data\\scenes\\x\\lua\\compiled.lua", bytecode);
    // The script tries loadstring on dumped bytecode, then load with a reader that returns it in
    // two pieces split after 5 bytes. It then tries require on a compiled module, and finally
    // loads text through both loadstring and load.
    host.Write(MainScript, "local dumped = string.dump(function () ran = 'dumped' end)\n"
                           "local f, message = loadstring(dumped)\n"
                           "from_string = tostring(f) .. ' ' .. message\n"
                           "local pieces = {dumped:sub(1, 5), dumped:sub(6)}\n"
                           "f, message = load(function () return table.remove(pieces, 1) end)\n"
                           "from_reader = tostring(f) .. ' ' .. message\n"
                           "module_ok = tostring(pcall(require, 'compiled'))\n"
                           "local parts = {'return ', '7'}\n"
                           "texts = loadstring('return 6')() + load(function () return table.remove(parts, 1) end)()\n");
    std::unique_ptr<LuaScript> script = host.Load(MainScript);
    EXPECT_EQ(Text(*script, "ran"), "");
    EXPECT_EQ(Text(*script, "from_string"), "nil precompiled chunks are refused");
    EXPECT_EQ(Text(*script, "from_reader"), "nil precompiled chunks are refused");
    EXPECT_EQ(Text(*script, "module_ok"), "false");
    float texts = 0;
    EXPECT_TRUE(script->GetNumber("texts", texts));
    // 6 from loadstring plus 7 from the reader that returns "return " and then "7".
    EXPECT_EQ(texts, 13);
}

TEST(LuaScript, ModulesAreSearchedThroughTheFileLayerInTemplateOrder)
{
    ScriptHost host("lua_modules");
    // Modules resolve relative to the main script's folder and its lua subfolder, then
    // scenes\common and its lua_lib subfolder. Each place is tried as name.lua and then
    // name\init.lua, with dots turned into folder separators.
    host.Write("data\\scenes\\x\\lua\\helper.lua", "return { answer = 42 }");
    host.Write("data\\scenes\\x\\broken.lua", "return {");
    // A module from a pack.
    const std::string util = "local M = {} function M.twice(v) return v * 2 end return M";
    host.data.Scratch().WriteBytes(
        "data/scripts.pak",
        LumoraEngine::BuildPackArchive({{"scenes/common/lua_lib/util.lua", std::vector<LumoraEngine::u8>(util.begin(), util.end())}}));
    host.data.Mount();
    host.Write(MainScript, "answer = require('helper').answer\n"
                           "twice = require('util').twice(21)\n"
                           "ok, missing = pcall(require, 'ui.button')\n"
                           "broken_ok = tostring(pcall(require, 'broken'))\n");
    std::unique_ptr<LuaScript> script = host.Load(MainScript);
    float number = 0;
    EXPECT_TRUE(script->GetNumber("answer", number));
    EXPECT_EQ(number, 42);
    EXPECT_TRUE(script->GetNumber("twice", number));
    EXPECT_EQ(number, 42);

    const std::string missing = Text(*script, "missing");
    const char* const tried[] = {"data\\scenes\\x\\ui\\button.lua",
                                 "data\\scenes\\x\\ui\\button\\init.lua",
                                 "data\\scenes\\x\\lua\\ui\\button.lua",
                                 "data\\scenes\\x\\lua\\ui\\button\\init.lua",
                                 "data\\scenes\\common\\ui\\button.lua",
                                 "data\\scenes\\common\\ui\\button\\init.lua",
                                 "data\\scenes\\common\\lua_lib\\ui\\button.lua",
                                 "data\\scenes\\common\\lua_lib\\ui\\button\\init.lua"};
    size_t at = 0;
    // The tried paths must appear in this order, each one after the previous match.
    for (const char* path : tried) {
        const size_t found = missing.find("\n\tLuaScript::PackageLoader no file '" + std::string(path) + "'", at);
        ASSERT_NE(found, std::string::npos) << path << " in " << missing;
        at = found + 1;
    }
    const std::wstring logged = ScriptHost::Logged();
    // The C module lookup is only logged by name.
    EXPECT_TRUE(Contains(logged, L"LuaScript: Trying to load module 'ui.button.dll'"));
    // A module that fails to compile is logged with its path, and require fails.
    EXPECT_TRUE(Contains(logged, L"Failed loading module from file - data\\scenes\\x\\broken.lua; "));
    EXPECT_EQ(Text(*script, "broken_ok"), "false");
}

TEST(LuaScript, FileLoadersAndCModulesAreRefusedAndPrintAndAssertAreSilent)
{
    ScriptHost host("lua_refused");
    host.Write("data\\scenes\\x\\evil.lua", "evil = true");
    // print and assert(false) do not stop the script, loadfile returns no values, and dofile runs
    // nothing, so the script reaches its last line.
    host.Write(MainScript, "print('hello')\n"
                           "assert(false, 'ignored')\n"
                           "results = select('#', loadfile('evil.lua'))\n"
                           "dofile('data\\\\scenes\\\\x\\\\evil.lua')\n"
                           "loadlib = tostring(package.loadlib)\n"
                           "finished = 'yes'\n");
    std::unique_ptr<LuaScript> script = host.Load(MainScript);
    EXPECT_EQ(Text(*script, "finished"), "yes");
    float results = -1;
    EXPECT_TRUE(script->GetNumber("results", results));
    EXPECT_EQ(results, 0);
    EXPECT_EQ(Text(*script, "loadlib"), "nil");
    float evil = 0;
    EXPECT_TRUE(script->GetNumber("evil", evil));
    EXPECT_EQ(evil, 0);
    const std::wstring logged = ScriptHost::Logged();
    EXPECT_TRUE(Contains(logged, L"LuaScript: Trying to call function loadfile(\"evil.lua\"). This function not supported in a pak files"));
    EXPECT_TRUE(Contains(logged, L"LuaScript: Trying to call function dofile(\"data\\scenes\\x\\evil.lua\")."));
    // The failing assert produced no error report.
    EXPECT_FALSE(Contains(logged, L"Error in file"));
}

TEST(LuaScript, CallFunctionFormsReachTheGeneratedOwnerBinding)
{
    ScriptHost host("lua_calls");
    host.Write("data\\scenes\\x\\extra.lua", "function from_extra(owner) owner:Record('extra') end");
    host.Write(MainScript, "function text_number(owner, t, n) owner:Record(t .. '=' .. n) end\n"
                           "function two_texts(owner, a, b) owner:Record(a .. b) end\n"
                           "function one_text(owner, t) owner:Record(t) end\n"
                           "function integer(owner, n) owner:SetCount(owner:GetCount() + n) end\n"
                           "function two_numbers(owner, a, b) owner:Record(a + b) end\n"
                           "function plain() plain_called = 'yes' end\n"
                           "function failing(owner) owner:Record('before') error('stop') end\n"
                           "not_a_function = 3\n");
    ScriptInitialiserBase initialiser;
    // Registers the owner type's binding under its name, so the state can hand the owner pointer
    // to Lua.
    initialiser.AddVariable("GameToolsTest::ScriptTestOwner", nullptr, nullptr, tolua_ScriptTestOwner_open);
    // The extra file is loaded into the same state, which makes from_extra callable.
    std::unique_ptr<LuaScript> script = host.Load(MainScript, &initialiser, {"data\\scenes\\x\\extra.lua"});

    ScriptTestOwner owner;
    const ScriptObject self{&owner, "GameToolsTest::ScriptTestOwner"};
    EXPECT_TRUE(script->HasFunction("text_number"));
    EXPECT_FALSE(script->HasFunction("not_a_function"));
    EXPECT_TRUE(script->CallFunction("text_number", self, "a", 1.5f));
    EXPECT_TRUE(script->CallFunction("two_texts", self, "b", "c"));
    EXPECT_TRUE(script->CallFunction("one_text", self, "d"));
    // The count starts at 0, so adding 7 leaves it at 7; the "3" in the log comes from
    // two_numbers.
    EXPECT_TRUE(script->CallFunction("integer", self, 7));
    EXPECT_TRUE(script->CallFunction("two_numbers", self, 1.0f, 2.0f));
    // Lua drops arguments beyond what the function declares.
    EXPECT_TRUE(script->CallFunction("from_extra", self, "ignored"));
    EXPECT_TRUE(script->CallFunction("plain"));
    // The function records "before" and then raises, so the log keeps that entry while the call
    // returns false.
    EXPECT_FALSE(script->CallFunction("failing", self, "x"));
    EXPECT_EQ(owner.log, "a=1.5;bc;d;3;extra;before;");
    EXPECT_EQ(owner.count, 7);
    EXPECT_EQ(Text(*script, "plain_called"), "yes");

    // A name that is not a function is Lua's call error, reported; an owner type the state never
    // registered is refused before anything reaches Lua.
    ScriptHost::ClearLog();
    EXPECT_FALSE(script->CallFunction("not_a_function", self, "x"));
    EXPECT_TRUE(Contains(ScriptHost::Logged(), L"attempt to call a number value"));
    EXPECT_FALSE(script->CallFunction("one_text", ScriptObject{&owner, "Unknown::Type"}, "x"));
    EXPECT_TRUE(Contains(ScriptHost::Logged(), L"LuaScript: 'Unknown::Type' is not a user type of this script state"));
    EXPECT_EQ(owner.log, "a=1.5;bc;d;3;extra;before;");
    // Every call, failed ones included, leaves the Lua stack empty.
    EXPECT_EQ(lua_gettop(script->GetState()), 0);
}

TEST(LuaScript, ErrorsAreReportedInTheStructuredFormOnlyWhenItsMarksStandInOrder)
{
    ScriptHost host("lua_errors");
    host.Write(MainScript, "x = 1");
    std::unique_ptr<LuaScript> script = host.Load(MainScript);
    // When "function" comes before "]:", the text is split into a function part and a line.
    // Otherwise it is logged as given, inside the plain frame.
    const struct {
        const char* error;
        const wchar_t* logged;
    } cases[] = {
        {"function foo.lua]:  42  attempt x", L"Lua script: Error in file \"data\\scenes\\x\\a.lua\" function function foo line   42 attempt x!"},
        // "]:" before "function": the plain form.
        {"[string \"a.lua\"]:3: attempt to call a function value",
         L"Lua script: Error in file \"data\\scenes\\x\\a.lua\" [string \"a.lua\"]:3: attempt to call a function value!"},
        {"plain trouble", L"Lua script: Error in file \"data\\scenes\\x\\a.lua\" plain trouble!"},
    };
    for (const auto& row : cases) {
        ScriptHost::ClearLog();
        // error with level 0 adds no position, so the text reaches the handler unchanged.
        EXPECT_FALSE(script->RunString("error([[" + std::string(row.error) + "]], 0)"));
        EXPECT_TRUE(Contains(ScriptHost::Logged(), row.logged)) << ScriptHost::Logged();
    }
    // A run-time error of a loaded script names its chunk and line.
    ScriptHost::ClearLog();
    EXPECT_FALSE(script->RunString("local t = nil\nreturn t.x"));
    EXPECT_TRUE(Contains(ScriptHost::Logged(), L"Error in file \"data\\scenes\\x\\a.lua\" [string \"local t = nil...\"]:2: attempt to index local 't'"))
        << ScriptHost::Logged();
}

TEST(LuaScript, DottedValuesMemoryAndReload)
{
    ScriptHost host("lua_values");
    host.Write(MainScript, "cfg = { sub = { n = 1 } }\nname = 'first'\nfunction first() end\n");
    ScriptInitialiserBase initialiser;
    std::unique_ptr<LuaScript> script = host.Load(MainScript, &initialiser);

    float n = 0;
    // Dotted names walk nested tables, both for setting and for getting.
    EXPECT_TRUE(script->SetNumber("cfg.sub.n", 5));
    EXPECT_TRUE(script->GetNumber("cfg.sub.n", n));
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(script->SetString("cfg.label", "hi"));
    EXPECT_EQ(Text(*script, "cfg.label"), "hi");
    // A missing field reads back as an empty string.
    EXPECT_EQ(Text(*script, "cfg.absent"), "");
    // name holds a string, not a table, so the walk fails.
    EXPECT_FALSE(script->GetNumber("name.x", n));
    EXPECT_FALSE(script->GetNumber("missing.x", n));
    // A segment of 101 characters is refused, while a 100-character name is accepted.
    EXPECT_FALSE(script->GetNumber("cfg." + std::string(101, 'a'), n));
    EXPECT_TRUE(script->SetNumber(std::string(100, 'b'), 2));
    // Memory usage is reported in whole kilobytes.
    EXPECT_EQ(script->GetMemoryUsage() % 1024, 0u);
    EXPECT_GT(script->GetMemoryUsage(), 0u);

    // Reload: Close, then Open reads the files again and collects the functions anew.
    host.Write(MainScript, "name = 'second'\nfunction second() end\n");
    // The initialiser tracks each state it set up. Close removes the old state, and Open adds the
    // new one.
    EXPECT_EQ(initialiser.GetStates().size(), 1u);
    script->Close();
    EXPECT_TRUE(initialiser.GetStates().empty());
    EXPECT_FALSE(script->HasFunction("first"));
    script->Open();
    EXPECT_EQ(Text(*script, "name"), "second");
    EXPECT_TRUE(script->HasFunction("second"));
    // The new state is built from the rewritten file only, so the old function is gone.
    EXPECT_FALSE(script->HasFunction("first"));
    EXPECT_EQ(initialiser.GetStates(), std::vector<lua_State*>{script->GetState()});
}

/*
 * Checks the Lua init function that ScriptInitialiserBase builds from its records, and that
 * scripts loaded with it see those globals. Chunk joins the generated text with the returned
 * count, so a single string compare covers both. The tests then load scripts through ScriptHost,
 * which reports problems to a log that the tests search. The states the initialiser tracks are
 * also checked, including that a closed script's state drops out.
 */
#include <gtest/gtest.h>

#include "gametools/ScriptStorage.h"
#include "gametools/support/ScriptHost.h"
#include "gametools/support/ScriptTestOwner.h"

using GameTools::LuaScript;
using GameTools::ScriptInitialiserBase;
using GameTools::ScriptStorage;
using GameToolsTest::ScriptHost;
using GameToolsTest::ScriptTestOwner;

namespace {

constexpr const char* MainScript = "data\\scenes\\x\\i.lua";

std::string Chunk(const ScriptInitialiserBase& initialiser)
{
    std::string text;
    // Starting at -1 shows that BuildInitChunk always sets the count, including 0 when there are
    // no records.
    int count = -1;
    initialiser.BuildInitChunk(text, count);
    return text + "#" + std::to_string(count);
}

} // namespace

TEST(ScriptInitialiser, InitChunkForNoneOneAndTwoRecords)
{
    ScriptStorage storage;
    ScriptTestOwner owner;
    ScriptInitialiserBase initialiser;
    EXPECT_EQ(Chunk(initialiser), "function _xxx_init_vars_xxx_()\nend\n#0");
    initialiser.AddVariable(ScriptStorage::UserType, "_storage", &storage, nullptr);
    // Each named record adds a parameter, its name with an extra leading underscore, and an
    // assignment to the global of that name.
    EXPECT_EQ(Chunk(initialiser), "function _xxx_init_vars_xxx_(__storage)\n\t_storage = __storage\nend\n#1");
    // A record without an object only opens its binding.
    initialiser.AddVariable("GameToolsTest::ScriptTestOwner", nullptr, nullptr, tolua_ScriptTestOwner_open);
    initialiser.AddVariable("GameToolsTest::ScriptTestOwner", "_owner", &owner, nullptr);
    EXPECT_EQ(Chunk(initialiser),
              "function _xxx_init_vars_xxx_(__storage, __owner)\n\t_storage = __storage\n\t_owner = __owner\nend\n#2");

    // The globals exist before the script runs.
    ScriptHost host("init_vars");
    host.Write(MainScript, "_owner:Record('seen') _storage.set = 1");
    std::unique_ptr<LuaScript> script = host.Load(MainScript, &initialiser);
    EXPECT_EQ(owner.log, "seen;");
    EXPECT_FALSE(ScriptHost::Logged().find(L"Error") != std::wstring::npos) << ScriptHost::Logged();
}

TEST(ScriptInitialiser, AnEmptyGlobalNameIsReportedAndOnlyOpenStatesAreReached)
{
    ScriptTestOwner owner;
    ScriptInitialiserBase initialiser;
    initialiser.AddVariable("GameToolsTest::ScriptTestOwner", nullptr, &owner, tolua_ScriptTestOwner_open);
    // A record with an object but no name gives a bare "_" parameter and an assignment with no
    // target. Loading it must log that the variables were not set.
    EXPECT_EQ(Chunk(initialiser), "function _xxx_init_vars_xxx_(_)\n\t = _\nend\n#1");
    ScriptHost host("init_empty");
    host.Write(MainScript, "loaded = 'yes'");
    std::unique_ptr<LuaScript> first = host.Load(MainScript, &initialiser);
    EXPECT_NE(ScriptHost::Logged().find(L"ScriptInitialiserBase: script variables not set: "), std::wstring::npos)
        << ScriptHost::Logged();

    // An unknown user type: logged, its variable stays nil, nothing crashes.
    ScriptInitialiserBase unknown;
    unknown.AddVariable("Never::Registered", "_thing", &owner, nullptr);
    ScriptHost::ClearLog();
    host.Write(MainScript, "kind = type(_thing)");
    std::unique_ptr<LuaScript> second = host.Load(MainScript, &unknown);
    std::string kind;
    second->GetString("kind", kind);
    EXPECT_EQ(kind, "nil");
    EXPECT_NE(ScriptHost::Logged().find(L"'Never::Registered' is not a user type"), std::wstring::npos);

    // States of closed scripts are no longer reached.
    ScriptInitialiserBase shared;
    shared.AddVariable("GameToolsTest::ScriptTestOwner", "_owner", &owner, tolua_ScriptTestOwner_open);
    host.Write(MainScript, "");
    std::unique_ptr<LuaScript> a = host.Load(MainScript, &shared);
    std::unique_ptr<LuaScript> b = host.Load(MainScript, &shared);
    a.reset();
    // Loading twice with one initialiser registers two states. Destroying the first script leaves
    // only the second in GetStates.
    EXPECT_EQ(shared.GetStates(), std::vector<lua_State*>{b->GetState()});
    b->RunString("_owner = nil");
    // The script cleared _owner itself, and re-running the init in every tracked state restores
    // it.
    shared.InitVariablesInAllStates();
    EXPECT_TRUE(b->RunString("_owner:Record('again')"));
    EXPECT_EQ(owner.log, "again;");
}

/*
 * Checks ScriptStorage as the Lua global "_storage": how Lua values are converted, the saved file
 * format, and how damaged files are refused. StorageScript loads a script through an initialiser
 * that binds the storage, and Eval reads expressions back as strings. Saved writes a file and
 * returns its bytes. Header builds the 13-byte prefix that the expected files start with, so a
 * test can compare whole files.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/TextTools.h"
#include "engine/support/ErrorMessage.h"
#include "gametools/ScriptStorage.h"
#include "gametools/support/ScriptHost.h"

using GameTools::LuaScript;
using GameTools::ScriptInitialiserBase;
using GameTools::ScriptStorage;
using GameToolsTest::ScriptHost;
using LumoraEngine::u8;
using LumoraTest::MessageOf;

namespace {

constexpr const char* MainScript = "data\\scenes\\x\\s.lua";

// A script state with the storage as the global "_storage", as the game's initialiser sets it.
struct StorageScript {
    explicit StorageScript(const std::string& name, const std::string& code = "") : host(name)
    {
        initialiser.AddVariable(ScriptStorage::UserType, "_storage", &storage, nullptr);
        host.Write(MainScript, code);
        script = host.Load(MainScript, &initialiser);
    }
    std::string Eval(const std::string& expression)
    {
        // "<unset>" is returned if the expression fails to run and never assigns "result".
        std::string text = "<unset>";
        script->RunString("result = tostring(" + expression + ")");
        script->GetString("result", text);
        return text;
    }
    std::vector<u8> Saved(const std::string& name)
    {
        storage.SaveToFile(LumoraEngine::StringToWide(name));
        return LumoraTest::ReadFileBytes(host.data.Path(name));
    }

    ScriptHost host;
    ScriptStorage storage;
    ScriptInitialiserBase initialiser;
    std::unique_ptr<LuaScript> script;
};

std::vector<u8> Bytes(const std::string& text)
{
    return std::vector<u8>(text.begin(), text.end());
}

std::vector<u8> Header(size_t bodySize)
{
    // The prefix is 4 size bytes plus 9 fixed bytes, so the stored size is the whole file length.
    // A 6-byte body gives 19.
    const LumoraEngine::u32 size = static_cast<LumoraEngine::u32>(13 + bodySize);
    std::vector<u8> header(4);
    std::memcpy(header.data(), &size, 4);
    for (const u8 b : std::initializer_list<u8>{'S', 'T', 'O', 'R', 0, 100, 0, 0, 0}) {
        header.push_back(b);
    }
    return header;
}

} // namespace

TEST(ScriptStorage, LuaValuesAreTypedAsTheHostStoresThem)
{
    StorageScript s("storage_values", "_storage.n = '12'\n"
                                      "_storage.s = 'x12'\n"
                                      "_storage.z = nil\n"
                                      "_storage.t = { 1, 2, a = 3 }\n"
                                      "_storage.keep = 'old'\n"
                                      "ok = pcall(function () _storage.keep = function () end end)\n");
    // The numeric string '12' comes back as a number, while 'x12' stays a string.
    EXPECT_EQ(s.Eval("type(_storage.n) .. _storage.n"), "number12");
    EXPECT_EQ(s.Eval("type(_storage.s) .. _storage.s"), "stringx12");
    // A stored nil reads back as false, not nil.
    EXPECT_EQ(s.Eval("_storage.z"), "false");
    EXPECT_EQ(s.Eval("type(_storage.t)"), "userdata");
    // Assigning a table creates an empty nested storage, so neither its array part nor its fields
    // are copied.
    EXPECT_EQ(s.Eval("_storage.t[1]"), "nil");
    EXPECT_EQ(s.Eval("_storage.t.a"), "nil");
    EXPECT_EQ(s.Eval("_storage.absent"), "nil");
    // Storing a function raises an error, which pcall catches, and the previous value "old" stays
    // in place.
    EXPECT_EQ(s.Eval("ok"), "false");
    EXPECT_EQ(s.Eval("_storage.keep"), "old");
    EXPECT_NE(s.Eval("select(2, pcall(function () _storage.keep = print end))").find(
                  ": trying to set value of unknown type to storage"),
              std::string::npos);

    // A key the file cannot hold is refused where the script sets it.
    EXPECT_EQ(s.Eval("pcall(function () _storage['" + std::string(255, 'k') + "'] = 1 end)"), "false");
    EXPECT_EQ(s.Eval("pcall(function () _storage['" + std::string(254, 'k') + "'] = 1 end)"), "true");
}

TEST(ScriptStorage, FileBytesKeyOrderAndRoundTrip)
{
    StorageScript s("storage_file", "_storage.k = true");
    std::vector<u8> expected = Header(6);
    for (const u8 b : Bytes(std::string("B\x02k\x00\x01x", 6))) {
        expected.push_back(b);
    }
    EXPECT_EQ(s.Saved("one.stor"), expected);

    s.script->RunString("_storage.k = nil _storage.b = 1.5 _storage.a = 'text' _storage.t = {} _storage.t.inner = 2");
    const std::vector<u8> saved = s.Saved("all.stor");
    const std::string body(saved.begin() + 13, saved.end());
    // The body starts with the entry for "a", and "b" comes before "k", which comes before "t", so
    // entries are written in key order rather than in the order they were set.
    EXPECT_EQ(body.substr(0, 4), std::string("S\x02" "a\x00", 4));
    EXPECT_LT(body.find("\x02" "b"), body.find("\x02" "k"));
    EXPECT_LT(body.find("\x02" "k"), body.find("\x02" "t"));

    StorageScript back("storage_back");
    back.storage.LoadFromFile(s.host.data.Scratch().Wide() + L"/all.stor");
    // The nil written for k reloads as false, and the nested value comes back as 2.
    EXPECT_EQ(back.Eval("_storage.a .. _storage.b .. tostring(_storage.k) .. _storage.t.inner"), "text1.5false2");
    // A missing file changes nothing.
    back.storage.LoadFromFile(L"missing.stor");
    EXPECT_EQ(back.Eval("_storage.a"), "text");
}

TEST(ScriptStorage, DamagedFilesAreRefusedAndLeaveTheStorageAsItWas)
{
    StorageScript s("storage_damaged", "_storage.kept = 'yes'");
    std::string deep;
    // MaxDepth + 1 nested tables put the innermost one past the allowed depth.
    for (int i = 0; i <= ScriptStorage::MaxDepth; ++i) {
        deep += std::string("T\x02n\x00", 4);
    }
    const struct {
        const char* name;
        std::string body;
        const wchar_t* message;
    } cases[] = {
        {"huge string", std::string("S\x02s\x00\xFF\xFF\xFF\xFF", 8) + "abc", L"Failed to read 4294967296 bytes"},
        {"cut short", std::string("B\x02k\x00\x01N\x02n\x00\x00", 10), L"Failed to read "},
        {"no end tag", std::string("B\x02k\x00\x01", 5), L"Failed to read "},
        {"too deep", deep + "x", L"storage: nested deeper than 100 levels"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each case gets a header with a size that matches its body, so only the body itself is
        // damaged.
        std::vector<u8> file = Header(row.body.size());
        file.insert(file.end(), row.body.begin(), row.body.end());
        s.host.data.Scratch().WriteBytes("bad.stor", file);
        const std::wstring message = MessageOf([&] { s.storage.LoadFromFile(L"bad.stor"); });
        EXPECT_NE(message.find(row.message), std::wstring::npos) << message;
        // After each refused load, "kept" is still present and no k from the partial read appears,
        // so a failed load changes nothing.
        EXPECT_EQ(s.Eval("_storage.kept"), "yes");
        EXPECT_EQ(s.Eval("_storage.k"), "nil");
    }
    s.host.data.Scratch().WriteBytes("bad.stor", Bytes("not a storage file at all"));
    // Text without the header is refused with a format message.
    EXPECT_EQ(MessageOf([&] { s.storage.LoadFromFile(L"bad.stor"); }), L"Incorrect + 'bad.stor' file format");
}

TEST(ScriptStorage, NestedStoragesAScriptHoldsOutliveTheirReplacement)
{
    // Under AddressSanitizer a freed nested storage would be a use after free here.
    StorageScript s("storage_nested", "_storage.t = {}\n"
                                      "held = _storage.t\n"
                                      "held.x = 1\n"
                                      "_storage.t = 5\n"
                                      "held.x = 2\n");
    // A nested storage held by the script stays usable after _storage.t is replaced. Afterwards it
    // is no longer reachable from _storage.
    EXPECT_EQ(s.Eval("held.x"), "2");
    EXPECT_EQ(s.Eval("_storage.t"), "5");
    s.script->RunString("_storage.u = {} held2 = _storage.u held2.y = 'a'");
    s.storage.Clear();
    EXPECT_EQ(s.Eval("held2.y"), "a");
    EXPECT_EQ(s.Eval("_storage.u"), "nil");
    s.script->RunString("_storage.v = {} held3 = _storage.v");
    s.Saved("v.stor");
    // Loading a file replaces the nested storage, so held3 is detached and writes to it no longer
    // appear under _storage.v.
    s.storage.LoadFromFile(L"v.stor");
    s.script->RunString("held3.z = 3");
    EXPECT_EQ(s.Eval("held3.z"), "3");
    EXPECT_EQ(s.Eval("_storage.v.z"), "nil");
}

#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

struct lua_State;

namespace LumoraEngine {
class FileBinary;
} // namespace LumoraEngine

namespace GameTools {

// A typed key/value tree shared by the host and its scripts: numbers, booleans, strings and nested
// storages under 8-bit keys in byte order. Scripts use it like a Lua table (class "ScriptStorage" of
// module "GameTools", user type "GameTools::ScriptStorage"); assigning a table makes an empty nested
// storage. Lua never owns a storage.
//
// A nested storage a script may still hold is never freed while its top storage lives: replacing
// it, Clear and LoadFromFile move it aside, and the top storage frees it when it dies.
//
// File: the common header ("STOR" and a zero byte, version 100, no sums), then the entries in key
// order, each a tag ("N" f32, "B" byte, "S" u32 length and the text with its zero, "T" nested
// entries), the key as a short string and the value; "x" ends a storage.
class ScriptStorage {
public:
    enum Type : LumoraEngine::i32 { TypeNumber = 0, TypeBoolean = 1, TypeString = 2, TypeStorage = 3 };
    static constexpr const char* UserType = "GameTools::ScriptStorage";
    // Longest key a file can hold (a short string).
    static constexpr size_t MaxKeyLength = 254;
    // Nesting a file may hold.
    static constexpr int MaxDepth = 100;

    ScriptStorage();
    ScriptStorage(const ScriptStorage&) = delete;
    ScriptStorage& operator=(const ScriptStorage&) = delete;
    ~ScriptStorage();

    // Empties the map (nested storages are set aside, see above).
    void Clear();

    void Write(LumoraEngine::FileBinary& file) const;
    // Reads entries up to the end tag into the map. Bad input throws FileError; the entries read
    // before it stay. LoadFromFile keeps the storage unchanged instead.
    void Read(LumoraEngine::FileBinary& file);
    void SaveToFile(const std::wstring& path) const;
    // A missing file changes nothing; a damaged one throws FileError and changes nothing.
    void LoadFromFile(const std::wstring& path);

    // The Lua "__index" and "__newindex" of the class.
    static int LuaIndex(lua_State* state);
    static int LuaNewIndex(lua_State* state);

private:
    struct Value {
        Type type = TypeNumber;
        float number = 0.0f;
        bool boolean = false;
        std::string text;
        std::unique_ptr<ScriptStorage> storage;
    };

    void Put(const std::string& key, Value value);
    // Moves a nested storage aside into the top storage's keeping.
    void Retire(std::unique_ptr<ScriptStorage> storage);
    void ReadEntries(LumoraEngine::FileBinary& file);
    // Makes top the keeper of this storage and everything below it, at that depth.
    void SetTop(ScriptStorage* top, int depth);
    // The assignment of __newindex, without Lua calls; false when memory ran out.
    bool Assign(const char* key, size_t keyLength, Type type, float number, bool boolean, const char* text);

    std::map<std::string, Value, std::less<>> m_entries;
    ScriptStorage* m_top = this;
    // 0 for a top storage.
    int m_depth = 0;
    // Nested storages replaced while this is the top storage.
    std::vector<std::unique_ptr<ScriptStorage>> m_retired;
};

} // namespace GameTools

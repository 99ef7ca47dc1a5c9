/*
 * Stores the tree as a std::map of tagged values per storage, nested storages owned by unique_ptr,
 * each storage pointing at the top of its tree and knowing its depth. Put and Clear never free a
 * nested storage directly: Retire moves it into the top's retired list, so a pointer Lua still
 * holds stays valid until the top dies. The same maps are written and read as recursive tag
 * streams, and reached from Lua through __index and __newindex, which create nested storages with
 * the right top and depth.
 */
#include "gametools/ScriptStorage.h"

#include <string_view>

#include <lua.hpp>
#include <tolua++.h>

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileSystem.h"
#include "gametools/FileFormat.h"

namespace GameTools {

using LumoraEngine::FileBinary;
using LumoraEngine::FileError;

namespace {

constexpr LumoraEngine::u32 StorageVersion = 100;
constexpr const char* StorageMagic = "STOR";

// Any type other than number, boolean and string is tagged 'T', the nested-storage tag ReadEntries
// expects.
char TagOf(ScriptStorage::Type type)
{
    switch (type) {
    case ScriptStorage::TypeNumber:
        return 'N';
    case ScriptStorage::TypeBoolean:
        return 'B';
    case ScriptStorage::TypeString:
        return 'S';
    default:
        return 'T';
    }
}

} // namespace

ScriptStorage::ScriptStorage() = default;

// Nested storages (held and set aside) are freed with their owners' members; nothing is set aside
// from a destructor, since the top storage may be going too.
ScriptStorage::~ScriptStorage() = default;

void ScriptStorage::Retire(std::unique_ptr<ScriptStorage> storage)
{
    if (storage != nullptr) {
        // Even when this storage is itself nested, the moved storage goes to the top's list, which
        // lives as long as the tree.
        m_top->m_retired.push_back(std::move(storage));
    }
}

void ScriptStorage::Clear()
{
    for (auto& entry : m_entries) {
        Retire(std::move(entry.second.storage));
    }
    m_entries.clear();
}

void ScriptStorage::Put(const std::string& key, Value value)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        // A new key is inserted as is; an existing key first retires its old nested storage, if
        // any, then takes the new value.
        m_entries.emplace(key, std::move(value));
        return;
    }
    Retire(std::move(found->second.storage));
    found->second = std::move(value);
}

void ScriptStorage::SetTop(ScriptStorage* top, int depth)
{
    // Needed after entries are moved in from another storage, whose nested storages still point at
    // that storage as their top.
    m_top = top;
    m_depth = depth;
    for (auto& entry : m_entries) {
        if (entry.second.storage != nullptr) {
            entry.second.storage->SetTop(top, depth + 1);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Files

void ScriptStorage::Write(FileBinary& file) const
{
    // A storage at depth MaxDepth still writes; only deeper ones, which ReadEntries would refuse,
    // stop the save.
    if (m_depth > MaxDepth) {
        throw FileError(L"ScriptStorage: nested deeper than " + std::to_wstring(MaxDepth) + L" levels");
    }
    for (const auto& [key, value] : m_entries) {
        // std::map iterates in key byte order, so the file lists keys sorted; a nested storage
        // writes its own entries and its own 'x' before the parent goes on.
        file.WriteChar(TagOf(value.type));
        file.WriteString(key);
        switch (value.type) {
        case TypeNumber:
            file.WriteFloat(value.number);
            break;
        case TypeBoolean:
            file.WriteUInt8(value.boolean ? 1 : 0);
            break;
        case TypeString:
            file.WriteSizedString(value.text);
            break;
        case TypeStorage:
            value.storage->Write(file);
            break;
        }
    }
    file.WriteChar('x');
}

void ScriptStorage::ReadEntries(FileBinary& file)
{
    for (;;) {
        // The tag is read first and the key after it, for every tag including unknown ones.
        const char tag = file.ReadChar();
        if (tag == 'x') {
            return;
        }
        const std::string key = file.ReadString();
        Value value;
        switch (tag) {
        case 'B':
            value.type = TypeBoolean;
            value.boolean = file.ReadUInt8() != 0;
            break;
        case 'N':
            value.type = TypeNumber;
            value.number = file.ReadFloat();
            break;
        case 'S':
            // The length is checked against the bytes left before anything is allocated.
            value.type = TypeString;
            value.text = file.ReadSizedString();
            break;
        case 'T':
            // With MaxDepth 100, a storage at depth 100 refuses a 'T', so a file nests at most 100
            // levels below the top, the same limit LuaNewIndex keeps.
            if (m_depth >= MaxDepth) {
                throw FileError(L"Incorrect '" + file.GetPath() + L"' storage: nested deeper than " +
                                std::to_wstring(MaxDepth) + L" levels");
            }
            value.type = TypeStorage;
            value.storage = std::make_unique<ScriptStorage>();
            // The child is tied to this tree's top before its entries are read, so anything its
            // own Put retires goes to the right keeper.
            value.storage->m_top = m_top;
            value.storage->m_depth = m_depth + 1;
            value.storage->ReadEntries(file);
            break;
        default:
            // An unknown tag: only its key is consumed.
            continue;
        }
        // A key met twice replaces the earlier value through Put, retiring an earlier nested
        // storage.
        Put(key, std::move(value));
    }
}

void ScriptStorage::Read(FileBinary& file)
{
    ReadEntries(file);
}

void ScriptStorage::SaveToFile(const std::wstring& path) const
{
    FileFormat(StorageMagic, StorageVersion, false).Save(path, [this](FileBinary& file) { Write(file); });
}

void ScriptStorage::LoadFromFile(const std::wstring& path)
{
    LumoraEngine::FileManager* files = LumoraEngine::FileManager::Instance();
    // A missing file returns here with the storage untouched; the absolute path is used when a
    // file manager exists.
    if (!LumoraEngine::FileExists(files != nullptr ? files->MakeAbsolute(path) : path)) {
        return;
    }
    FileFormat format(StorageMagic, StorageVersion, false);
    std::unique_ptr<FileBinary> file = format.Open(path, false, false, nullptr);
    // Read aside; the storage changes only when the whole file was read.
    ScriptStorage fresh;
    // fresh is its own top, so the nested storages read into it point at fresh until SetTop below
    // re-points them.
    fresh.m_depth = m_depth;
    fresh.ReadEntries(*file);
    format.Close(file.get());
    // Clear retires the old nested storages before the new map moves in, so pointers Lua still
    // holds stay valid.
    Clear();
    m_entries = std::move(fresh.m_entries);
    // Without this, nested storages read into fresh would keep pointing at a local that dies on
    // return.
    SetTop(m_top, m_depth);
}

// ---------------------------------------------------------------------------------------------
// Lua
//
// Lua errors are long jumps: no object with a destructor is alive where these functions call
// into Lua, and no C++ exception leaves them.

int ScriptStorage::LuaIndex(lua_State* state)
{
    tolua_Error error;
    if (!tolua_isusertype(state, 1, UserType, 0, &error)) {
        tolua_error(state, "#ferror in function '__index'.", &error);
        return 0;
    }
    const auto* self = static_cast<const ScriptStorage*>(tolua_tousertype(state, 1, nullptr));
    if (self == nullptr) {
        tolua_error(state, "invalid 'self' in function '__index'", nullptr);
        return 0;
    }
    const char* key = tolua_tostring(state, 2, nullptr);
    // A key that is not a string reads as nil rather than raising an error.
    if (key == nullptr) {
        lua_pushnil(state);
        return 1;
    }
    // The map's std::less<> comparator lets a string_view find the key without building a
    // std::string.
    const auto found = self->m_entries.find(std::string_view(key));
    if (found == self->m_entries.end()) {
        lua_pushnil(state);
        return 1;
    }
    const Value& value = found->second;
    switch (value.type) {
    case TypeNumber:
        // Numbers are kept as float, so a value set from Lua comes back with float precision.
        lua_pushnumber(state, value.number);
        break;
    case TypeBoolean:
        lua_pushboolean(state, value.boolean ? 1 : 0);
        break;
    case TypeString:
        lua_pushlstring(state, value.text.data(), value.text.size());
        break;
    case TypeStorage:
        // The pointer is pushed without giving Lua ownership; the storage stays owned by its map
        // entry or by the retired list.
        tolua_pushusertype(state, value.storage.get(), UserType);
        break;
    }
    return 1;
}

bool ScriptStorage::Assign(const char* key, size_t keyLength, Type type, float number, bool boolean, const char* text)
{
    // Every allocation of an assignment happens here, and the catch keeps any exception from
    // crossing into the Lua call of LuaNewIndex.
    try {
        Value value;
        value.type = type;
        value.number = number;
        value.boolean = boolean;
        if (type == TypeString) {
            value.text = text;
        } else if (type == TypeStorage) {
            value.storage = std::make_unique<ScriptStorage>();
            value.storage->m_top = m_top;
            value.storage->m_depth = m_depth + 1;
        }
        // The key is built from its length, so a key with zero bytes inside is kept whole.
        Put(std::string(key, keyLength), std::move(value));
        return true;
    } catch (...) {
        return false;
    }
}

int ScriptStorage::LuaNewIndex(lua_State* state)
{
    tolua_Error error;
    if (!tolua_isusertype(state, 1, UserType, 0, &error)) {
        tolua_error(state, "#ferror in function '__newindex'.", &error);
        return 0;
    }
    auto* self = static_cast<ScriptStorage*>(tolua_tousertype(state, 1, nullptr));
    if (self == nullptr) {
        tolua_error(state, "invalid 'self' in function '__newindex'", nullptr);
        return 0;
    }
    size_t keyLength = 0;
    // lua_tolstring accepts numbers too and turns them into strings, so the key 5 is stored under
    // "5".
    const char* key = lua_tolstring(state, 2, &keyLength);
    if (key == nullptr) {
        return luaL_error(state, "storage keys are strings");
    }
    // A key the file cannot hold would fail the whole save later.
    if (keyLength > MaxKeyLength) {
        return luaL_error(state, "storage key longer than %d characters", static_cast<int>(MaxKeyLength));
    }
    Type type = TypeNumber;
    float number = 0.0f;
    bool boolean = false;
    const char* text = nullptr;
    if (tolua_isnumber(state, 3, 0, &error)) {
        number = static_cast<float>(lua_tonumber(state, 3));
    } else if (tolua_isboolean(state, 3, 0, &error)) {
        type = TypeBoolean;
        boolean = lua_toboolean(state, 3) != 0;
    } else if (tolua_isstring(state, 3, 0, &error)) {
        type = TypeString;
        text = lua_tostring(state, 3);
    } else if (lua_istable(state, 3)) {
        type = TypeStorage;
        // The new storage would sit at m_depth + 1: a storage at depth 99 may create one at 100,
        // but one at 100 is refused.
        if (self->m_depth >= MaxDepth) {
            return luaL_error(state, "storage nested deeper than %d levels", MaxDepth);
        }
    } else {
        return luaL_error(state, "trying to set value of unknown type to storage");
    }
    // Assign returns false only after catching an exception; the error is raised here, once
    // Assign's objects are gone.
    if (!self->Assign(key, keyLength, type, number, boolean, text)) {
        return luaL_error(state, "not enough memory");
    }
    return 0;
}

} // namespace GameTools

#pragma once

#include <string>

namespace SceneTools {

// The owner of scene scripts: bound into every script as the global "scene" and passed as the first
// argument of every call, pushed to Lua as a user value of its tolua++ type name.
//
// The pointer handed to Lua is this interface's address; a derived class that Lua bindings cast
// back (the scene player) must derive from it first and alone, so the two addresses agree.
class IScriptOwner {
public:
    explicit IScriptOwner(const char* luaTypeName) : m_luaTypeName(luaTypeName) {}
    IScriptOwner(const IScriptOwner&) = delete;
    IScriptOwner& operator=(const IScriptOwner&) = delete;
    virtual ~IScriptOwner() = default;

    virtual const std::string& GetName() const = 0;

    const char* GetLuaTypeName() const { return m_luaTypeName; }

private:
    const char* m_luaTypeName;
};

} // namespace SceneTools

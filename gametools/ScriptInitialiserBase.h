#pragma once

#include <string>
#include <vector>

struct lua_State;

namespace GameTools {

// Prepares every Lua state of the script host for the game: opens the bindings of the game's Lua
// classes, registers the script storage class and sets globals that refer to host objects. The
// game derives its own initialiser and fills the records in its constructor.
class ScriptInitialiserBase {
public:
    using OpenFunction = int (*)(lua_State*);

    ScriptInitialiserBase();
    ScriptInitialiserBase(const ScriptInitialiserBase&) = delete;
    ScriptInitialiserBase& operator=(const ScriptInitialiserBase&) = delete;
    virtual ~ScriptInitialiserBase();

    // A record with an object defines the global of that name (null: empty) as a user type of the
    // type name; a record with an open function opens a binding.
    void AddVariable(const char* typeName, const char* globalName, void* object, OpenFunction open);

    // OpenBindings, then registers the class "ScriptStorage" of module "GameTools".
    virtual void RegisterState(lua_State* state);
    // Adds the state to the registered ones and calls every record's open function with it.
    void OpenBindings(lua_State* state);
    // Forgets a state that is being closed.
    void UnregisterState(lua_State* state);
    // Builds the initialisation chunk and runs it in the state.
    void InitVariables(lua_State* state);
    void InitVariablesInAllStates();

    // "function _xxx_init_vars_xxx_(_a, _b)\n\ta = _a\n\tb = _b\nend\n" over the records with an
    // object; count is their number.
    void BuildInitChunk(std::string& text, int& count) const;
    // Loads and runs the chunk, then calls "_xxx_init_vars_xxx_" with every record's object; errors
    // are logged and leave the variables unset.
    void RunInitChunk(lua_State* state, const std::string& text, int count);

    const std::vector<lua_State*>& GetStates() const { return m_states; }

private:
    struct Record {
        std::string typeName;
        std::string globalName;
        void* object = nullptr;
        OpenFunction open = nullptr;
    };

    std::vector<lua_State*> m_states;
    std::vector<Record> m_records;
};

} // namespace GameTools

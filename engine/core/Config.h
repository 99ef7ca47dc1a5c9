#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

// Console-variable types.
enum ConsoleVariableType : i32 {
    VariableInt = 0,
    VariableFloat = 1,
    VariableBool = 2,
    VariableString = 3,
    VariableCommand = 4,
};

// Command states. Readers test for CommandPending.
enum CommandState : u8 {
    CommandPending = 0,
    CommandIdle = 1,
};

// Results of Config::Execute.
enum ExecuteResult : i32 {
    ExecuteDone = 0,
    ExecuteReadOnly = 2,
    ExecuteNoValue = 3,
    ExecuteUnknown = 4,
    ExecuteEmptyLine = 5,
};

// The registry's record of one name. The registry owns it; owners of the variable reach the
// value through the pointer that registration bound.
class ConsoleVariable {
public:
    ConsoleVariable() = default;
    ConsoleVariable(const ConsoleVariable&) = delete;
    ConsoleVariable& operator=(const ConsoleVariable&) = delete;

    std::string name; // lower-cased
    i32 type = VariableInt;
    bool readOnly = false;
    bool saved = false;

    // Storage. Only the member of the record's type is the variable's value. The other members give
    // a caller that registers the name with another type storage of its own type, so its pointer
    // never aliases storage of a different size or kind.
    i32 intValue = 0;
    f32 floatValue = 0.0f;
    bool boolValue = false;
    std::string stringValue;

    std::string defaultText;
    u8 commandState = CommandIdle;

    bool trackChanges = false;
    i32 lastInt = 0;
    f32 lastFloat = 0.0f;
    u8 lastBool = 0;
    std::string lastString;
    bool changed = false;

    bool unregistered = false;
    std::string keptText; // the value as text when it was unregistered
};

// The engine's own variables, bound at construction. The window, the render system, the texture
// classes and the options screen keep the address of this block and read the values through it.
struct VideoVariables {
    bool* fullScreen = nullptr;        // "v_fullscreen"
    bool* vsync = nullptr;             // "v_vsync"
    f32* brightness = nullptr;         // "v_brightness"
    f32* contrast = nullptr;           // "v_contrast"
    f32* gamma = nullptr;              // "v_gamma"
    bool* useMipMapping = nullptr;     // "r_use_mip_mapping"
    bool* showOctreeNodes = nullptr;   // "r_show_octree_nodes"
    bool* showFacesEdges = nullptr;    // "r_show_faces_edges"
    bool* showFacesNormals = nullptr;  // "r_show_faces_normals"
    bool* showMipMaps = nullptr;       // "r_show_mip_maps"
    i32* textureAnisotropy = nullptr;  // "r_texture_anisotropy"
    bool* invertMouse = nullptr;       // "c_invert_mouse"
    i32* screenshotFormat = nullptr;   // "sc_take_screenshot_format"
};

// Registry of console variables and commands. Names are looked up lower-cased. Nothing here throws.
class Config : public GlobalPointerHolder<Config> {
public:
    // Builds the settings-file path (folder + "\" + name + ".ini"; "Lumora Engine" for an empty
    // name) and registers the engine's variables and commands.
    Config(const std::wstring& settingsFolder, const std::wstring& settingsFileName, bool resetFullScreenAfterLoading,
           bool fullScreenDefault);
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;
    virtual ~Config();

    // Registration. A new name gets a record of the form's type with the given flags and default; a
    // known name keeps its first record (an unregistered one is revived with its kept value). The
    // caller's slot is then bound to the record's storage for as long as the registry lives.
    // The form decides the storage: a type argument that contradicts the form is overridden, and a
    // known name of another type binds the slot to separate storage of the caller's type.
    void RegisterCommand(const std::string& name, i32 type = VariableCommand, bool readOnly = false,
                         bool saved = false);
    void RegisterBool(const std::string& name, i32 type, bool readOnly, bool saved, bool** slot,
                      const std::string& defaultText, bool trackChanges);
    void RegisterNumber(const std::string& name, i32 type, bool readOnly, bool saved, i32** slot,
                        const std::string& defaultText, bool trackChanges);
    void RegisterNumber(const std::string& name, i32 type, bool readOnly, bool saved, f32** slot,
                        const std::string& defaultText, bool trackChanges);
    void RegisterString(const std::string& name, i32 type, bool readOnly, bool saved, std::string** slot,
                        const std::string& defaultText, bool trackChanges);

    // Runs one line "name value" (console or settings file). Returns an ExecuteResult; outName,
    // when given, receives the lower-cased name the line named.
    i32 Execute(const std::string& line, std::string* outName = nullptr);

    void SetValueText(const std::string& name, const std::string& text);
    std::string GetValueText(const std::string& name) const;
    std::string GetDefaultText(const std::string& name) const;
    void ResetToDefault(const std::string& name);
    void ResetAll();

    void SetCommandState(const std::string& name, u8 state);
    // CommandIdle for a name that is not registered, so an unknown command never reads as pending.
    u8 GetCommandState(const std::string& name) const;
    bool HasChanged(const std::string& name) const;

    void Unregister(const std::string& name);
    // Registered names in name order.
    void ListVariables(std::vector<std::string>& names) const;

    void BeginFrame();
    void EndFrame();

    VideoVariables* GetVideoVariables() { return &m_video; }

    // Settings file: one line "name value" per saved variable, CR LF, no byte-order mark. LoadIni and
    // SaveIni go through the file manager and are built with the file layer (engine/files/SettingsFile.cpp).
    // LoadIni resets every variable, then runs the file's lines; a line of a name nobody registered
    // yet is held and applied at that registration. A missing or unreadable file is silent.
    void LoadIni();
    // Writes every saved, writable variable in name order, with the held lines of names not
    // registered in this run, to a temporary file that then replaces the settings file. Errors are
    // logged; the old file then stays as it was.
    void SaveIni();
    const std::wstring& GetIniPath() const { return m_iniPath; }

    // Splits "1366x768x32" (separators "x" or "X"); without two separators 640, 480, 16. Parts that
    // are not numbers give 0. Null outputs are skipped.
    static void ParseDisplayMode(const std::string& text, u32* width, u32* height, u32* bits);

protected:
    // A settings-file line whose name is not registered yet; applied when the name is registered.
    // The first line for a name wins.
    void HoldPendingLine(const std::string& lowerName, const std::string& line);

private:
    ConsoleVariable* Find(const std::string& name);
    const ConsoleVariable* Find(const std::string& name) const;
    ConsoleVariable* FindRegistered(const std::string& name);
    const ConsoleVariable* FindRegistered(const std::string& name) const;

    // Steps shared by the four forms; answers the record the slot is to be bound to.
    ConsoleVariable* Register(const std::string& name, i32 type, bool readOnly, bool saved,
                              const std::string& defaultText, bool trackChanges);
    void ApplyPendingLine(const std::string& lowerName);
    static void SetValueFromText(ConsoleVariable& variable, const std::string& text);
    static std::string ValueText(const ConsoleVariable& variable);

    std::wstring m_iniPath;
    bool m_resetFullScreenAfterLoading = false;
    std::map<std::string, std::unique_ptr<ConsoleVariable>> m_variables;
    std::map<std::string, std::string> m_pendingLines;
    VideoVariables m_video;
};

} // namespace LumoraEngine

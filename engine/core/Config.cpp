/*
 * Keeps a registry of console variables and commands under lower-cased names, turns console lines
 * into value changes or command triggers, and tracks per-frame change flags. Register creates or
 * revives a record and sets it from its default or kept text. The typed Register wrappers then
 * bind caller slots into the record's storage and replay any line held for that name. Execute acts
 * only on registered names: values go through SetValueFromText, while commands are just marked
 * pending for other code to read and clear through the command state. BeginFrame runs a pending
 * reset_config and raises change flags, and EndFrame lowers them, so HasChanged reads belong
 * between the two.
 */
#include "engine/core/Config.h"

#include <cctype>
#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"

namespace LumoraEngine {

namespace {

// A float within this of its last counted value is not a change. The last value moves only on a
// counted change, so slow drift still adds up and is reported once it exceeds 0.0001.
const f32 kFloatTolerance = 0.0001f;

// ASCII white space, as Trim sees it: bytes of UTF-8 sequences never end a name.
bool IsSpace(char c)
{
    // The unsigned cast keeps negative char values away from isspace.
    const unsigned char b = static_cast<unsigned char>(c);
    return b < 0x80 && std::isspace(b) != 0;
}

const char* TypeName(i32 type)
{
    switch (type) {
    case VariableInt: return "int";
    case VariableFloat: return "float";
    case VariableBool: return "bool";
    case VariableString: return "string";
    // Covers VariableCommand and any unknown type.
    default: return "command";
    }
}

void Warn(const std::string& text)
{
    // Without a message manager instance, the warning is dropped.
    if (MessageManager* log = MessageManager::Instance()) {
        log->LogWarning(StringToWide(text));
    }
}

// Binds a slot to the record's storage of the form's type. A record of another type keeps its
// value; the caller gets the record's spare storage of its own type, filled from the value's text.
template <class T>
void Bind(ConsoleVariable* variable, i32 formType, T** slot, T ConsoleVariable::*member, T value)
{
    // The types differ only when an existing record is registered again under another type,
    // because Register keeps the first type. value was parsed from the record's own current text,
    // so an int record re-registered as bool gets a bool from its int text, and its int value
    // stays put.
    if (variable->type != formType) {
        Warn("Console variable \"" + variable->name + "\" is a " + TypeName(variable->type) +
             "; a registration as " + TypeName(formType) + " gets storage of its own");
        variable->*member = value;
    }
    // Records live behind unique_ptr and are never erased before the destructor, so the slot stays
    // valid until then, even after Unregister.
    if (slot != nullptr) {
        *slot = &(variable->*member);
    }
}

} // namespace

Config::Config(const std::wstring& settingsFolder, const std::wstring& settingsFileName,
               bool resetFullScreenAfterLoading, bool fullScreenDefault)
    : m_resetFullScreenAfterLoading(resetFullScreenAfterLoading)
{
    // An empty file name gives "Lumora Engine.ini". A folder is joined with a backslash, so folder
    // settings and name game give settings\game.ini.
    const std::wstring name = settingsFileName.empty() ? std::wstring(L"Lumora Engine") : settingsFileName;
    m_iniPath = settingsFolder.empty() ? name + L".ini" : settingsFolder + L"\\" + name + L".ini";

    RegisterCommand("reset_config", VariableCommand, false, false);
    RegisterCommand("focus_lost", VariableCommand, false, false);
    // The full-screen default follows the constructor argument. These variables are all saved and
    // none track changes.
    RegisterBool("v_fullscreen", VariableBool, false, true, &m_video.fullScreen, fullScreenDefault ? "1" : "0", false);
    RegisterBool("v_vsync", VariableBool, false, true, &m_video.vsync, "1", false);
    RegisterNumber("v_brightness", VariableFloat, false, true, &m_video.brightness, "1.0", false);
    RegisterNumber("v_contrast", VariableFloat, false, true, &m_video.contrast, "1.0", false);
    RegisterNumber("v_gamma", VariableFloat, false, true, &m_video.gamma, "1.0", false);
    RegisterCommand("v_window_change_mode", VariableCommand, false, false);
    RegisterBool("r_use_mip_mapping", VariableBool, false, true, &m_video.useMipMapping, "1", false);
    RegisterBool("r_show_octree_nodes", VariableBool, false, true, &m_video.showOctreeNodes, "0", false);
    RegisterBool("r_show_faces_edges", VariableBool, false, true, &m_video.showFacesEdges, "0", false);
    RegisterBool("r_show_faces_normals", VariableBool, false, true, &m_video.showFacesNormals, "0", false);
    RegisterBool("r_show_mip_maps", VariableBool, false, true, &m_video.showMipMaps, "0", false);
    RegisterNumber("r_texture_anisotropy", VariableInt, false, true, &m_video.textureAnisotropy, "1", false);
    RegisterBool("c_invert_mouse", VariableBool, false, true, &m_video.invertMouse, "0", false);
    RegisterCommand("sc_take_screenshot", VariableCommand, false, false);
    RegisterCommand("sc_take_screenshot_tga", VariableCommand, false, false);
    RegisterCommand("sc_take_screenshot_jpg", VariableCommand, false, false);
    RegisterNumber("sc_take_screenshot_format", VariableInt, false, true, &m_video.screenshotFormat, "0", false);
    RegisterCommand("sc_start_movie_record", VariableCommand, false, false);
    RegisterCommand("sc_stop_movie_record", VariableCommand, false, false);
    RegisterCommand("exit", VariableCommand, false, false);
}

Config::~Config()
{
    // Destroying the records leaves every slot bound by the Register wrappers dangling.
    m_variables.clear();
    m_pendingLines.clear();
}

ConsoleVariable* Config::Find(const std::string& name)
{
    // Names are stored in lower case, so V_VSync finds v_vsync. Unregistered records are found
    // too; FindRegistered filters them out.
    auto it = m_variables.find(ToLowerCopy(name));
    return it == m_variables.end() ? nullptr : it->second.get();
}

const ConsoleVariable* Config::Find(const std::string& name) const
{
    auto it = m_variables.find(ToLowerCopy(name));
    return it == m_variables.end() ? nullptr : it->second.get();
}

ConsoleVariable* Config::FindRegistered(const std::string& name)
{
    ConsoleVariable* variable = Find(name);
    return variable != nullptr && !variable->unregistered ? variable : nullptr;
}

const ConsoleVariable* Config::FindRegistered(const std::string& name) const
{
    const ConsoleVariable* variable = Find(name);
    return variable != nullptr && !variable->unregistered ? variable : nullptr;
}

ConsoleVariable* Config::Register(const std::string& name, i32 type, bool readOnly, bool saved,
                                  const std::string& defaultText, bool trackChanges)
{
    const std::string lowerName = ToLowerCopy(name);
    auto it = m_variables.find(lowerName);
    if (it != m_variables.end()) {
        ConsoleVariable* variable = it->second.get();
        // A revived record keeps its first type, flags and default, and the arguments here are
        // ignored. Its value comes back from the kept text, and a tracked one reports changed
        // until the next EndFrame.
        if (variable->unregistered) {
            variable->unregistered = false;
            variable->changed = variable->trackChanges;
            SetValueFromText(*variable, variable->keptText);
        }
        return variable;
    }

    auto record = std::make_unique<ConsoleVariable>();
    ConsoleVariable* variable = record.get();
    variable->name = lowerName;
    variable->type = type;
    variable->readOnly = readOnly;
    variable->saved = saved;
    variable->defaultText = defaultText;
    variable->commandState = type == VariableCommand ? CommandIdle : CommandPending;
    variable->trackChanges = type == VariableCommand ? false : trackChanges;
    // A new tracked variable is flagged changed until the first EndFrame.
    variable->changed = variable->trackChanges;
    m_variables.emplace(lowerName, std::move(record));
    // This must follow the emplace, because ResetToDefault looks the name up.
    ResetToDefault(lowerName);
    return variable;
}

void Config::ApplyPendingLine(const std::string& lowerName)
{
    auto it = m_pendingLines.find(lowerName);
    if (it == m_pendingLines.end()) {
        return;
    }
    // The line is copied before the entry is erased so it outlives the map entry, and each held
    // line is replayed once.
    const std::string line = it->second;
    m_pendingLines.erase(it);
    Execute(line);
}

void Config::HoldPendingLine(const std::string& lowerName, const std::string& line)
{
    m_pendingLines.emplace(lowerName, line);
}

void Config::RegisterCommand(const std::string& name, i32 type, bool readOnly, bool saved)
{
    if (type != VariableCommand) {
        Warn("Console command \"" + name + "\" registered with type " + std::to_string(type) + "; kept as a command");
    }
    // Always stored as a command with empty default text, whatever type was passed.
    ConsoleVariable* variable = Register(name, VariableCommand, readOnly, saved, std::string(), false);
    ApplyPendingLine(variable->name);
}

void Config::RegisterBool(const std::string& name, i32 type, bool readOnly, bool saved, bool** slot,
                          const std::string& defaultText, bool trackChanges)
{
    if (type != VariableBool) {
        Warn("Console variable \"" + name + "\" registered as bool with type " + std::to_string(type));
    }
    ConsoleVariable* variable = Register(name, VariableBool, readOnly, saved, defaultText, trackChanges);
    // The parsed value matters only when the record already exists with another type.
    Bind(variable, VariableBool, slot, &ConsoleVariable::boolValue, StringToBool(ValueText(*variable)));
    ApplyPendingLine(variable->name);
}

void Config::RegisterNumber(const std::string& name, i32 type, bool readOnly, bool saved, i32** slot,
                            const std::string& defaultText, bool trackChanges)
{
    if (type != VariableInt) {
        Warn("Console variable \"" + name + "\" registered as int with type " + std::to_string(type));
    }
    ConsoleVariable* variable = Register(name, VariableInt, readOnly, saved, defaultText, trackChanges);
    Bind(variable, VariableInt, slot, &ConsoleVariable::intValue, StringToInt(ValueText(*variable), 10));
    ApplyPendingLine(variable->name);
}

void Config::RegisterNumber(const std::string& name, i32 type, bool readOnly, bool saved, f32** slot,
                            const std::string& defaultText, bool trackChanges)
{
    if (type != VariableFloat) {
        Warn("Console variable \"" + name + "\" registered as float with type " + std::to_string(type));
    }
    ConsoleVariable* variable = Register(name, VariableFloat, readOnly, saved, defaultText, trackChanges);
    Bind(variable, VariableFloat, slot, &ConsoleVariable::floatValue, StringToFloat(ValueText(*variable)));
    ApplyPendingLine(variable->name);
}

void Config::RegisterString(const std::string& name, i32 type, bool readOnly, bool saved, std::string** slot,
                            const std::string& defaultText, bool trackChanges)
{
    if (type != VariableString) {
        Warn("Console variable \"" + name + "\" registered as string with type " + std::to_string(type));
    }
    ConsoleVariable* variable = Register(name, VariableString, readOnly, saved, defaultText, trackChanges);
    Bind(variable, VariableString, slot, &ConsoleVariable::stringValue, ValueText(*variable));
    ApplyPendingLine(variable->name);
}

i32 Config::Execute(const std::string& line, std::string* outName)
{
    if (outName != nullptr) {
        outName->clear();
    }
    std::string text = line;
    Trim(text);
    // Trim runs first, so a line with a leading backslash loses it here; blanks that follow are
    // skipped by the name loop.
    TrimLeftChar(text, '\\');
    if (text.empty()) {
        return ExecuteEmptyLine;
    }

    // The name runs to the first white space or backslash after its first character. Any number of
    // blanks may separate it from the value, and blanks inside a value are kept.
    std::string name;
    size_t pos = 0;
    // For "V_Gamma   1.5 " followed by two backslashes and a note, the name becomes v_gamma, pos
    // stops at the first blank, and the value becomes 1.5 once the comment is cut and the rest
    // trimmed.
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (IsSpace(c) || c == '\\') {
            if (!name.empty()) {
                break;
            }
            continue;
        }
        name.push_back(c);
    }
    name = ToLowerCopy(name);
    if (outName != nullptr) {
        *outName = name;
    }

    ConsoleVariable* variable = FindRegistered(name);
    if (variable == nullptr) {
        return ExecuteUnknown;
    }
    // A command ignores any value and its readOnly flag; it is only marked pending.
    if (variable->type == VariableCommand) {
        variable->commandState = CommandPending;
        return ExecuteDone;
    }

    std::string value = text.substr(pos);
    // A double backslash starts a comment that runs to the end of the line.
    const size_t comment = value.find("\\\\");
    if (comment != std::string::npos) {
        value.erase(comment);
    }
    Trim(value);
    // A missing value is reported before read-only, so a bare read-only name gives ExecuteNoValue.
    if (value.empty()) {
        return ExecuteNoValue;
    }
    if (variable->readOnly) {
        return ExecuteReadOnly;
    }
    // No change flag is set here; BeginFrame spots the new value.
    SetValueFromText(*variable, value);
    return ExecuteDone;
}

void Config::SetValueFromText(ConsoleVariable& variable, const std::string& text)
{
    switch (variable.type) {
    case VariableInt: variable.intValue = StringToInt(text, 10); break;
    case VariableFloat: variable.floatValue = StringToFloat(text); break;
    case VariableBool: variable.boolValue = StringToBool(text); break;
    case VariableString: variable.stringValue = text; break;
    // Commands have no storage, so the text is ignored.
    default: break;
    }
}

std::string Config::ValueText(const ConsoleVariable& variable)
{
    switch (variable.type) {
    case VariableInt: return IntToString(variable.intValue);
    // Written with 6 as FloatToString's second argument.
    case VariableFloat: return FloatToString(variable.floatValue, 6);
    case VariableBool: return variable.boolValue ? "1" : "0";
    case VariableString: return variable.stringValue;
    default: return std::string();
    }
}

void Config::SetValueText(const std::string& name, const std::string& text)
{
    // Unlike Execute, this writes read-only variables too.
    if (ConsoleVariable* variable = FindRegistered(name)) {
        SetValueFromText(*variable, text);
    }
}

std::string Config::GetValueText(const std::string& name) const
{
    const ConsoleVariable* variable = Find(name);
    if (variable == nullptr) {
        return std::string();
    }
    // An unregistered name reads as the text it had when it was unregistered.
    return variable->unregistered ? variable->keptText : ValueText(*variable);
}

std::string Config::GetDefaultText(const std::string& name) const
{
    const ConsoleVariable* variable = Find(name);
    // Returns the default even for unregistered records.
    return variable == nullptr ? std::string() : variable->defaultText;
}

void Config::ResetToDefault(const std::string& name)
{
    if (ConsoleVariable* variable = FindRegistered(name)) {
        SetValueFromText(*variable, variable->defaultText);
        // Resetting a command cancels it if it is pending.
        variable->commandState = variable->type == VariableCommand ? CommandIdle : CommandPending;
    }
}

void Config::ResetAll()
{
    for (auto& entry : m_variables) {
        if (!entry.second->readOnly) {
            // ResetToDefault skips unregistered records.
            ResetToDefault(entry.first);
        }
    }
}

void Config::SetCommandState(const std::string& name, u8 state)
{
    if (ConsoleVariable* variable = FindRegistered(name)) {
        variable->commandState = state;
    }
}

u8 Config::GetCommandState(const std::string& name) const
{
    const ConsoleVariable* variable = FindRegistered(name);
    // An unknown or unregistered name reads as idle.
    return variable == nullptr ? static_cast<u8>(CommandIdle) : variable->commandState;
}

bool Config::HasChanged(const std::string& name) const
{
    const ConsoleVariable* variable = Find(name);
    // Uses Find, so an unregistered record still reports its last flag.
    return variable != nullptr && variable->changed;
}

void Config::Unregister(const std::string& name)
{
    if (ConsoleVariable* variable = FindRegistered(name)) {
        // The snapshot lets a later Register restore this value and GetValueText keep showing it.
        variable->keptText = ValueText(*variable);
        variable->unregistered = true;
    }
}

void Config::ListVariables(std::vector<std::string>& names) const
{
    names.clear();
    for (const auto& entry : m_variables) {
        if (!entry.second->unregistered) {
            // Names come out in lower case, in the container's order.
            names.push_back(entry.first);
        }
    }
}

void Config::BeginFrame()
{
    if (GetCommandState("reset_config") == CommandPending) {
        SetCommandState("reset_config", CommandIdle);
        // ResetAll also resets every other registered command that is not read-only to idle, so
        // any command still pending is cancelled.
        ResetAll();
    }
    for (auto& entry : m_variables) {
        ConsoleVariable& v = *entry.second;
        if (v.unregistered || !v.trackChanges) {
            continue;
        }
        bool differs = false;
        switch (v.type) {
        case VariableInt:
            // Int and bool keep their last value every frame; float and string update only on a
            // counted change.
            differs = v.intValue != v.lastInt;
            v.lastInt = v.intValue;
            break;
        case VariableFloat:
            differs = std::fabs(v.floatValue - v.lastFloat) > kFloatTolerance;
            if (differs) {
                v.lastFloat = v.floatValue;
            }
            break;
        case VariableBool:
            differs = static_cast<u8>(v.boolValue) != v.lastBool;
            v.lastBool = static_cast<u8>(v.boolValue);
            break;
        case VariableString:
            differs = v.stringValue != v.lastString;
            if (differs) {
                v.lastString = v.stringValue;
            }
            break;
        default: break;
        }
        if (differs) {
            // Flags are only raised here; EndFrame lowers them.
            v.changed = true;
        }
    }
}

void Config::EndFrame()
{
    for (auto& entry : m_variables) {
        // Clears every record, including untracked and unregistered ones.
        entry.second->changed = false;
    }
}

void Config::ParseDisplayMode(const std::string& text, u32* width, u32* height, u32* bits)
{
    // 640 x 480 x 16 is used unless the text has two x separators, in either case. 1024x768x32
    // gives 1024, 768 and 32, while 1024x768 falls back to all three defaults.
    u32 w = 640;
    u32 h = 480;
    u32 b = 16;
    const size_t first = text.find_first_of("xX");
    const size_t second = first == std::string::npos ? std::string::npos : text.find_first_of("xX", first + 1);
    if (second != std::string::npos) {
        w = StringToUInt(text.substr(0, first), 10);
        h = StringToUInt(text.substr(first + 1, second - first - 1), 10);
        b = StringToUInt(text.substr(second + 1), 10);
    }
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
    if (bits != nullptr) {
        *bits = b;
    }
}

} // namespace LumoraEngine

/*
 * Keeps per-key down and pressed flags in two maps keyed by upper-case names from the key-name
 * table, and answers queries from them. A back end fills the flags and reports each up-to-down
 * change through NoteKeyWentDown. Update then does the per-frame bookkeeping, and EndFrame clears
 * the pressed flags. Block makes every query answer as if nothing were held. Typed keys and
 * characters come from the window singleton, which may be absent.
 */
#include "engine/platform/Controls.h"

#include "engine/core/TextTools.h"
#include "engine/platform/KeyNameTable.h"
#include "engine/platform/Window.h"

namespace LumoraEngine {

namespace {

// A name absent from the map reads as false; find keeps queries from adding entries.
bool Lookup(const std::map<std::string, bool>& flags, const std::string& name)
{
    auto it = flags.find(name);
    return it != flags.end() && it->second;
}

} // namespace

Controls::Controls()
{
    for (const KeyNameEntry& entry : KeyNameTable) {
        m_down[entry.name] = false;
    }
    // The pressed map gets the same key set as the down map, all false.
    m_pressed = m_down;
    for (std::size_t i = 0; i < MouseNameCount; ++i) {
        // Pointer button names run upward from MOUSE1; Update rewrites the first two for the
        // button swap.
        m_mouseNames.push_back("MOUSE" + std::to_string(i + 1));
    }
    m_countDirty = true;
    m_cursorVisible = true;
}

Controls::~Controls()
{
    SetCursorVisible(true);
}

bool Controls::IsHeld(const std::string& upperName) const
{
    // A pressed flag also counts as held, so a key that went down and up within one frame still
    // reads as down.
    return Lookup(m_down, upperName) || Lookup(m_pressed, upperName);
}

bool Controls::IsPressedFlag(const std::string& upperName) const
{
    return Lookup(m_pressed, upperName);
}

bool Controls::IsKeyDown(const std::string& name) const
{
    if (m_blocked) {
        return false;
    }
    // The maps hold upper-case names, so the query is upper-cased first.
    return IsHeld(ToUpperCopy(name));
}

bool Controls::IsKeyPressed(const std::string& name) const
{
    if (m_blocked) {
        return false;
    }
    return IsPressedFlag(ToUpperCopy(name));
}

bool Controls::IsAnyKeyDown() const
{
    if (m_blocked) {
        return false;
    }
    for (const auto& [name, down] : m_down) {
        if (down || Lookup(m_pressed, name)) {
            return true;
        }
    }
    return false;
}

bool Controls::IsAnyKeyPressed() const
{
    if (m_blocked) {
        return false;
    }
    for (const auto& [name, pressed] : m_pressed) {
        if (pressed) {
            return true;
        }
    }
    return false;
}

u32 Controls::CountKeysDown()
{
    if (m_blocked) {
        return 0;
    }
    // Recounted only after Update marks the cache dirty; for example, A pressed and B down gives
    // 2.
    if (m_countDirty) {
        m_count = 0;
        for (const auto& [name, down] : m_down) {
            if (down || Lookup(m_pressed, name)) {
                ++m_count;
            }
        }
        m_countDirty = false;
    }
    return m_count;
}

void Controls::ClearAll()
{
    for (auto& entry : m_down) {
        entry.second = false;
    }
    for (auto& entry : m_pressed) {
        entry.second = false;
    }
}

void Controls::ClearKey(const std::string& name)
{
    auto it = m_pressed.find(ToUpperCopy(name));
    if (it != m_pressed.end()) {
        it->second = false;
    }
}

void Controls::Block()
{
    m_blocked = true;
}

bool Controls::GetTypedKey(u16& key) const
{
    if (m_blocked) {
        return false;
    }
    Window* window = Window::Instance();
    return window != nullptr && window->GetLastKey(key);
}

bool Controls::GetTypedChar(u16& character) const
{
    if (m_blocked) {
        return false;
    }
    Window* window = Window::Instance();
    return window != nullptr && window->GetLastChar(character);
}

void Controls::SetCursorVisible(bool visible)
{
    m_cursorVisible = visible;
    ApplyCursorVisibility();
}

void Controls::NoteKeyWentDown(const std::string& upperName)
{
    // Either order of arrival counts: Enter while Alt is down, or Alt while Enter is down.
    const bool altHeld = Lookup(m_down, "LALT") || Lookup(m_down, "RALT");
    if ((upperName == "ENTER" && altHeld) ||
        ((upperName == "LALT" || upperName == "RALT") && Lookup(m_down, "ENTER"))) {
        m_fullScreenChord = true;
    }
}

void Controls::QueueClick()
{
    // Update counts this down: the first leaves 1, and the second reaches 0 and sets MOUSE1
    // pressed.
    m_clickCountdown = 2;
}

void Controls::Update()
{
    m_countDirty = true;

    m_swapped = SystemSwapsButtons();
    m_mouseNames[0] = m_swapped ? "MOUSE2" : "MOUSE1";
    m_mouseNames[1] = m_swapped ? "MOUSE1" : "MOUSE2";

    ApplyCursorVisibility();

    // Alt+Enter: full screen on or off, once. The block keeps the held keys from counting as pressed
    // again when the devices are read afresh. The chord noted while the keys arrived also counts: Alt
    // held from the last frame and let go in this one after Enter went down leaves no Alt flag here.
    Window* window = Window::Instance();
    if (window != nullptr && !window->IsMinimized() && window->HasFocus()) {
        bool altPressed = IsPressedFlag("LALT") || IsPressedFlag("RALT");
        bool altDown = IsHeld("LALT") || IsHeld("RALT");
        if (m_fullScreenChord || (altPressed && IsHeld("ENTER")) || (altDown && IsPressedFlag("ENTER"))) {
            Block();
            window->RequestFullScreenToggle();
        }
    }
    // Cleared on every Update, so a chord noted while minimized or unfocused is dropped.
    m_fullScreenChord = false;

    if (m_clickCountdown > 0) {
        --m_clickCountdown;
        if (m_clickCountdown == 0) {
            m_pressed["MOUSE1"] = true;
        }
    }
}

void Controls::EndFrame()
{
    // Down flags stay; only the per-frame pressed flags reset.
    for (auto& entry : m_pressed) {
        entry.second = false;
    }
    if (Window* window = Window::Instance()) {
        window->ClearTypedKey();
    }
}

} // namespace LumoraEngine

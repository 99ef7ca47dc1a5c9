#pragma once

#include <map>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIWindow;
}

namespace GUITools {

// The mouse cursor in one of two forms, chosen by the console variable "ui_custom_cursors": a GUI
// window that follows GUI pointer 0 (custom), or the system cursor with a cursor resource of the
// program (system). Shapes are switched by an integer id; the derived game cursor creates the
// windows, adds them and calls Update every frame. The cursor starts hidden; the owner shows it.
class GUIGameCursorBase {
public:
    struct CursorEntry {
        LumoraEngine::GUIWindow* window = nullptr;
        LumoraEngine::Vector2 hotSpot;
    };

    explicit GUIGameCursorBase(LumoraEngine::GUIWindow* parent);
    GUIGameCursorBase(const GUIGameCursorBase&) = delete;
    GUIGameCursorBase& operator=(const GUIGameCursorBase&) = delete;
    // Destroys every cursor window and unregisters "ui_custom_cursors".
    virtual ~GUIGameCursorBase();

    // Swaps the forms in the frame the variable changed, applies the requested shape to the system
    // cursor and places the current window below the pointer. False while the cursor is hidden.
    virtual bool Update();
    virtual void Show(bool show);

    // Hides the window and keeps it under the id; an id already present keeps its first entry (the
    // window given is then left to the caller, hidden).
    void AddCursor(LumoraEngine::i32 id, LumoraEngine::i32 resourceId, LumoraEngine::GUIWindow* window,
                   const LumoraEngine::Vector2& hotSpot);
    // Ids never added are ignored: the current entry stays.
    void SetCursor(LumoraEngine::i32 id);
    bool IsShown() const;

    bool IsCustom() const { return m_custom; }
    LumoraEngine::i32 GetRequestedId() const { return m_requestedId; }
    // The current entry's window, or null.
    LumoraEngine::GUIWindow* GetCurrentWindow() const;

protected:
    struct Cursor {
        LumoraEngine::i32 resourceId = 0;
        CursorEntry* entry = nullptr;
    };
    using CursorMap = std::map<LumoraEngine::i32, Cursor>;

    LumoraEngine::GUIWindow* m_parent = nullptr;
    bool* m_customVariable = nullptr;
    bool m_custom = true;
    CursorMap m_cursors;
    LumoraEngine::i32 m_requestedId = -1;
    LumoraEngine::i32 m_appliedId = -1;
    CursorMap::iterator m_current;
    bool m_hasCurrent = false;
};

} // namespace GUITools

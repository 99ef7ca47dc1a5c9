#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "guitools/GUIGameCursorBase.h"

namespace LumoraEngine {
class GUITextLabel;
}

namespace TheGame {

class GameData;

// The game's mouse cursor: the named cursors of "data\cursors\cursors.xml", each a custom window with
// the material "ui/cursors/" + name and a system cursor resource, the "click" look while the left
// button is held over the "default" cursor, and a caption label that follows the pointer.
class GUIGameCursor : public GUITools::GUIGameCursorBase {
public:
    static constexpr const char* CursorsFile = "data\\cursors\\cursors.xml";
    static constexpr LumoraEngine::u32 DefaultResource = 109;

    struct CursorInfo {
        LumoraEngine::i32 index = 0; // the element's position in the file
        LumoraEngine::u32 resourceId = DefaultResource;
        LumoraEngine::Vector2 size;
        LumoraEngine::Vector2 offset;
    };

    // An unreadable cursors file is fatal. Makes the "default" cursor's window and selects it.
    GUIGameCursor(GameData* resources, LumoraEngine::GUIWindow* parent);
    ~GUIGameCursor() override;

    bool Update() override;
    virtual void SetVisible(bool visible);

    // Null, with an error line, for a name the file does not describe.
    const CursorInfo* GetCursorInfo(const std::string& name) const;
    void CreateCursorWindow(const std::string& name);
    // Every described cursor but "default", in name order.
    void CreateCursorWindows();
    // The empty name means "default". An unknown name is logged and keeps the shown cursor, but
    // becomes the current name.
    void SetCursor(const std::string& name);
    std::string GetCurrentCursorName() const { return m_current; }
    // Shown, as "default": how a screen that chose its own cursors (a level, the extras puzzle) leaves
    // the cursor to the menus, which choose none.
    void ShowDefault();
    void SetParentWindow(LumoraEngine::GUIWindow* window);

    LumoraEngine::GUITextLabel* GetCaption() const { return m_caption; }
    size_t GetCursorCount() const { return m_cursorInfos.size(); }

private:
    using GUIGameCursorBase::SetCursor;

    GameData* m_resources;
    std::map<std::string, std::unique_ptr<CursorInfo>> m_cursorInfos;
    std::string m_current = "default";
    LumoraEngine::GUITextLabel* m_caption = nullptr;
    LumoraEngine::Vector2 m_captionSize = LumoraEngine::Vector2(200.0f, 60.0f);
    LumoraEngine::Vector2 m_captionOffset = LumoraEngine::Vector2(32.0f, 0.0f);
};

} // namespace TheGame
